#include "ui/grid/TDBGrid.h"

#include "ui/grid/DBGridModel.h"
#include "ui/forms/TApplication.h"
#include "ui/styles/TcxStyleRepository.h"

#include <algorithm>
#include <QHeaderView>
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

    connect(model_, &DBGridModel::columnsReset, this, &TDBGrid::applyColumns);
    connect(model_, &DBGridModel::currentRowChanged, this, &TDBGrid::showRow);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
        if (following_ || !now.isValid()) return;
        db::TQuery* q = model_->DataSet();
        if (!q || q->RecNo() == now.row() + 1) return;
        Dispatch([&] { q->SetRecNo(now.row() + 1); });
        // Leaving the record failed (a check refused the post): back to the dataset's record.
        if (q->RecNo() != now.row() + 1) {
            QPointer<TDBGrid> self = this;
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
    return std::max(0, currentIndex().column());
}

void TDBGrid::SetSelectedIndex(int column)
{
    const int row = std::max(0, currentIndex().row());
    if (column < 0 || column >= model_->columnCount()) return;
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
    horizontalHeader()->setStyleSheet(header);
    if (sheet && sheet->Content && sheet->Content->Font) {
        const QFontMetrics metrics(*sheet->Content->Font);
        verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    }
    applyColumns();   // the titles' font may have changed
}

void TDBGrid::applyColumns()
{
    const auto& columns = model_->Columns();
    QHeaderView* titles = horizontalHeader();
    for (int i = 0; i < int(columns.size()); ++i) {
        setColumnHidden(i, !columns[size_t(i)].Visible);
        // Columns nobody sized (every field of a caller's statement) take the width of what the
        // first rows hold.
        const int width = model_->ShowsEveryField() ? contentWidth(i) : columns[size_t(i)].Width;
        titles->resizeSection(i, std::max(width, titleWidth(i)));
    }
}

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
    option.initFrom(titles);
    option.orientation = Qt::Horizontal;
    option.section = column;
    option.text = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, titles);
    const int indicator = titles->style()->pixelMetric(QStyle::PM_HeaderMarkSize, &option, titles);
    return titles->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), titles).width() + indicator + margin;
}

void TDBGrid::showRow(int row)
{
    following_ = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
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
    if (titles != horizontalHeader()) setHorizontalHeader(titles);
    connect(titles, &QHeaderView::sectionClicked, this, [this](int column) {
        if (column < 0 || column >= int(Columns().size())) return;
        const TColumn clicked = Columns()[size_t(column)];
        Dispatch([&] {
            if (OnTitleClick) OnTitleClick(clicked);
        });
    });
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    Dispatch([this] {
        if (OnDblClick) OnDblClick(this);
    });
}

}  // namespace ui
