/*
 * Prints a dataset through the report's bands onto any paged device. Report::Print prepares the
 * data and the painter, then passes each record to PageWriter, which tracks the vertical position
 * and breaks pages. Both work in design pixels, and the painter's scale turns these into device
 * dots. PageWriter shares the PrintContext with the bands, so its page number is what they see
 * and, at the end, the count returned.
 */
#include "report/Report.h"

#include "report/Progress.h"

#include "db/ControlsDisabled.h"
#include "db/TQuery.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace report {

namespace {

constexpr qreal kDesignDpi = 96;

// An inch of 25.4 mm gives 96 pixels.
qreal toDesignPixels(qreal millimetres) { return millimetres / 25.4 * kDesignDpi; }

// Draws the bands of one printing: keeps where on the page the next band goes.
class PageWriter {
public:
    PageWriter(const Report& report, QPagedPaintDevice& device, QPainter& painter, PrintContext& context)
        : device_(device), painter_(painter), context_(context)
    {
        header_ = report.BandOf(BandType::PageHeader);
        columns_ = report.BandOf(BandType::ColumnHeader);
        footer_ = report.BandOf(BandType::PageFooter);
        firstPageHeader_ = report.FirstPageHeader;
        lastPageFooter_ = report.LastPageFooter;
        pageHeight_ = toDesignPixels(report.PageLayout().paintRect(QPageLayout::Millimeter).height());
        footerHeight_ = footer_ ? footer_->HeightFor(painter_, context_) : 0;
        // The footer's room is measured once and kept free on every page, including those where
        // the footer is not printed.
        footerTop_ = pageHeight_ - footerHeight_;
    }

    // Every band takes the height its texts need, so that none prints cut at the band's edge.
    void startPage()
    {
        // The painter already starts on a first page, so only later ones are asked for.
        if (context_.page > 0) device_.newPage();
        ++context_.page;
        y_ = 0;
        if (header_ && (context_.page > 1 || firstPageHeader_)) put(*header_, header_->HeightFor(painter_, context_));
        if (columns_) put(*columns_, columns_->HeightFor(painter_, context_));
        // Where records begin on this page; detail compares against it to tell whether the page
        // already holds one.
        bodyTop_ = y_;
    }

    void endPage(bool last)
    {
        if (footer_ && (!last || lastPageFooter_)) footer_->Print(painter_, context_, footerTop_, footerHeight_);
    }

    // A band that does not fit above the footer goes to a new page, unless the page holds no
    // record yet (a band taller than a page is cut rather than printed on pages without end).
    void detail(const Band& band)
    {
        const qreal height = band.HeightFor(painter_, context_);
        // With the footer at 960, a band of 20 at 950 would end at 970 and moves to a new page. A
        // band ending exactly at 960 stays.
        if (y_ + height > footerTop_ && y_ > bodyTop_) {
            endPage(false);
            startPage();
        }
        put(band, height);
    }

private:
    void put(const Band& band, qreal height)
    {
        band.Print(painter_, context_, y_, height);
        y_ += height;
    }

    QPagedPaintDevice& device_;
    QPainter& painter_;
    PrintContext& context_;
    const Band* header_;
    const Band* columns_;
    const Band* footer_;
    bool firstPageHeader_;
    bool lastPageFooter_;
    qreal pageHeight_;
    qreal footerHeight_;
    qreal footerTop_;
    qreal bodyTop_ = 0;
    qreal y_ = 0;
};

}  // namespace

Report::Report(QObject* owner, const QString& name) : QObject(owner) { setObjectName(name); }

Band* Report::AddBand(BandType type, const QString& name)
{
    bands_.push_back(new Band(this, type, name));
    return bands_.back();
}

// The first enabled band of the type wins, and null means there is none. Further bands of that
// type are not printed.
Band* Report::BandOf(BandType type) const
{
    for (Band* band : bands_)
        if (band->Type == type && band->Enabled) return band;
    return nullptr;
}

QPageLayout Report::PageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), Orientation, Margins, QPageLayout::Millimeter);
}

// Fractions are cut off: a printable width of 190 mm is 718.1 pixels and gives 718.
int Report::BandWidth() const { return int(toDesignPixels(PageLayout().paintRect(QPageLayout::Millimeter).width())); }

int Report::Print(QPagedPaintDevice& device)
{
    // Runs before anything is read, so it can still change the dataset, the bands or the page
    // settings.
    if (BeforePrint) BeforePrint();
    // A dataset read forward only keeps none of the records it passed: every printing reads it anew.
    if (DataSet && DataSet->Unidirectional) DataSet->Close();
    if (DataSet && !DataSet->Active()) DataSet->Open();
    // Leaves before the device is touched, so no page is started.
    if (DataSet && DataSet->IsEmpty() && !PrintIfEmpty) return 0;
    // Comes after the dataset is open and before any band is measured, so items can look up what
    // they need.
    for (const Band* band : bands_)
        for (Printable* item : band->Printables()) item->Prepare();

    // The layout must be set before the painter begins, since it shapes the first page.
    device.setPageLayout(PageLayout());
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error(Translated("O relatório não pôde ser impresso: a impressora ou o arquivo de destino recusou a impressão. "
                                            "Verifique a impressora (ou a pasta e o nome do arquivo) e tente de novo.",
                                            "El informe no pudo imprimirse: la impresora o el archivo de destino rechazó la impresión. "
                                            "Verifique la impresora (o la carpeta y el nombre del archivo) e inténtelo de nuevo.",
                                            "The report could not be printed: the printer or the target file refused the printing. "
                                            "Check the printer (or the folder and file name) and try again.")
                                     .toStdString());
    // On a device of 1200 dpi the scale is 12.5, so one design pixel covers 12.5 dots.
    const qreal scale = device.logicalDpiX() / kDesignDpi;
    painter.scale(scale, scale);

    PrintContext context{QDateTime::currentDateTime(), 0};
    PageWriter pages(*this, device, painter, context);
    pages.startPage();
    // Without a dataset or a detail band, the page still gets its headers and footer, and the
    // result is 1.
    if (const Band* detail = BandOf(BandType::Detail); detail && DataSet) {
        // Remembered before the loop moves the dataset, so the user's record can be restored
        // afterwards.
        const int position = DataSet->RecNo();
        int records = 0;
        const db::ControlsDisabled quiet(*DataSet);
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
            pages.detail(*detail);
            // The count passed starts at 1. A false answer ends the loop, but the page is still
            // finished below and the pages so far are counted.
            if (OnRecord && !OnRecord(++records)) break;
        }
        // A forward-only dataset cannot go back, so it stays where the loop left it.
        if (position > 0 && !DataSet->Unidirectional) DataSet->SetRecNo(position);
    }
    pages.endPage(true);
    painter.end();
    return context.page;
}

// Returns the page count of Print, which also raises when the file cannot be written to.
int Report::ExportToPdf(const QString& fileName)
{
    QPdfWriter writer(fileName);
    writer.setTitle(ReportTitle);
    return Print(writer);
}

}  // namespace report
