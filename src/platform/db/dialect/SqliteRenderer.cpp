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
