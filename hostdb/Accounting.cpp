// The online accounting check and KELBA_FIS.PKG_INCONSISTENCIA_CONTABIL.
//
// In the demo database the chart of accounts has no IPI account for the rate 99%: a trigger on
// kelba_fis.classificacao_fiscal calls hostdb_ctb_online_check whenever a classification is saved with
// ALIQUOTA_IPI = 99. The check notes the inconsistency in the session (the failing statement rolls
// back, so it cannot be written to a table yet) and fails with application error 20999
// (kAccountingRefusal, "CTB_ONLINE ..."), which the error window recognises by its number.
// grava_inconsistencia then writes the noted inconsistencies into
// KELBA_FIS.INCONSISTENCIA_CONTABILIZACAO; zera_inconsistencia forgets them.
#include "ErrorMessages.h"
#include "Services.h"
#include "Sql.h"

#include <sqlite3.h>

namespace hostdb {

namespace {

const QString kPending = QStringLiteral("ctb.pendentes");

QString number(double value) { return QString::number(value, 'f', value == qint64(value) ? 0 : 2); }

void onlineCheck(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* conn = static_cast<db::sqlite::Connection*>(sqlite3_user_data(ctx));
    const double id = argc > 0 ? sqlite3_value_double(argv[0]) : 0;
    const double code = argc > 1 ? sqlite3_value_double(argv[1]) : 0;
    const double rate = argc > 2 ? sqlite3_value_double(argv[2]) : 0;
    const QVariant company = conn->sessionValue(session::company);

    const QString description =
        QStringLiteral("Não existe conta contábil de IPI para a alíquota de %1% no plano de contas%2. "
                       "A Classificação Fiscal %3 (código %4) não pode ser contabilizada: cadastre a conta "
                       "no plano de contas ou corrija a alíquota de IPI.")
            .arg(number(rate),
                 sql::isNull(company) ? QString() : QStringLiteral(" da empresa %1").arg(company.toString()),
                 number(code), number(id));
    QVariantList pending = conn->sessionValue(kPending).toList();
    pending.append(QVariantMap{{QStringLiteral("chave"), id},
                               {QStringLiteral("documento"), number(code)},
                               {QStringLiteral("descricao"), description}});
    conn->setSessionValue(kPending, pending);

    const QByteArray message =
        applicationErrorMessage(kAccountingRefusal,
                                QStringLiteral("CTB_ONLINE - Inconsistência na contabilização on-line da Classificação Fiscal %1.")
                                    .arg(number(code)))
            .toUtf8();
    sqlite3_result_error(ctx, message.constData(), int(message.size()));
}

}  // namespace

void registerAccounting(db::sqlite::Connection& conn)
{
    // Called from a trigger, which runs engine SQL as written: it needs a plain engine name.
    const int rc = sqlite3_create_function_v2(conn.raw(), "hostdb_ctb_online_check", 3, SQLITE_UTF8, &conn,
                                              onlineCheck, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        conn.fail(rc, QStringLiteral("hostdb_ctb_online_check"));

    conn.createFunction(QStringLiteral("kelba_fis.pkg_inconsistencia_contabil.grava_inconsistencia"), 0,
                        [](db::sqlite::Connection& c, const QVariantList&) {
                            const QVariantList pending = c.sessionValue(kPending).toList();
                            for (const QVariant& item : pending) {
                                const QVariantMap found = item.toMap();
                                sql::exec(c,
                                          QStringLiteral("insert into kelba_fis.inconsistencia_contabilizacao "
                                                         "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                                                         "values (:empresa, sysdate, :chave, 'CF', :documento, :descricao)"),
                                          {{QStringLiteral("empresa"), c.sessionValue(session::company)},
                                           {QStringLiteral("chave"), found.value(QStringLiteral("chave"))},
                                           {QStringLiteral("documento"), found.value(QStringLiteral("documento"))},
                                           {QStringLiteral("descricao"), found.value(QStringLiteral("descricao"))}});
                            }
                            c.setSessionValue(kPending, QVariant());
                            return QVariant();
                        });
    conn.createFunction(QStringLiteral("kelba_fis.pkg_inconsistencia_contabil.zera_inconsistencia"), 0,
                        [](db::sqlite::Connection& c, const QVariantList&) {
                            c.setSessionValue(kPending, QVariant());
                            return QVariant();
                        });
}

}  // namespace hostdb
