// The classification listing printed to PDF, in one run against what it is measured by:
//  - the listing of the classification list's grid (the report engine, page after page while the
//    list's statement is read), against the same texts at the same places drawn straight with
//    QPainter on a QPdfWriter, the list's statement stepped through the SQLite C API as it draws;
//  - peak memory of printing the listing and of that peer, for 100,000 and 1,000,000 rows, each in
//    a fresh process.
// REPORT_BENCH_ROWS sets the size of the measured table (100,000 unless set); REPORT_BENCH_MEMORY_ROWS
// other sizes for the memory report (separated by commas).
#include "RatioReporter.h"

#include "DatabaseFile.h"
#include "HostDb.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/dialect/Translator.h"
#include "db/sqlite/Connection.h"
#include "fiscal/U_Classificacao_Fiscal.h"
#include "forms/U_Listagem.h"
#include "ui/grid/TDBGrid.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Fills a SQLite file with classification rows and prints their listing to PDF in two ways:
// TF_Listagem working from the form's grid, and drawListing painting that grid's columns itself.
// The timed benchmarks share one static Fixture and build and show a new form in each iteration.
// For memory, reportPeakMemory creates a database per size and starts this same executable again
// with a mode switch. main sends such a child to printOnceAndReport before any benchmark is set
// up, and the child answers with one number on standard output.
int tableRows()
{
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("REPORT_BENCH_ROWS", &ok);
    // An unset, non-numeric, zero or negative value gives 100,000.
    return ok && rows > 0 ? rows : 100000;
}

void createDatabase(const QString& path, int rows)
{
    hostdb::createDatabaseFile(path, false);
    auto c = db::sqlite::Connection::open(path);
    // Fills codes '00' to '99', so that the two-digit codes given to the classifications below
    // have a row here. Code '07' gets type 1 + 7 % 3 = 2 and operation 'E'; in the next table the
    // two operations are swapped.
    c->execNative("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)"
                  " INSERT INTO \"kelba_fis.situacao_tributaria_ipi\" (codigo_situacao_ipi, descricao, codigo_tipo_tributacao,"
                  " tributado_aliquota_zero, operacao)"
                  " SELECT printf('%02d', i), 'Situação tributária do IPI ' || i, 1 + i % 3, 0, CASE WHEN i < 50 THEN 'E' ELSE 'S' END FROM n");
    c->execNative("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)"
                  " INSERT INTO \"kelba_fis.situacao_tributaria_pis_cofins\" (codigo_situacao_pis_cofins, descricao,"
                  " codigo_tipo_tributacao, tributado_aliquota_zero, operacao)"
                  " SELECT printf('%02d', i), 'Situação tributária de PIS/COFINS ' || i, 1 + i % 3, 0,"
                  " CASE WHEN i < 50 THEN 'S' ELSE 'E' END FROM n");
    // Makes exactly the given number of rows, with ids from 1. Row 1200 gets NCM 1200.36.43, type
    // 1, IPI rate 0, situation '00' and, for individuals, '07'. Its CEST is 11.201.12, since 1200
    // divides by 6; rows that do not divide by 6 have a null there.
    c->execNative(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)").arg(rows) +
        " INSERT INTO \"kelba_fis.classificacao_fiscal\" (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm,"
        " codigo_tipo_tributacao, aliquota_ipi, codigo_situacao_ipi, isencao_pis_cofins, credito_presumido_pis_cofins,"
        " codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins, isencao_pis_cofins_fisica, credito_presumido_pc_fisica,"
        " codigo_situacao_pc_fisica, aliquota_pis_fisica, aliquota_cofins_fisica, metodo_ajuste_pis_cofins_a,"
        " metodo_ajuste_pis_cofins_b, metodo_ajuste_pis_cofins_c, codigo_cest, inicio_vigencia, possui_excecao_regra_difal,"
        " forma_calculo_difal)"
        " SELECT i, 'Classificação fiscal de mercadoria número ' || i || ', com a descrição completa da TIPI', i,"
        " printf('%04d.%02d.%02d', i % 9999, i % 97, i % 89), 1 + i % 3, (i % 20) / 4.0, printf('%02d', i % 100), 0, 0,"
        " printf('%02d', i % 100), 1.65, 7.6, 0, 0, printf('%02d', (i + 7) % 100), 0.65, 3, 0, 0, 0,"
        " CASE WHEN i % 6 = 0 THEN printf('%02d.%03d.%02d', i % 29, i % 999, i % 99) END, '2025-01-01 00:00:00', 0, 'U' FROM n");
}

// Member order matters: dir comes first because both paths are built from it, and it is destroyed
// last, after the connection to the file inside it. database goes before the connection whose raw
// pointer it was given.
struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath("lista.db");
    QString pdf = dir.filePath("listagem.pdf");
    int rows = tableRows();
    std::unique_ptr<db::sqlite::Connection> connection;
    db::TDatabase database;

    Fixture()
    {
        createDatabase(path, rows);
        connection = db::sqlite::Connection::open(path);
        database.SetHandle(connection.get());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

int printListing(TF_Classificacao_Fiscal& form, const QString& pdf)
{
    TF_Listagem listagem(nullptr);
    listagem.CriaRelatorio(form.DBGrid1);
    listagem.QRLabel1->Caption = QStringLiteral("Listagem ") + form.windowTitle();
    return listagem.ExportToPdf(pdf);
}

// A value of a column as the list's field would show it: its display format, dates as dd/mm/yyyy.
QString shown(sqlite3_stmt* st, int column, const db::TField& field)
{
    // Chooses by the storage class of this one value, since SQLite lets it differ from row to row
    // in the same column.
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(st, column);
        return field.DisplayFormat().isEmpty() ? db::variantToText(value) : db::formatFloat(field.DisplayFormat(), value);
    }
    default: {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)), sqlite3_column_bytes(st, column));
        // SQLite has no date type of its own: a date arrives as text, and only the list's field
        // tells it from other text.
        if (field.DataType() != db::TFieldType::DateTime) return text;
        return db::variantToText(QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    }
}

// What a Qt developer would write for the same listing: the columns placed once, then the list's
// statement stepped row by row and every row's texts drawn where the listing puts them, a new page
// with its header and footer when one is full.
int drawListing(TF_Classificacao_Fiscal& form, const QString& pdf)
{
    struct Column {
        QString title;
        db::TField* field;
        int left, width;
        Qt::Alignment alignment;
    };
    ui::TDBGrid* grid = form.DBGrid1;
    db::TQuery* query = form.Q_Classificacao_Fiscal;
    std::vector<Column> columns;
    int left = 0;
    for (int i = 0; i < int(grid->Columns().size()); ++i) {
        const ui::TColumn& c = grid->Columns()[size_t(i)];
        const int width = grid->columnWidth(i);
        // A column that would pass the right edge is left out, but a later, narrower one may still
        // fit. With left at 1020, a width of 50 is skipped (1070) and a following 20 is placed
        // (1040).
        if (left + width > 1046) continue;
        columns.push_back({grid->model()->headerData(i, Qt::Horizontal).toString(), query->FindField(c.FieldName), left, width,
                           c.Alignment & Qt::AlignHorizontal_Mask});
        left += width + 10;
    }
    const QString title = QStringLiteral("Listagem ") + form.windowTitle();
    const QString printed = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    QFont text(QStringLiteral("Arial")), bold(text), big(text), footerFont(text);
    text.setPixelSize(11);
    bold.setPixelSize(11);
    bold.setBold(true);
    big.setPixelSize(19);
    footerFont.setPixelSize(13);

    QPdfWriter writer(pdf);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter p(&writer);
    // From here on, one unit is 1/96 inch. A4 landscape less 10 mm margins is 277 by 190 mm, about
    // 1046.9 by 718.1 units: hence the width limit of 1046 and a footer that starts near 684.
    const qreal scale = writer.logicalDpiX() / 96.0;
    p.scale(scale, scale);
    const qreal pageHeight = writer.pageLayout().paintRect(QPageLayout::Millimeter).height() / 25.4 * 96;
    const qreal footerTop = pageHeight - 34;
    int page = 0;
    qreal y = 0;
    auto footer = [&] {
        p.setFont(footerFont);
        p.drawText(QRectF(0, footerTop + 12, 300, 17), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("KELBA - Sistemas Corporativos"));
        p.drawText(QRectF(763, footerTop + 12, 100, 17), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Emissão:"));
        p.drawText(QRectF(824, footerTop + 12, 150, 17), Qt::AlignLeft | Qt::AlignTop, printed);
        p.drawText(QRectF(952, footerTop + 12, 60, 17), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Página:"));
        p.drawText(QRectF(1004, footerTop + 12, 42, 17), Qt::AlignRight | Qt::AlignTop, QString::number(page));
    };
    auto header = [&] {
        // The writer begins with its first page open, so only later pages are asked for.
        if (page > 0) writer.newPage();
        ++page;
        p.setFont(big);
        p.drawText(QRectF(0, 14, 1046, 22), Qt::AlignRight | Qt::AlignTop, title);
        p.fillRect(QRectF(0, 49, 1046, 18), Qt::lightGray);
        p.setFont(bold);
        for (const Column& c : columns) p.drawText(QRectF(c.left, 51, c.width, 16), int(c.alignment | Qt::AlignTop), c.title);
        y = 67;
    };
    // Called before the loop, so an empty list still gives one page with header and footer.
    header();
    p.setPen(Qt::black);
    auto& connection = static_cast<db::sqlite::Connection&>(query->Database()->connection());
    // The form's statement has to be translated before SQLite can take it; the two callbacks tell
    // the translator which functions this connection has. Only the first step of the translation
    // is run.
    const db::dialect::Translation t = db::dialect::translate(
        query->SQL().Text(), {[&](const QString& name) { return connection.hasFunction(name); },
                              [&](const QString& name) { return connection.hasTableFunction(name); }});
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(connection.raw(), t.steps.at(0).sql.sql.toUtf8().constData(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Rows start at 67 and take 14 units, so 44 fit above the footer: the last ends at 67 + 44
        // * 14 = 683. The footer is drawn before the header because header raises the page number.
        if (y + 14 > footerTop) {
            footer();
            header();
        }
        // Set again for each row, since header and footer leave their own fonts in the painter.
        p.setFont(text);
        for (const Column& c : columns)
            p.drawText(QRectF(c.left, y + 1, c.width, 13), int(c.alignment | Qt::AlignTop), shown(st, c.field->Index(), *c.field));
        y += 14;
    }
    sqlite3_finalize(st);
    footer();
    return page;
}

void ListingThroughTheReport(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        TF_Classificacao_Fiscal form(nullptr);
        form.Show();
        const int pages = printListing(form, f.pdf);
        // A lower bound that allows up to 70 rows a page: 100,000 rows must give at least 1428
        // pages.
        if (pages < f.rows / 70) state.SkipWithError("the listing lost pages");
        state.counters["pages"] = pages;
    }
}

void ListingDrawnWithQPainter(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        TF_Classificacao_Fiscal form(nullptr);
        form.Show();
        state.counters["pages"] = drawListing(form, f.pdf);
    }
}

// --- peak memory ----------------------------------------------------------------------------------

// In a process of its own: prints the listing of the file's classifications once (or draws it as
// the peer does), prints the peak.
int printOnceAndReport(const QString& path, const QString& pdf, bool peer)
{
    hostdb::install();
    auto connection = db::sqlite::Connection::open(path);
    db::TDatabase database;
    database.SetHandle(connection.get());
    {
        // The form is destroyed at the end of this block, while the database and connection still
        // exist. The figure read afterwards is a high-water mark, so freeing the form does not
        // lower it.
        TF_Classificacao_Fiscal form(nullptr);
        form.Show();
        if (peer) drawListing(form, pdf);
        else printListing(form, pdf);
    }
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    // Linux writes the line as the label, padding, a number and "kB"; the label's 6 characters are
    // dropped and the number is what comes before the next space.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) std::printf("%ld\n", line.mid(6).trimmed().split(' ').value(0).toLong());
    return 0;
}

long peakOfChild(const QString& mode, const QString& path, const QString& pdf)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, path, pdf});
    // Waits up to 30 minutes. Output that is not a single number, or none, comes back as 0, so the
    // child must print nothing else on standard output.
    child.waitForFinished(1800000);
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLong();
}

void reportPeakMemory()
{
    QList<int> sizes{100000, 1000000};
    if (const QString asked = qEnvironmentVariable("REPORT_BENCH_MEMORY_ROWS"); !asked.isEmpty()) {
        sizes.clear();
        for (const QString& size : asked.split(QLatin1Char(','))) sizes << size.trimmed().toInt();
    }
    QTemporaryDir dir;
    std::printf("peak memory printing the listing to PDF:");
    for (int rows : sizes) {
        const QString path = dir.filePath(QStringLiteral("lista-%1.db").arg(rows));
        // Filled by the parent, so that the cost of loading the rows stays out of the child's
        // peak.
        createDatabase(path, rows);
        const QString pdf = dir.filePath(QStringLiteral("listagem.pdf"));
        // Each call waits for its child to end, so the two never write the shared PDF together,
        // whichever argument is evaluated first.
        std::printf(" %ld KiB on %d rows (the peer: %ld KiB);", peakOfChild(QStringLiteral("--print-once"), path, pdf), rows,
                    peakOfChild(QStringLiteral("--draw-once"), path, pdf));
        std::fflush(stdout);
    }
    std::printf("\n");
}

}  // namespace

BENCHMARK(ListingDrawnWithQPainter)->Apply([](auto* b) { Measured(b)->Unit(benchmark::kSecond)->Repetitions(3); });
BENCHMARK(ListingThroughTheReport)->Apply([](auto* b) { Measured(b)->Unit(benchmark::kSecond)->Repetitions(3); });

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    // The child processes inherit it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Tested before the benchmark library sees the arguments, so that a child prints its one
    // figure and leaves without running benchmarks.
    if (argc == 4 && (QByteArray(argv[1]) == "--print-once" || QByteArray(argv[1]) == "--draw-once"))
        return printOnceAndReport(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[1]) == "--draw-once");
    hostdb::install();
    InitializeInterleaved(&argc, argv);
    RatioReporter reporter({{"ListingThroughTheReport", "ListingDrawnWithQPainter", 1.2}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ratios = reporter.PrintRatios();
    // Runs whether or not the ratios held; the memory figures do not affect the exit code.
    reportPeakMemory();
    return ratios ? 0 : 1;
}
