#include "SessionNeutral.h"

#include "../dialect/Tokenizer.h"

namespace db::postgresql {

namespace {

// Words a parenthesis follows in the language itself: what follows them is no call.
bool isSyntaxWord(const dialect::Token& t)
{
    static const char* const words[] = {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "EXISTS", "ANY", "ALL", "SOME",
                                        "ON", "JOIN", "AS", "BY", "WHEN", "THEN", "ELSE", "CASE", "BETWEEN", "LIKE", "ILIKE",
                                        "IS", "DISTINCT", "HAVING", "UNION", "INTERSECT", "EXCEPT", "USING", "CAST",
                                        "COALESCE", "NULLIF", "GREATEST", "LEAST"};
    for (const char* word : words)
        if (t.isWord(word)) return true;
    return false;
}

}  // namespace

bool isSessionNeutralSelect(const QString& sql)
{
    std::vector<dialect::Token> tokens;
    try {
        tokens = dialect::tokenize(sql);
    } catch (const EDatabaseError&) {
        return false;
    }
    std::vector<const dialect::Token*> seen;   // the significant tokens so far
    for (const dialect::Token& t : tokens) {
        if (!t.significant()) continue;
        if (seen.empty() && !t.isWord("SELECT")) return false;
        if (t.type == dialect::TokenType::Semicolon) return false;
        // A name before a parenthesis calls a function (or sizes a type: taken as a call too). The
        // support schema's functions only compute: the engine writes them for Oracle's own.
        if (t.type == dialect::TokenType::LParen && !seen.empty()) {
            const dialect::Token& name = *seen.back();
            const bool support = seen.size() >= 3 && seen[seen.size() - 2]->type == dialect::TokenType::Dot &&
                                 seen[seen.size() - 3]->isWord("ERP_ORACLE");
            if (name.type == dialect::TokenType::QuotedName || (name.type == dialect::TokenType::Word && !isSyntaxWord(name) && !support))
                return false;
        }
        seen.push_back(&t);
    }
    return !seen.empty();
}

}  // namespace db::postgresql
