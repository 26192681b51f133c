/*
 * Presents a dataset to Qt's views while keeping only counts, the current row and a map from
 * columns to fields; cell values are read from the query on demand. The data source's signals
 * reach recordChanged, recordsInserted and recordsRemoved, which compare the counts kept here with
 * the dataset's and fall back to rebuild when they disagree. Scrolling works the other way round:
 * the view calls fetchMore, the query reads, and its rowsInserted signal brings the rows in. Rows
 * count from 0 here, while RecNo counts from 1.
 */
#include "ui/grid/DBGridModel.h"

#include "ui/forms/TApplication.h"
#include "ui/styles/TcxStyleRepository.h"

#include <algorithm>

namespace ui {

namespace {
bool isNumber(db::TFieldType type)
{
    return type == db::TFieldType::Float || type == db::TFieldType::Integer;
}

// A grid cell shows what the field would show on that record: its display format applied.
QString cellText(const db::TField& field, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return {};
    // The format applies to numbers alone; a field of another type goes through variantToText even
    // when it has one.
    if (!field.DisplayFormat().isEmpty() && isNumber(field.DataType())) return db::formatFloat(field.DisplayFormat(), value.toDouble());
    return db::variantToText(value);
}
}  // namespace

DBGridModel::DBGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void DBGridModel::SetDataSource(db::TDataSource* source)
{
    // Otherwise the former source would go on changing a model that now shows another one.
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &db::TDataSource::dataChange, this, &DBGridModel::recordChanged);
        connect(source_, &db::TDataSource::stateChange, this, [this] { recordChanged(); });
        connect(source_, &db::TDataSource::rowsInserted, this, &DBGridModel::recordsInserted);
        connect(source_, &db::TDataSource::rowsRemoved, this, &DBGridModel::recordsRemoved);
        connect(source_, &db::TDataSource::recordsChanged, this, [this] {
            // A repaint is enough here, while a reset would make the views drop their selection.
            // The tests keep invalid indexes out of the signal.
            if (rows_ > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
        });
    }
    rebuild();
}

db::TQuery* DBGridModel::DataSet() const
{
    return source_ ? source_->DataSet() : nullptr;
}

void DBGridModel::SetColumns(const std::vector<TColumn>& columns)
{
    defined_ = columns;
    rebuild();
}

void DBGridModel::SetColumnVisible(int column, bool visible)
{
    // at throws when the column is not shown. The change goes into defined_ too, because rebuild
    // copies that list over shown_; when no columns were set, it lasts only until the next
    // rebuild.
    shown_.at(size_t(column)).Visible = visible;
    if (column < int(defined_.size())) defined_[size_t(column)].Visible = visible;
}

void DBGridModel::SetColumnTitle(const QString& fieldName, const QString& title)
{
    // Both lists are retitled: defined_ so that the title survives a rebuild, shown_ because
    // headerData reads it.
    for (TColumn& c : defined_)
        if (c.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) c.Title = title;
    for (int i = 0; i < int(shown_.size()); ++i) {
        if (shown_[size_t(i)].FieldName.compare(fieldName, Qt::CaseInsensitive) != 0) continue;
        shown_[size_t(i)].Title = title;
        emit headerDataChanged(Qt::Horizontal, i, i);
    }
}

void DBGridModel::SetStyleSheet(const TcxStyleSheet* sheet)
{
    // Only the pointer is kept, so the sheet must outlive its use here; null takes the styles off.
    sheet_ = sheet;
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

void DBGridModel::rebuild()
{
    // Counts, columns and field map all change between begin and end, so that a view does not read
    // a half-built table.
    beginResetModel();
    db::TQuery* q = DataSet();
    active_ = q && q->Active();
    rows_ = active_ ? q->LoadedCount() : 0;
    fields_ = active_ ? q->FieldCount() : 0;
    current_ = rows_ > 0 ? q->RecNo() - 1 : -1;
    shown_ = defined_;
    if (shown_.empty() && active_) {
        for (int i = 0; i < q->FieldCount(); ++i) shown_.push_back({q->Fields(i).FieldName(), q->Fields(i).FieldName()});
    }
    fieldIndexes_.clear();
    for (const TColumn& c : shown_) {
        // Names are resolved once per rebuild, so that painting a cell needs no search by name.
        db::TField* f = active_ ? q->FindField(c.FieldName) : nullptr;
        fieldIndexes_.push_back(f ? f->Index() : -1);
    }
    endResetModel();
    // Sent after the reset has ended, so that listeners find the new columns in place.
    emit columnsReset();
    emit currentRowChanged(current_);
}

void DBGridModel::recordChanged()
{
    db::TQuery* q = DataSet();
    const bool active = q && q->Active();
    // A new result (opened, closed, or rows changed in a way no row signal told) is a new table;
    // the rest touches only the current record.
    if (active != active_ || (active && (q->LoadedCount() != rows_ || q->FieldCount() != fields_))) {
        rebuild();
        return;
    }
    if (!active || rows_ == 0) return;
    const int row = q->RecNo() - 1;
    const int last = columnCount() - 1;
    if (row != current_) {
        const int previous = current_;
        current_ = row;
        // The arrow has to be cleared from the row it leaves; that row is checked first because it
        // may be -1 or lie outside the table.
        if (previous >= 0 && previous < rows_) emit headerDataChanged(Qt::Vertical, previous, previous);
        emit headerDataChanged(Qt::Vertical, row, row);
        emit currentRowChanged(row);
    }
    // Sent even when the row is the same, since an edit can change the cells of the current record
    // without moving off it.
    if (last >= 0) emit dataChanged(index(row, 0), index(row, last));
}

void DBGridModel::recordsInserted(int first, int count)
{
    db::TQuery* q = DataSet();
    // The dataset has already grown when this is called: with 100 rows here and 50 inserted at
    // 100, LoadedCount must be 150. first may equal rows_, which is an append.
    if (!active_ || !q || first < 0 || first > rows_ || count <= 0 || rows_ + count != q->LoadedCount()) {
        rebuild();   // out of step with the dataset: take it as a new table
        return;
    }
    beginInsertRows({}, first, first + count - 1);
    rows_ += count;
    // The current record moves down with rows put in at or above it: row 5 becomes 7 when 2 are
    // inserted at 3.
    if (current_ >= first) current_ += count;
    endInsertRows();
}

void DBGridModel::recordsRemoved(int first, int count)
{
    db::TQuery* q = DataSet();
    if (!active_ || !q || first < 0 || count <= 0 || first + count > rows_ || rows_ - count != q->LoadedCount()) {
        rebuild();
        return;
    }
    beginRemoveRows({}, first, first + count - 1);
    rows_ -= count;
    // Rows removed above the current one pull it up: row 7 becomes 4 when rows 2 to 4 go. If the
    // current row is itself removed, the row that moves into its place becomes current, or the
    // last one left; an empty table gives -1.
    if (current_ >= first + count) current_ -= count;
    else if (current_ >= first) current_ = std::min(first, rows_ - 1);
    endRemoveRows();
}

bool DBGridModel::canFetchMore(const QModelIndex& parent) const
{
    const db::TQuery* q = DataSet();
    // A valid parent means a cell, and cells of a table have no rows of their own to fetch.
    return !parent.isValid() && active_ && q && !q->AllFetched();
}

void DBGridModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !active_) return;
    // Its rowsInserted adds the rows here. Called from the view's scrolling: a failed read reaches
    // the application's handler, never the event loop.
    if (db::TQuery* q = DataSet()) Dispatch([q] { q->FetchMore(); });
}

int DBGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

int DBGridModel::fieldIndex(int column) const
{
    return column >= 0 && column < int(fieldIndexes_.size()) ? fieldIndexes_[size_t(column)] : -1;
}

QVariant DBGridModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has column -1, which fieldIndex answers with -1, so it is turned away by
    // the test below.
    const int field = fieldIndex(index.column());
    db::TQuery* q = DataSet();
    if (!q || field < 0 || index.row() >= rows_) return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(q->Fields(field), q->valueAt(index.row(), field));
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = shown_[size_t(index.column())].Alignment;
        // Zero means that the column sets no alignment of its own: numbers then go right and the
        // rest left.
        if (!a) a = isNumber(q->Fields(field).DataType()) ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(a | Qt::AlignVCenter);
    }
    default: break;
    }
    if (!sheet_) return {};
    // Rows count from 0, so the top row takes the even style.
    const TcxStyle* row = index.row() % 2 == 0 ? sheet_->ContentEven : sheet_->ContentOdd;
    const TcxStyle* content = sheet_->Content;
    // Each attribute is looked up on its own, first in the stripe's style and then in Content: a
    // stripe that sets only a colour still takes its font from Content. With neither set, the
    // empty value leaves the choice to the view.
    auto pick = [&](auto member) -> QVariant {
        if (row && (row->*member)) return QVariant::fromValue(*(row->*member));
        if (content && (content->*member)) return QVariant::fromValue(*(content->*member));
        return {};
    };
    switch (role) {
    case Qt::BackgroundRole: return pick(&TcxStyle::Color);
    case Qt::ForegroundRole: return pick(&TcxStyle::TextColor);
    case Qt::FontRole: return pick(&TcxStyle::Font);
    default: return {};
    }
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The indicator column: an arrow on the current record.
        if (role == Qt::DisplayRole && section == current_) return QStringLiteral("▶");
        return {};
    }
    if (section < 0 || section >= int(shown_.size())) return {};
    if (role == Qt::DisplayRole) return shown_[size_t(section)].Title;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(shown_[size_t(section)].TitleAlignment | Qt::AlignVCenter);
    return {};
}

}  // namespace ui
