#pragma once
// The grid suite's table view: a data grid with a footer under its columns that sums them up, and
// its banded variant, whose columns stand under captioned bands.
#include "ui/grid/TDBGrid.h"

#include <optional>

namespace ui {

enum class TcxSummaryKind { Count };

// What the footer shows under the column of a field: the summary with its format, a float format
// that may open with text of its own ("Total:,0").
struct TcxGridDBTableSummaryItem {
    QString FieldName;
    TcxSummaryKind Kind = TcxSummaryKind::Count;
    QString Format;
};

class TcxGridDBTableView : public TDBGrid {
    Q_OBJECT
public:
    TcxGridDBTableView(QWidget* parent, const QString& name);

    void SetFooterSummary(const std::vector<TcxGridDBTableSummaryItem>& items);
    // The footer's text under a column; empty under a column it does not sum up.
    QString FooterText(int column) const;

protected:
    void updateGeometries() override;

private:
    class Footer;
    void recount();

    Footer* footer_;
    std::vector<TcxGridDBTableSummaryItem> summary_;
    // The rows of the open result: counted by the database while the grid has not read them all.
    std::optional<int> counted_;
    bool laying_ = false;
};

struct TcxGridBand {
    QString Caption;
    bool Visible = true;
};

class TcxGridDBBandedTableView : public TcxGridDBTableView {
    Q_OBJECT
public:
    TcxGridDBBandedTableView(QWidget* parent, const QString& name);

    // The bands from left to right, and for each column the band it stands under.
    void SetBands(const std::vector<TcxGridBand>& bands, const std::vector<int>& columnBands);
    const std::vector<TcxGridBand>& Bands() const { return bands_; }
    // The column stands under a visible band and is visible itself.
    bool ColumnShown(int column) const;

private:
    class BandedHeader;
    std::vector<TcxGridBand> bands_;
    std::vector<int> columnBands_;
};

}  // namespace ui
