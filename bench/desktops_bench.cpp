// Throughput of 8 desktops saving at once on one database, through the data layer, against the
// engine's own client (the SQLite API or libpq) running the same statements, in one run:
//   desktops_bench FILE            an SQLite file (made here)
//   desktops_bench postgresql://…  a PostgreSQL database (bench/run_pg_bench.sh starts a throwaway one)
// Each desktop is a process of its own, as on a real network: it reads a classification, changes its
// rate and saves it in a transaction of its own, 100 times. The rounds of both sides are interleaved; the
// ratios are of the medians of wall time and of the desktops' CPU time (the children's, from the system).
#include "db/Connection.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One round makes 8 x 100 = 800 saves, on ids 1 to 800. The product must stay within the 10,000
// rows that seed() inserts, or a desktop finds no row to read.
constexpr int kDesktops = 8;
constexpr int kSaves = 100;
constexpr int kRounds = 5;

const char* kRead = "select id, aliquota from kelba_fis.classe where id = :id";
// Nothing here binds :aliquota or :OLD_id; ApplyUpdates fills them from the edited row, OLD_
// standing for the value before the edit.
const char* kSave = "update kelba_fis.classe set aliquota = :aliquota where id = :OLD_id";

// --- one desktop --------------------------------------------------------------------------------

void savesThroughTQuery(const QString& target, int desktop)
{
    const std::unique_ptr<db::Connection> conn = db::openConnection(target);
    db::TDatabase database;
    database.SetHandle(conn.get());
    db::TUpdateSQL update;
    update.ModifySQL.SetText(QString::fromLatin1(kSave));
    for (int i = 0; i < kSaves; ++i) {
        db::TQuery q;
        // With cached updates, Post only keeps the change in the query, and ApplyUpdates sends it
        // through the update object. So the transaction below holds the write alone, as on the raw
        // sides.
        q.CachedUpdates = true;
        q.UpdateObject = &update;
        q.SQL().Add(QString::fromLatin1(kRead));
        // Each desktop has its own block of rows: desktop 3 saves ids 301 to 400. The desktops
        // compete for the database but not for the same row.
        q.ParamByName("id").SetValue(double(desktop * kSaves + i + 1));
        q.Open();
        q.Edit();
        q.FieldByName("aliquota").SetAsFloat(q.FieldByName("aliquota").AsFloat() + 1);
        q.Post();
        database.StartTransaction();
        q.ApplyUpdates();
        database.Commit();
        q.CommitUpdates();
    }
}

void check(bool ok, const std::string& what)
{
    // The exception ends the desktop with exit code 1 through main, and round() in the parent
    // process then stops the whole run.
    if (!ok) throw std::runtime_error(what);
}

void savesThroughLibpq(const QString& target, int desktop)
{
    PGconn* conn = PQconnectdb(target.toUtf8().constData());
    check(PQstatus(conn) == CONNECTION_OK, PQerrorMessage(conn));
    PQclear(PQprepare(conn, "read", "select id, aliquota from kelba_fis.classe where id = $1", 1, nullptr));
    PQclear(PQprepare(conn, "save", "update kelba_fis.classe set aliquota = $1 where id = $2", 2, nullptr));
    for (int i = 0; i < kSaves; ++i) {
        const std::string id = std::to_string(desktop * kSaves + i + 1);
        const char* key[] = {id.c_str()};
        PGresult* row = PQexecPrepared(conn, "read", 1, key, nullptr, nullptr, 0);
        // A failed query has no rows either, so this one test covers both an error and a missing
        // id.
        check(PQntuples(row) == 1, PQerrorMessage(conn));
        // Values travel as text: a rate read as "0" is sent back as "1.000000". The conversion
        // must come before PQclear, which frees the memory PQgetvalue points into.
        const std::string rate = std::to_string(std::atof(PQgetvalue(row, 0, 1)) + 1);
        PQclear(row);
        PQclear(PQexec(conn, "BEGIN"));
        const char* values[] = {rate.c_str(), id.c_str()};
        PGresult* saved = PQexecPrepared(conn, "save", 2, values, nullptr, nullptr, 0);
        check(PQresultStatus(saved) == PGRES_COMMAND_OK, PQerrorMessage(conn));
        PQclear(saved);
        PQclear(PQexec(conn, "COMMIT"));
    }
    PQfinish(conn);
}

void savesThroughSqlite(const QString& target, int desktop)
{
    sqlite3* conn = nullptr;
    check(sqlite3_open_v2(target.toUtf8().constData(), &conn, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK, "cannot open");
    // SQLite lets in one writer at a time; a desktop that finds the lock taken retries for up to 5
    // seconds before it gets SQLITE_BUSY.
    sqlite3_busy_timeout(conn, 5000);
    // In WAL mode, FULL syncs the log at every commit, so each save pays for reaching the disk.
    sqlite3_exec(conn, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* save = nullptr;
    sqlite3_prepare_v2(conn, "select id, aliquota from \"kelba_fis.classe\" where id = ?1", -1, &read, nullptr);
    sqlite3_prepare_v2(conn, "update \"kelba_fis.classe\" set aliquota = ?1 where id = ?2", -1, &save, nullptr);
    for (int i = 0; i < kSaves; ++i) {
        const double id = desktop * kSaves + i + 1;
        sqlite3_bind_double(read, 1, id);
        check(sqlite3_step(read) == SQLITE_ROW, sqlite3_errmsg(conn));
        const double rate = sqlite3_column_double(read, 1) + 1;
        // The reset ends the read and its snapshot. Left open, it could not be turned into a write
        // once another desktop had committed, and BEGIN IMMEDIATE would fail.
        sqlite3_reset(read);
        // Takes the write lock at the start, so the wait for other desktops happens here and not
        // at the update.
        check(sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(conn));
        sqlite3_bind_double(save, 1, rate);
        sqlite3_bind_double(save, 2, id);
        check(sqlite3_step(save) == SQLITE_DONE, sqlite3_errmsg(conn));
        sqlite3_reset(save);
        check(sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(conn));
    }
    // Both statements go first, because sqlite3_close refuses a connection that still has any.
    sqlite3_finalize(read);
    sqlite3_finalize(save);
    sqlite3_close(conn);
}

// --- the run ------------------------------------------------------------------------------------

void seed(const QString& target)
{
    // Wipes the target first, the whole kelba_fis schema on a server or else the file itself, so
    // it must not hold data worth keeping. It runs once, not before each round: after five rounds
    // of two sides, the 800 saved rows end at a rate of 10.
    std::unique_ptr<db::Connection> conn;
    if (db::isServerAddress(target)) {
        conn = db::openConnection(target);
        conn->execNative("DROP SCHEMA IF EXISTS kelba_fis CASCADE");
        conn->execNative("CREATE SCHEMA kelba_fis");
        conn->execNative("CREATE TABLE kelba_fis.classe(id numeric PRIMARY KEY, aliquota numeric)");
        conn->execNative("INSERT INTO kelba_fis.classe SELECT i, 0 FROM generate_series(1, 10000) i");
    } else {
        QFile::remove(target);
        sqlite3* file = nullptr;
        sqlite3_open(target.toUtf8().constData(), &file);
        // The WAL mode is stored in the file, so the desktops that open it later work in it too.
        sqlite3_exec(file,
                     "PRAGMA journal_mode=WAL; CREATE TABLE dual(dummy VARCHAR2(1)); INSERT INTO dual VALUES ('X');"
                     " CREATE TABLE \"kelba_fis.classe\"(id NUMBER PRIMARY KEY, aliquota NUMBER);"
                     " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)"
                     " INSERT INTO \"kelba_fis.classe\" SELECT i, 0 FROM n;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(file);
    }
}

double childrenCpuSeconds()
{
    // RUSAGE_CHILDREN is a running total of children that have ended and been waited for. So
    // round() subtracts two readings and takes the second after its last wait.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Round {
    double wall;
    double cpu;
};

Round round(const QString& program, const QString& target, const QString& side)
{
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    std::vector<std::unique_ptr<QProcess>> desktops;
    // All desktops are started before any is waited for, so that they overlap. The wall time runs
    // until the slowest ends and includes process start and connecting.
    for (int d = 0; d < kDesktops; ++d) {
        desktops.push_back(std::make_unique<QProcess>());
        desktops.back()->setProcessChannelMode(QProcess::ForwardedChannels);
        desktops.back()->start(program, {QStringLiteral("--desktop"), side, QString::number(d), target});
    }
    for (auto& p : desktops) {
        p->waitForFinished(-1);
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
            throw std::runtime_error("a desktop failed on the " + side.toStdString() + " side");
    }
    return {timer.nsecsElapsed() / 1e9, childrenCpuSeconds() - cpuBefore};
}

// Sorts a copy, so the caller's list keeps its order. The list must not be empty; of five values,
// index 5 / 2 = 2 is the middle one.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        // round() starts this same program once per desktop, with arguments such as --desktop
        // tquery 3 FILE. The branch returns before seed(), so the desktops work on the data the
        // parent made.
        if (args.size() == 5 && args[1] == QLatin1String("--desktop")) {
            const int desktop = args[3].toInt();
            if (args[2] == QLatin1String("tquery")) savesThroughTQuery(args[4], desktop);
            else if (db::isServerAddress(args[4])) savesThroughLibpq(args[4], desktop);
            else savesThroughSqlite(args[4], desktop);
            return 0;
        }
        if (args.size() != 2) {
            std::fprintf(stderr, "usage: desktops_bench FILE|postgresql://...\n");
            return 2;
        }
        const QString target = args[1];
        seed(target);
        std::vector<double> wall[2], cpu[2];
        const QString sides[2] = {QStringLiteral("raw"), QStringLiteral("tquery")};
        for (int r = 0; r < kRounds; ++r) {
            // Alternate which side goes first, so that neither always meets a warmer server.
            for (int k = 0; k < 2; ++k) {
                // Index 0 is raw and 1 is tquery: round 0 runs them in that order, round 1 in
                // reverse.
                const int s = (r + k) % 2;
                const Round got = round(app.applicationFilePath(), target, sides[s]);
                wall[s].push_back(got.wall);
                cpu[s].push_back(got.cpu);
            }
        }
        const char* engine = db::isServerAddress(target) ? "postgresql" : "sqlite";
        for (int s = 0; s < 2; ++s)
            std::printf("%-10s %-6s %d desktops x %d saves: wall %.3f s (%.0f saves/s), desktops' cpu %.3f s\n", engine,
                        qPrintable(sides[s]), kDesktops, kSaves, median(wall[s]), kDesktops * kSaves / median(wall[s]),
                        median(cpu[s]));
        // Only CPU time decides: 3.0 s against 1.6 s is 1.88 and met, whatever the wall ratio.
        const double cpuRatio = median(cpu[1]) / median(cpu[0]);
        const bool met = cpuRatio <= 2.0;
        std::printf("ratio %-36s / %-36s cpu %6.2f  wall %6.2f  (target <= 2.0 on cpu) %s\n",
                    (std::string(engine) + " SavesThroughTQuery").c_str(), (std::string(engine) + " SavesThroughRawClient").c_str(),
                    cpuRatio, median(wall[1]) / median(wall[0]), met ? "met" : "MISSED");
        return met ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "desktops_bench: %s\n", e.what());
        return 1;
    }
}
