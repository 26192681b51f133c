// The classification list on 100,000 classifications: the form created, its query opened and the
// window painted once, against the same statement fetched through the raw SQLite C API.
#include "RatioReporter.h"
#include "RawFetch.h"

#include "DatabaseFile.h"
#include "HostDb.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/dialect/Translator.h"
#include "db/sqlite/Connection.h"
#include "fiscal/U_Classificacao_Fiscal.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> connection;
    db::TDatabase database;
    std::string listSql;   // the list's statement as the engine runs it

    Fixture()
    {
        hostdb::install();
        const QString path = dir.filePath("bench.db");
        hostdb::createDatabaseFile(path, false);
        connection = db::Connection::open(path);
        fill(*connection);
        database.SetHandle(connection.get());

        TF_Classificacao_Fiscal form(nullptr);
        const db::dialect::Translation t = db::dialect::translate(
            form.Q_Classificacao_Fiscal->SQL().Text(),
            {[this](const QString& name) { return connection->hasFunction(name); },
             [this](const QString& name) { return connection->hasTableFunction(name); }});
        listSql = t.steps.at(0).sql.sql.toStdString();
    }

    // The code tables the list joins, then the classifications, most of them pointing into them.
    static void fill(db::Connection& c)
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
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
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
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The baseline: the same statement stepped through the C API, every column of every row read.
void ListQueryThroughRawSqlite(benchmark::State& state)
{
    sqlite3* raw = fixture().connection->raw();
    const std::string& sql = fixture().listSql;
    for (auto _ : state) {
        const int rows = FetchEveryColumn(raw, sql.c_str());
        if (rows < 0) state.SkipWithError(sqlite3_errmsg(raw));
        else if (rows != kRows) state.SkipWithError("wrong row count");
    }
}

// What the user waits for: the screen built, its query opened and the first picture drawn.
void ListFormShownAndPainted(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        TF_Classificacao_Fiscal form(nullptr);
        form.Show();
        const QPixmap picture = form.grab();
        if (form.Q_Classificacao_Fiscal->RecordCount() != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}

}  // namespace

BENCHMARK(ListQueryThroughRawSqlite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ListFormShownAndPainted)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"ListFormShownAndPainted", "ListQueryThroughRawSqlite", 2.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.PrintRatios() ? 0 : 1;
}
