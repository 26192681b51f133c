// The classification list over a large table, in one run against what it is measured by:
//  - first paint: the list form created, its query opened and the window painted once, against what
//    a Qt developer would write instead (a QSqlQueryModel and a QTableView over the same statement on
//    the same file, reading on demand);
//  - reading to the end: Last on the list's query, against the raw SQLite C API stepping the same
//    statement, prepared once;
//  - a title click on a column without an index, against the raw SQLite C API stepping that ordering
//    with LIMIT 256 (the engine's top-N sort), prepared once;
//  - peak memory at first paint, each size in a fresh process: it must not grow with the table;
//  - the whole process of `erp-host --screenshot` on the table, against a small program of its own
//    (screenshot_peer: a QSqlQueryModel and a QTableView grabbed to a PNG): CPU time of each child
//    process, the median of several runs taken in turn.
// LIST_BENCH_ROWS sets the size of the measured table (1,000,000 unless set).
#include "RatioReporter.h"
#include "RawFetch.h"

#include "DatabaseFile.h"
#include "HostDb.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/dialect/Translator.h"
#include "db/sqlite/Connection.h"
#include "fiscal/U_Classificacao_Fiscal.h"
#include "ui/grid/TDBGrid.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int tableRows()
{
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("LIST_BENCH_ROWS", &ok);
    return ok && rows > 0 ? rows : 1000000;
}

// The code tables the list joins, then the classifications, most of them pointing into them.
void fill(db::Connection& c, int rows)
{
    c.execNative("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)"
                 " INSERT INTO \"kelba_fis.situacao_tributaria_ipi\" (codigo_situacao_ipi, descricao, codigo_tipo_tributacao,"
                 " tributado_aliquota_zero, operacao)"
                 " SELECT printf('%02d', i), 'Situação tributária do IPI ' || i, 1 + i % 3, 0, CASE WHEN i < 50 THEN 'E' ELSE 'S' END FROM n");
    c.execNative("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)"
                 " INSERT INTO \"kelba_fis.situacao_tributaria_pis_cofins\" (codigo_situacao_pis_cofins, descricao,"
                 " codigo_tipo_tributacao, tributado_aliquota_zero, operacao)"
                 " SELECT printf('%02d', i), 'Situação tributária de PIS/COFINS ' || i, 1 + i % 3, 0,"
                 " CASE WHEN i < 50 THEN 'S' ELSE 'E' END FROM n");
    c.execNative("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
                 " INSERT INTO \"kelba_fis.natureza_receita_pis_cofins\" (id_natureza_receita_pis_cofins, codigo_natureza_receita,"
                 " descricao, codigo_situacao_pis_cofins)"
                 " SELECT i, printf('%03d', i), 'Natureza da receita não tributada número ' || i, printf('%02d', i % 100) FROM n");
    c.execNative("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
                 " INSERT INTO \"kelba_fis.observacao_pis_cofins\" (id_observacao_pis_cofins, observacao)"
                 " SELECT i, 'Observação de PIS/COFINS número ' || i || ' para a nota fiscal' FROM n");
    c.execNative(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)").arg(rows) +
        " INSERT INTO \"kelba_fis.classificacao_fiscal\" (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm,"
        " codigo_tipo_tributacao, aliquota_ipi, codigo_situacao_ipi, isencao_pis_cofins, credito_presumido_pis_cofins,"
        " codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins, id_natureza_receita_pis_cofins, isencao_pis_cofins_fisica,"
        " credito_presumido_pc_fisica, codigo_situacao_pc_fisica, aliquota_pis_fisica, aliquota_cofins_fisica,"
        " id_natureza_receita_pc_fisica, id_observacao_pis_cofins, id_observacao_pc_fisica, metodo_ajuste_pis_cofins_a,"
        " metodo_ajuste_pis_cofins_b, metodo_ajuste_pis_cofins_c, codigo_cest, inicio_vigencia, fim_vigencia,"
        " possui_excecao_regra_difal, forma_calculo_difal)"
        " SELECT i, 'Classificação fiscal de mercadoria número ' || i || ', com a descrição completa da TIPI', i,"
        " printf('%04d.%02d.%02d', i % 9999, i % 97, i % 89), 1 + i % 3, (i % 20) / 4.0, printf('%02d', i % 100), 0, 0,"
        " printf('%02d', i % 100), 1.65, 7.6, CASE WHEN i % 4 = 0 THEN NULL ELSE 1 + i % 300 END, 0, 0,"
        " printf('%02d', (i + 7) % 100), 0.65, 3, CASE WHEN i % 5 = 0 THEN NULL ELSE 1 + (i + 11) % 300 END,"
        " CASE WHEN i % 3 = 0 THEN NULL ELSE 1 + i % 500 END, CASE WHEN i % 2 = 0 THEN NULL ELSE 1 + (i + 3) % 500 END,"
        " 0, 0, 0, CASE WHEN i % 6 = 0 THEN printf('%02d.%03d.%02d', i % 29, i % 999, i % 99) END,"
        " '2025-01-01 00:00:00', CASE WHEN i % 10 = 0 THEN '2035-12-31 00:00:00' END, 0, 'U' FROM n");
}

void createListDatabase(const QString& path, int rows)
{
    hostdb::createDatabaseFile(path, false);
    auto connection = db::sqlite::Connection::open(path);
    fill(*connection, rows);
}

// An Oracle statement as the engine runs it on SQLite.
std::string translated(db::sqlite::Connection& connection, const QString& oracleSql)
{
    const db::dialect::Translation t = db::dialect::translate(
        oracleSql, {[&](const QString& name) { return connection.hasFunction(name); },
                    [&](const QString& name) { return connection.hasTableFunction(name); }});
    return t.steps.at(0).sql.sql.toStdString();
}

// The list's statement as the engine runs it (the peer and the raw baseline run exactly this).
std::string translatedListStatement(db::sqlite::Connection& connection)
{
    TF_Classificacao_Fiscal form(nullptr);
    return translated(connection, form.Q_Classificacao_Fiscal->SQL().Text());
}

// The column the title click orders by: a description the engine has no index for.
const QString kClickedColumn = QStringLiteral("DESCRICAO_REDUZIDA");

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath("lista.db");
    int rows = tableRows();
    std::unique_ptr<db::sqlite::Connection> connection;
    db::TDatabase database;
    std::string listSql;
    QString listOracleSql;
    QSqlDatabase peer;

    Fixture()
    {
        createListDatabase(path, rows);
        connection = db::sqlite::Connection::open(path);
        database.SetHandle(connection.get());
        listSql = translatedListStatement(*connection);
        listOracleSql = TF_Classificacao_Fiscal(nullptr).Q_Classificacao_Fiscal->SQL().Text();
        peer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
        peer.setDatabaseName(path);
        peer.open();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// What the user waits for: the screen built, its query opened and the first picture drawn.
void FirstPaintOfTheList(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        TF_Classificacao_Fiscal form(nullptr);
        form.Show();
        const QPixmap picture = form.grab();
        if (form.Q_Classificacao_Fiscal->LoadedCount() >= f.rows) state.SkipWithError("the list read the whole table");
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}

// The peer: a model that reads on demand and a plain table view, the size of the list's window.
void FirstPaintOfQSqlQueryModel(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString sql = QString::fromStdString(f.listSql);
    for (auto _ : state) {
        QSqlQueryModel model;
        model.setQuery(sql, f.peer);
        QTableView view;
        view.setModel(&model);
        view.resize(882, 411);
        view.show();
        const QPixmap picture = view.grab();
        if (model.rowCount() == 0) state.SkipWithError("the peer read nothing");
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}

// The user clicks the title of a column without an index: the list opens again in that order.
void TitleClickOnAnUnindexedColumn(benchmark::State& state)
{
    fixture();
    TF_Classificacao_Fiscal form(nullptr);
    form.Show();
    const auto& columns = form.DBGrid1->Columns();
    const auto clicked = std::find_if(columns.begin(), columns.end(), [](const ui::TColumn& c) { return c.FieldName == kClickedColumn; });
    if (clicked == columns.end()) return state.SkipWithError("the list has no such column");
    for (auto _ : state) {
        form.DBGrid1->OnTitleClick(*clicked);
        if (form.Q_Classificacao_Fiscal->LoadedCount() != 256) state.SkipWithError("the list did not read its first page");
    }
}

// The baseline: the engine's top-N sort of the list's statement in that order, its rows read.
void RawOrderByLimit256(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string sql = translated(*f.connection, QStringLiteral("SELECT * FROM (%1) X ORDER BY \"%2\" ASC LIMIT 256")
                                                          .arg(f.listOracleSql, kClickedColumn));
    PreparedOnce statement(f.connection->raw(), sql.c_str());
    for (auto _ : state)
        if (ReadEveryColumn(statement.st) != 256) state.SkipWithError(sqlite3_errmsg(f.connection->raw()));
}

void ReadToTheEndWithLast(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        db::TQuery q;
        q.SQL().SetText(f.listOracleSql);
        q.Open();
        q.Last();
        if (q.RecNo() != f.rows) state.SkipWithError("wrong row count");
    }
}

void ReadToTheEndThroughRawSqlite(benchmark::State& state)
{
    Fixture& f = fixture();
    PreparedOnce statement(f.connection->raw(), f.listSql.c_str());
    for (auto _ : state)
        if (ReadEveryColumn(statement.st) != f.rows) state.SkipWithError(sqlite3_errmsg(f.connection->raw()));
}

// --- peak memory at first paint --------------------------------------------------------------------

// In a process of its own: opens the file, paints the list (or the peer) once, prints the peak.
int paintOnceAndReport(const QString& path, bool peer)
{
    hostdb::install();
    auto connection = db::sqlite::Connection::open(path);
    db::TDatabase database;
    database.SetHandle(connection.get());
    if (peer) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
        db.setDatabaseName(path);
        db.open();
        QSqlQueryModel model;
        model.setQuery(QString::fromStdString(translatedListStatement(*connection)), db);
        QTableView view;
        view.setModel(&model);
        view.resize(882, 411);
        view.show();
        view.grab();
    } else {
        TF_Classificacao_Fiscal form(nullptr);
        form.Show();
        form.grab();
    }
    // The high-water mark of this process image (getrusage would count the parent's too: it keeps
    // the peak from before exec).
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) std::printf("%ld\n", line.mid(6).trimmed().split(' ').value(0).toLong());
    return 0;
}

long peakOfChild(const QString& path, bool peer)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--paint-once"), path, peer ? QStringLiteral("peer") : QStringLiteral("list")});
    child.waitForFinished(600000);
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLong();
}

// Returns false when the list's peak grows with the table by more than a tenth.
bool reportPeakMemory()
{
    Fixture& f = fixture();
    QTemporaryDir dir;
    const QString small = dir.filePath("lista-pequena.db");
    const int smallRows = std::max(1, f.rows / 10);
    createListDatabase(small, smallRows);
    const long listSmall = peakOfChild(small, false), listLarge = peakOfChild(f.path, false);
    const long peerSmall = peakOfChild(small, true), peerLarge = peakOfChild(f.path, true);
    const double growth = listSmall > 0 ? double(listLarge) / double(listSmall) : 0;
    const bool met = listSmall > 0 && growth <= 1.1;
    std::printf("peak memory at first paint: list %ld KiB on %d rows, %ld KiB on %d rows (x%.2f, target <= 1.1) %s;"
                " peer %ld KiB and %ld KiB\n",
                listSmall, smallRows, listLarge, f.rows, growth, met ? "met" : "MISSED", peerSmall, peerLarge);
    return met;
}

// --- the whole process of a first picture -----------------------------------------------------------

// User and system time of the child; negative when it failed. (Its peak memory is not taken here: the
// system counts the parent's from before the exec; see peakOfChild.)
using ChildRun = double;

// Runs a program to its end, its output dropped, and takes what the system counted for it.
ChildRun runChild(const QStringList& command)
{
    std::vector<QByteArray> texts;
    for (const QString& part : command) texts.push_back(part.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Returns false when the host's whole process costs more than 1.3 times the peer's.
bool reportWholeProcess()
{
    constexpr int kRuns = 7;
    Fixture& f = fixture();
    QTemporaryDir dir;
    // What the list keeps per user goes here, not to the user's own settings.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    QFile statement(dir.filePath(QStringLiteral("lista.sql")));
    statement.open(QIODevice::WriteOnly);
    statement.write(QByteArray::fromStdString(f.listSql));
    statement.close();
    const QString bin = QCoreApplication::applicationDirPath();
    const QStringList host{bin + QStringLiteral("/erp-host"), QStringLiteral("--database"), f.path, QStringLiteral("--screenshot"),
                           dir.filePath(QStringLiteral("lista.png"))};
    const QStringList peer{bin + QStringLiteral("/screenshot_peer"), f.path, statement.fileName(), dir.filePath(QStringLiteral("peer.png"))};
    std::vector<double> hostCpu, peerCpu;
    for (int run = 0; run < kRuns; ++run) {
        const ChildRun h = runChild(host), p = runChild(peer);
        if (h < 0 || p < 0) {
            std::printf("whole process: %s failed\n", h < 0 ? "erp-host --screenshot" : "screenshot_peer");
            return false;
        }
        hostCpu.push_back(h);
        peerCpu.push_back(p);
    }
    const double ratio = median(hostCpu) / median(peerCpu);
    const bool met = ratio <= 1.3;
    std::printf("whole process on %d rows, median of %d runs: erp-host --screenshot %.3f s CPU, screenshot_peer %.3f s CPU;"
                " ratio cpu %.2f (target <= 1.3) %s\n",
                f.rows, kRuns, median(hostCpu), median(peerCpu), ratio, met ? "met" : "MISSED");
    return met;
}

}  // namespace

BENCHMARK(FirstPaintOfQSqlQueryModel)->Apply([](auto* b) { Measured(b); });
BENCHMARK(FirstPaintOfTheList)->Apply([](auto* b) { Measured(b); });
BENCHMARK(ReadToTheEndThroughRawSqlite)->Apply([](auto* b) { Measured(b); });
BENCHMARK(ReadToTheEndWithLast)->Apply([](auto* b) { Measured(b); });
BENCHMARK(RawOrderByLimit256)->Apply([](auto* b) { Measured(b); });
BENCHMARK(TitleClickOnAnUnindexedColumn)->Apply([](auto* b) { Measured(b); });

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--paint-once")
        return paintOnceAndReport(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]) == "peer");
    hostdb::install();
    InitializeInterleaved(&argc, argv);
    RatioReporter reporter({{"FirstPaintOfTheList", "FirstPaintOfQSqlQueryModel", 1.5},
                            {"ReadToTheEndWithLast", "ReadToTheEndThroughRawSqlite", 1.5},
                            {"TitleClickOnAnUnindexedColumn", "RawOrderByLimit256", 1.2}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ratios = reporter.PrintRatios();
    const bool memory = reportPeakMemory();
    const bool wholeProcess = reportWholeProcess();
    return ratios && memory && wholeProcess ? 0 : 1;
}
