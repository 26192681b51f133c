#pragma once
// Links data-aware controls to a dataset: it passes on the dataset's record, field and state changes.
#include "TQuery.h"

#include <QObject>
#include <QPointer>

namespace db {

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr, const QString& name = {});
    TQuery* DataSet() const { return dataSet_; }
    void SetDataSet(TQuery* dataSet);
    TDataSetState State() const { return dataSet_ ? dataSet_->State() : TDataSetState::Inactive; }

signals:
    // field is null when the whole record changed.
    void dataChange(db::TField* field);
    void stateChange();
    void dataSetChanged();
    // Records read, inserted or removed at these positions of the dataset.
    void rowsInserted(int first, int count);
    void rowsRemoved(int first, int count);
    // The controls were disabled and come back: any record may have changed meanwhile.
    void recordsChanged();

private:
    QPointer<TQuery> dataSet_;
    bool stateHeld_ = false;   // the state changed while the controls were disabled
};

}  // namespace db
