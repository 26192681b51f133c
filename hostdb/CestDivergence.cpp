// kelba_fis.pkg_cest_ncm_permitido.ppl_cest_divergente(p_codigo_ncm, p_listar_todos): the
// classifications whose CEST their NCM does not permit, each with a CEST it does permit.
//
// p_codigo_ncm  "0" (or empty) for every classification, else only those with this NCM (digits
//               compared, dots ignored).
// p_listar_todos 0: only classifications with a CEST that does not fit (including a CEST missing from
//               the CEST table); 1: also classifications without a CEST whose NCM has one to suggest.
// The suggestion is a CEST permitted for exactly this NCM, else for the longest NCM prefix
// ("iniciado por"); among equals, the lowest code. `atualiza` starts at 0: nothing is applied
// unless the user marks it.
#include "Services.h"
#include "Sql.h"

#include "db/sqlite/Values.h"

#include <QHash>
#include <QMap>
#include <sqlite3.h>

#include <memory>

namespace hostdb {

namespace {

struct PermittedNcm {
    QString digits;
    bool prefix = false;
};

class CestRules {
public:
    explicit CestRules(db::sqlite::Connection& conn)
    {
        const db::ResultSet cests = sql::query(conn, QStringLiteral("select id_cest, codigo_cest from kelba_fis.cest"));
        for (int r = 0; r < cests.rowCount(); ++r) {
            const qlonglong id = qlonglong(cests.at(r, 0).toDouble());
            const QString code = cests.at(r, 1).toString();
            codeById_.insert(id, code);
            idByDigits_.insert(onlyDigits(code), id);
        }
        const db::ResultSet permitted = sql::query(
            conn, QStringLiteral("select id_cest, codigo_ncm, nvl(ncm_iniciado_por, 0) from kelba_fis.cest_ncm_permitido"));
        for (int r = 0; r < permitted.rowCount(); ++r) {
            const qlonglong id = qlonglong(permitted.at(r, 0).toDouble());
            const PermittedNcm ncm{onlyDigits(permitted.at(r, 1).toString()), permitted.at(r, 2).toDouble() == 1};
            if (ncm.digits.isEmpty())
                continue;
            byCest_[id].push_back(ncm);
            (ncm.prefix ? prefixes_ : exact_)[ncm.digits].push_back(id);
        }
    }

    // True when the CEST exists and one of its permitted NCM entries matches.
    bool permits(const QString& cestDigits, const QString& ncmDigits) const
    {
        const auto id = idByDigits_.find(cestDigits);
        if (id == idByDigits_.end())
            return false;
        for (const PermittedNcm& p : byCest_.value(*id))
            if (p.prefix ? ncmDigits.startsWith(p.digits) : ncmDigits == p.digits)
                return true;
        return false;
    }

    QString suggestion(const QString& ncmDigits) const
    {
        if (ncmDigits.isEmpty())
            return {};
        if (exact_.contains(ncmDigits))
            return lowestCode(exact_.value(ncmDigits));
        for (qsizetype len = ncmDigits.size(); len >= 2; --len) {
            const auto it = prefixes_.find(ncmDigits.left(len));
            if (it != prefixes_.end())
                return lowestCode(*it);
        }
        return {};
    }

private:
    QString lowestCode(const QList<qlonglong>& ids) const
    {
        QString best;
        for (qlonglong id : ids) {
            const QString code = codeById_.value(id);
            if (best.isEmpty() || onlyDigits(code) < onlyDigits(best))
                best = code;
        }
        return best;
    }

    QHash<qlonglong, QString> codeById_;
    QHash<QString, qlonglong> idByDigits_;
    QHash<qlonglong, QList<PermittedNcm>> byCest_;
    QHash<QString, QList<qlonglong>> exact_;
    QHash<QString, QList<qlonglong>> prefixes_;
};

// Steps through the classifications in their order and yields each divergent one as it comes:
// the rules are small and held whole, the classifications never are.
db::sqlite::Connection::TableRows divergentClassifications(db::sqlite::Connection& conn, const QVariantList& args)
{
    const QString ncmFilter = sql::isNull(args[0]) ? QString() : onlyDigits(args[0].toString());
    const bool everyNcm = ncmFilter.isEmpty() || ncmFilter == QLatin1String("0");
    const bool listAll = !sql::isNull(args[1]) && args[1].toDouble() == 1;

    auto rules = std::make_shared<const CestRules>(conn);
    auto classifications = std::make_shared<db::sqlite::StatementLease>(conn.lease(QStringLiteral(
        "select id_classificacao_fiscal, codigo_classificacao, codigo_ncm, descricao, codigo_cest "
        "from \"kelba_fis.classificacao_fiscal\" order by codigo_classificacao, id_classificacao_fiscal")));
    return [=, &conn](QVariantList& row) {
        sqlite3_stmt* st = classifications->get();
        for (;;) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) return false;
            if (rc != SQLITE_ROW) conn.fail(rc);
            const auto column = [st](int c) { return db::engine::fromValue(sqlite3_column_value(st, c)); };
            const QVariant ncmValue = column(2);
            const QString ncm = onlyDigits(ncmValue.toString());
            if (!everyNcm && ncm != ncmFilter)
                continue;
            const QVariant cestValue = column(4);
            const QString cest = onlyDigits(cestValue.toString());
            const QString suggested = rules->suggestion(ncm);
            if (cest.isEmpty() ? !(listAll && !suggested.isEmpty()) : rules->permits(cest, ncm))
                continue;
            row = {column(0), column(1), ncmValue, column(3), cestValue, suggested.isEmpty() ? QVariant() : QVariant(suggested), qlonglong(0)};
            return true;
        }
    };
}

}  // namespace

void registerCestDivergence(db::sqlite::Connection& conn)
{
    conn.createTableFunction(QStringLiteral("kelba_fis.pkg_cest_ncm_permitido.ppl_cest_divergente"),
                             {QStringLiteral("id_classificacao_fiscal"), QStringLiteral("codigo_classificacao"),
                              QStringLiteral("codigo_ncm"), QStringLiteral("descricao"),
                              QStringLiteral("CODIGO_CEST_ATUAL"), QStringLiteral("CODIGO_CEST_SUGERIDO"),
                              QStringLiteral("atualiza")},
                             2, divergentClassifications);
}

}  // namespace hostdb
