// The band report printed to PDF and read back: pages filled and numbered, bands where they belong,
// the page options, a detail that grows with a wrapped text, stopping on request.
#include "PdfReader.h"
#include "TestDatabase.h"

#include "db/TDataSource.h"

#include "report/Preview.h"
#include "report/Progress.h"
#include "report/Report.h"
#include "report/Shape.h"
#include "report/Texts.h"
#include "ui/forms/TApplication.h"

#include <QApplication>
#include <QDate>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test prints one report over a table of numbered rows to a PDF and judges what the
// PdfReader.h functions read back from it. The constructor lays out four bands over an empty
// table; a test then inserts its rows with fill, changes the report, its bands or its items, and
// calls print. Every print within a test writes to the same path, so a page text or word box has
// to be read before the next print replaces it. Positions are set in design pixels and checked in
// points through designToPoints, so moving an item here shifts the numbers the tests expect.
class ReportTest : public ::testing::Test {
protected:
    ReportTest()
    {
        ui::Application();
        db.connection->execNative("CREATE TABLE itens(ID INTEGER PRIMARY KEY, NOME TEXT, TEXTO TEXT)");
        // The order by clause fixes the printing order, which the checks on the first and last
        // rows and on the row after a wrapped text depend on.
        query.SQL().SetText("select ID, NOME, TEXTO from itens order by ID");
        report.DataSet = &query;

        header = report.AddBand(report::BandType::PageHeader, "Cabecalho");
        header->Height = 30;
        label(header, "CABECALHO", 0);
        columns = report.AddBand(report::BandType::ColumnHeader, "Titulos");
        columns->Height = 18;
        // The titles share their left edges, 0 and 100, with the ID and NOME fields below, so
        // tests that pick words by position must also tell a title from a value.
        label(columns, "Codigo", 0);
        label(columns, "Nome", 100);
        detail = report.AddBand(report::BandType::Detail, "Detalhe");
        detail->Height = 14;
        id = field("ID", 0, 80);
        name = field("NOME", 100, 300);
        footer = report.AddBand(report::BandType::PageFooter, "Rodape");
        footer->Height = 20;
        label(footer, "RODAPE", 0);
        auto* page = footer->Add<report::SysData>("Pagina");
        page->Data = report::SysData::PageNumber;
        // The page number sits between RODAPE at 0 and the date at 500, the order in which the
        // footer's text is matched.
        page->Left = 300;
        auto* printed = footer->Add<report::SysData>("Emissao");
        printed->Data = report::SysData::DateTime;
        printed->Left = 500;
    }

    report::Label* label(report::Band* band, const QString& caption, int left)
    {
        auto* item = band->Add<report::Label>(caption);
        item->Caption = caption;
        item->Left = left;
        return item;
    }
    // Adds to the detail band, so the constructor must have made that band first. AutoSize is off
    // because the wrapping and ellipsis tests count on the text staying within the width given
    // here.
    report::DataText* field(const QString& name, int left, int width)
    {
        auto* item = detail->Add<report::DataText>(name);
        item->DataSet = &query;
        item->DataField = name;
        item->Left = left;
        item->Width = width;
        item->AutoSize = false;
        return item;
    }
    // The recursive query counts from 1 up to rows, so fill(3) inserts 1 item1, 2 item2 and 3
    // item3. The starting row comes before the limit is tested, so even fill(0) would insert one
    // row; a test that wants an empty table must not call this. A second call in the same test
    // would start at ID 1 again and break the primary key.
    void fill(int rows, const QString& texto = {})
    {
        db.connection->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                                 " INSERT INTO itens SELECT i, 'item' || i, '%2' FROM n")
                                      .arg(rows)
                                      .arg(texto));
    }
    // Gives the number of pages printed, 0 when the report had nothing to print.
    int print() { return report.ExportToPdf(pdf); }

    // Declaration order matters: pdf is built from db.dir, and since members are destroyed in
    // reverse, the report goes before the query it points to, and both before the database.
    TestDatabase db;
    QString pdf = db.dir.filePath("relatorio.pdf");
    db::TQuery query;
    report::Report report{nullptr, "Relatorio"};
    // These pointers have no value until the constructor body sets them from AddBand and field;
    // the fixture never deletes them.
    report::Band* header;
    report::Band* columns;
    report::Band* detail;
    report::Band* footer;
    report::DataText* id;
    report::DataText* name;
};

TEST_F(ReportTest, AListingOfManyPagesPrintsEveryRowOnceWithHeadersFootersNumbersAndDate)
{
    fill(250);
    query.Open();
    // Leaving the reader on record 7 shows two things: the print still starts at item1, and it
    // puts the position back afterwards.
    query.SetRecNo(7);
    const int pages = print();
    const QStringList text = pdfPages(pdf);
    ASSERT_GT(pages, 2);
    ASSERT_EQ(text.size(), pages);
    EXPECT_EQ(pdfInfo(pdf).pages, pages);
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    int rows = 0;
    for (int p = 0; p < pages; ++p) {
        EXPECT_TRUE(text[p].contains("CABECALHO")) << p;
        EXPECT_TRUE(text[p].contains("Codigo")) << p;
        EXPECT_TRUE(text[p].contains(QRegularExpression(QStringLiteral("RODAPE\\s+%1\\s+%2").arg(p + 1).arg(today)))) << text[p].toStdString();
        rows += int(text[p].count(QRegularExpression("\\bitem\\d+\\b")));
    }
    EXPECT_EQ(rows, 250);
    // MultilineOption lets ^ and $ match at each line, so the row must stand alone on its line of
    // the page.
    EXPECT_TRUE(text.first().contains(QRegularExpression("^\\s*1\\s+item1\\s*$", QRegularExpression::MultilineOption)));
    EXPECT_TRUE(text.last().contains(QRegularExpression("^\\s*250\\s+item250\\s*$", QRegularExpression::MultilineOption)));
    EXPECT_EQ(query.RecNo(), 7);   // the reader's record is where it was
}

TEST_F(ReportTest, FirstPageHeaderAndLastPageFooterOptions)
{
    // Enough rows for at least two pages, so the first page is never also the last. That is why
    // the first page must carry its footer in all four cases, even when the last page's is turned
    // off.
    fill(150);
    const struct {
        bool firstPageHeader, lastPageFooter;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& c : cases) {
        report.FirstPageHeader = c.firstPageHeader;
        report.LastPageFooter = c.lastPageFooter;
        print();
        const QStringList text = pdfPages(pdf);
        ASSERT_GE(text.size(), 2);
        EXPECT_EQ(text.first().contains("CABECALHO"), c.firstPageHeader);
        EXPECT_TRUE(text[1].contains("CABECALHO"));
        EXPECT_TRUE(text.first().contains("RODAPE"));
        EXPECT_EQ(text.last().contains("RODAPE"), c.lastPageFooter);
        EXPECT_TRUE(text.first().contains("Codigo"));   // the column titles come on every page
    }
}

TEST_F(ReportTest, AnEmptyDatasetPrintsOnlyWhenAskedTo)
{
    // Nothing was filled, so the query runs over a table without rows.
    report.PrintIfEmpty = false;
    EXPECT_EQ(print(), 0);
    report.PrintIfEmpty = true;
    EXPECT_EQ(print(), 1);
    // value(0) yields an empty string if no page could be read, so the check below fails instead
    // of stopping the program.
    const QString text = pdfPages(pdf).value(0);
    EXPECT_TRUE(text.contains("CABECALHO") && text.contains("RODAPE"));

    report.DataSet = nullptr;   // no dataset at all: header and footer whatever the option
    report.PrintIfEmpty = false;
    EXPECT_EQ(print(), 1);
}

TEST_F(ReportTest, AWrappedTextGrowsItsDetailAndPushesTheNextRowDown)
{
    fill(3, "palavra um dois tres quatro cinco seis sete oito nove dez onze doze treze catorze quinze fim");
    // The field runs from 420 to 540 design pixels, which puts its right edge at 28.35 + 540 *
    // 0.75 = 433.35 points.
    auto* text = field("TEXTO", 420, 120);
    text->WordWrap = true;
    print();
    const auto words = pdfWords(pdf);
    const PdfWord* first = findWord(words, "palavra");
    // All three rows hold the same text, and findWord returns the first match, so both words are
    // taken from row 1. The "fi" may be drawn as a ligature, which runTool turns back into
    // letters.
    const PdfWord* end = findWord(words, "fim");
    const PdfWord* second = findWord(words, "item2");
    ASSERT_TRUE(first && end && second) << pdfPages(pdf).join("").toStdString();
    EXPECT_GT(end->yMin, first->yMax);             // the text broke into lines
    EXPECT_LT(end->xMax, designToPoints(540) + 1);   // within its width
    EXPECT_GT(second->yMin, end->yMax);            // the next row starts below its last line
}

// Texts given less height than their font (a title in a low header, rows in low details) or less
// width than their text: every band takes the font's whole height, so no letter loses its bottom and
// no text box leaves its band, and a line too long ends at a whole letter with an ellipsis.
TEST_F(ReportTest, TextsGetTheirFontsWholeHeightAndEndAtAWholeLetter)
{
    fill(3);
    db.connection->execNative("UPDATE itens SET NOME = 'Jogging ação, pêssego grande demais' WHERE ID = 2");
    // A 19-pixel font in a label and a band of 12 pixels: the band has to grow, or the title would
    // run into the column titles.
    header->Height = 12;
    auto* title = header->Add<report::Label>("Titulo");
    title->Caption = "Listagem";
    title->Left = 200;
    title->Height = 12;
    title->Font.setPixelSize(19);
    detail->Height = 9;
    for (report::DataText* item : {id, name}) item->Height = 9;
    name->Width = 90;
    print();
    const auto words = pdfWords(pdf);

    const PdfWord* listagem = findWord(words, "Listagem");
    const PdfWord* codigo = findWord(words, "Codigo");
    ASSERT_TRUE(listagem && codigo);
    EXPECT_LE(listagem->yMax, codigo->yMin + 0.1);   // the header band holds its title whole

    std::vector<const PdfWord*> rows;
    // The footer's page number is also "1"; this relies on findWord meeting the ID column first.
    for (const char* key : {"1", "2", "3"}) rows.push_back(findWord(words, key));
    ASSERT_TRUE(rows[0] && rows[1] && rows[2]);
    for (size_t i = 0; i + 1 < rows.size(); ++i) EXPECT_LE(rows[i]->yMax, rows[i + 1]->yMin + 0.1) << "row " << i + 1;

    QStringList printed;
    for (const PdfWord& w : words) {
        // Keeps the words on row 2's line from the NOME column rightwards, which leaves out the
        // ID. With a width of 90 the column spans 100 to 190 design pixels, or 103.35 to 170.85
        // points.
        if (std::abs(w.yMin - rows[1]->yMin) > 0.5 || w.xMin < designToPoints(100) - 1) continue;
        printed << w.text;
        EXPECT_LE(w.xMax, designToPoints(190) + 0.5) << w.text.toStdString();
    }
    const QString line = printed.join(' ');
    ASSERT_TRUE(line.endsWith(QChar(0x2026))) << line.toStdString();
    // Without its final ellipsis the line must be an exact beginning of the stored name.
    EXPECT_TRUE(QString("Jogging ação, pêssego grande demais").startsWith(line.chopped(1))) << line.toStdString();
    // The ellipsis counts as one character, so at least seven of the name must survive; a lone
    // ellipsis would pass the two checks above.
    EXPECT_GE(line.size(), 8) << line.toStdString();
}

// What a text measured of its font is kept between records, never past a change of the font.
TEST_F(ReportTest, AFontChangedBetweenPrintingsIsMeasuredAnew)
{
    fill(2);
    name->Width = 60;
    auto nameOfTheFirstRow = [&] {
        print();
        QStringList printed;
        // The window is the NOME column at its width of 60, from 100 to 160. The leading "i" keeps
        // out the title "Nome", which starts at the same place, and still matches a name cut
        // short.
        for (const PdfWord& w : pdfWords(pdf))
            if (w.xMin >= designToPoints(100) - 1 && w.xMin < designToPoints(160) && w.text.startsWith("i")) printed << w.text;
        return printed;
    };
    EXPECT_EQ(nameOfTheFirstRow(), (QStringList{"item1", "item2"}));
    name->Font.setPixelSize(30);
    // At 30 pixels "item1" no longer fits in 60. Widths kept from the smaller font would let it
    // pass as fitting, and it would come out without an ellipsis.
    const QStringList big = nameOfTheFirstRow();
    ASSERT_EQ(big.size(), 2) << big.join('|').toStdString();
    for (const QString& text : big) EXPECT_TRUE(text.endsWith(QChar(0x2026))) << text.toStdString();
}

TEST_F(ReportTest, PagesAreA4InTheChosenOrientation)
{
    const struct {
        QPageLayout::Orientation orientation;
        double width, height;
        // Band width is the page less two 10 mm margins at 96 pixels per inch, with the fraction
        // dropped: 190 mm gives 718.1, so 718, and 277 mm gives 1046.9, so 1046.
        int bandWidth;
    } cases[] = {{QPageLayout::Portrait, 595, 842, 718}, {QPageLayout::Landscape, 842, 595, 1046}};
    for (const auto& c : cases) {
        report.Orientation = c.orientation;
        print();
        const PdfInfo info = pdfInfo(pdf);
        EXPECT_NEAR(info.width, c.width, 1);
        EXPECT_NEAR(info.height, c.height, 1);
        EXPECT_EQ(report.BandWidth(), c.bandWidth);
    }
}

TEST_F(ReportTest, ItemsAlignedToTheBandFollowItsWidth)
{
    auto* right = header->Add<report::Label>("Direita");
    right->Caption = "DIREITA";
    right->AlignToBand = true;
    right->Alignment = Qt::AlignRight;
    for (auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        report.Orientation = orientation;
        print();
        const std::vector<PdfWord> words = pdfWords(pdf);
        const PdfWord* word = findWord(words, "DIREITA");
        ASSERT_TRUE(word);
        // The right edge is expected at about 566.9 points in portrait, from 718 pixels, and 812.9
        // in landscape, from 1046.
        EXPECT_NEAR(word->xMax, designToPoints(report.BandWidth()), 2);
    }
}

TEST_F(ReportTest, PrintingStopsWhenTheProgressSaysSo)
{
    fill(500);
    int seen = 0;
    // The callback gets the running count of records, and false ends the printing. The record it
    // answers false for is still printed, so item120 appears and item121 does not.
    report.OnRecord = [&](int records) {
        seen = records;
        return records < 120;
    };
    print();
    EXPECT_EQ(seen, 120);
    const QString all = pdfPages(pdf).join("\n");
    EXPECT_TRUE(all.contains(QRegularExpression("\\bitem120\\b")));
    EXPECT_FALSE(all.contains(QRegularExpression("\\bitem121\\b")));
    EXPECT_TRUE(pdfPages(pdf).last().contains("RODAPE"));   // the last page still gets its footer
}

TEST_F(ReportTest, TheDatasetsControlsStayStillWhileItPrintsAndThenShowItsRecord)
{
    fill(300);
    query.Open();
    query.SetRecNo(7);
    db::TDataSource source;
    source.SetDataSet(&query);
    int changes = 0;
    // Connected after Open and SetRecNo, so the changes those cause are not counted.
    QObject::connect(&source, &db::TDataSource::dataChange, [&] { ++changes; });
    // Starts at -1 so that a callback that never ran could not pass for zero changes.
    int changesWhilePrinting = -1;
    report.OnRecord = [&](int) {
        changesWhilePrinting = changes;
        return true;
    };
    print();
    EXPECT_EQ(changesWhilePrinting, 0);
    EXPECT_EQ(changes, 1);   // once at the end, on the record it was on
    EXPECT_EQ(query.RecNo(), 7);

    // A print that stops on an error gives the controls back all the same.
    report.OnRecord = [](int) -> bool { throw std::runtime_error("falha"); };
    EXPECT_THROW(print(), std::runtime_error);
    EXPECT_FALSE(query.ControlsDisabled());
    query.Next();
    // The failed print and the move to the next record take the count from 1 to 3.
    EXPECT_EQ(changes, 3);
}

TEST_F(ReportTest, TheProgressWindowsCancelButtonStopsThePrinting)
{
    fill(1000);
    {
        // The inner block ends this object's life before the check that report.OnRecord is empty
        // again.
        report::Progress progress(report, nullptr);
        QProgressDialog* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "ProgressoRelatorio") window = qobject_cast<QProgressDialog*>(w);
        ASSERT_TRUE(window);
        // Cancelling before the first record does not give an empty print: the window is first
        // consulted at record 200, so 200 of the 1000 rows come out.
        window->cancel();   // as the user's click does
        print();
        EXPECT_TRUE(progress.Cancelled());
    }
    EXPECT_FALSE(report.OnRecord);   // the window went with its printing
    const QString all = pdfPages(pdf).join("\n");
    EXPECT_EQ(all.count(QRegularExpression("\\bitem\\d+\\b")), 200);   // stopped at its first look
}

// The preview comes up over the whole screen with the page as wide as the window, readable at once.
// With ERP_SCREENSHOTS set to a folder, it is saved there as a picture.
TEST_F(ReportTest, ThePreviewOpensOverTheScreenAtThePagesWidth)
{
    fill(3);
    QSize size;
    // The starting values here would fail the checks at the end if the dialog were never seen.
    QPrintPreviewWidget::ZoomMode mode = QPrintPreviewWidget::CustomZoom;
    double pageWidth = 0;
    int viewWidth = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            // Lets pending resize and layout events run, so the sizes read next are the settled
            // ones.
            QCoreApplication::processEvents();
            size = dialog->frameGeometry().size();
            auto* view = dialog->findChild<QPrintPreviewWidget*>();
            mode = view->zoomMode();
            // Width of the whole sheet, margins included, as drawn on screen. An A4 page in
            // portrait is about 794 pixels at 96 dpi, so a zoom of 1.5 makes it about 1191.
            pageWidth = view->zoomFactor() * report.PageLayout().fullRectPixels(view->logicalDpiX()).width();
            viewWidth = view->width();
            if (const QString folder = qEnvironmentVariable("ERP_SCREENSHOTS"); !folder.isEmpty())
                dialog->grab().save(folder + QStringLiteral("/VisualizacaoRelatorio.png"));
            poll.stop();
            dialog->close();
        }
    });
    // The timer must be running before Preview is called: the values are taken while the dialog is
    // open, and closing it from the timer is what lets the test go on.
    poll.start(10);
    report::Preview(report);
    EXPECT_EQ(size, QGuiApplication::primaryScreen()->availableGeometry().size());
    EXPECT_EQ(mode, QPrintPreviewWidget::FitToWidth);
    // The 0.8 leaves room for the space the view keeps around the page: in a view 1400 wide, the
    // page must be wider than 1120.
    EXPECT_GT(pageWidth, viewWidth * 0.8);
}

}  // namespace
