/*
 * Keeps a table view and a dataset on the same record and lays out the view's columns. A row
 * picked by the user goes to the dataset through the selection model's signal; a move of the
 * dataset comes back through the model's currentRowChanged to showRow. Two flags break the loops
 * this could start: `following_` marks row moves made by the grid, `applying_` marks its own
 * sizing and placing of titles. What the user chose (widths, order, sort arrow) is kept by field
 * name, so applyColumns can lay it over new columns.
 */
#include "ui/grid/TDBGrid.h"

#include "ui/grid/DBGridModel.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/styles/TcxStyleRepository.h"

#include "db/TQuery.h"

#include <algorithm>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleOptionHeader>
#include <QTimer>

namespace ui {

TDBGrid::TDBGrid(QWidget* parent, const QString& name) : QTableView(parent), model_(new DBGridModel(this))
{
    setObjectName(name);
    // While the dataset's records come and go, the view moves its current row by itself: that
    // move must not move the dataset, which is in the middle of its own change. Connected before
    // the view's own handlers, so that it holds from the start of the change.
    for (auto about : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved})
        connect(model_, about, this, [this] { following_ = true; });
    for (auto done : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, done, this, [this] { following_ = false; });
    // The view gets its selection model here, so the connection to selectionModel() further down
    // has to come after this call.
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // Fixed sizes: nothing is ever measured over the rows.
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 4);
    rows->setFixedWidth(14);
    rows->setDefaultAlignment(Qt::AlignCenter);
    SetTitles(horizontalHeader());
    horizontalHeader()->setFixedHeight(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsMovable(true);
    // Only a title the user can drag has a width of his: stretched or fixed titles follow the grid.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Sizes set by the grid itself are not the user's, and a column without a field name has
        // no key to be remembered under.
        if (applying_ || column >= int(Columns().size()) || Columns()[size_t(column)].FieldName.isEmpty()) return;
        if (horizontalHeader()->sectionResizeMode(column) != QHeaderView::Interactive) return;
        userWidths_[Columns()[size_t(column)].FieldName.toUpper()] = width;
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        // The whole order is taken again after each drag, not just the title that moved.
        if (!applying_) order_ = ColumnOrder();
    });

    connect(model_, &DBGridModel::columnsReset, this, &TDBGrid::applyColumns);
    connect(model_, &DBGridModel::currentRowChanged, this, &TDBGrid::showRow);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
        if (following_ || !now.isValid()) return;
        db::TQuery* q = model_->DataSet();
        // RecNo counts from 1 and rows from 0: row 4 is record 5. When they already agree there is
        // nothing to move, which also ends the echo of a move begun by the dataset.
        if (!q || q->RecNo() == now.row() + 1) return;
        Dispatch([&] { q->SetRecNo(now.row() + 1); });
        // Leaving the record failed (a check refused the post): back to the dataset's record.
        if (q->RecNo() != now.row() + 1) {
            QPointer<TDBGrid> self = this;
            // The correction waits for the event loop, because the view is still in the middle of
            // the row change it is signalling. By then the dataset may be gone or on another
            // record, so both are asked again.
            QTimer::singleShot(0, this, [self] {
                if (self && self->model_->DataSet()) self->showRow(self->model_->DataSet()->RecNo() - 1);
            });
        }
    });
}

void TDBGrid::SetDataSource(db::TDataSource* source)
{
    source_ = source;
    model_->SetDataSource(source);
}

void TDBGrid::SetColumns(const std::vector<TColumn>& columns)
{
    model_->SetColumns(columns);
}

const std::vector<TColumn>& TDBGrid::Columns() const
{
    return model_->Columns();
}

void TDBGrid::SetColumnVisible(int column, bool visible)
{
    // Both sides have to know: applyColumns hides columns by the model's `Visible`, so hiding only
    // in the view would not last beyond the next layout.
    model_->SetColumnVisible(column, visible);
    setColumnHidden(column, !visible);
}

void TDBGrid::SetColumnTitle(const QString& fieldName, const QString& title)
{
    model_->SetColumnTitle(fieldName, title);
    applyColumns();
}

int TDBGrid::SelectedIndex() const
{
    // Without a current cell the column is -1, reported here as 0.
    return std::max(0, currentIndex().column());
}

void TDBGrid::SetSelectedIndex(int column)
{
    const int row = std::max(0, currentIndex().row());
    if (column < 0 || column >= model_->columnCount()) return;
    // With no current row the selection lands on row 0; the flag keeps that from moving the
    // dataset to its first record.
    following_ = true;
    selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    following_ = false;
}

void TDBGrid::SetStyles(const TcxStyleSheet* sheet)
{
    model_->SetStyleSheet(sheet);
    QPalette p = palette();
    QString header;
    if (sheet && sheet->Selection) {
        if (sheet->Selection->Color) p.setColor(QPalette::Highlight, *sheet->Selection->Color);
        if (sheet->Selection->TextColor) p.setColor(QPalette::HighlightedText, *sheet->Selection->TextColor);
    }
    setPalette(p);
    if (sheet && sheet->Header) {
        const TcxStyle& h = *sheet->Header;
        header = QStringLiteral("QHeaderView::section { border: none; border-right: 1px solid #a0a0a0; border-bottom: 1px solid #a0a0a0; padding: 0 3px;");
        if (h.Color) header += QStringLiteral(" background-color: %1;").arg(h.Color->name());
        if (h.TextColor) header += QStringLiteral(" color: %1;").arg(h.TextColor->name());
        if (h.Font) header += QStringLiteral(" font-family: '%1'; font-size: %2px;").arg(h.Font->family()).arg(h.Font->pixelSize());
        header += QStringLiteral(" }");
    }
    // Comes before applyColumns, since titleWidth measures with the titles' style sheet. Without a
    // header style the empty text takes an earlier sheet off the titles.
    horizontalHeader()->setStyleSheet(header);
    if (sheet && sheet->Content && sheet->Content->Font) {
        const QFontMetrics metrics(*sheet->Content->Font);
        verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    }
    applyColumns();   // the titles' font may have changed
}

// Lays out the columns from the model and then from what the user chose. It runs after new
// columns, titles, styles, widths or order, and can be repeated because it changes none of the
// remembered choices.
void TDBGrid::applyColumns()
{
    const auto& columns = model_->Columns();
    QHeaderView* titles = horizontalHeader();
    // Without the flag, the resizes below would be stored as the user's widths, and each move
    // would rewrite `order_` while the loop is still walking it.
    applying_ = true;
    for (int i = 0; i < int(columns.size()); ++i) {
        setColumnHidden(i, !columns[size_t(i)].Visible);
        // Columns nobody sized (every field of a caller's statement) take the width of what the
        // first rows hold; a width the user gave wins over both.
        const auto user = userWidths_.constFind(columns[size_t(i)].FieldName.toUpper());
        const int width = user != userWidths_.cend()     ? *user
                          : model_->ShowsEveryField() ? contentWidth(i)
                                                      : columns[size_t(i)].Width;
        // The title's need is the lower limit: a user width of 40 under a title needing 90 shows
        // 90, while `userWidths_` still holds 40.
        titles->resizeSection(i, std::max(width, titleWidth(i)));
    }
    // A new result puts the titles back in their own order.
    int place = 0;
    // Each field found takes the next place from the left. With columns A, B, C and the order C,
    // A: C moves to place 0, A to place 1, and B is left last. A name no column shows uses up no
    // place.
    for (const QString& field : order_) {
        for (int i = 0; i < int(columns.size()); ++i) {
            if (columns[size_t(i)].FieldName.compare(field, Qt::CaseInsensitive) != 0) continue;
            titles->moveSection(titles->visualIndex(i), place++);
            break;
        }
    }
    applying_ = false;
    // A field may now sit at another column number, so the arrow is looked up again by name.
    showSortIndicator();
}

QMap<QString, int> TDBGrid::ColumnWidths() const
{
    QMap<QString, int> widths;
    const auto& columns = model_->Columns();
    // A hidden column reports 0, which SetColumnWidths skips, so it returns at its own width. Of
    // two columns on the same field, the later one's width is kept.
    for (int i = 0; i < int(columns.size()); ++i) widths.insert(columns[size_t(i)].FieldName.toUpper(), horizontalHeader()->sectionSize(i));
    return widths;
}

void TDBGrid::FitColumnToContents(int column)
{
    // Keeps this size out of `userWidths_`, so the next applyColumns replaces it.
    applying_ = true;
    resizeColumnToContents(column);
    applying_ = false;
}

void TDBGrid::SetColumnWidths(const QMap<QString, int>& widths)
{
    userWidths_.clear();
    for (auto w = widths.cbegin(); w != widths.cend(); ++w)
        if (w.value() > 0) userWidths_.insert(w.key().toUpper(), w.value());
    applyColumns();
}

QStringList TDBGrid::ColumnOrder() const
{
    QStringList fields;
    const auto& columns = model_->Columns();
    const QHeaderView* titles = horizontalHeader();
    // Goes from left to right over the titles; hidden columns keep their place in the list too.
    for (int place = 0; place < titles->count(); ++place) {
        const int column = titles->logicalIndex(place);
        if (column >= 0 && column < int(columns.size())) fields << columns[size_t(column)].FieldName.toUpper();
    }
    return fields;
}

void TDBGrid::SetColumnOrder(const QStringList& fields)
{
    order_ = fields;
    // From the columns' own order: what the titles showed before (another list's order) goes.
    QHeaderView* titles = horizontalHeader();
    applying_ = true;
    // Puts one column right per step, from the left: C, A, B becomes A, C, B and then A, B, C. The
    // flag around it keeps these passing orders from overwriting the `order_` just stored.
    for (int column = 0; column < titles->count(); ++column) titles->moveSection(titles->visualIndex(column), column);
    applying_ = false;
    applyColumns();
}

void TDBGrid::SetSortIndicator(const QString& fieldName, Qt::SortOrder order)
{
    sortField_ = fieldName;
    sortOrder_ = order;
    showSortIndicator();
}

int TDBGrid::SortColumn() const
{
    const QHeaderView* titles = horizontalHeader();
    return titles->isSortIndicatorShown() ? titles->sortIndicatorSection() : -1;
}

void TDBGrid::showSortIndicator()
{
    const auto& columns = model_->Columns();
    int column = -1;
    // The first column on the field takes the arrow; an empty field name leaves -1, which hides
    // it.
    for (int i = 0; i < int(columns.size()) && column < 0 && !sortField_.isEmpty(); ++i)
        if (columns[size_t(i)].FieldName.compare(sortField_, Qt::CaseInsensitive) == 0) column = i;
    QHeaderView* titles = horizontalHeader();
    titles->setSortIndicatorShown(column >= 0);
    titles->setSortIndicator(column, sortOrder_);
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    db::TQuery* q = model_->DataSet();
    const bool control = event->modifiers() & Qt::ControlModifier;
    // The view alone would only reach the rows it has read, a page per press.
    if (control && (event->key() == Qt::Key_End || event->key() == Qt::Key_Home)) {
        if (q && q->Active()) Dispatch([&] { event->key() == Qt::Key_End ? q->Last() : q->First(); });
        // The key ends here even without an open dataset, so the view never makes its own jump
        // within the loaded rows.
        return;
    }
    const QString text = event->text();
    if (OnIncrementalSearch && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // A cell that takes typing itself (a column edited in place) gets the keys before the search.
        if (currentIndex().isValid() && edit(currentIndex(), AnyKeyPressed, event)) return;
        // Taking back the last letter leaves the list where it is: there is no prefix to search
        // for. With nothing typed, the key goes on to the view.
        if (event->key() == Qt::Key_Backspace && !typed_.isEmpty()) {
            typed_.chop(1);
            lastTyped_.start();
            if (!typed_.isEmpty()) searchTyped(typed_);
            return;
        }
        if (!text.isEmpty() && text.at(0).isPrint()) {
            // A pause longer than the system's typing interval starts a new word: "a" then a quick
            // "b" searches "a" and "ab", while a late "b" searches "b" alone.
            if (!lastTyped_.isValid() || lastTyped_.elapsed() > QApplication::keyboardInputInterval()) typed_.clear();
            lastTyped_.start();
            searchTyped(typed_ + text);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

bool TDBGrid::event(QEvent* event)
{
    // A right click arrives at the viewport and the menu key at the grid itself, so both event
    // handlers try the same menu first.
    return showContextMenu(event) || QTableView::event(event);
}

bool TDBGrid::viewportEvent(QEvent* event)
{
    return showContextMenu(event) || QTableView::viewportEvent(event);
}

bool TDBGrid::showContextMenu(QEvent* event)
{
    if (event->type() != QEvent::ContextMenu || actions().isEmpty()) return false;
    // Sent before actions() is read for the menu, so a listener can still bring the commands up to
    // date.
    emit aboutToShowContextMenu();
    const QPoint global = static_cast<QContextMenuEvent*>(event)->globalPos();
    // Looks from the grid outwards for the nearest control with a pop-up menu. The window itself
    // is still tried, but nothing beyond it.
    for (QWidget* w = this; w; w = w->parentWidget()) {
        if (TPopupMenu* menu = TPopupMenu::Of(w)) {
            menu->PopupWith(global, actions());
            return true;
        }
        if (w->isWindow()) break;
    }
    auto* menu = new QMenu(this);
    // popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(actions());
    menu->popup(global);
    return true;
}

// Needs a handler in OnIncrementalSearch, which keyPressEvent checks before it gathers any text.
// The text is stored before the handler runs, so the next key builds on it.
void TDBGrid::searchTyped(const QString& typed)
{
    typed_ = typed;
    Dispatch([&] { OnIncrementalSearch(typed); });
}

// Measures at most the first 50 rows, so the cost does not grow with the dataset. A widest text of
// 80 pixels gives 92, one of 400 stops at 360, and no rows give 12, which applyColumns then raises
// to the title's width.
int TDBGrid::contentWidth(int column) const
{
    constexpr int kRowsMeasured = 50;
    constexpr int kWidest = 360;
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int row = 0; row < std::min(model_->rowCount(), kRowsMeasured); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(model_->index(row, column).data(Qt::DisplayRole).toString()));
    return std::min(widest + 12, kWidest);
}

int TDBGrid::titleWidth(int column) const
{
    // What the style (or the titles' style sheet) gives the title with its padding and frame, and
    // room for a sort indicator even where none is shown.
    QHeaderView* titles = horizontalHeader();
    QStyleOptionHeader option;
    // Brings in the titles' own font metrics and state, from which the style works out the size.
    option.initFrom(titles);
    option.orientation = Qt::Horizontal;
    option.section = column;
    option.text = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, titles);
    const int indicator = titles->style()->pixelMetric(QStyle::PM_HeaderMarkSize, &option, titles);
    return titles->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), titles).width() + indicator + margin;
}

// Makes a row current on the dataset's behalf, counted from 0; a negative row means no record and
// clears the selection. The flag stays up throughout, so that the dataset is not asked to move in
// return.
void TDBGrid::showRow(int row)
{
    following_ = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
        // Keeps the user's column where it still exists: column 6 becomes 4 when only five remain,
        // and -1 becomes 0. The inner max keeps the upper limit from falling below 0 when there
        // are no columns, as clamp requires.
        const int column = std::clamp(currentIndex().column(), 0, std::max(0, model_->columnCount() - 1));
        const QModelIndex index = model_->index(row, column);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    following_ = false;
}

void TDBGrid::SetTitles(QHeaderView* titles)
{
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    // The constructor passes the header the view already has, which needs no replacing.
    if (titles != horizontalHeader()) setHorizontalHeader(titles);
    connect(titles, &QHeaderView::sectionClicked, this, [this](int column) {
        if (column < 0 || column >= int(Columns().size())) return;
        // A copy, because the handler may change the columns and leave a reference into the
        // model's list dangling.
        const TColumn clicked = Columns()[size_t(column)];
        Dispatch([&] {
            if (OnTitleClick) OnTitleClick(clicked);
        });
    });
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // The handler comes last, after the view's own work on the double click, and gets the grid as
    // its sender.
    Dispatch([this] {
        if (OnDblClick) OnDblClick(this);
    });
}

}  // namespace ui
