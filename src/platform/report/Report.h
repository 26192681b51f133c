#pragma once
// A band report on A4 paper: a page header and a column header at the top of each page, a detail
// band for every record of its dataset, a page footer at the bottom. Printing reads the dataset
// forward and draws each page as it fills, so nothing grows with the number of records.
#include "report/Band.h"

#include <QObject>
#include <QPageLayout>

#include <functional>
#include <vector>

class QPagedPaintDevice;

namespace db {
class TQuery;
}

namespace report {

class Report : public QObject {
    Q_OBJECT
public:
    Report(QObject* owner, const QString& name);

    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    // Left, top, right and bottom, in millimetres.
    QMarginsF Margins{10, 10, 10, 10};
    // The page header prints on the first page too, the page footer on the last page too.
    bool FirstPageHeader = true;
    bool LastPageFooter = true;
    // Without it a report over an empty dataset prints no page at all.
    bool PrintIfEmpty = true;
    QString ReportTitle;
    db::TQuery* DataSet = nullptr;

    // Runs at the start of every printing (to the preview, a printer or a file).
    std::function<void()> BeforePrint;
    // Runs after each record printed, with how many were; false stops the printing there.
    std::function<bool(int records)> OnRecord;

    Band* AddBand(BandType type, const QString& name);
    // The first enabled band of that type, or null.
    Band* BandOf(BandType type) const;

    // A4 with the margins in the current orientation.
    QPageLayout PageLayout() const;
    // The printable width in the design's pixels: 718 on a portrait page, 1046 on a landscape one.
    int BandWidth() const;

    // Prints onto the device, page after page; returns the pages printed (0 when there was nothing
    // to print). Raises when the device cannot be painted on.
    int Print(QPagedPaintDevice& device);
    // Prints to a PDF file; returns the pages printed.
    int ExportToPdf(const QString& fileName);

private:
    std::vector<Band*> bands_;
};

}  // namespace report
