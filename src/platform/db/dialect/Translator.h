#pragma once
// Turns a statement of the host's Oracle SQL into an engine's statements. Works on tokens, never on
// raw text: it finds the host's constructs and has the engine's Renderer write them. An anonymous
// block BEGIN ... END; becomes a list of steps that the engine runs one by one.
#include "Renderer.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace db::dialect {

// What fills one positional bind (?N) of a translated statement.
struct BindSource {
    enum Kind { Param, Sysdate, NextValue, Literal } kind;
    QString name;      // parameter name (Param) or sequence name (NextValue)
    QVariant literal;  // Literal
};

struct SqlStep {
    QString sql;
    std::vector<BindSource> binds;   // binds[i] fills the (i+1)-th positional bind
    bool takesSequenceValues = false;   // writes, even when it is a SELECT
    // The names the statement writes unquoted (and the quoted upper-case ones), by their lower-case
    // form: an engine that folds a result column's name gives it back as the statement wrote it.
    QHash<QString, QString> writtenNames;
};

struct BlockStep {
    enum Kind { Sql, Commit, Rollback, If } kind = Sql;
    SqlStep sql;                       // Sql: the statement; If: SELECT of the condition (1 or 0)
    std::vector<BlockStep> then;       // If
    std::vector<BlockStep> otherwise;  // If: ELSE / ELSIF branches
};

struct Translation {
    bool isBlock = false;
    std::vector<BlockStep> steps;   // a plain statement is one Sql step
    QStringList paramNames;         // user parameters in order of first appearance
};

// Which server-side objects exist, so that a misspelt one is reported by name.
struct Catalog {
    std::function<bool(const QString&)> isFunction;
    std::function<bool(const QString&)> isTableFunction;
};

// The host database's schemas: a name they qualify is one of the host's tables or routines.
bool isSchema(const QString& name);

// Raises EDatabaseError for a second statement after ';', an unknown package function, an
// unterminated literal, nesting deeper than maxNesting, SQLite's own parameter markers (?, $x, @x)
// and other constructs it cannot translate. Line comments are dropped; ORDER BY sorts NULLs as
// the host database does. `numericParams` names (in lower
// case) the parameters whose values are numbers: compared with a text they compare as numbers.
Translation translate(const QString& oracleSql, const Catalog& catalog, const QSet<QString>& numericParams = {},
                      const Renderer& renderer = sqliteRenderer());

}  // namespace db::dialect
