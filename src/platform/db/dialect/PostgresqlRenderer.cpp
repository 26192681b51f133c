// PostgreSQL: the host's schemas are real schemas; a package routine s.pkg.fn is the function
// s.pkg__fn; where PostgreSQL's own function differs from Oracle's, the one in schema erp_oracle
// (installed by the engine) is called.
#include "Renderer.h"

#include <QSet>

namespace db::dialect {

namespace {

class PostgresqlRenderer final : public Renderer {
public:
    QString bind(int n) const override { return QStringLiteral("$%1").arg(n); }
    bool sharesBinds() const override { return false; }
    bool bindsSequenceValues() const override { return false; }
    QString nextValue(const QString& sequence) const override { return QStringLiteral("nextval('%1')").arg(sequence); }
    QString table(const QString& qualified) const override { return qualified; }
    QString routine(const QString& qualified) const override
    {
        const QStringList parts = qualified.split(QLatin1Char('.'));
        if (parts.size() < 3) return qualified;
        return parts[0] + QLatin1Char('.') + parts.mid(1).join(QStringLiteral("__"));
    }
    QString setRole(const QString& role, const QString& password) const override
    {
        return QStringLiteral("select kelba.set_role(%1, %2)").arg(role, password);
    }
    QString concat(const QString& a, const QString& b) const override
    {
        return QStringLiteral("erp_oracle.ora_concat(%1, %2)").arg(a, b);
    }
    QString sameOrBothNull(const QString& a, const QString& b) const override
    {
        return QStringLiteral("(%1) IS NOT DISTINCT FROM (%2)").arg(a, b);
    }
    QString nvl() const override { return QStringLiteral("erp_oracle.nvl"); }   // coalesce wants one type
    QString function(const QString& name) const override
    {
        static const QSet<QString> oracle{"substr", "trunc", "to_date", "to_char", "to_number", "lpad", "rpad",
                                          "add_months", "last_day"};
        return oracle.contains(name.toLower()) ? QStringLiteral("erp_oracle.") + name.toLower() : name;
    }
    // Oracle folds unquoted names to upper case, the server to lower case: "CODIGO" names the
    // column written codigo.
    QString quotedName(const QString& quoted) const override { return quoted == quoted.toUpper() ? quoted.toLower() : quoted; }
    // The row's place in its table, as text: it identifies the row until the row is next written.
    QString rowid(const QString& qualifier, const QString& written, bool selected) const override
    {
        return qualifier + QStringLiteral("ctid::text") + (selected ? QStringLiteral(" AS ") + written : QString());
    }
    QString derivedTableName(int n) const override { return QStringLiteral(" AS erp_derived_%1").arg(n); }
    // Oracle's DATE holds whole seconds.
    QString columnType(const QString& type, const QString& size) const override
    {
        if (type == QLatin1String("VARCHAR2")) return QStringLiteral("varchar") + size;
        if (type == QLatin1String("NUMBER")) return QStringLiteral("numeric") + size;
        if (type == QLatin1String("CLOB")) return QStringLiteral("text");
        if (type == QLatin1String("BLOB")) return QStringLiteral("bytea");
        if (type == QLatin1String("DATE")) return QStringLiteral("timestamp(0)");
        if (type == QLatin1String("INTEGER")) return QStringLiteral("integer");
        return {};
    }
    // An index lives in its table's schema and is named without it.
    QString indexName(const QString& qualified) const override { return qualified.section(QLatin1Char('.'), -1); }
    // A named foreign key refuses the delete and names itself.
    QStringList childFoundGuard(const Reference&) const override { return {}; }
};

}  // namespace

const Renderer& postgresqlRenderer()
{
    static const PostgresqlRenderer r;
    return r;
}

}  // namespace db::dialect
