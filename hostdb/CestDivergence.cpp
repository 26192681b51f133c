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

#include <QHash>
#include <QMap>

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

std::vector<QVariantList> divergentClassifications(db::sqlite::Connection& conn, const QVariantList& args)
{
    const QString ncmFilter = sql::isNull(args[0]) ? QString() : onlyDigits(args[0].toString());
    const bool everyNcm = ncmFilter.isEmpty() || ncmFilter == QLatin1String("0");
    const bool listAll = !sql::isNull(args[1]) && args[1].toDouble() == 1;

    const CestRules rules(conn);
    const db::ResultSet rs = sql::query(
        conn, QStringLiteral("select id_classificacao_fiscal, codigo_classificacao, codigo_ncm, descricao, codigo_cest "
                             "from kelba_fis.classificacao_fiscal order by codigo_classificacao, id_classificacao_fiscal"));
    std::vector<QVariantList> rows;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString ncm = onlyDigits(rs.at(r, 2).toString());
        if (!everyNcm && ncm != ncmFilter)
            continue;
        const QString cest = onlyDigits(rs.at(r, 4).toString());
        const QString suggested = rules.suggestion(ncm);
        if (cest.isEmpty() ? !(listAll && !suggested.isEmpty()) : rules.permits(cest, ncm))
            continue;
        rows.push_back({rs.at(r, 0), rs.at(r, 1), rs.at(r, 2), rs.at(r, 3), rs.at(r, 4),
                        suggested.isEmpty() ? QVariant() : QVariant(suggested), qlonglong(0)});
    }
    return rows;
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
