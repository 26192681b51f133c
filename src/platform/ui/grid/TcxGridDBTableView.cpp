/*
 * Shows the record count in a strip below a data grid's rows and, in the banded variant, draws
 * captions over groups of columns. Changes in the model lead to recount, which keeps the figure in
 * counted_ and repaints the strip; the strip's painting then asks FooterText for the text of each
 * visible column. updateGeometries makes room for the strip, but only while summary_ holds items.
 * The banded view swaps in its own header when constructed, and SetBands then decides which
 * columns are hidden.
 */
#include "ui/grid/TcxGridDBTableView.h"

#include "ui/forms/TApplication.h"
#include "ui/grid/RecordCount.h"

#include "db/TField.h"
#include "db/TQuery.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace ui {

// The strip under the rows: each summary text under its column, following the columns as they
// are resized or scrolled sideways.
class TcxGridDBTableView::Footer : public QWidget {
public:
    explicit Footer(TcxGridDBTableView* view) : QWidget(view), view_(view) { setObjectName(QStringLiteral("Footer")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(0, 0, width(), 0);
        painter.setPen(palette().color(QPalette::ButtonText));
        const QHeaderView* titles = view_->horizontalHeader();
        for (int column = 0; column < titles->count(); ++column) {
            if (titles->isSectionHidden(column)) continue;
            const QString text = view_->FooterText(column);
            if (text.isEmpty()) continue;
            // Three pixels stay free at either side and one at the top for the dividing line: a
            // column at 100 that is 80 wide gets its text in 74 pixels from 103.
            const QRect cell(titles->sectionViewportPosition(column) + 3, 1, titles->sectionSize(column) - 6, height() - 1);
            painter.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

private:
    TcxGridDBTableView* view_;
};

TcxGridDBTableView::TcxGridDBTableView(QWidget* parent, const QString& name) : TDBGrid(parent, name), footer_(new Footer(this))
{
    footer_->hide();
    QAbstractItemModel* rows = model();
    // A reset may bring another result, so the old count is dropped first; otherwise recount would
    // keep it while the rows are only partly fetched.
    connect(rows, &QAbstractItemModel::modelReset, this, [this] {
        counted_.reset();
        recount();
    });
    // These keep the count already held while rows are still being fetched, so a new batch of rows
    // costs no further database count.
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(rows, changed, this, &TcxGridDBTableView::recount);
    QHeaderView* titles = horizontalHeader();
    connect(titles, &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
}

void TcxGridDBTableView::SetFooterSummary(const std::vector<TcxGridDBTableSummaryItem>& items)
{
    // The items must be in place first, since both recount and updateGeometries look at summary_
    // to decide whether there is anything to do.
    summary_ = items;
    footer_->setVisible(!summary_.empty());
    counted_.reset();
    recount();
    updateGeometries();
}

// Without items, a data set or an open result there is no figure and the strip stays blank. A
// partly read result is counted once and that number kept: with 50 of 1200 rows loaded, the footer
// can already show 1200.
void TcxGridDBTableView::recount()
{
    db::TQuery* q = DataSource() ? DataSource()->DataSet() : nullptr;
    if (summary_.empty() || !q || !q->Active()) {
        counted_.reset();
    } else if (q->AllFetched()) {
        // Once everything is in memory the loaded rows are the count, taken afresh at each call.
        counted_ = q->LoadedCount();
    } else if (!counted_) {
        // Rows the grid has not read yet are counted where they are, not read to be counted.
        counted_ = CountRecords(*q);
    }
    footer_->update();
}

// The first item whose field matches, whatever its case, supplies the format; a second item for
// the same field is not reached.
QString TcxGridDBTableView::FooterText(int column) const
{
    if (column < 0 || column >= int(Columns().size()) || !counted_) return {};
    const QString& field = Columns()[size_t(column)].FieldName;
    for (const TcxGridDBTableSummaryItem& item : summary_)
        if (item.FieldName.compare(field, Qt::CaseInsensitive) == 0) return db::formatFloat(item.Format, *counted_);
    return {};
}

void TcxGridDBTableView::updateGeometries()
{
    // The table places its titles and rows; the footer then takes a strip off the bottom of the rows.
    TDBGrid::updateGeometries();
    // Changing the margins can resize the viewport and lead back into this method; laying_ makes
    // such a nested call stop after the base layout.
    if (laying_ || summary_.empty()) return;
    laying_ = true;
    const int height = fontMetrics().height() + 6;
    const QMargins margins = viewportMargins();
    // The left and top margins belong to the base table's titles and are passed back unchanged.
    if (margins.bottom() != height) setViewportMargins(margins.left(), margins.top(), margins.right(), height);
    const QRect rows = viewport()->geometry();
    // QRect's bottom is the last row of pixels inside it, hence the 1: rows from 20 with a height
    // of 100 end at 119 and the strip starts at 120.
    footer_->setGeometry(rows.left(), rows.bottom() + 1, rows.width(), height);
    laying_ = false;
}

// Titles of two storeys: the bands' captions over the columns' titles.
class TcxGridDBBandedTableView::BandedHeader : public QHeaderView {
public:
    explicit BandedHeader(TcxGridDBBandedTableView* view) : QHeaderView(Qt::Horizontal, view), view_(view) {}

    // The height of the captions' row. Painting and the constructor's fixed height both rely on
    // it, so they must keep using the same value.
    int storey() const { return fontMetrics().height() + 6; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // Only the top edge moves: in a header 44 high with a storey of 20, the title is drawn
        // from 20 to 44.
        QHeaderView::paintSection(painter, rect.adjusted(0, storey(), 0, 0), logicalIndex);
    }

    void paintEvent(QPaintEvent* event) override
    {
        // The titles are painted first, so that the captions drawn afterwards are not covered by
        // them.
        QHeaderView::paintEvent(event);
        QPainter painter(viewport());
        const auto& bands = view_->Bands();
        for (int band = 0; band < int(bands.size()); ++band) {
            int left = -1, right = -1;
            for (int column = 0; column < count(); ++column) {
                // A column beyond the end of columnBands_ belongs to no band and adds nothing to a
                // caption's width.
                if (isSectionHidden(column) || view_->columnBands_.size() <= size_t(column) || view_->columnBands_[size_t(column)] != band) continue;
                const int x = sectionViewportPosition(column);
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x + sectionSize(column));
            }
            if (left < 0) continue;
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = QRect(left, 0, right - left, storey());
            option.text = bands[size_t(band)].Caption;
            option.textAlignment = Qt::AlignCenter;
            option.position = QStyleOptionHeader::Middle;
            style()->drawControl(QStyle::CE_Header, &option, &painter, this);
        }
    }

private:
    TcxGridDBBandedTableView* view_;
};

TcxGridDBBandedTableView::TcxGridDBBandedTableView(QWidget* parent, const QString& name) : TcxGridDBTableView(parent, name)
{
    // The plain titles go when the banded ones take their place.
    const int titlesHeight = horizontalHeader()->height();
    auto* header = new BandedHeader(this);
    SetTitles(header);
    // The titles keep the height measured before the swap and the captions add theirs: 24 and 20
    // give 44.
    header->setFixedHeight(titlesHeight + header->storey());
}

// Both lists are stored before the loop because ColumnShown reads them. The header is repainted
// explicitly, as a caption may change without any column being shown or hidden.
void TcxGridDBBandedTableView::SetBands(const std::vector<TcxGridBand>& bands, const std::vector<int>& columnBands)
{
    bands_ = bands;
    columnBands_ = columnBands;
    for (int column = 0; column < int(Columns().size()); ++column) setColumnHidden(column, !ColumnShown(column));
    horizontalHeader()->viewport()->update();
}

bool TcxGridDBBandedTableView::ColumnShown(int column) const
{
    if (column < 0 || column >= int(Columns().size()) || !Columns()[size_t(column)].Visible) return false;
    // A column with no entry gets -1 and stays hidden. With columnBands_ of {0, 0, 1} and band 1
    // invisible, columns 2 and 3 are both hidden.
    const int band = column < int(columnBands_.size()) ? columnBands_[size_t(column)] : -1;
    return band >= 0 && band < int(bands_.size()) && bands_[size_t(band)].Visible;
}

}  // namespace ui
