#pragma once
// What a statement has exactly as many rows as. A LEFT JOIN on a unique key of the joined table
// keeps every row it joins to and adds none, so a list that only adds columns that way has as many
// rows as its driving table: counting that table lets the engine skip every join.
#include "Tokenizer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace db::dialect {

// The column sets of a table's unique keys, upper case (see Connection::uniqueKeys).
using UniqueKeysOf = std::function<std::vector<QStringList>(const QString& table)>;

// The FROM item (a table with its alias, or a statement in parentheses with its alias) that has as
// many rows as the SELECT statement in `tokens`; nothing when that cannot be shown. Shown only for
// a statement made of plain SELECT levels, each reading one FROM item through LEFT JOINs whose ON
// clause is joined by AND and equates every column of a unique key of the joined table with a bind,
// a literal or a column of a table joined before it; a level with a WHERE, GROUP BY, HAVING,
// DISTINCT, an aggregate, a set operator or an ordering left in it is not reduced.
std::optional<QString> countedSource(const std::vector<Token>& tokens, const QString& sql, const UniqueKeysOf& uniqueKeys);

}  // namespace db::dialect
