#pragma once
// A data-aware drop-down list whose entries are the rows of another dataset (ListSource): it shows
// ListField and writes KeyField of the chosen row into its own field at once.
#include "ui/controls/TDBControl.h"

#include <QComboBox>

namespace ui {

class TDBLookupComboBox : public QComboBox, public TDBControl {
    Q_OBJECT
public:
    TDBLookupComboBox(QWidget* parent, const QString& name);

    // The list is read again whenever the list dataset opens or its records change.
    void SetListSource(db::TDataSource* source, const QString& keyField, const QString& listField);

protected:
    void ApplyReadOnly() override { IgnoreUser(this); }

private:
    void loadList();
    void selectFieldValue();

    QPointer<db::TDataSource> listSource_;
    QString keyField_;
    QString listField_;
};

}  // namespace ui
