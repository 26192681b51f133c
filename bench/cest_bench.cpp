// The CEST correction screen's load over a large classification table, in one run against what it
// is measured by:
//  - the load: TF_Classificacao_Fiscal_CEST created and its list of divergent classifications
//    opened (the first page read, as the screen shows it);
//  - the baseline: the screen's statement as the engine runs it, stepped through the SQLite C API on
//    the same connection with a statement prepared once, every divergent row read;
//  - peak memory of the load, each size in a fresh process: it must not grow with the table.
// CEST_BENCH_ROWS sets the number of classifications (100,000 unless set); the memory report runs
// 100,000 and 1,000,000 unless CEST_BENCH_MEMORY_ROWS names other sizes (separated by commas).
#include "RatioReporter.h"
#include "RawFetch.h"

#include "DatabaseFile.h"
#include "HostDb.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/dialect/Translator.h"
#include "db/sqlite/Connection.h"
#include "fiscal/tools/U_Classificacao_Fiscal_CEST.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int tableRows()
{
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("CEST_BENCH_ROWS", &ok);
    return ok && rows > 0 ? rows : 100000;
}

// Twenty CESTs, each permitted for one NCM exactly and one NCM prefix; one classification in six
// carries a CEST its NCM does not permit, the others a CEST that fits or none.
void createDatabase(const QString& path, int rows)
{
    hostdb::createDatabaseFile(path, false);
    auto c = db::sqlite::Connection::open(path);
    c->execNative("DELETE FROM \"kelba_fis.cest_ncm_permitido\"");
    c->execNative("DELETE FROM \"kelba_fis.cest\"");
    c->execNative("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)"
                  " INSERT INTO \"kelba_fis.cest\" (id_cest, codigo_cest, descricao) SELECT i, printf('%02d.%03d.00', i, i), 'CEST ' || i FROM n");
    c->execNative("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)"
                  " INSERT INTO \"kelba_fis.cest_ncm_permitido\" (id_cest, codigo_ncm, ncm_iniciado_por)"
                  " SELECT i, printf('%04d.10.00', i), 0 FROM n UNION ALL SELECT i, printf('%04d', i), 1 FROM n");
    c->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)").arg(rows) +
                  " INSERT INTO \"kelba_fis.classificacao_fiscal\" (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm,"
                  " codigo_tipo_tributacao, aliquota_ipi, isencao_pis_cofins, credito_presumido_pis_cofins, isencao_pis_cofins_fisica,"
                  " credito_presumido_pc_fisica, metodo_ajuste_pis_cofins_a, metodo_ajuste_pis_cofins_b, metodo_ajuste_pis_cofins_c,"
                  " codigo_cest, inicio_vigencia, possui_excecao_regra_difal, forma_calculo_difal)"
                  " SELECT i, 'Classificação ' || i, i, printf('%04d.%02d.00', 1 + i % 20, 10 + i % 3), 1, 0, 0, 0, 0, 0, 0, 0, 0,"
                  " CASE WHEN i % 6 = 0 THEN printf('%02d.%03d.00', 1 + (i + 1) % 20, 1 + (i + 1) % 20)"
                  "      WHEN i % 6 = 1 THEN NULL ELSE printf('%02d.%03d.00', 1 + i % 20, 1 + i % 20) END,"
                  " '2025-01-01 00:00:00', 0, 'U' FROM n");
}

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath("cest.db");
    int rows = tableRows();
    std::unique_ptr<db::sqlite::Connection> connection;
    db::TDatabase database;
    std::string screenSql;
    int divergent = 0;

    Fixture()
    {
        createDatabase(path, rows);
        connection = db::sqlite::Connection::open(path);
        database.SetHandle(connection.get());
        TF_Classificacao_Fiscal_CEST screen(nullptr);
        const db::dialect::Translation t = db::dialect::translate(
            screen.Q_CEST_NCM->SQL().Text(), {[&](const QString& name) { return connection->hasFunction(name); },
                                              [&](const QString& name) { return connection->hasTableFunction(name); }});
        screenSql = t.steps.at(0).sql.sql.toStdString();
        db::TQuery count(nullptr);
        count.SQL().SetText(QStringLiteral("select count(*) from table(kelba_fis.pkg_cest_ncm_permitido.ppl_cest_divergente('0', 0))"));
        count.Open();
        divergent = count.Fields(0).AsInteger();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void CestScreenLoad(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        TF_Classificacao_Fiscal_CEST screen(nullptr);
        if (!screen.CarregaCESTDivergente()) state.SkipWithError("nothing divergent");
    }
}

void DivergentRowsThroughRawSqlite(benchmark::State& state)
{
    Fixture& f = fixture();
    PreparedOnce statement(f.connection->raw(), f.screenSql.c_str());
    // The screen's arguments: every NCM, only the CESTs that do not fit.
    sqlite3_bind_text(statement.st, 1, "0", -1, SQLITE_STATIC);
    sqlite3_bind_int(statement.st, 2, 0);
    for (auto _ : state)
        if (ReadEveryColumn(statement.st) != f.divergent) state.SkipWithError(sqlite3_errmsg(f.connection->raw()));
}

// --- peak memory ----------------------------------------------------------------------------------

int loadOnceAndReport(const QString& path)
{
    hostdb::install();
    auto connection = db::sqlite::Connection::open(path);
    db::TDatabase database;
    database.SetHandle(connection.get());
    {
        TF_Classificacao_Fiscal_CEST screen(nullptr);
        screen.CarregaCESTDivergente();
    }
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) std::printf("%ld\n", line.mid(6).trimmed().split(' ').value(0).toLong());
    return 0;
}

void reportPeakMemory()
{
    QList<int> sizes{100000, 1000000};
    if (const QString asked = qEnvironmentVariable("CEST_BENCH_MEMORY_ROWS"); !asked.isEmpty()) {
        sizes.clear();
        for (const QString& size : asked.split(QLatin1Char(','))) sizes << size.trimmed().toInt();
    }
    QTemporaryDir dir;
    std::printf("peak memory loading the CEST screen:");
    for (int rows : sizes) {
        const QString path = dir.filePath(QStringLiteral("cest-%1.db").arg(rows));
        createDatabase(path, rows);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load-once"), path});
        child.waitForFinished(1800000);
        std::printf(" %ld KiB on %d classifications;", QString::fromLatin1(child.readAllStandardOutput()).trimmed().toLong(), rows);
        std::fflush(stdout);
    }
    std::printf("\n");
}

}  // namespace

BENCHMARK(DivergentRowsThroughRawSqlite)->Apply([](auto* b) { Measured(b); });
BENCHMARK(CestScreenLoad)->Apply([](auto* b) { Measured(b); });

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--load-once") return loadOnceAndReport(QString::fromLocal8Bit(argv[2]));
    hostdb::install();
    InitializeInterleaved(&argc, argv);
    std::printf("%d classifications, %d divergent\n", fixture().rows, fixture().divergent);
    RatioReporter reporter({{"CestScreenLoad", "DivergentRowsThroughRawSqlite", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ratios = reporter.PrintRatios();
    reportPeakMemory();
    return ratios ? 0 : 1;
}
