#pragma once
// The table a data grid shows: the rows of its dataset as they are in memory, read cell by cell
// when painted, without a copy. The dataset reads on as the grid scrolls towards its last row read.
#include "ui/grid/TColumn.h"

#include "db/TDataSource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPointer>

#include <vector>

namespace ui {

struct TcxStyleSheet;

class DBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DBGridModel(QObject* parent);

    void SetDataSource(db::TDataSource* source);
    db::TQuery* DataSet() const;
    // Empty: one column per field of the dataset, titled with the field's name.
    void SetColumns(const std::vector<TColumn>& columns);
    const std::vector<TColumn>& Columns() const { return shown_; }
    // No columns were set: every field of the dataset is shown.
    bool ShowsEveryField() const { return defined_.empty(); }
    void SetColumnVisible(int column, bool visible);
    // Retitles the columns that show the field.
    void SetColumnTitle(const QString& fieldName, const QString& title);
    void SetStyleSheet(const TcxStyleSheet* sheet);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The dataset moved to another record (row counts from 0; -1 when there is none).
    void currentRowChanged(int row);
    // The columns were rebuilt: the grid applies widths and visibility again.
    void columnsReset();

private:
    void recordChanged();
    void recordsInserted(int first, int count);
    void recordsRemoved(int first, int count);
    void rebuild();
    int fieldIndex(int column) const;

    QPointer<db::TDataSource> source_;
    std::vector<TColumn> defined_;
    std::vector<TColumn> shown_;
    std::vector<int> fieldIndexes_;   // per shown column; -1 when the dataset lacks the field
    int rows_ = 0;
    int fields_ = 0;
    bool active_ = false;
    int current_ = -1;
    const TcxStyleSheet* sheet_ = nullptr;
};

}  // namespace ui
