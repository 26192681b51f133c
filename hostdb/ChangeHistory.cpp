// The change history on the embedded file: the table, the triggers that write it and the session
// values they read (user, screen, clock, machine), and the purge. The server's own is
// postgresql/012_change_history.sql.
//
// SQLite has only row triggers: each one writes its row's columns in one INSERT ... SELECT over the
// row's values, skipping the null ones (insert, delete) or the unchanged ones (update). The
// classification's code comes from the row itself, or by its primary key for a dependent row.
#include "ChangeHistory.h"

#include "Services.h"
#include "Sql.h"
#include "db/TransactionGuard.h"
#include "db/Values.h"
#include "db/sqlite/Connection.h"

#include <QSysInfo>

#include <sqlite3.h>

namespace hostdb {

namespace {

const QString kPurging = QStringLiteral("historico.expurgo");

// The tables whose changes are kept, with the column that names their row.
struct Watched {
    const char* table;
    const char* key;
};
const Watched kWatched[] = {
    {"classificacao_fiscal", "ID_CLASSIFICACAO_FISCAL"},
    {"classificacao_fiscal_cfop", "ID_CLASSIFICACAO_FISCAL_CFOP"},
    {"classificacao_fis_sem_ipi", "ID_CLASSIFICACAO_FIS_SEM_IPI"},
    {"classificacao_fiscal_pc", "ID_CLASSIFICACAO_PC"},
    {"classificacao_fiscal_pc_fisica", "ID_CLASSIFICACAO_PC_FISICA"},
    {"classificacao_fiscal_cliente", "ID_CF_CLIENTE"},
    {"classificacao_fiscal_fcp", "ID_CLASSIFICACAO_FISCAL_FCP"},
};

const char* const kTable[] = {
    R"(CREATE TABLE "kelba_fis.classificacao_fiscal_hist" (
        ID_HISTORICO INTEGER PRIMARY KEY,
        TABELA VARCHAR2(40) NOT NULL,
        CHAVE NUMBER,
        ID_CLASSIFICACAO_FISCAL NUMBER,
        CODIGO_CLASSIFICACAO NUMBER,
        COLUNA VARCHAR2(40),
        VALOR_ANTIGO CLOB,
        VALOR_NOVO CLOB,
        ACAO VARCHAR2(1) NOT NULL CONSTRAINT ck_classificacao_hist_acao CHECK (ACAO IN ('I', 'U', 'D')),
        USUARIO VARCHAR2(100),
        PROGRAMA VARCHAR2(100),
        DATA_HORA DATE NOT NULL,
        MAQUINA VARCHAR2(200)))",
    // The screen reads one classification's changes, or all, newest first.
    R"(CREATE INDEX "kelba_fis.ix_classificacao_hist_classificacao"
        ON "kelba_fis.classificacao_fiscal_hist" (ID_CLASSIFICACAO_FISCAL, DATA_HORA))",
    R"(CREATE INDEX "kelba_fis.ix_classificacao_hist_data" ON "kelba_fis.classificacao_fiscal_hist" (DATA_HORA))",
    R"(CREATE TRIGGER "kelba_fis.tg_classificacao_hist_upd" BEFORE UPDATE ON "kelba_fis.classificacao_fiscal_hist"
        BEGIN
          SELECT RAISE(ABORT, 'ORA-20030: O histórico de alterações da Classificação Fiscal não pode ser alterado nem excluído.');
        END)",
    R"(CREATE TRIGGER "kelba_fis.tg_classificacao_hist_del" BEFORE DELETE ON "kelba_fis.classificacao_fiscal_hist"
        WHEN hostdb_hist_expurgo() IS NULL
        BEGIN
          SELECT RAISE(ABORT, 'ORA-20030: O histórico de alterações da Classificação Fiscal não pode ser alterado nem excluído.');
        END)",
};

QStringList columnsOf(db::sqlite::Connection& conn, const QString& table)
{
    QStringList columns;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8();
    if (sqlite3_prepare_v2(conn.raw(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        conn.fail(sqlite3_errcode(conn.raw()), table);
    while (sqlite3_step(st) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toUpper();
    sqlite3_finalize(st);
    return columns;
}

enum class Action { Insert, Update, Delete };

// One trigger: the row's columns as (name, old, new) rows, those worth keeping written at once.
QString trigger(const Watched& watched, const QStringList& columns, Action action)
{
    const QString table = QLatin1String(watched.table);
    const char* const suffix[] = {"ins", "upd", "del"};
    const char* const event[] = {"INSERT", "UPDATE", "DELETE"};
    const char* const letter[] = {"I", "U", "D"};
    const int a = int(action);
    const QString row = action == Action::Delete ? QStringLiteral("OLD") : QStringLiteral("NEW");

    QStringList values;
    for (const QString& column : columns)
        values << QStringLiteral("SELECT '%1' AS c, %2 AS o, %3 AS n")
                      .arg(column, action == Action::Insert ? QStringLiteral("NULL") : QStringLiteral("OLD.") + column,
                           action == Action::Delete ? QStringLiteral("NULL") : QStringLiteral("NEW.") + column);
    const QString code = table == QLatin1String("classificacao_fiscal")
                             ? row + QStringLiteral(".CODIGO_CLASSIFICACAO")
                             : QStringLiteral("(SELECT CODIGO_CLASSIFICACAO FROM \"kelba_fis.classificacao_fiscal\" "
                                              "WHERE ID_CLASSIFICACAO_FISCAL = %1.ID_CLASSIFICACAO_FISCAL)")
                                   .arg(row);
    const QString kept = action == Action::Insert   ? QStringLiteral("v.n IS NOT NULL")
                         : action == Action::Delete ? QStringLiteral("v.o IS NOT NULL")
                                                    : QStringLiteral("v.o IS NOT v.n");
    return QStringLiteral("CREATE TRIGGER \"kelba_fis.tg_hist_%1_%2\" AFTER %3 ON \"kelba_fis.%1\"\n"
                          "BEGIN\n"
                          "  INSERT INTO \"kelba_fis.classificacao_fiscal_hist\" (TABELA, CHAVE, ID_CLASSIFICACAO_FISCAL,\n"
                          "         CODIGO_CLASSIFICACAO, COLUNA, VALOR_ANTIGO, VALOR_NOVO, ACAO, USUARIO, PROGRAMA, DATA_HORA, MAQUINA)\n"
                          "  SELECT '%4', %5.%6, %5.ID_CLASSIFICACAO_FISCAL, %7, v.c, v.o, v.n, '%8',\n"
                          "         hostdb_hist_usuario(), hostdb_hist_programa(), hostdb_hist_agora(), hostdb_hist_maquina()\n"
                          "    FROM (%9) v\n"
                          "   WHERE %10;\n"
                          "END")
        .arg(table, QLatin1String(suffix[a]), QLatin1String(event[a]), table.toUpper(), row, QLatin1String(watched.key), code,
             QLatin1String(letter[a]), values.join(QStringLiteral(" UNION ALL ")), kept);
}

void resultText(sqlite3_context* ctx, const QVariant& value)
{
    if (sql::isNull(value)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray text = value.toString().toUtf8();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

db::sqlite::Connection& connectionOf(sqlite3_context* ctx) { return *static_cast<db::sqlite::Connection*>(sqlite3_user_data(ctx)); }

void user(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, connectionOf(ctx).sessionValue(session::user)); }
void screen(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, connectionOf(ctx).sessionValue(session::screen)); }
void now(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, db::engine::dateTimeText(connectionOf(ctx).now())); }
void purging(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, connectionOf(ctx).sessionValue(kPurging)); }

// The file is on this desktop: the machine is this one.
void machine(sqlite3_context* ctx, int, sqlite3_value**)
{
    static const QByteArray name = QSysInfo::machineHostName().toUtf8();
    sqlite3_result_text(ctx, name.constData(), int(name.size()), SQLITE_STATIC);
}

// Lets this connection's deletes of history rows through while it lives.
class PurgeAllowed {
public:
    explicit PurgeAllowed(db::sqlite::Connection& conn) : conn_(conn) { conn_.setSessionValue(kPurging, 1); }
    ~PurgeAllowed() { conn_.setSessionValue(kPurging, QVariant()); }
    PurgeAllowed(const PurgeAllowed&) = delete;
    PurgeAllowed& operator=(const PurgeAllowed&) = delete;

private:
    db::sqlite::Connection& conn_;
};

}  // namespace

void registerChangeHistory(db::sqlite::Connection& conn)
{
    // Called from triggers, which run engine SQL as written: plain engine names. Each value holds for
    // a whole statement (its user, screen, machine and moment), so they are declared deterministic:
    // SQLite then reads each once per run of a trigger instead of once per history row it writes,
    // which is most of a trigger's cost. Nothing indexes or checks on them.
    const struct {
        const char* name;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    } functions[] = {{"hostdb_hist_usuario", user},  {"hostdb_hist_programa", screen}, {"hostdb_hist_agora", now},
                     {"hostdb_hist_maquina", machine}, {"hostdb_hist_expurgo", purging}};
    for (const auto& f : functions) {
        const int rc = sqlite3_create_function_v2(conn.raw(), f.name, 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &conn, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            conn.fail(rc, QString::fromLatin1(f.name));
    }
}

void fileChangeHistory(db::Connection& connection)
{
    auto& conn = dynamic_cast<db::sqlite::Connection&>(connection);
    for (const char* ddl : kTable)
        conn.execNative(QString::fromUtf8(ddl));
    for (const Watched& watched : kWatched) {
        const QStringList columns = columnsOf(conn, QStringLiteral("kelba_fis.") + QLatin1String(watched.table));
        if (columns.isEmpty())
            continue;   // a file without that table has no such rows to follow
        for (Action action : {Action::Insert, Action::Update, Action::Delete})
            conn.execNative(trigger(watched, columns, action));
    }
}

qint64 purgeChangeHistory(db::Connection& conn, const QDate& before)
{
    const QVariantMap antes{{QStringLiteral("antes"), before.startOfDay()}};
    db::TransactionGuard transaction(conn);
    qint64 removed = 0;
    if (auto* file = dynamic_cast<db::sqlite::Connection*>(&conn)) {
        {
            const PurgeAllowed allowed(*file);
            removed = sql::exec(conn, QStringLiteral("delete from kelba_fis.classificacao_fiscal_hist where data_hora < :antes"), antes);
        }
        sql::exec(conn,
                  QStringLiteral("insert into kelba_fis.classificacao_fiscal_hist "
                                 "(tabela, coluna, valor_antigo, acao, usuario, programa, data_hora, maquina) "
                                 "values ('CLASSIFICACAO_FISCAL_HIST', 'DATA_HORA', :texto, 'D', :usuario, :programa, sysdate, :maquina)"),
                  {{QStringLiteral("texto"), QStringLiteral("%1 alterações anteriores a %2 expurgadas")
                                                 .arg(removed)
                                                 .arg(before.toString(Qt::ISODate))},
                   {QStringLiteral("usuario"), file->sessionValue(session::user)},
                   {QStringLiteral("programa"), file->sessionValue(session::screen)},
                   {QStringLiteral("maquina"), QSysInfo::machineHostName()}});
    } else {
        removed = sql::scalar(conn, QStringLiteral("select kelba_fis.pkg_historico.expurga(:antes) from dual"), antes).toLongLong();
    }
    transaction.Commit();
    return removed;
}

}  // namespace hostdb
