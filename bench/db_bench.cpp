// The data layer against the raw SQLite C API on the same statements, in one run. The raw side
// prepares each statement once and reuses it, as the engine's statement cache does.
#include "RatioReporter.h"
#include "RawFetch.h"

#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/sqlite/Connection.h"

#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

// Both join benchmarks must return exactly this many rows. The seeding statement below spells out
// the same 100000 in its SQL, so the two have to change together.
constexpr int kRows = 100000;

// The translated join, as the engine runs it.
const char* kJoinOracle =
    "select c.id, c.codigo, c.ncm, c.descricao, c.aliquota, s.descricao situacao, o.observacao "
    "from kelba_fis.classe c left join kelba_fis.situacao s on s.codigo = c.situacao "
    "left join kelba_fis.observacao o on o.id = c.observacao order by c.id";
// Has to stay the same query as kJoinOracle, column for column and in the same order, or the ratio
// compares different work. Only the table names differ: here the dot is part of one quoted name.
const char* kJoinNative =
    "select c.id, c.codigo, c.ncm, c.descricao, c.aliquota, s.descricao situacao, o.observacao "
    "from \"kelba_fis.classe\" c left join \"kelba_fis.situacao\" s on s.codigo = c.situacao "
    "left join \"kelba_fis.observacao\" o on o.id = c.observacao order by c.id";

// Members are destroyed in reverse order, so the connection closes before the directory holding
// its file is removed.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<db::sqlite::Connection> connection;
    db::TDatabase database;

    Fixture()
    {
        connection = db::sqlite::Connection::open(dir.filePath("bench.db"));
        auto& c = *connection;
        c.execNative("CREATE TABLE \"kelba_fis.situacao\"(codigo VARCHAR2(2) PRIMARY KEY, descricao VARCHAR2(100))");
        c.execNative("CREATE TABLE \"kelba_fis.observacao\"(id NUMBER PRIMARY KEY, observacao CLOB)");
        c.execNative("CREATE TABLE \"kelba_fis.classe\"(id NUMBER PRIMARY KEY, codigo NUMBER, ncm VARCHAR2(10),"
                     " descricao VARCHAR2(255), aliquota NUMBER, situacao VARCHAR2(2), observacao NUMBER)");
        c.execNative("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)"
                     " INSERT INTO \"kelba_fis.situacao\" SELECT printf('%02d', i), 'Situação tributária ' || i FROM n");
        c.execNative("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
                     " INSERT INTO \"kelba_fis.observacao\" SELECT i, 'Observação de PIS/COFINS número ' || i FROM n");
        // Some rows find no partner; the left joins keep them with nulls, so the count stays at
        // kRows. Row 110 gets situacao '110', past the last code '99'; row 550 gets observacao
        // 550, past the last id 500.
        c.execNative("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                     " INSERT INTO \"kelba_fis.classe\" SELECT i, i * 10, printf('%04d.%02d.%02d', i % 9999, i % 97, i % 89),"
                     " 'Classificação fiscal de mercadoria número ' || i, (i % 20) / 4.0, printf('%02d', i % 120),"
                     " CASE WHEN i % 3 = 0 THEN NULL ELSE i % 600 END FROM n");
        database.SetHandle(connection.get());
    }
};

// Built on the first call; the benchmarks call it ahead of their timed loop, so the seeding is not
// measured.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void JoinThroughTQuery(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        // A new query each pass puts its construction, opening and teardown inside the measured
        // time.
        db::TQuery q;
        q.SQL().Add(kJoinOracle);
        q.Open();
        if (q.RecordCount() != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(q.RecordCount());
    }
}

void JoinThroughRawSqlite(benchmark::State& state)
{
    PreparedOnce join(fixture().connection->raw(), kJoinNative);
    // A failed step comes back as -1, so this comparison catches errors as well as missing rows.
    for (auto _ : state)
        if (ReadEveryColumn(join.st) != kRows) state.SkipWithError("wrong row count");
}

void DualThroughTQuery(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        // The reported time covers 10,000 one-row queries: 20 ms means 2 µs for each.
        for (int i = 0; i < 10000; ++i) {
            db::TQuery q;
            q.SQL().Add("SELECT 'X' \"Valor\" FROM DUAL");
            q.Open();
            benchmark::DoNotOptimize(q.Fields(0).AsString());
        }
    }
}

void DualThroughRawSqlite(benchmark::State& state)
{
    PreparedOnce dual(fixture().connection->raw(), "SELECT 'X' \"Valor\" FROM DUAL");
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            sqlite3_step(dual.st);
            benchmark::DoNotOptimize(sqlite3_column_text(dual.st, 0));
            // The text pointer is valid only until this reset, which also readies the statement
            // for the next step.
            sqlite3_reset(dual.st);
        }
    }
}

}  // namespace

BENCHMARK(JoinThroughRawSqlite)->Apply([](auto* b) { Measured(b); });
BENCHMARK(JoinThroughTQuery)->Apply([](auto* b) { Measured(b); });
BENCHMARK(DualThroughRawSqlite)->Apply([](auto* b) { Measured(b); });
BENCHMARK(DualThroughTQuery)->Apply([](auto* b) { Measured(b); });

int main(int argc, char** argv)
{
    InitializeInterleaved(&argc, argv);
    // The names must match the registered functions, since PrintRatios passes over a pair it
    // cannot find. Both pairs are judged on CPU time: a join at 160 ms against 100 ms gives 1.60
    // and misses 1.5.
    RatioReporter reporter({{"JoinThroughTQuery", "JoinThroughRawSqlite", 1.5}, {"DualThroughTQuery", "DualThroughRawSqlite", 3.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.PrintRatios() ? 0 : 1;
}
