// The NCM synchronisation of the official table, in one run against what it is measured by:
//  - the full synchronisation: the answer the fiscal service builds from the official table (about
//    10,500 objects, read by the service's own reader and written as its JSON body) merged by
//    TSincronizacaoNCM::GravaNCMWebService into an empty local copy;
//  - the second synchronisation of the same delivery over the full copy, which must write no row;
//  - the baseline: raw SQLite inserting the same rows through one prepared statement, one transaction
//    per row, under the durability the merge uses (commits not synced each, one synced commit at the end).
// The body is handed to the merge directly: no network, no HTTP, only the parse and the writes.
#include "RatioReporter.h"

#include "DatabaseFile.h"
#include "HostDb.h"
#include "NcmTabelaFederal.h"
#include "ReferenceData.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/sqlite/Connection.h"
#include "fiscal/sync/SincronizacaoNCM.h"
#include "ui/forms/ScriptedDialogs.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath("ncm.db");
    NcmTabelaFederal tabela = LeTabelaFederal(hostdb::sharedDataDir() + QStringLiteral("/ncm/ncm-2025-11.json"));
    QString resposta;
    std::unique_ptr<db::sqlite::Connection> connection;
    db::TDatabase database;
    ui::ScriptedDialogs dialogs;
    TSincronizacaoNCM sincronizacao{nullptr};

    Fixture()
    {
        QJsonArray objetos;
        for (const NcmObjeto& o : tabela.objetos)
            objetos.append(o.ParaJson());
        resposta = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonArray{objetos}}}).toJson(QJsonDocument::Compact));
        hostdb::createDatabaseFile(path, false);
        connection = db::sqlite::Connection::open(path);
        database.SetHandle(connection.get());
        // Counts every row written to the copy, by whichever side.
        connection->execNative("CREATE TEMP TABLE escritas (n INTEGER); INSERT INTO escritas VALUES (0)");
        for (const char* evento : {"INSERT", "UPDATE", "DELETE"})
            connection->execNative(QStringLiteral("CREATE TEMP TRIGGER escrita_%1 AFTER %1 ON main.\"kelba_fis.ncm_ws\""
                                                  " BEGIN UPDATE escritas SET n = n + 1; END")
                                       .arg(QLatin1String(evento)));
    }
    long long scalar(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(connection->raw(), sql, -1, &st, nullptr);
        const long long value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return value;
    }
    long long rows() { return scalar("SELECT count(*) FROM \"kelba_fis.ncm_ws\""); }
    long long written() { return scalar("SELECT n FROM escritas"); }
    void empty() { connection->execNative("DELETE FROM \"kelba_fis.ncm_ws\""); }
    // The merge leaves its copy open; closed here, its rows are not released after the database layer's buffers at exit.
    void release() { sincronizacao.Q_NCM_WS->Close(); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void FullSynchronisationIntoAnEmptyCopy(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.empty();
        state.ResumeTiming();
        f.sincronizacao.GravaNCMWebService(f.resposta);
        state.PauseTiming();
        if (f.rows() != qsizetype(f.tabela.objetos.size())) state.SkipWithError("wrong row count");
        state.ResumeTiming();
    }
    state.counters["objects"] = double(f.tabela.objetos.size());
    f.release();
}

// Over the copy the full synchronisation left: the same delivery again.
void SecondSynchronisationOfTheSameDelivery(benchmark::State& state)
{
    Fixture& f = fixture();
    f.empty();
    f.sincronizacao.GravaNCMWebService(f.resposta);
    long long written = 0;
    for (auto _ : state) {
        const long long before = f.written();
        f.sincronizacao.GravaNCMWebService(f.resposta);
        state.PauseTiming();
        written += f.written() - before;
        state.ResumeTiming();
    }
    if (written != 0) state.SkipWithError("the second synchronisation wrote rows");
    state.counters["rows_written"] = double(written);
    f.release();
}

// The durability the merge runs under, in raw SQLite: commits not synced each, then one synced empty commit.
void InsertRowByRowThroughRawSqlite(benchmark::State& state)
{
    Fixture& f = fixture();
    sqlite3* db = f.connection->raw();
    auto texto = [](const QDateTime& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(); };
    for (auto _ : state) {
        state.PauseTiming();
        f.empty();
        state.ResumeTiming();
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO \"kelba_fis.ncm_ws\" (ncm, ncm_formatado, descricao, inicio_vigencia, fim_vigencia,"
                           " codigo_situacao_pc_fisica, aliquota_pis_fisica, aliquota_cofins_fisica, data_ultima_atualizacao)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr);
        for (const NcmObjeto& o : f.tabela.objetos) {
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            const QString textos[] = {o.ncm, o.ncmFormatado, o.descricao, texto(o.inicioVigencia), texto(o.fimVigencia),
                                      o.codigoSituacaoPcFisica};
            for (int i = 0; i < 6; ++i) {
                const QByteArray utf8 = textos[i].toUtf8();
                if (textos[i].isEmpty()) sqlite3_bind_null(insert, i + 1);
                else sqlite3_bind_text(insert, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
            int i = 7;
            for (const QVariant& aliquota : {o.aliquotaPisFisica, o.aliquotaCofinsFisica}) {
                if (aliquota.isNull()) sqlite3_bind_null(insert, i++);
                else sqlite3_bind_double(insert, i++, aliquota.toDouble());
            }
            const QByteArray momento = texto(o.dataUltimaAtualizacao).toUtf8();
            sqlite3_bind_text(insert, 9, momento.constData(), int(momento.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_reset(insert);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "PRAGMA synchronous=FULL; BEGIN IMMEDIATE; UPDATE dual SET dummy = dummy; COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        if (f.rows() != qsizetype(f.tabela.objetos.size())) state.SkipWithError("wrong row count");
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(InsertRowByRowThroughRawSqlite)->Apply([](auto* b) { Measured(b); });
BENCHMARK(FullSynchronisationIntoAnEmptyCopy)->Apply([](auto* b) { Measured(b); });
BENCHMARK(SecondSynchronisationOfTheSameDelivery)->Apply([](auto* b) { Measured(b); });

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hostdb::install();
    InitializeInterleaved(&argc, argv);
    RatioReporter reporter({{"FullSynchronisationIntoAnEmptyCopy", "InsertRowByRowThroughRawSqlite", 2.0},
                            {"SecondSynchronisationOfTheSameDelivery", "InsertRowByRowThroughRawSqlite", 2.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.PrintRatios() ? 0 : 1;
}
