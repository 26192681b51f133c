// SQLite: every schema lives in one file, so names carry their schema inside quotes; the host's
// routines and Oracle's functions are functions the engine registers under those names.
#include "Renderer.h"

namespace db::dialect {

namespace {

class SqliteRenderer final : public Renderer {
public:
    QString bind(int n) const override { return QStringLiteral("?%1").arg(n); }
    bool sharesBinds() const override { return true; }
    bool bindsSequenceValues() const override { return true; }
    QString nextValue(const QString&) const override { return {}; }
    QString table(const QString& qualified) const override { return quoted(qualified); }
    QString routine(const QString& qualified) const override { return quoted(qualified); }
    QString setRole(const QString& role, const QString& password) const override
    {
        return QStringLiteral("SELECT \"sys.set_role\"(%1, %2)").arg(role, password);
    }
    QString concat(const QString& a, const QString& b) const override { return QStringLiteral("ora_concat(%1, %2)").arg(a, b); }
    QString sameOrBothNull(const QString& a, const QString& b) const override { return QStringLiteral("(%1) IS (%2)").arg(a, b); }
    QString nvl() const override { return QStringLiteral("coalesce"); }
    QString function(const QString& name) const override { return name; }
    QString quotedName(const QString& quoted) const override { return quoted; }   // names ignore case
    QString rowid(const QString& qualifier, const QString& written, bool) const override { return qualifier + written; }
    QString derivedTableName(int) const override { return {}; }
    // The file keeps the host's type names: they give the columns the affinities the engine relies on.
    QString columnType(const QString& type, const QString& size) const override
    {
        static const QStringList known{"VARCHAR2", "NUMBER", "CLOB", "BLOB", "DATE", "INTEGER"};
        return known.contains(type) ? type + size : QString();
    }
    QString indexName(const QString& qualified) const override { return quoted(qualified); }
    // The engine reports a refused delete only as "FOREIGN KEY constraint failed": a trigger raises
    // it the way the host's server does, naming the table that still uses the row
    // (SCHEMA.FK$<child table>$<column>).
    QStringList childFoundGuard(const Reference& r) const override
    {
        const QString schema = r.child.section(QLatin1Char('.'), 0, 0);
        const QString table = r.child.section(QLatin1Char('.'), 1);
        const QString constraint = QStringLiteral("%1.FK$%2$%3").arg(schema.toUpper(), table.toUpper(), r.column.toUpper());
        return {QStringLiteral("CREATE TRIGGER \"%1.fk$%2$%3\" BEFORE DELETE ON \"%4\" "
                               "WHEN EXISTS (SELECT 1 FROM \"%5\" WHERE %3 = OLD.%6) "
                               "BEGIN SELECT RAISE(ABORT, 'ORA-02292: integrity constraint (%7) violated - child record found'); END")
                    .arg(schema, table, r.column, r.parent, r.child, r.key, constraint)};
    }

private:
    static QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }
};

}  // namespace

const Renderer& sqliteRenderer()
{
    static const SqliteRenderer r;
    return r;
}

}  // namespace db::dialect
