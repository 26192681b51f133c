// The classification list filtered over a large table, against opening it unfiltered: the filter's
// proof (the statement run once with a condition no row meets) and the first paint of the filtered
// list must cost no more than the list's own opening and first paint. The proof alone is shown
// beside it. FILTER_BENCH_ROWS sets the size of the table (1,000,000 unless set).
#include "RatioReporter.h"

#include "DatabaseFile.h"
#include "HostDb.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/sqlite/Connection.h"
#include "fiscal/U_Classificacao_Fiscal.h"
#include "forms/C_FiltroGlobal.h"

#include <QApplication>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

int tableRows()
{
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("FILTER_BENCH_ROWS", &ok);
    return ok && rows > 0 ? rows : 1000000;
}

// The classifications, with NCM codes spread over 99 chapters; the code tables the list joins stay
// empty, so the situations are left out.
void fill(db::Connection& c, int rows)
{
    c.execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)").arg(rows) +
                 " INSERT INTO \"kelba_fis.classificacao_fiscal\" (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm,"
                 " codigo_tipo_tributacao, aliquota_ipi, codigo_situacao_ipi, isencao_pis_cofins, credito_presumido_pis_cofins,"
                 " codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins, isencao_pis_cofins_fisica, credito_presumido_pc_fisica,"
                 " codigo_situacao_pc_fisica, aliquota_pis_fisica, aliquota_cofins_fisica, metodo_ajuste_pis_cofins_a,"
                 " metodo_ajuste_pis_cofins_b, metodo_ajuste_pis_cofins_c, inicio_vigencia, possui_excecao_regra_difal, forma_calculo_difal)"
                 " SELECT i, 'Classificação fiscal de mercadoria número ' || i, i, printf('%02d%02d.%02d.%02d', 1 + i % 99, i % 97, i % 89, i % 83),"
                 " 1 + i % 3, (i % 20) / 4.0, NULL, 0, 0, NULL, 1.65, 7.6, 0, 0, NULL, 0.65, 3, 0, 0, 0, '2025-01-01 00:00:00', 0, 'U' FROM n");
}

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath("filtro.db");
    int rows = tableRows();
    std::unique_ptr<db::sqlite::Connection> connection;
    db::TDatabase database;

    Fixture()
    {
        hostdb::createDatabaseFile(path, false);
        fill(*db::sqlite::Connection::open(path), rows);
        connection = db::sqlite::Connection::open(path);
        database.SetHandle(connection.get());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Two criteria taken in turn, so that every filter changes the statement (an unchanged one reopens nothing).
const QString kCriteria[] = {QStringLiteral(" \"CODIGO_NCM\" like '01%'"), QStringLiteral(" \"CODIGO_NCM\" like '02%'")};

// The baseline: the list opened and painted.
void OpenTheUnfilteredList(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        TF_Classificacao_Fiscal form(nullptr);
        form.Show();
        const QPixmap picture = form.grab();
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}

// The filter of an open list without the builder on screen: proof, reopening and first paint.
void FilterTheOpenList(benchmark::State& state)
{
    fixture();
    TF_Classificacao_Fiscal form(nullptr);
    form.Show();
    int turn = 0;
    for (auto _ : state) {
        form.ULTIMO_CRITERIO_Filtro = kCriteria[turn++ % 2];
        form.AplicaFiltro({});
        const QPixmap picture = form.grab();
        if (form.Q_Classificacao_Fiscal->IsEmpty()) state.SkipWithError("the filter found nothing");
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}

// The proof alone, over the open list's query.
void ProveTheFilter(benchmark::State& state)
{
    fixture();
    TF_Classificacao_Fiscal form(nullptr);
    form.Show();
    int proofRows = -1;
    for (auto _ : state) {
        TF_FiltroGlobal filtro(nullptr);
        filtro.SQL_MAINTABLE = form.SQL_INICIAL_Filtro;
        filtro.MemoWhere->setPlainText(kCriteria[0]);
        filtro.Query1->AfterOpen = [&](db::TQuery& q) { proofRows = q.LoadedCount(); };
        benchmark::DoNotOptimize(filtro.Filtro(form.Q_Classificacao_Fiscal, true));
        if (proofRows != 0) state.SkipWithError("the proof read rows");
    }
}

}  // namespace

BENCHMARK(OpenTheUnfilteredList)->Apply([](auto* b) { Measured(b); });
BENCHMARK(FilterTheOpenList)->Apply([](auto* b) { Measured(b); });
BENCHMARK(ProveTheFilter)->Apply([](auto* b) { Measured(b); });

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hostdb::install();
    InitializeInterleaved(&argc, argv);
    RatioReporter reporter({{"FilterTheOpenList", "OpenTheUnfilteredList", 1.0}, {"ProveTheFilter", "OpenTheUnfilteredList", 0.2}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.PrintRatios() ? 0 : 1;
}
