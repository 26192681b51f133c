#pragma once
// A read-only data grid over a data source: one row per record, whole-row selection, an indicator
// on the current record, clickable titles. The current row follows the dataset and the dataset
// follows the row the user picks. Rows have one fixed height and columns their set widths, so a
// grid opens as fast on 100,000 rows as on ten.
#include "ui/grid/TColumn.h"
#include "ui/forms/Types.h"

#include "db/TDataSource.h"

#include <QElapsedTimer>
#include <QMap>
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

    // The columns' widths and their order (the user drags titles to move them), by field name. What
    // the user set outlasts reopenings of the dataset; a list keeps it per user between sessions.
    QMap<QString, int> ColumnWidths() const;
    // Only the widths the user gave (by dragging, or put back by SetColumnWidths), by field name.
    QMap<QString, int> UserColumnWidths() const { return userWidths_; }
    // Replaces every width the user gave: a column missing from `widths` goes back to its own.
    void SetColumnWidths(const QMap<QString, int>& widths);
    // Sizes the column to what it shows: the grid's choice, which a later reopening does not keep.
    void FitColumnToContents(int column);
    QStringList ColumnOrder() const;
    // The fields named come first, in that order; the others follow in their own order.
    void SetColumnOrder(const QStringList& fields);

    // The arrow on the title of the column the rows are ordered by; a field no column shows, or an
    // empty one, leaves no arrow. It stays across reopenings until set again.
    void SetSortIndicator(const QString& fieldName, Qt::SortOrder order);
    // The column whose title carries the arrow, or -1.
    int SortColumn() const;

    std::function<void(const TColumn& Column)> OnTitleClick;
    TNotifyEvent OnDblClick;
    // Text typed on the grid, gathered while the keys follow each other quickly (Backspace takes
    // the last letter back): the handler moves the list to the first record that begins with it.
    // Without a handler typing only searches the rows already read. A cell edited in place takes
    // the keys first.
    std::function<void(const QString& Typed)> OnIncrementalSearch;

signals:
    // A right click (or the menu key) on a grid with commands of its own (QWidget::addAction): they
    // follow the items of the pop-up menu of the grid or of the nearest control around it.
    void aboutToShowContextMenu();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Ctrl+Home and Ctrl+End go to the first and the last record of the dataset, however many rows
    // are still unread; typed text goes to OnIncrementalSearch.
    void keyPressEvent(QKeyEvent* event) override;
    // Makes `titles` the grid's column titles: sized by hand, clickable, a click raising OnTitleClick.
    void SetTitles(QHeaderView* titles);

private:
    void applyColumns();
    int titleWidth(int column) const;
    int contentWidth(int column) const;
    void showRow(int row);
    void showSortIndicator();
    void searchTyped(const QString& typed);
    // True when the grid showed its own context menu.
    bool showContextMenu(QEvent* event);

    DBGridModel* model_;
    db::TDataSource* source_ = nullptr;
    bool readOnly_ = false;
    bool following_ = false;   // moving the view to the dataset's record: not a user's choice
    bool applying_ = false;   // the grid sizes and places its columns: not the user
    QMap<QString, int> userWidths_;
    QStringList order_;
    QString sortField_;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QString typed_;
    QElapsedTimer lastTyped_;
};

}  // namespace ui
