#pragma once
// The statement that counts the rows of another. Sorting changes no count, and a sort the count
// does not need is most of its cost: a derived table with its own ORDER BY cannot be merged into
// the count, so the engine would sort every row only to count it.
#include "CountedSource.h"

#include <QString>

namespace db::dialect {

// `select count(1) from (<sql>)`, with the statement's ORDER BY clauses left out wherever leaving
// them out cannot change which rows there are: never when the statement numbers, limits or windows
// its rows (ROWNUM, LIMIT, OFFSET, FETCH, OVER, WITHIN GROUP, KEEP), and never when a text
// cannot be read into tokens; the statement is then counted as written.
// Two more savings where they cannot change the count: a condition "<expr> LIKE '%'" that matches
// every value is counted as "<expr> IS NOT NULL" (so a search with nothing typed does not run its
// case function on every row), and with `uniqueKeys` (the engine's catalog) a statement whose rows
// are its driving table's rows with columns joined on (see countedSource) counts that table only.
QString countStatement(const QString& sql, const UniqueKeysOf& uniqueKeys = {});

}  // namespace db::dialect
