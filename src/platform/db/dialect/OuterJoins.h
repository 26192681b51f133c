#pragma once
// The host database's old outer-join notation, "WHERE a.x = b.y(+)", rewritten as LEFT JOINs.
#include "Tokenizer.h"

#include <QString>

#include <vector>

namespace db::dialect {

// True when the parentheses at open..close hold nothing but "+": the outer-join marker.
bool isOuterJoinMarker(const std::vector<Token>& tokens, int open, int close);

// True when the statement uses the (+) marker anywhere.
bool hasOuterJoinMarker(const std::vector<Token>& tokens);

// The statement with every query level's (+) conditions moved into LEFT JOIN ... ON clauses. Each
// condition with a marker must name one outer-joined table and be joined to the rest by AND;
// anything else raises EDatabaseError naming the problem.
QString outerJoinsToLeftJoins(const std::vector<Token>& tokens);

}  // namespace db::dialect
