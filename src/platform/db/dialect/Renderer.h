#pragma once
// How one engine writes the host's constructs that the translator has found. The translator decides
// what a statement means once; a renderer only spells it for its engine.
#include <QString>
#include <QStringList>

namespace db::dialect {

// A column that refers to a row of another table: child.column -> parent.key ("schema.table", lower case).
struct Reference {
    QString child;
    QString column;
    QString parent;
    QString key;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // The n-th positional bind (1-based).
    virtual QString bind(int n) const = 0;
    // True when a parameter written twice may be bound once; false when the engine gives each place
    // its own type (a parameter selected as a value and compared with a column would get two).
    virtual bool sharesBinds() const = 0;
    // True when sequence values are taken by the engine before the statement runs and bound;
    // false when the statement takes them itself (nextValue()).
    virtual bool bindsSequenceValues() const = 0;
    virtual QString nextValue(const QString& sequence) const = 0;
    // A table or view "schema.name" (lower case).
    virtual QString table(const QString& qualified) const = 0;
    // A routine "schema.package.name" or "schema.name" (lower case), without its arguments.
    virtual QString routine(const QString& qualified) const = 0;
    // SET ROLE with the role and the password as binds.
    virtual QString setRole(const QString& roleBind, const QString& passwordBind) const = 0;
    // a || b, NULL counting as empty text and an empty result being NULL.
    virtual QString concat(const QString& a, const QString& b) const = 0;
    // The condition of one DECODE branch: equal, or both NULL.
    virtual QString sameOrBothNull(const QString& a, const QString& b) const = 0;
    // NVL's name: the first of its two values that is not NULL, the second taking the first's type.
    virtual QString nvl() const = 0;
    // A built-in function called by its Oracle name: the engine's name for Oracle's behaviour.
    virtual QString function(const QString& name) const = 0;
    // A column or table written in double quotes, quotes included (not an alias the statement gives).
    virtual QString quotedName(const QString& quoted) const = 0;
    // Oracle's ROWID pseudo-column, `qualifier` being "t." or empty. `selected` when it is a whole
    // item of a select list, whose result column keeps the name ROWID.
    virtual QString rowid(const QString& qualifier, const QString& written, bool selected) const = 0;
    // What follows the n-th subquery of a statement used in FROM without a name: empty when the
    // engine takes it unnamed, as Oracle does.
    virtual QString derivedTableName(int n) const = 0;

    // --- schema changes (see Ddl.h) ---------------------------------------------------------
    // A column type written as the host writes it (VARCHAR2, NUMBER, CLOB, BLOB, DATE, INTEGER in
    // upper case), `size` being its "(n)" or "(p, s)" as written, or empty; empty for another type.
    virtual QString columnType(const QString& type, const QString& size) const = 0;
    // An index "schema.name" (lower case) where CREATE INDEX names it.
    virtual QString indexName(const QString& qualified) const = 0;
    // What refuses to delete a row that `reference` still points at, besides its REFERENCES clause:
    // nothing where the engine's foreign key refuses it naming the constraint, as the host's does.
    virtual QStringList childFoundGuard(const Reference& reference) const = 0;
};

const Renderer& sqliteRenderer();
const Renderer& postgresqlRenderer();

}  // namespace db::dialect
