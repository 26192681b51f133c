// The FCP generation over a large range of classifications, in one run against what it is measured by:
//  - the generation: TF_ClassificacaoFiscalDetalheGeracaoFCP's own run (the range read in batches,
//    one insert per classification without the state, the progress bar and repaints), committed;
//  - the baseline: one INSERT ... SELECT doing the same work in raw SQLite on the same connection, in
//    one transaction, committed;
//  - peak memory of the generation, each size in a fresh process: it must not grow with the range.
// FCP_BENCH_ROWS sets the number of classifications (100,000 unless set); the memory report also
// runs a tenth of it.
// With ERP_BENCH_PG_URI naming a PostgreSQL database (bench/run_pg_bench.sh starts a throwaway
// server), the same generation runs instead in a host database of its own created on that server,
// against one INSERT ... SELECT sent through libpq.
#include "RatioReporter.h"

#include "DatabaseFile.h"
#include "HostDatabase.h"
#include "HostDb.h"
#include "db/Connection.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/sqlite/Connection.h"
#include "fiscal/tools/U_ClassificacaoFiscalDetalheGeracaoFCP.h"
#include "ui/forms/ScriptedDialogs.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdexcept>

#include <algorithm>
#include <cstdio>

namespace {

int tableRows()
{
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("FCP_BENCH_ROWS", &ok);
    return ok && rows > 0 ? rows : 100000;
}

// Classifications coded 1 to `rows`; one in ten already has its FCP rate for SP.
void createFcpDatabase(const QString& path, int rows)
{
    hostdb::createDatabaseFile(path, false);
    auto c = db::sqlite::Connection::open(path);
    c->execNative("INSERT INTO \"kelba_mat.estado\" (uf, nome) VALUES ('SP', 'São Paulo')");
    c->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                 " INSERT INTO \"kelba_fis.classificacao_fiscal\" (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm)"
                                 " SELECT i + 500000, 'Classificação fiscal número ' || i, i, '01012100' FROM n")
                      .arg(rows));
    c->execNative("INSERT INTO \"kelba_fis.classificacao_fiscal_fcp\" (id_classificacao_fiscal, uf, aliquota_fcp)"
                  " SELECT id_classificacao_fiscal, 'SP', 1 FROM \"kelba_fis.classificacao_fiscal\" WHERE codigo_classificacao % 10 = 0");
}

// A host table as each engine names it: a prefixed name in the SQLite file, a schema on the server.
QString table(const char* name, bool server)
{
    return server ? QString::fromLatin1(name) : QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

// What the generation adds, taken away again between runs.
QString undo(bool server)
{
    return QStringLiteral("DELETE FROM %1 WHERE aliquota_fcp = 2").arg(table("kelba_fis.classificacao_fiscal_fcp", server));
}

int fcpRows()
{
    db::TQuery q;
    q.SQL().SetText(QStringLiteral("select count(*) from kelba_fis.classificacao_fiscal_fcp where aliquota_fcp = 2"));
    q.Open();
    return q.Fields(0).AsInteger();
}

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath("fcp.db");
    int rows = tableRows();
    int added = rows - rows / 10;
    std::unique_ptr<db::sqlite::Connection> connection;
    db::TDatabase database;
    ui::ScriptedDialogs dialogs;
    TF_ClassificacaoFiscalDetalheGeracaoFCP form{nullptr};

    Fixture()
    {
        createFcpDatabase(path, rows);
        connection = db::sqlite::Connection::open(path);
        database.SetHandle(connection.get());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The form as the user leaves it before "Grava": the range, the state, the rates.
void runGeneration(ui::ScriptedDialogs& dialogs, TF_ClassificacaoFiscalDetalheGeracaoFCP& form, int last)
{
    form.dbeClassificacaoIni->setText(QStringLiteral("1"));
    form.dbeClassificacaoFim->setText(QString::number(last));
    form.dbdtUF->setText(QStringLiteral("SP"));
    form.dbeAliquotaFCP->setText(QStringLiteral("2"));
    form.dbeAliquotaICMS->clear();
    dialogs.Answer(ui::mrYes);
    form.B_GravaClick(nullptr);
}

void GenerationThroughTheForm(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        runGeneration(f.dialogs, f.form, f.rows);
        state.PauseTiming();
        if (fcpRows() != f.added) state.SkipWithError("wrong row count");
        f.connection->execNative(undo(false));
        state.ResumeTiming();
    }
}

// The same work as one statement of the engine's own SQL.
std::string insertSelect(int last, bool server = false)
{
    return QStringLiteral("INSERT INTO %2 (id_classificacao_fiscal, uf, aliquota_fcp, aliquota_icms)"
                          " SELECT c.id_classificacao_fiscal, 'SP', 2, NULL FROM %3 c"
                          " WHERE c.codigo_classificacao BETWEEN 1 AND %1 AND NOT EXISTS (SELECT 1 FROM"
                          " %2 fcp WHERE fcp.id_classificacao_fiscal ="
                          " c.id_classificacao_fiscal AND fcp.uf = 'SP') ORDER BY c.codigo_classificacao")
        .arg(last)
        .arg(table("kelba_fis.classificacao_fiscal_fcp", server), table("kelba_fis.classificacao_fiscal", server))
        .toStdString();
}

void InsertSelectThroughRawSqlite(benchmark::State& state)
{
    Fixture& f = fixture();
    sqlite3* db = f.connection->raw();
    const std::string sql = insertSelect(f.rows);
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        if (fcpRows() != f.added) state.SkipWithError("wrong row count");
        f.connection->execNative(undo(false));
        state.ResumeTiming();
    }
}

// --- on a PostgreSQL server ------------------------------------------------------------------------

// A raw libpq connection that fails loudly.
struct Raw {
    PGconn* conn;
    explicit Raw(const QString& address) : conn(PQconnectdb(address.toUtf8().constData()))
    {
        if (PQstatus(conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn));
    }
    ~Raw() { PQfinish(conn); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    void exec(const std::string& sql) const
    {
        PGresult* r = PQexec(conn, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok) throw std::runtime_error(message);
    }
};

// A host database of the latest schema of its own on the server, dropped at the end, with the same
// classifications as the file.
struct ServerFixture {
    static constexpr const char* kName = "erp_fcp_bench";
    QString server = qEnvironmentVariable("ERP_BENCH_PG_URI");
    QString address = databaseAddress();
    int rows = tableRows();
    int added = rows - rows / 10;
    std::unique_ptr<db::Connection> connection;
    db::TDatabase database;
    ui::ScriptedDialogs dialogs;
    TF_ClassificacaoFiscalDetalheGeracaoFCP form{nullptr};

    ServerFixture()
    {
        dropDatabase();
        Raw(server).exec(std::string("CREATE DATABASE ") + kName);
        hostdb::createDatabase(address, false);
        const Raw raw(address);
        raw.exec("INSERT INTO kelba_mat.estado (uf, nome) VALUES ('SP', 'São Paulo')");
        raw.exec(QStringLiteral("INSERT INTO kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm)"
                                " SELECT i + 500000, 'Classificação fiscal número ' || i, i, '01012100' FROM generate_series(1, %1) i")
                     .arg(rows)
                     .toStdString());
        raw.exec("INSERT INTO kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp)"
                 " SELECT id_classificacao_fiscal, 'SP', 1 FROM kelba_fis.classificacao_fiscal WHERE codigo_classificacao % 10 = 0");
        raw.exec("VACUUM ANALYZE");
        connection = hostdb::openDatabase(address);
        database.SetHandle(connection.get());
    }
    ~ServerFixture() { dropDatabase(); }
    QString databaseAddress() const
    {
        QUrl url(server);
        url.setPath(QLatin1Char('/') + QLatin1String(kName));
        return url.toString();
    }
    void dropDatabase() const { Raw(server).exec(std::string("DROP DATABASE IF EXISTS ") + kName + " WITH (FORCE)"); }
};

ServerFixture& serverFixture()
{
    static ServerFixture f;
    return f;
}

void GenerationThroughTheFormOnServer(benchmark::State& state)
{
    ServerFixture& f = serverFixture();
    for (auto _ : state) {
        runGeneration(f.dialogs, f.form, f.rows);
        state.PauseTiming();
        if (fcpRows() != f.added) state.SkipWithError("wrong row count");
        f.connection->execNative(undo(true));
        state.ResumeTiming();
    }
}

void InsertSelectThroughLibpq(benchmark::State& state)
{
    ServerFixture& f = serverFixture();
    const Raw raw(f.address);
    const std::string sql = insertSelect(f.rows, true);
    for (auto _ : state) {
        raw.exec("BEGIN");
        raw.exec(sql);
        raw.exec("COMMIT");
        state.PauseTiming();
        if (fcpRows() != f.added) state.SkipWithError("wrong row count");
        raw.exec(undo(true).toStdString());
        state.ResumeTiming();
    }
}

// --- peak memory -----------------------------------------------------------------------------------

long statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// In a process of its own: opens the file, runs the generation (or the raw INSERT ... SELECT) once,
// prints how far the process's resident memory rose above what it held just before the run.
int generateOnceAndReport(const QString& path, int rows, bool raw)
{
    hostdb::install();
    auto connection = db::sqlite::Connection::open(path);
    db::TDatabase database;
    database.SetHandle(connection.get());
    ui::ScriptedDialogs dialogs;
    TF_ClassificacaoFiscalDetalheGeracaoFCP form(nullptr);
    // Resets the high-water mark to what is resident now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    clear.close();
    const long before = statusKiB("VmRSS:");
    form.dbeClassificacaoIni->setText(QStringLiteral("1"));
    form.dbeClassificacaoFim->setText(QString::number(rows));
    form.dbdtUF->setText(QStringLiteral("SP"));
    form.dbeAliquotaFCP->setText(QStringLiteral("2"));
    dialogs.Answer(ui::mrYes);
    if (raw) {
        sqlite3_exec(connection->raw(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_exec(connection->raw(), insertSelect(rows).c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(connection->raw(), "COMMIT", nullptr, nullptr, nullptr);
    } else {
        form.B_GravaClick(nullptr);
    }
    std::printf("%ld\n", statusKiB("VmHWM:") - before);
    return 0;
}

long growthOfChild(const QString& path, int rows, bool raw)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {raw ? QStringLiteral("--raw-once") : QStringLiteral("--generate-once"), path, QString::number(rows)});
    child.waitForFinished(600000);
    return QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLong();
}

// Returns false when the generation's memory grows with the range by more than the engine's own
// (the raw INSERT ... SELECT on the same files) and 1 MiB. Each run starts on a fresh copy.
bool reportPeakMemory()
{
    QTemporaryDir dir;
    const int large = tableRows(), small = std::max(1, large / 10);
    const QString smallPath = dir.filePath("fcp-pequena.db"), largePath = dir.filePath("fcp-grande.db");
    createFcpDatabase(smallPath, small);
    createFcpDatabase(largePath, large);
    auto grow = [&](const QString& path, int rows, bool raw) {
        const QString copy = path + QStringLiteral(".run");
        QFile::remove(copy);
        QFile::copy(path, copy);
        return growthOfChild(copy, rows, raw);
    };
    const long grewSmall = grow(smallPath, small, false), grewLarge = grow(largePath, large, false);
    const long rawSmall = grow(smallPath, small, true), rawLarge = grow(largePath, large, true);
    const bool met = (grewLarge - grewSmall) - (rawLarge - rawSmall) <= 1024;
    std::printf("peak memory above what was resident before the run: generation %ld KiB over %d classifications, %ld KiB over %d;"
                " raw INSERT ... SELECT %ld KiB and %ld KiB (target: the generation grows at most 1024 KiB more than the raw"
                " statement) %s\n",
                grewSmall, small, grewLarge, large, rawSmall, rawLarge, met ? "met" : "MISSED");
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && (QByteArray(argv[1]) == "--generate-once" || QByteArray(argv[1]) == "--raw-once"))
        return generateOnceAndReport(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), QByteArray(argv[1]) == "--raw-once");
    hostdb::install();
    InitializeInterleaved(&argc, argv);
    // One engine per run: the screens find their database by name.
    if (qEnvironmentVariableIsEmpty("ERP_BENCH_PG_URI")) {
        benchmark::RegisterBenchmark("InsertSelectThroughRawSqlite", InsertSelectThroughRawSqlite)->Apply([](auto* b) { Measured(b); });
        benchmark::RegisterBenchmark("GenerationThroughTheForm", GenerationThroughTheForm)->Apply([](auto* b) { Measured(b); });
        RatioReporter reporter({{"GenerationThroughTheForm", "InsertSelectThroughRawSqlite", 3.0}});
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const bool ratios = reporter.PrintRatios();
        const bool memory = reportPeakMemory();
        return ratios && memory ? 0 : 1;
    }
    benchmark::RegisterBenchmark("InsertSelectThroughLibpq", InsertSelectThroughLibpq)->Apply([](auto* b) { Measured(b); });
    benchmark::RegisterBenchmark("GenerationThroughTheFormOnServer", GenerationThroughTheFormOnServer)->Apply([](auto* b) { Measured(b); });
    // The raw statement's work is all the server's: its process only waits, so wall time judges.
    RatioReporter reporter({{"GenerationThroughTheFormOnServer", "InsertSelectThroughLibpq", 3.0, true}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.PrintRatios() ? 0 : 1;
}
