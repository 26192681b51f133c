// The lookup dialog's search over a large list, in one run against what it is measured by:
//  - the search: TF_PesquisaGlobal2's own search path (the WHERE line built, the statement replaced,
//    the query opened) for "Contendo" in upper-case mode, then the result read to its last row;
//  - the baseline: the same final statement, as the engine translated it, stepped through the SQLite
//    C API on the same connection with a statement prepared once, every column of every row read.
// The whole result is read on both sides: the first page alone would hide the filter's cost in
// the rows not yet read.
//  - the multi-select: TF_PesquisaGlobal5Report opened over the same table, three rows ticked, OK
//    pressed, the ticked values returned; the baseline reads its final statement as above.
// SEARCH_BENCH_ROWS sets the table size (100,000 unless set).
#include "RatioReporter.h"
#include "RawFetch.h"

#include "DatabaseFile.h"
#include "HostDb.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/dialect/Translator.h"
#include "db/sqlite/Connection.h"
#include "forms/ListQuery.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5Report.h"
#include "ui/forms/TSpeedButton.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kLookup = QStringLiteral("SELECT /*PRG #1501*/ CODIGO \"Código\", DESCRICAO \"Descrição\" FROM KELBA_FIS.BENCH_PESQUISA");
const QString kMultiSelect = QStringLiteral("SELECT 0 SEL, CODIGO, DESCRICAO FROM KELBA_FIS.BENCH_PESQUISA");
// The rows the user ticks, from 1.
constexpr int kTicked[] = {2, 100, 200};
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
    // Goes before the application does: a window once shown must not outlive it.
    std::unique_ptr<TF_PesquisaGlobal5Report> multiSelect = std::make_unique<TF_PesquisaGlobal5Report>(nullptr);
    std::string searchSql;
    std::string multiSelectSql;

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
        QString opened;
        chooseInMultiSelect([&] { opened = multiSelect->Query->SQL().Text(); });
        multiSelectSql = engineSql(opened);
    }

    std::string engineSql(const QString& sql) const
    {
        const db::dialect::Translation t = db::dialect::translate(
            sql, {[&](const QString& name) { return connection->hasFunction(name); },
                  [&](const QString& name) { return connection->hasTableFunction(name); }});
        return t.steps.at(0).sql.sql.toStdString();
    }

    // Opens the multi-select over the table; once it shows, ticks kTicked and presses OK.
    std::optional<QStringList> chooseInMultiSelect(const std::function<void()>& whileOpen = {})
    {
        QTimer::singleShot(0, multiSelect.get(), [this, whileOpen] {
            db::TQuery* q = multiSelect->Query;
            for (int row : kTicked) {
                q->SetRecNo(row);
                q->Edit();
                q->FieldByName(QStringLiteral("SEL")).SetAsInteger(1);
                q->Post();
            }
            if (whileOpen) whileOpen();
            multiSelect->B_OK->Click();
        });
        multiSelect->parametrosPesquisa.Sql = kMultiSelect;
        multiSelect->parametrosPesquisa.utilizaMultiplasSelecao = true;
        return multiSelect->Open();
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

void MultiSelectOpenTickThreeAndOk(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const std::optional<QStringList> chosen = f.chooseInMultiSelect();
        if (!chosen || chosen->size() != 3) state.SkipWithError("the ticks did not come back");
    }
}

void MultiSelectStatementThroughRawSqlite(benchmark::State& state)
{
    Fixture& f = fixture();
    PreparedOnce statement(f.connection->raw(), f.multiSelectSql.c_str());
    for (auto _ : state)
        if (ReadEveryColumn(statement.st) != f.rows) state.SkipWithError(sqlite3_errmsg(f.connection->raw()));
}

}  // namespace

BENCHMARK(MultiSelectStatementThroughRawSqlite)->Apply([](auto* b) { Measured(b); });
BENCHMARK(MultiSelectOpenTickThreeAndOk)->Apply([](auto* b) { Measured(b); });
BENCHMARK(SearchThroughRawSqlite)->Apply([](auto* b) { Measured(b); });
BENCHMARK(SearchThroughTheDialog)->Apply([](auto* b) { Measured(b); });

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hostdb::install();
    InitializeInterleaved(&argc, argv);
    std::printf("search statement as the engine runs it:\n%s\n", fixture().searchSql.c_str());
    std::printf("multi-select statement as the engine runs it:\n%s\n", fixture().multiSelectSql.c_str());
    RatioReporter reporter({{"SearchThroughTheDialog", "SearchThroughRawSqlite", 1.5},
                            {"MultiSelectOpenTickThreeAndOk", "MultiSelectStatementThroughRawSqlite", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool ratios = reporter.PrintRatios();
    fixture().multiSelect.reset();
    return ratios ? 0 : 1;
}
