// The lookup dialog's search over a large list, in one run against what it is measured by:
//  - the search: TF_PesquisaGlobal2's own search path (the WHERE line built, the statement replaced,
//    the query opened) for "Contendo" in upper-case mode, then the result read to its last row;
//  - the baseline: the same final statement, as the engine translated it, stepped through the SQLite
//    C API on the same connection with a statement prepared once, every column of every row read.
// The whole result is read on both sides: the first page alone would hide the filter's cost in
// the rows not yet read. SEARCH_BENCH_ROWS sets the table size (100,000 unless set).
#include "RatioReporter.h"
#include "RawFetch.h"

#include "DatabaseFile.h"
#include "HostDb.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/dialect/Translator.h"
#include "db/sqlite/Connection.h"
#include "forms/StatementBuilder.h"
#include "search/C_PesquisaGlobal2.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

const QString kLookup = QStringLiteral("SELECT /*PRG #1501*/ CODIGO \"Código\", DESCRICAO \"Descrição\" FROM KELBA_FIS.BENCH_PESQUISA");
// One row in three holds it, in varied case.
const QString kSearched = QStringLiteral("parafuso");

int tableRows()
{
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("SEARCH_BENCH_ROWS", &ok);
    return ok && rows > 0 ? rows : 100000;
}

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath("pesquisa.db");
    int rows = tableRows();
    int matches = 0;
    std::unique_ptr<db::sqlite::Connection> connection;
    db::TDatabase database;
    TF_PesquisaGlobal2 dialog{nullptr};
    std::string searchSql;

    Fixture()
    {
        hostdb::createDatabaseFile(path, false);
        connection = db::sqlite::Connection::open(path);
        connection->execNative("CREATE TABLE \"kelba_fis.bench_pesquisa\"(CODIGO NUMBER PRIMARY KEY, DESCRICAO VARCHAR2(120))");
        connection->execNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                              " INSERT INTO \"kelba_fis.bench_pesquisa\" SELECT i, CASE i % 3"
                                              " WHEN 0 THEN 'Parafuso sextavado de aço número ' || i"
                                              " WHEN 1 THEN 'Porca de aço inoxidável número ' || i"
                                              " ELSE 'Arruela lisa PARAFUSO número ' || i END FROM n")
                                   .arg(rows));
        database.SetHandle(connection.get());
        matches = rows / 3 + (rows + 1) / 3;
        // The dialog as Open leaves it in the word-search style, the caller's defaults chosen.
        dialog.Query->SQL().SetLines(StatementBuilder::WrapAsInlineView(kLookup));
        dialog.ComboBox1->addItems({"Código", "Descrição"});
        dialog.ComboBox1->setCurrentIndex(1);
        dialog.ComboBox2->setCurrentIndex(0);
        dialog.RadioMaiuscula->setChecked(true);
        dialog.Word_Search->setText(kSearched);
        dialog.B_PesquisaClick(nullptr);
        const db::dialect::Translation t = db::dialect::translate(
            dialog.Query->SQL().Text(), {[&](const QString& name) { return connection->hasFunction(name); },
                                         [&](const QString& name) { return connection->hasTableFunction(name); }});
        searchSql = t.steps.at(0).sql.sql.toStdString();
        dialog.Query->Close();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void SearchThroughTheDialog(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.dialog.B_PesquisaClick(nullptr);
        f.dialog.Query->Last();
        if (f.dialog.Query->RecNo() != f.matches) state.SkipWithError("wrong row count");
    }
    f.dialog.Query->Close();
}

void SearchThroughRawSqlite(benchmark::State& state)
{
    Fixture& f = fixture();
    PreparedOnce statement(f.connection->raw(), f.searchSql.c_str());
    for (auto _ : state)
        if (ReadEveryColumn(statement.st) != f.matches) state.SkipWithError(sqlite3_errmsg(f.connection->raw()));
}

}  // namespace

BENCHMARK(SearchThroughRawSqlite)->Apply([](auto* b) { Measured(b); });
BENCHMARK(SearchThroughTheDialog)->Apply([](auto* b) { Measured(b); });

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hostdb::install();
    InitializeInterleaved(&argc, argv);
    std::printf("search statement as the engine runs it:\n%s\n", fixture().searchSql.c_str());
    RatioReporter reporter({{"SearchThroughTheDialog", "SearchThroughRawSqlite", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.PrintRatios() ? 0 : 1;
}
