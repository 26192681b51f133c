// "Exportar para planilha…" of the classification list, in one run against what it is measured by:
//  - the list's grid exported to XLSX (its statement read again forward only, the cells written
//    through libxlsxwriter in its constant-memory mode), against the same cells written with
//    libxlsxwriter straight from the list's statement stepped through the SQLite C API;
//  - peak memory of that export and of the peer, each size in a fresh process: it must not grow
//    with the table.
// EXPORT_BENCH_ROWS sets the size of the measured table (50,000 unless set); EXPORT_BENCH_MEMORY_ROWS
// the sizes of the memory report, separated by commas (10,000 and 100,000 unless set; the target is
// judged on 100000,1000000).
#include "RatioReporter.h"

#include "DatabaseFile.h"
#include "HostDb.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/dialect/Translator.h"
#include "db/sqlite/Connection.h"
#include "fiscal/U_Classificacao_Fiscal.h"
#include "ui/grid/GridExport.h"
#include "ui/grid/TDBGrid.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>

namespace {

// Falls back to 50,000 when the variable is unset, isn't a whole number, or is zero or negative:
// `ok` covers the first two cases and `rows > 0` the rest.
int tableRows()
{
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("EXPORT_BENCH_ROWS", &ok);
    return ok && rows > 0 ? rows : 50000;
}

// Fills the two situation tables before the classifications, whose situation codes refer to them.
// The local connection closes on return, so callers open the file afresh.
void createDatabase(const QString& path, int rows)
{
    hostdb::createDatabaseFile(path, false);
    auto c = db::sqlite::Connection::open(path);
    // The recursion runs from 0 to 99, giving the codes '00' to '99', so whatever `printf('%02d',
    // i % 100)` yields for a classification below has its row here.
    c->execNative("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)"
                  " INSERT INTO \"kelba_fis.situacao_tributaria_ipi\" (codigo_situacao_ipi, descricao, codigo_tipo_tributacao,"
                  " tributado_aliquota_zero, operacao)"
                  " SELECT printf('%02d', i), 'Situação tributária do IPI ' || i, 1 + i % 3, 0, CASE WHEN i < 50 THEN 'E' ELSE 'S' END FROM n");
    c->execNative("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)"
                  " INSERT INTO \"kelba_fis.situacao_tributaria_pis_cofins\" (codigo_situacao_pis_cofins, descricao,"
                  " codigo_tipo_tributacao, tributado_aliquota_zero, operacao)"
                  " SELECT printf('%02d', i), 'Situação tributária de PIS/COFINS ' || i, 1 + i % 3, 0,"
                  " CASE WHEN i < 50 THEN 'S' ELSE 'E' END FROM n");
    // Ids run from 1 to `rows`, which is what lets the benchmarks compare their counts with
    // `rows`. For i = 12 the row gets NCM '0012.12.12', type 1, IPI rate 3.0, situations '12',
    // '12' and '19', and CEST '12.012.12'. When i is not a multiple of 6 the CASE has no ELSE, so
    // the CEST is NULL and the export meets empty cells. `arg(rows)` is applied to the first piece
    // alone, before the printf patterns are joined on.
    c->execNative(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)").arg(rows) +
        " INSERT INTO \"kelba_fis.classificacao_fiscal\" (id_classificacao_fiscal, descricao, codigo_classificacao,"
        " codigo_ncm, codigo_tipo_tributacao, aliquota_ipi, codigo_situacao_ipi, isencao_pis_cofins,"
        " credito_presumido_pis_cofins, codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins, isencao_pis_cofins_fisica,"
        " credito_presumido_pc_fisica, codigo_situacao_pc_fisica, aliquota_pis_fisica, aliquota_cofins_fisica,"
        " metodo_ajuste_pis_cofins_a, metodo_ajuste_pis_cofins_b, metodo_ajuste_pis_cofins_c, codigo_cest, inicio_vigencia,"
        " possui_excecao_regra_difal, forma_calculo_difal)"
        " SELECT i, 'Classificação fiscal de mercadoria nº ' || i || '; \"descrição\" completa da TIPI', i, printf('%04d.%02d.%02d', i % 9999, i % 97, i % 89),"
        " 1 + i % 3, (i % 20) / 4.0, printf('%02d', i % 100), 0, 0, printf('%02d', i % 100), 1.65, 7.6, 0, 0,"
        " printf('%02d', (i + 7) % 100), 0.65, 3, 0, 0, 0,"
        " CASE WHEN i % 6 = 0 THEN printf('%02d.%03d.%02d', i % 29, i % 999, i % 99) END, '2025-01-01 00:00:00', 0, 'U' FROM n");
}

// Member order matters: `path` and `xlsx` are built from `dir`, and destruction runs backwards, so
// `database` goes before the connection it points to, and the connection closes before `dir`
// deletes the file.
struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath("lista.db");
    QString xlsx = dir.filePath("lista.xlsx");
    int rows = tableRows();
    std::unique_ptr<db::sqlite::Connection> connection;
    db::TDatabase database;

    Fixture()
    {
        createDatabase(path, rows);
        connection = db::sqlite::Connection::open(path);
        // Hands over a raw pointer; `connection` keeps the ownership.
        database.SetHandle(connection.get());
    }
};

Fixture& fixture()
{
    // Built on the first call, which both benchmarks make ahead of their timed loop, so filling
    // the table isn't measured. The child processes of the memory report don't come through here.
    static Fixture f;
    return f;
}

int exportList(TF_Classificacao_Fiscal& form, const QString& xlsx)
{
    int written = 0;
    // The callback keeps the latest count it is given, so the last one reported is returned, or 0
    // if none came. It answers true for a positive count.
    ui::ExportGrid(*form.DBGrid1, xlsx, [&](int records) { return (written = records) > 0; });
    return written;
}

// What a developer would write with the library alone: the grid's visible columns in their order
// looked up once, then the list's statement stepped row by row and each value written as it comes
// (numbers as numbers, texts as texts, dates as dates), with the same titles, widths and formats.
int writeStraight(TF_Classificacao_Fiscal& form, const QString& xlsx)
{
    // `index` is the field's place in the statement's result; the sheet column is the entry's
    // position in the vector, and the two can differ.
    struct Column {
        QByteArray title;
        int index;
        db::TFieldType type;
        double width;
    };
    ui::TDBGrid* grid = form.DBGrid1;
    db::TQuery* query = form.Q_Classificacao_Fiscal;
    std::vector<Column> columns;
    // `place` is the position on screen and `logicalIndex` turns it into the model's column, so
    // columns that were moved keep their visible order. Hidden ones are skipped before being
    // added, which leaves no gaps in the sheet.
    for (int place = 0; place < grid->horizontalHeader()->count(); ++place) {
        const int i = grid->horizontalHeader()->logicalIndex(place);
        if (grid->isColumnHidden(i)) continue;
        const db::TField* field = query->FindField(grid->Columns()[size_t(i)].FieldName);
        // Pixels become the library's character widths: a 140-pixel column gives 20.0, and
        // anything narrower than 40 pixels counts as 40, about 5.7.
        columns.push_back({grid->model()->headerData(i, Qt::Horizontal).toString().toUtf8(), field->Index(), field->DataType(),
                           std::max(grid->columnWidth(i), 40) / 7.0});
    }
    // The cast holds because the callers here open SQLite connections; `raw()` below needs that
    // type too.
    auto& connection = static_cast<db::sqlite::Connection&>(query->Database()->connection());
    // The list's text is in the host's dialect, so it has to be translated before SQLite can
    // prepare it. The two callbacks tell the translator which functions this connection already
    // has.
    const db::dialect::Translation t = db::dialect::translate(
        query->SQL().Text(), {[&](const QString& name) { return connection.hasFunction(name); },
                              [&](const QString& name) { return connection.hasTableFunction(name); }});
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one is started, so cells must be written in row
    // order: titles first, then the records downwards.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(xlsx).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* title = workbook_add_format(book);
    format_set_bold(title);
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    for (size_t c = 0; c < columns.size(); ++c) {
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), columns[c].width, nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), columns[c].title.constData(), title);
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(connection.raw(), t.steps.at(0).sql.sql.toUtf8().constData(), -1, &st, nullptr);
    // Row 0 holds the titles. Incrementing before writing puts the first record on row 1 and
    // leaves `row` equal to the number of records at the end.
    lxw_row_t row = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++row;
        for (size_t c = 0; c < columns.size(); ++c) {
            const int i = columns[c].index;
            // A NULL leaves its cell blank, and also keeps the null pointer that
            // `sqlite3_column_text` would return away from the calls below.
            if (sqlite3_column_type(st, i) == SQLITE_NULL) continue;
            if (columns[c].type == db::TFieldType::Float || columns[c].type == db::TFieldType::Integer) {
                worksheet_write_number(sheet, row, lxw_col_t(c), sqlite3_column_double(st, i), nullptr);
            } else if (columns[c].type == db::TFieldType::DateTime) {
                // Zeroed first because `sscanf` stops where the text ends: '2025-01-01' alone
                // would leave the time at midnight.
                lxw_datetime when{};
                std::sscanf(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), "%d-%d-%d %d:%d:%lf", &when.year, &when.month,
                            &when.day, &when.hour, &when.min, &when.sec);
                worksheet_write_datetime(sheet, row, lxw_col_t(c), &when, date);
            } else {
                worksheet_write_string(sheet, row, lxw_col_t(c), reinterpret_cast<const char*>(sqlite3_column_text(st, i)), nullptr);
            }
        }
    }
    sqlite3_finalize(st);
    // Closing writes the file and frees the book together with its sheet and formats, so none of
    // them may be used afterwards.
    workbook_close(book);
    return int(row);
}

void ExportThroughTheGrid(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // A new form per iteration, built and shown inside the timing. The peer pays the same
        // cost, so the ratio compares like with like.
        TF_Classificacao_Fiscal form(nullptr);
        form.Show();
        if (exportList(form, f.xlsx) != f.rows) state.SkipWithError("the export lost rows");
    }
}

void WrittenStraightFromSqlite(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        TF_Classificacao_Fiscal form(nullptr);
        // The peer needs the form as well: `writeStraight` takes the columns from its grid and the
        // statement from its query.
        form.Show();
        if (writeStraight(form, f.xlsx) != f.rows) state.SkipWithError("the peer lost rows");
    }
}

// --- peak memory ----------------------------------------------------------------------------------

// In a process of its own: exports the file's classifications once (or writes them as the peer
// does), prints the peak.
int exportOnceAndReport(const QString& path, const QString& xlsx, bool peer)
{
    // `main` branches here before its own `install()`, so the child has to do it.
    hostdb::install();
    auto connection = db::sqlite::Connection::open(path);
    db::TDatabase database;
    database.SetHandle(connection.get());
    {
        TF_Classificacao_Fiscal form(nullptr);
        form.Show();
        if (peer) writeStraight(form, xlsx);
        else exportList(form, xlsx);
    }
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    // VmHWM is the high-water mark, so it still holds the export's peak after the form is gone. A
    // line 'VmHWM:   61800 kB' prints 61800, the bare number the parent parses.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) std::printf("%ld\n", line.mid(6).trimmed().split(' ').value(0).toLong());
    return 0;
}

long peakOfChild(const QString& mode, const QString& path, const QString& xlsx)
{
    // Runs this same executable again, so memory used by the benchmarks or an earlier size can't
    // count towards the peak. Waits up to an hour; output that isn't a number reads as 0.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, path, xlsx});
    child.waitForFinished(3600000);
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLong();
}

void reportPeakMemory()
{
    QList<int> sizes{10000, 100000};
    if (const QString asked = qEnvironmentVariable("EXPORT_BENCH_MEMORY_ROWS"); !asked.isEmpty()) {
        sizes.clear();
        for (const QString& size : asked.split(QLatin1Char(','))) sizes << size.trimmed().toInt();
    }
    QTemporaryDir dir;
    std::printf("peak memory exporting the list to XLSX:");
    long first = 0, firstPeer = 0;
    for (int rows : sizes) {
        const QString path = dir.filePath(QStringLiteral("lista-%1.db").arg(rows));
        createDatabase(path, rows);
        const QString xlsx = dir.filePath(QStringLiteral("lista.xlsx"));
        const long ours = peakOfChild(QStringLiteral("--export-once"), path, xlsx);
        const long peer = peakOfChild(QStringLiteral("--write-once"), path, xlsx);
        // The first size is the base for both factors, so it shows x1.000. If it took 60000 KiB
        // and the next takes 61800, the next shows x1.030.
        if (first == 0) first = ours, firstPeer = peer;
        std::printf(" %ld KiB on %d rows (x%.3f; the peer: %ld KiB, x%.3f);", ours, rows, double(ours) / double(first), peer,
                    double(peer) / double(firstPeer));
        std::fflush(stdout);
        // Dropped before the next size is created, so the large files don't pile up in the
        // temporary directory.
        QFile::remove(path);
    }
    std::printf("\n");
}

}  // namespace

// The function names registered here are the ones the reporter in `main` pairs up, so renaming
// either means changing both places.
BENCHMARK(WrittenStraightFromSqlite)->Apply([](auto* b) { Measured(b)->Unit(benchmark::kSecond); });
BENCHMARK(ExportThroughTheGrid)->Apply([](auto* b) { Measured(b)->Unit(benchmark::kSecond); });

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, since that is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Tested after QApplication, which the forms need, and before the benchmark library reads the
    // arguments.
    if (argc == 4 && (QByteArray(argv[1]) == "--export-once" || QByteArray(argv[1]) == "--write-once"))
        return exportOnceAndReport(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[1]) == "--write-once");
    hostdb::install();
    InitializeInterleaved(&argc, argv);
    RatioReporter reporter({{"ExportThroughTheGrid", "WrittenStraightFromSqlite", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ratios = reporter.PrintRatios();
    reportPeakMemory();
    // The exit code follows the time ratio alone; the memory figures are printed for reading and
    // don't change it.
    return ratios ? 0 : 1;
}
