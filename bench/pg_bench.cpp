// The data layer on a PostgreSQL server against libpq itself running the same statements, in one run,
// on the server ERP_BENCH_PG_URI names (bench/run_pg_bench.sh starts a throwaway one):
// the first page of a list of 1,000,000 rows, the whole list read, and a one-row query. The raw side
// prepares each statement once, as the engine's cache does. (8 desktops saving at once: desktops_bench.)
#include "RatioReporter.h"

#include "db/Connection.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"

#include <QUrl>
#include <libpq-fe.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Loads a PostgreSQL table with a million rows, then times three reads of it through db::TQuery
// and through libpq. Whichever benchmark runs first builds the shared fixture, outside its timed
// loop: an admin connection refills the schema, then the engine's connection is opened and handed
// to a TDatabase. The libpq benchmarks each open a Raw connection of their own before timing
// starts. main passes the pairs to RatioReporter, whose verdict becomes the exit code.
constexpr int kRows = 1000000;
constexpr int kPage = 256;          // what a list reads to paint its first page

// The list, as the screens write it and as the engine sends it to the server.
const char* kListOracle = "select id, codigo, ncm, descricao, aliquota, situacao from kelba_fis.classe order by id";
const char* kListServer = "select id, codigo, ncm, descricao, aliquota, situacao from kelba_fis.classe order by id";

std::string address()
{
    const char* uri = std::getenv("ERP_BENCH_PG_URI");
    if (!uri || !*uri) throw std::runtime_error("ERP_BENCH_PG_URI must name a PostgreSQL database (bench/run_pg_bench.sh starts one)");
    return uri;
}

// A raw libpq connection that fails loudly.
struct Raw {
    PGconn* conn = PQconnectdb(address().c_str());
    Raw()
    {
        // PQconnectdb returns a connection object even when connecting fails, so the status has to
        // be tested.
        if (PQstatus(conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn));
    }
    ~Raw() { PQfinish(conn); }
    PGresult* run(const char* sql) const
    {
        PGresult* r = PQexec(conn, sql);
        const ExecStatusType s = PQresultStatus(r);
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
            // Copied first, because the message's memory belongs to the result and goes with
            // PQclear.
            const std::string message = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(message);
        }
        return r;
    }
    void exec(const char* sql) const { PQclear(run(sql)); }
};

// Reads every value of every row, as a list that shows them would.
long readEveryValue(PGresult* r)
{
    // Adds each value's length and first byte, so the sum depends on the data read: the text "12"
    // adds 2 + 49 = 51, a null adds 0.
    long bytes = 0;
    const int rows = PQntuples(r), columns = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < columns; ++c) bytes += PQgetlength(r, i, c) + (PQgetisnull(r, i, c) ? 0 : *PQgetvalue(r, i, c));
    return bytes;
}

struct Fixture {
    Raw admin;
    db::TDatabase database;
    std::unique_ptr<db::Connection> connection;

    Fixture()
    {
        // Everything in kelba_fis is lost here, so the URI must name a database that can spare
        // that schema.
        admin.exec("DROP SCHEMA IF EXISTS kelba_fis CASCADE");
        admin.exec("CREATE SCHEMA kelba_fis");
        admin.exec("CREATE TABLE kelba_fis.classe(id numeric PRIMARY KEY, codigo numeric, ncm varchar(10),"
                   " descricao varchar(255), aliquota numeric, situacao varchar(2))");
        // The 1000000 must stay equal to kRows, which the full reads check. Row 12345 gets codigo
        // 123450, ncm 2346.26.63, aliquota 5 / 4.0 = 1.25 and situacao 10: lpad also cuts, so 105
        // loses its last digit to fit varchar(2).
        admin.exec("INSERT INTO kelba_fis.classe SELECT i, i * 10, lpad((i % 9999)::text, 4, '0') || '.' ||"
                   " lpad((i % 97)::text, 2, '0') || '.' || lpad((i % 89)::text, 2, '0'),"
                   " 'Classificação fiscal de mercadoria número ' || i, (i % 20) / 4.0, lpad((i % 120)::text, 2, '0')"
                   " FROM generate_series(1, 1000000) i");
        // PostgreSQL refuses VACUUM inside a transaction block, so it goes as a statement of its
        // own, after the load so that the planner's statistics cover the rows.
        admin.exec("VACUUM ANALYZE kelba_fis.classe");
        connection = db::openConnection(QString::fromStdString(address()));
        database.SetHandle(connection.get());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void FirstPageThroughTQuery(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        db::TQuery q;
        q.SQL().Add(kListOracle);
        q.Open();
        // Had Open read all the rows, this would time a full read against the peer's single page
        // of 256.
        if (q.LoadedCount() < 1 || q.AllFetched()) state.SkipWithError("the list was not read on demand");
        benchmark::DoNotOptimize(q.Fields(3).AsString());
    }
}

void FirstPageThroughLibpq(benchmark::State& state)
{
    fixture();
    const Raw raw;
    const std::string declare = std::string("DECLARE erp_rows NO SCROLL CURSOR FOR ") + kListServer;
    const std::string fetch = "FETCH FORWARD " + std::to_string(kPage) + " FROM erp_rows";
    for (auto _ : state) {
        // A cursor declared without WITH HOLD exists only inside a transaction, so BEGIN must
        // precede DECLARE. CLOSE and COMMIT free the name erp_rows for the next iteration.
        raw.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        raw.exec(declare.c_str());
        PGresult* page = raw.run(fetch.c_str());
        benchmark::DoNotOptimize(readEveryValue(page));
        PQclear(page);
        raw.exec("CLOSE erp_rows");
        raw.exec("COMMIT");
    }
}

void FullReadThroughTQuery(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        db::TQuery q;
        q.SQL().Add(kListOracle);
        q.Open();
        if (q.RecordCount() != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(q.valueAt(kRows - 1, 3));
    }
}

void FullReadThroughLibpq(benchmark::State& state)
{
    fixture();
    const Raw raw;
    for (auto _ : state) {
        // PQexec gathers the whole result in client memory before it returns, so each iteration
        // must clear its million rows.
        PGresult* all = raw.run(kListServer);
        if (PQntuples(all) != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(readEveryValue(all));
        PQclear(all);
    }
}

void OneRowThroughTQuery(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            db::TQuery q;
            q.SQL().Add("select descricao from kelba_fis.classe where id = :id");
            // Spreads the lookups over the table: i = 0, 1 and 999 ask for ids 1, 998 and 996004.
            // Each id exists and none repeats within the thousand; the libpq side uses the same
            // formula.
            q.ParamByName("id").SetValue(double(i * 997 % kRows + 1));
            q.Open();
            benchmark::DoNotOptimize(q.Fields(0).AsString());
        }
    }
}

void OneRowThroughLibpq(benchmark::State& state)
{
    fixture();
    const Raw raw;
    // Prepared once per connection, outside the timing. With no parameter types given, the server
    // infers that of $1 from the comparison with id, and the values travel as text.
    PQclear(PQprepare(raw.conn, "one", "select descricao from kelba_fis.classe where id = $1", 1, nullptr));
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const std::string id = std::to_string(i * 997 % kRows + 1);
            const char* values[] = {id.c_str()};
            PGresult* r = PQexecPrepared(raw.conn, "one", 1, values, nullptr, nullptr, 0);
            benchmark::DoNotOptimize(PQgetvalue(r, 0, 0));
            PQclear(r);
        }
    }
}

}  // namespace

BENCHMARK(FirstPageThroughLibpq)->Apply([](auto* b) { Measured(b); });
BENCHMARK(FirstPageThroughTQuery)->Apply([](auto* b) { Measured(b); });
// One iteration already reads the million rows, so the count is fixed at one.
BENCHMARK(FullReadThroughLibpq)->Apply([](auto* b) { Measured(b)->Iterations(1); });
BENCHMARK(FullReadThroughTQuery)->Apply([](auto* b) { Measured(b)->Iterations(1); });
BENCHMARK(OneRowThroughLibpq)->Apply([](auto* b) { Measured(b); });
BENCHMARK(OneRowThroughTQuery)->Apply([](auto* b) { Measured(b); });

int main(int argc, char** argv)
{
    InitializeInterleaved(&argc, argv);
    RatioReporter reporter({{"FirstPageThroughTQuery", "FirstPageThroughLibpq", 2.0},
                            {"FullReadThroughTQuery", "FullReadThroughLibpq", 1.3},
                            {"OneRowThroughTQuery", "OneRowThroughLibpq", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.PrintRatios() ? 0 : 1;
}
