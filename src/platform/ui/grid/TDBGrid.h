#pragma once
// A read-only data grid over a data source: one row per record, whole-row selection, an indicator
// on the current record, clickable titles. The current row follows the dataset and the dataset
// follows the row the user picks. Rows have one fixed height and columns their set widths, so a
// grid opens as fast on 100,000 rows as on ten.
#include "ui/grid/TColumn.h"
#include "ui/forms/Types.h"

#include "db/TDataSource.h"

#include <QTableView>

#include <vector>

namespace ui {

class DBGridModel;
struct TcxStyleSheet;

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    TDBGrid(QWidget* parent, const QString& name);

    void SetDataSource(db::TDataSource* source);
    db::TDataSource* DataSource() const { return source_; }

    // Without columns the grid shows every field of the dataset. A column is never narrower than
    // its title needs, whatever width it is given.
    void SetColumns(const std::vector<TColumn>& columns);
    // The columns shown (the fields' columns when none were set).
    const std::vector<TColumn>& Columns() const;
    void SetColumnVisible(int column, bool visible);
    // Retitles the columns that show the field (a translation), widening them when the title needs it.
    void SetColumnTitle(const QString& fieldName, const QString& title);

    // The grid never edits in place; the flag is what the screens save and restore.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // The current column, counted among all columns from 0.
    int SelectedIndex() const;
    void SetSelectedIndex(int column);

    // Header, rows and selection drawn with a style sheet's styles; null: the standard look.
    void SetStyles(const TcxStyleSheet* sheet);

    std::function<void(const TColumn& Column)> OnTitleClick;
    TNotifyEvent OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Makes `titles` the grid's column titles: sized by hand, clickable, a click raising OnTitleClick.
    void SetTitles(QHeaderView* titles);

private:
    void applyColumns();
    int titleWidth(int column) const;
    int contentWidth(int column) const;
    void showRow(int row);

    DBGridModel* model_;
    db::TDataSource* source_ = nullptr;
    bool readOnly_ = false;
    bool following_ = false;   // moving the view to the dataset's record: not a user's choice
};

}  // namespace ui
