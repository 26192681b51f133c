// The printed listings of a grid, read back from their PDF: the page turning landscape for wide
// columns and the footer following it, columns left out, alignments, the logo, page numbers, and
// printing from a list screen through its preview.
#include "GridWork.h"
#include "PdfReader.h"
#include "PluginFixture.h"

#include "db/TDataSource.h"
#include "forms/C_EntryGrid2.h"
#include "forms/U_Listagem.h"
#include "forms/U_Listagem5.h"
#include "host/U_Datamodule_Library.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TToolButton.h"
#include "ui/grid/TDBGrid.h"
#include "ui/grid/TcxGridDBTableView.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QLayout>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QStandardPaths>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Every test starts from three rows, an open query and a grid already joined to it through the
// data source, but with no columns set. A test sets its columns, builds a listing with
// CriaRelatorio, exports it to the one PDF path and reads words or pages back from there. A test
// that changes the table afterwards closes and reopens the query, so that the listing prints the
// new rows.
class Listagem : public PluginTest {
protected:
    Listagem()
    {
        seed("CREATE TABLE \"kelba_fis.teste\"(ID NUMBER PRIMARY KEY, C1 VARCHAR2(20), C2 VARCHAR2(20), C3 VARCHAR2(20),"
             " C4 VARCHAR2(20), VALOR NUMBER)");
        rows(3);
        query.SQL().SetText("select ID, C1, C2, C3, C4, VALOR from kelba_fis.teste order by ID");
        source.SetDataSet(&query);
        grid.SetDataSource(&source);
        query.Open();
    }
    // Replaces the table's contents with rows 1 to count, each value made from its row number: row
    // 3 is 3, a3, b3, c3, d3, 30. The insert names no columns, so it relies on the table having
    // exactly these six in this order.
    void rows(int count)
    {
        seed("DELETE FROM \"kelba_fis.teste\"");
        // The recursive part yields row 1 before its WHERE is first tested, so a count of 0 would
        // still insert one row.
        if (count == 0) return;
        seed(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                            " INSERT INTO \"kelba_fis.teste\" SELECT i, 'a' || i, 'b' || i, 'c' || i, 'd' || i, i * 10 FROM n")
                 .arg(count));
    }
    // Each call writes to the same path, so pdfWords(pdf) and pdfInfo(pdf) after it describe the
    // listing printed last. Pages are joined by a form feed, which keeps the last word of one page
    // apart from the first of the next.
    QString print(report::Report& listagem)
    {
        listagem.ExportToPdf(pdf);
        return pdfPages(pdf).join("\f");
    }
    // Prints the listing and tells where a word landed in its column: 'L', 'C' or 'R'.
    static char placeIn(const PdfWord* word, int left, int width)
    {
        // A missing word gives '?', which matches none of the expected letters, so the caller's
        // comparison fails without a null pointer being read.
        if (!word) return '?';
        // The column comes in design units and the words in points, hence the conversion. The left
        // edge is tried first, so a word that fills its column counts as 'L'.
        const double l = designToPoints(left), r = designToPoints(left + width);
        if (std::abs(word->xMin - l) < 2) return 'L';
        if (std::abs(word->xMax - r) < 2) return 'R';
        if (std::abs((word->xMin + word->xMax) / 2 - (l + r) / 2) < 2) return 'C';
        return '?';
    }

    // The first row's value under a column title: "a1" under TitC1, "b1" under TitC2...
    static QString valueOf(const QString& title) { return QChar('a' + title.right(1).toInt() - 1) + QStringLiteral("1"); }

    QString pdf = dir.filePath("listagem.pdf");
    // Members are destroyed in reverse order: the grid goes before the source it shows, and the
    // source before its query. Keep this order when adding members.
    db::TQuery query{nullptr, "Q_Teste"};
    db::TDataSource source{nullptr, "DS_Teste"};
    ui::TDBGrid grid{nullptr, "DBGrid1"};
};

TEST_F(Listagem, AGridWithoutDatasetGivesOnlyHeaderAndFooter)
{
    ui::TDBGrid empty(nullptr, "DBGrid2");
    TF_Listagem listagem(nullptr);
    listagem.CriaRelatorio(&empty);
    listagem.QRLabel1->Caption = "Listagem Vazia";
    // One page comes out even with no dataset at all. A dataset that is open but empty gives no
    // page on this same class, as a later test checks.
    EXPECT_EQ(listagem.ExportToPdf(pdf), 1);
    QStringList words;
    for (const PdfWord& w : pdfWords(pdf)) words << w.text;
    const QString now = QDateTime::currentDateTime().toString("dd/MM/yyyy");
    // The ninth word is the time of printing, which can't be known beforehand, so it is compared
    // with itself and merely holds its place. A shorter page still fails, because the list on the
    // left would then have fewer than nine words.
    EXPECT_EQ(words.mid(0, 9), (QStringList{"Listagem", "Vazia", "KELBA", "-", "Sistemas", "Corporativos", "Emissão:", now, words.value(8)}));
    // Taking everything from the tenth word on makes any extra word on the page fail too.
    EXPECT_EQ(words.mid(9), (QStringList{"Página:", "1"}));
    EXPECT_TRUE(listagem.ColumnHeaderBand1->Printables().empty());
    EXPECT_EQ(listagem.Orientation, QPageLayout::Portrait);
}

TEST_F(Listagem, WideColumnsTurnThePageAndMoveTheFooterAndColumnsTooWideAreLeftOut)
{
    const struct {
        const char* name;
        std::vector<int> widths;   // of C1, C2, C3, C4 (0: not in the grid)
        bool landscape;
        QStringList printed;       // titles, in order
        // Expected left edges: each column starts 10 units after the previous one ends. Widths
        // 150, 600, 150 give 0, 160 and 770. Portrait holds 718 units, which 360 + 358 fills
        // exactly, and landscape 328 more, 1046. A column of 1000 starting at 160 would end at
        // 1160, so it is dropped and the next one takes its place at 160. The page stays landscape
        // even when the column that turned it is left out.
        std::vector<int> lefts;
    } cases[] = {
        {"fits a portrait page", {150, 150, 150, 0}, false, {"TitC1", "TitC2", "TitC3"}, {0, 160, 320}},
        {"ends exactly at the edge", {350, 358, 0, 0}, false, {"TitC1", "TitC2"}, {0, 360}},
        {"one very wide column", {150, 600, 150, 0}, true, {"TitC1", "TitC2", "TitC3"}, {0, 160, 770}},
        {"too wide even for landscape", {150, 1000, 150, 150}, true, {"TitC1", "TitC3", "TitC4"}, {0, 160, 320}},
        {"the last one too wide", {150, 150, 900, 0}, true, {"TitC1", "TitC2"}, {0, 160}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ui::TColumn> columns;
        // A width of 0 leaves the column out of the grid altogether, which differs from a column
        // the grid has but the listing drops for lack of room.
        for (int i = 0; i < 4; ++i)
            if (c.widths[size_t(i)] > 0) {
                const QString field = QStringLiteral("C%1").arg(i + 1);
                columns.push_back({field, "Tit" + field, c.widths[size_t(i)]});
            }
        grid.SetColumns(columns);
        TF_Listagem listagem(nullptr);
        listagem.CriaRelatorio(&grid);
        const QString text = print(listagem);
        const PdfInfo info = pdfInfo(pdf);
        EXPECT_EQ(info.width > info.height, c.landscape);

        const auto words = pdfWords(pdf);
        QStringList titles;
        for (const PdfWord& w : words)
            if (w.text.startsWith("TitC")) titles << w.text;
        EXPECT_EQ(titles, c.printed);
        // Bounded by both lists, so that a wrong set of titles, already reported above, does not
        // lead to reading past the end of either.
        for (size_t i = 0; i < c.lefts.size() && i < size_t(c.printed.size()); ++i) {
            const PdfWord* title = findWord(words, c.printed[int(i)]);
            const PdfWord* value = findWord(words, valueOf(c.printed[int(i)]));
            ASSERT_TRUE(title && value) << c.printed[int(i)].toStdString();
            EXPECT_NEAR(title->xMin, designToPoints(c.lefts[i]), 1.5) << c.printed[int(i)].toStdString();
            EXPECT_NEAR(value->xMin, designToPoints(c.lefts[i]), 1.5) << c.printed[int(i)].toStdString();
        }
        // Covers columns absent from the grid as well as those dropped for their width: neither
        // may leave its values behind without a title. The word boundaries keep "b1" from matching
        // inside a longer word.
        for (const QString title : {"TitC1", "TitC2", "TitC3", "TitC4"}) {
            if (!c.printed.contains(title)) {
                EXPECT_FALSE(text.contains(QRegularExpression("\\b" + valueOf(title) + "\\b"))) << title.toStdString();
            }
        }

        // The date and page number move right by the width that landscape adds, while the company
        // name stays at the left edge.
        const int shift = c.landscape ? 328 : 0;
        EXPECT_NEAR(findWord(words, "Emissão:")->xMin, designToPoints(435 + shift), 1.5);
        EXPECT_NEAR(findWord(words, QDate::currentDate().toString("dd/MM/yyyy"))->xMin, designToPoints(496 + shift), 1.5);
        EXPECT_NEAR(findWord(words, "Página:")->xMin, designToPoints(624 + shift), 1.5);
        // The page number is checked by its right end, 676 + 42 = 718, the same edge where the
        // widest portrait column ends.
        EXPECT_NEAR(findWord(words, "1", 1)->xMax, designToPoints(676 + 42 + shift), 1.5);
        EXPECT_NEAR(findWord(words, "KELBA")->xMin, designToPoints(0), 1.5);
    }
}

// A listing's title and rows with descenders, cedillas and commas print whole: every word inside its
// band (the title above the column titles, each row above the next), and a value wider than its
// column ends at a whole letter with an ellipsis, inside the column. With ERP_SCREENSHOTS set to a
// folder, the listing is saved there as a PDF.
TEST_F(Listagem, TitleAndRowsPrintWholeInsideTheirBands)
{
    seed("UPDATE \"kelba_fis.teste\" SET C1 = 'Açúcar, pêssego', C2 = 'Listagem gjpqy,ç'");
    query.Close();
    query.Open();
    // The first column is too narrow for its text and must be cut, while the second has room for
    // its whole value, whose last word then marks each row.
    grid.SetColumns({{"C1", "Descrição", 50}, {"C2", "Situação", 150}});
    TF_Listagem listagem(nullptr);
    listagem.CriaRelatorio(&grid);
    listagem.QRLabel1->Caption = "Listagem de Classificações";
    print(listagem);
    const auto words = pdfWords(pdf);

    // The top margin of 10 mm in points, about 28.3. Vertical positions grow down the page, so a
    // word's yMax is its lower end.
    const double top = 10 / 25.4 * 72;
    const PdfWord* title = findWord(words, "Listagem");
    const PdfWord* columns = findWord(words, "Descrição");
    ASSERT_TRUE(title && columns);
    EXPECT_GE(title->yMin, top);
    EXPECT_LE(title->yMax, columns->yMin);
    std::vector<const PdfWord*> rows;
    // Rows are recognised by their second word, since "Listagem" also stands in the title.
    for (const PdfWord& w : words)
        if (w.text == "gjpqy,ç") rows.push_back(&w);
    ASSERT_EQ(rows.size(), 3u) << pdfPages(pdf).join("").toStdString();
    EXPECT_GE(rows[0]->yMin, columns->yMax);
    for (size_t i = 0; i + 1 < rows.size(); ++i) EXPECT_LE(rows[i]->yMax, rows[i + 1]->yMin) << "row " << i + 1;

    // The first column starts at 0, so its width is also its right edge.
    const int right = listagem.DetailBand1->Printables().front()->Width;   // of the description's column
    QStringList first;   // the first row's description
    for (const PdfWord& w : words) {
        // Keeps the words on the first row's line that begin inside the first column. One that
        // begins inside and runs past the edge is kept as well, and fails the check below.
        if (std::abs(w.yMin - rows[0]->yMin) > 0.5 || w.xMin > designToPoints(right)) continue;
        first << w.text;
        EXPECT_LE(w.xMax, designToPoints(right) + 0.5) << w.text.toStdString();
    }
    EXPECT_TRUE(first.join(' ').endsWith(QChar(0x2026))) << first.join(' ').toStdString();
    // An unset variable reads as empty and nothing is saved. QFile::copy does not overwrite, so a
    // PDF of that name already in the folder stays as it is.
    if (const QString folder = qEnvironmentVariable("ERP_SCREENSHOTS"); !folder.isEmpty())
        QFile::copy(pdf, folder + QStringLiteral("/F_Listagem.pdf"));
}

TEST_F(Listagem, AlignmentsOfTitlesAndValuesForEachKindOfGrid)
{
    // From here on the table has seven columns, so the six-value insert in rows() no longer fits
    // and must not be called later in this test.
    seed("ALTER TABLE \"kelba_fis.teste\" ADD COLUMN NOTA CLOB");
    seed("UPDATE \"kelba_fis.teste\" SET NOTA = 'n' || ID");
    query.Close();
    query.SQL().SetText("select ID, C1, C2, C3, C4, VALOR, NOTA from kelba_fis.teste order by ID");
    query.Open();
    ui::TcxGridDBTableView tableView(nullptr, "cxGrid1DBTableView1");
    ui::TcxGridDBBandedTableView bandedView(nullptr, "cxGrid1DBBandedTableView1");
    tableView.SetDataSource(&source);
    bandedView.SetDataSource(&source);

    // The enumerators index the kinds array below, so both must keep the same order. Inside this
    // test the name Listagem means the enumerator and hides the fixture class.
    enum Kind { Listagem, Listagem5, TableView, BandedView };
    const Qt::Alignment none = {};
    const struct {
        Kind kind;
        const char* field;
        Qt::Alignment title, values;
        bool hidden;
        char titleAt, valueAt;   // 'L', 'C', 'R'; '-' when the column is not printed
    } cases[] = {
        {Listagem, "C1", Qt::AlignLeft, Qt::AlignRight, false, 'L', 'R'},
        {Listagem, "C1", Qt::AlignRight, none, false, 'R', 'L'},          // text without its own alignment: left
        {Listagem, "VALOR", Qt::AlignHCenter, none, false, 'C', 'R'},     // a number without one: right
        {Listagem, "VALOR", Qt::AlignLeft, Qt::AlignLeft, false, 'L', 'L'},
        {Listagem, "C1", Qt::AlignLeft, Qt::AlignLeft, true, '-', '-'},   // hidden columns are not listed
        {Listagem5, "C1", Qt::AlignRight, Qt::AlignRight, false, 'L', 'L'}, // by the field's type only
        {Listagem5, "VALOR", Qt::AlignLeft, Qt::AlignLeft, false, 'R', 'R'},
        {Listagem5, "VALOR", Qt::AlignLeft, Qt::AlignLeft, true, 'R', 'R'}, // hidden ones too
        {TableView, "C1", Qt::AlignLeft, Qt::AlignLeft, false, 'R', 'R'},   // texts on the right as well
        {TableView, "VALOR", Qt::AlignLeft, Qt::AlignLeft, true, 'R', 'R'}, // hidden ones too
        {TableView, "NOTA", Qt::AlignRight, Qt::AlignRight, false, 'L', 'L'},
        {BandedView, "C1", Qt::AlignLeft, Qt::AlignLeft, false, 'R', 'R'},
        {BandedView, "NOTA", Qt::AlignRight, Qt::AlignRight, false, 'L', 'L'},
        {BandedView, "VALOR", Qt::AlignLeft, Qt::AlignLeft, true, '-', '-'}, // visible columns only
    };
    const char* kinds[] = {"TF_Listagem", "TF_Listagem5", "table view", "banded view"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << kinds[c.kind] << ' ' << c.field << (c.hidden ? " hidden" : ""));
        ui::TColumn column{c.field, "Titulo", 200, c.title, c.values};
        column.Visible = !c.hidden;
        // The ID column in front moves the tested one to 110, which is 100 plus the gap of 10,
        // away from the page edge.
        const std::vector<ui::TColumn> columns{{"ID", "Id", 100}, column};
        std::unique_ptr<report::Report> listagem;
        if (c.kind == Listagem) {
            grid.SetColumns(columns);
            // CriaRelatorio is called on the concrete class, which knows the grid or view it
            // takes; the base pointer then owns the report and is enough for printing.
            auto* l = new TF_Listagem(nullptr);
            l->CriaRelatorio(&grid);
            listagem.reset(l);
        } else {
            auto* l = new TF_Listagem5(nullptr);
            listagem.reset(l);
            if (c.kind == Listagem5) {
                grid.SetColumns(columns);
                l->CriaRelatorio(&grid);
            } else if (c.kind == TableView) {
                tableView.SetColumns(columns);
                l->CriaRelatorio(&tableView);
            } else {
                bandedView.SetColumns(columns);
                // One visible band holds both columns, so that in these cases only the column's
                // own Visible flag can leave it out.
                bandedView.SetBands({{"Banda"}}, {0, 0});
                l->CriaRelatorio(&bandedView);
            }
        }
        print(*listagem);
        const auto words = pdfWords(pdf);
        // The first row's value in each field: 1 * 10 for VALOR, 'n' followed by the ID for NOTA,
        // and a1 for C1.
        const QString value = QString(c.field) == "VALOR" ? "10" : QString(c.field) == "NOTA" ? "n1" : "a1";
        if (c.titleAt == '-') {
            EXPECT_EQ(findWord(words, "Titulo"), nullptr);
            EXPECT_EQ(findWord(words, value), nullptr);
            continue;
        }
        EXPECT_EQ(placeIn(findWord(words, "Titulo"), 110, 200), c.titleAt);
        EXPECT_EQ(placeIn(findWord(words, value), 110, 200), c.valueAt);
    }
}

TEST_F(Listagem, ABandedViewListsNoColumnOfAHiddenBand)
{
    ui::TcxGridDBBandedTableView bandedView(nullptr, "cxGrid1DBBandedTableView1");
    bandedView.SetDataSource(&source);
    bandedView.SetColumns({{"ID", "Id", 60}, {"C1", "TitC1", 80}, {"C2", "TitC2", 80}});
    // The second list gives each column's band by index: ID and C2 are in "Chave", C1 in "Textos",
    // which is hidden. C1 itself stays visible, so only its band can keep it off the listing.
    bandedView.SetBands({{"Chave"}, {"Textos", false}}, {0, 1, 0});
    TF_Listagem5 listagem(nullptr);
    listagem.CriaRelatorio(&bandedView);
    const QString text = print(listagem);
    EXPECT_TRUE(text.contains("TitC2")) << text.toStdString();
    EXPECT_FALSE(text.contains("TitC1")) << text.toStdString();
}

TEST_F(Listagem, TheLogoIsLoadedOncePerReport)
{
    // Pictures differ in size so that the size alone tells which logo a report holds.
    auto picture = [](QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return bytes;
    };
    auto setLogo = [&](QSize size) {
        db::TQuery q;
        q.SQL().Add("update kelba_fis.empresa set logotipo = :logo where codigo_empresa = 1");
        q.ParamByName("logo").SetValue(picture(size));
        q.ExecSQL();
    };
    // setLogo only updates, so the company's row has to exist before the first call.
    exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (1, 'Empresa')");
    setLogo(QSize(40, 12));
    TDataModule_Library module(nullptr);
    module.SetEmpresa(1);

    TF_Listagem listagem(nullptr);
    listagem.CriaRelatorio(&grid);
    print(listagem);
    EXPECT_EQ(listagem.QRImage1->Picture.size(), QSize(40, 12));
    // Tag is 1 once the report has its logo, and stays 0 on the disabled image at the end of this
    // test, which loads none.
    EXPECT_EQ(listagem.QRImage1->Tag, 1);
    setLogo(QSize(80, 24));
    print(listagem);   // printed again: the logo it has stays
    EXPECT_EQ(listagem.QRImage1->Picture.size(), QSize(40, 12));
    // Looks inside the PDF of the second printing: the image embedded there is still 40 by 12, not
    // just the one held in memory.
    EXPECT_TRUE(runTool("pdfimages", {"-list", pdf}).contains(QRegularExpression("\\b40\\s+12\\b")));

    TF_Listagem5 other(nullptr);   // another report reads it anew
    print(other);
    EXPECT_EQ(other.QRImage1->Picture.size(), QSize(80, 24));

    TF_Listagem disabled(nullptr);
    disabled.QRImage1->Enabled = false;
    print(disabled);
    EXPECT_TRUE(disabled.QRImage1->Picture.isNull());
    EXPECT_EQ(disabled.QRImage1->Tag, 0);
}

TEST_F(Listagem, EveryPageOfALongListingCarriesItsNumberAndTheEmissionDate)
{
    rows(300);
    query.Close();
    query.Open();
    grid.SetColumns({{"ID", "Codigo", 80}, {"C1", "Nome", 150}});
    TF_Listagem listagem(nullptr);
    listagem.CriaRelatorio(&grid);
    listagem.QRLabel1->Caption = "Listagem Longa";
    print(listagem);
    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 4);
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    int listed = 0;
    for (int p = 0; p < pages.size(); ++p) {
        // The pattern is anchored to the end of the page's text, so the footer must come last and
        // carry this page's own number, counted from 1.
        EXPECT_TRUE(pages[p].contains(QRegularExpression(
            QStringLiteral("KELBA - Sistemas Corporativos\\s+Emissão:\\s+%1 \\d\\d:\\d\\d:\\d\\d\\s+Página:\\s+%2\\s*$").arg(today).arg(p + 1))))
            << pages[p].right(200).toStdString();
        EXPECT_TRUE(pages[p].contains("Listagem Longa"));
        EXPECT_TRUE(pages[p].contains(QRegularExpression("Codigo\\s+Nome")));
        // Counts the names a1 to a300 over all pages; a row lost or printed twice at a page break
        // would change the total.
        listed += int(pages[p].count(QRegularExpression("\\ba\\d+\\b")));
    }
    EXPECT_EQ(listed, 300);
}

// A listing reads the list's statement anew, forward only: the list keeps the rows it had read and
// its grid stays on its row, however long the listing. A list holding a change not written yet
// is printed from itself, change included.
TEST_F(Listagem, AListingReadsTheListAnewForwardOnlyAndLeavesTheGridStill)
{
    rows(1000);
    query.Close();
    query.Open();
    grid.SetColumns({{"ID", "Codigo", 80}, {"C1", "Nome", 150}});
    query.SetRecNo(5);
    const int loaded = query.LoadedCount();
    // With the whole list already read, an unchanged count after printing would prove nothing, so
    // part of it must still be unread here.
    ASSERT_LT(loaded, 1000);
    for (bool cinco : {false, true}) {
        SCOPED_TRACE(cinco ? "TF_Listagem5" : "TF_Listagem");
        std::unique_ptr<report::Report> listagem;
        if (cinco) {
            auto* l = new TF_Listagem5(nullptr);
            l->CriaRelatorio(&grid);
            listagem.reset(l);
        } else {
            auto* l = new TF_Listagem(nullptr);
            l->CriaRelatorio(&grid);
            listagem.reset(l);
        }
        // Created after CriaRelatorio, so it counts only what the grid does while the listing
        // prints.
        GridWork work(&grid);
        const QString text = print(*listagem);
        EXPECT_EQ(text.count(QRegularExpression("\\ba\\d+\\b")), 1000);
        ASSERT_NE(listagem->DataSet, &query);
        EXPECT_TRUE(listagem->DataSet->Unidirectional);
        // All 1000 rows have been printed by now, yet the report's dataset holds at most 512, so
        // it does not keep every row it passes.
        EXPECT_LE(listagem->DataSet->LoadedCount(), 2 * 256);
        EXPECT_EQ(work.count(), 0);
        EXPECT_EQ(query.LoadedCount(), loaded);
        EXPECT_EQ(query.RecNo(), 5);
    }

    // With cached updates the posted text stays in the query and the table still says a5. Reading
    // the statement anew would print the old value, so the listing has to use the list's own
    // query.
    query.CachedUpdates = true;
    query.Edit();
    query.FieldByName("C1").SetAsString("alterado");
    query.Post();
    TF_Listagem5 listagem(nullptr);
    listagem.CriaRelatorio(&grid);
    EXPECT_EQ(listagem.DataSet, &query);
    EXPECT_TRUE(print(listagem).contains("alterado"));
}

TEST_F(Listagem, AnEmptyDatasetPrintsNothingOnTheFirstBaseAndHeaderAndFooterOnTheSecond)
{
    rows(0);
    query.Close();
    query.Open();
    grid.SetColumns({{"C1", "Nome", 150}});
    TF_Listagem listagem(nullptr);
    listagem.CriaRelatorio(&grid);
    EXPECT_EQ(listagem.ExportToPdf(pdf), 0);
    TF_Listagem5 listagem5(nullptr);
    listagem5.CriaRelatorio(&grid);
    EXPECT_EQ(listagem5.ExportToPdf(pdf), 1);
    // value(0) gives an empty string when there is no page, so the check fails instead of indexing
    // an empty list.
    EXPECT_TRUE(pdfPages(pdf).value(0).contains(QRegularExpression("KELBA - Sistemas Corporativos\\s+Emissão:")));
    EXPECT_EQ(listagem5.QRLabel4->Caption, " KELBA - Sistemas Corporativos");
    EXPECT_EQ(listagem5.ReportTitle, "Visualização");
}

// The smallest list screen: one query over the test table in a grid.
class TF_Lista : public TF_EntryGrid2 {
public:
    // Grid is left for each test to set, as one prints with a grid and another without. The window
    // title matters: it becomes the second part of the listing's title.
    TF_Lista() : TF_EntryGrid2(nullptr, "F_Lista")
    {
        setWindowTitle("Cadastro de Testes");
        query = new db::TQuery(this, "Q_Lista");
        query->SQL().SetText("select ID, C1 from kelba_fis.teste order by ID");
        source = new db::TDataSource(this, "DS_Lista");
        source->SetDataSet(query);
        DBGrid1 = new ui::TDBGrid(ClientArea(), "DBGrid1");
        ClientArea()->layout()->addWidget(DBGrid1);
        DBGrid1->SetDataSource(source);
        DBGrid1->SetColumns({{"ID", "Codigo", 80}, {"C1", "Nome", 150}});
        MainTable = query;
    }
    db::TQuery* query;
    db::TDataSource* source;
    ui::TDBGrid* DBGrid1;
};

// Runs `act` on the next modal window once it shows; returns that window's name when it came.
struct NextModal {
    QString seen;
    explicit NextModal(std::function<void(QWidget*)> act)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            // Stopped before `act` runs, because `act` may open a further modal window whose event
            // loop would fire this timer again and run `act` a second time.
            poll->stop();
            seen = modal->objectName();
            act(modal);
        });
        poll->start(20);
        timer = poll;
    }
    // The timer has no parent, so it is deleted here, which also ends the wait when no window ever
    // came.
    ~NextModal() { delete timer.data(); }
    QPointer<QTimer> timer;
};

TEST_F(Listagem, PrintingFromAListShowsItsGridTitledAfterTheScreenInThePreview)
{
    TDataModule_Library module(nullptr);
    DataModule_Library = &module;
    // Clears the global pointer on every way out, a failed ASSERT included. Being declared after
    // the module, it is destroyed first, so the pointer never outlives what it points to.
    struct Forget {
        ~Forget() { DataModule_Library = nullptr; }
    } forget;
    // The desktop's documents folder, as the user's folder settings name it.
    const QString documents = dir.filePath("Documentos");
    QDir().mkpath(documents);
    QDir().mkpath(dir.filePath("config"));
    QFile folders(dir.filePath("config/user-dirs.dirs"));
    ASSERT_TRUE(folders.open(QIODevice::WriteOnly));
    folders.write(("XDG_DOCUMENTS_DIR=\"" + documents + "\"\n").toUtf8());
    // Closing writes the buffered line to disk before anything looks up the documents folder.
    folders.close();
    const struct {
        int language;
        const char* title;
        const char* issued;
        const char* nextPage;   // one of the preview's own commands
    } cases[] = {{1, "Listagem Cadastro de Testes", "Emissão:", "Próxima página"},
                 {2, "Listado Cadastro de Testes", "Emisión:", "Página siguiente"},
                 {3, "Listing Cadastro de Testes", "Issued:", "Next page"}};
    for (const auto& c : cases) {
        // Set before the form is built, so the screen and its preview both come up in this
        // language. Only the first word of the listing's title is translated; the screen's own
        // title stays.
        module.siLangDispatcher_Main->SetActiveLanguage(c.language);
        TF_Lista form;
        form.Show();
        form.Grid = form.DBGrid1;
        EXPECT_TRUE(form.B_Print->isEnabled());
        EXPECT_TRUE(form.Imprime1->isEnabled());
        bool maximised = false;
        QStringList commands;
        QString title, suggested;
        NextModal preview([&](QWidget* window) {
            maximised = window->windowState() & Qt::WindowMaximized;
            for (const QAction* action : window->findChildren<QAction*>()) commands << action->text();
            auto* save = window->findChild<QAction*>("SalvarPDF");
            ASSERT_TRUE(save);
            title = window->windowTitle();
            // A second waiter, inside the first one's action, for the file dialog that the save
            // command opens.
            NextModal fileDialog([&](QWidget* dialog) {
                auto* files = qobject_cast<QFileDialog*>(dialog);
                // The suggested name has to be read before the next line replaces it with the
                // test's own path.
                suggested = files->selectedFiles().value(0);
                // "fileNameEdit" is the name Qt gives the input in its own file dialog; a native
                // dialog has no such child.
                files->findChild<QLineEdit*>("fileNameEdit")->setText(pdf);
                // Queued, so the dialog accepts from its own event loop after this handler has
                // returned. It is called by name because accept is protected in QFileDialog.
                QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
            });
            save->trigger();
            // Ends the preview's modal loop, which lets the Click below return; the checks after
            // it read what these handlers stored.
            window->close();
        });
        form.Imprime1->Click();
        EXPECT_EQ(preview.seen, "VisualizacaoRelatorio");
        EXPECT_TRUE(maximised);
        // Named after the listing, in the user's documents folder.
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(suggested, QDir(documents).filePath(c.title + QString(".pdf")));
        EXPECT_TRUE(commands.contains(QString::fromUtf8(c.nextPage))) << commands.join("|").toStdString();
        const QString text = pdfPages(pdf).value(0);
        EXPECT_TRUE(text.contains(c.title)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.issued));
        EXPECT_TRUE(text.contains(QRegularExpression("Codigo\\s+Nome")));
        EXPECT_TRUE(text.contains(QRegularExpression("\\b3\\s+a3\\b")));
        // Without this, a language whose save failed would be checked against the PDF of the one
        // before.
        QFile::remove(pdf);
    }
}

TEST_F(Listagem, PrintingWithoutAGridDoesNothing)
{
    TF_Lista form;
    form.Show();
    form.Grid = nullptr;
    // If a window did open, it would be closed and its name recorded, so the test fails instead of
    // hanging in Click.
    NextModal anything([](QWidget* window) { window->close(); });
    form.B_Print->Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(anything.seen, "");
}

}  // namespace
