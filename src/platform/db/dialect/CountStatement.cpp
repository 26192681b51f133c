#include "CountStatement.h"

#include "Tokenizer.h"

#include <utility>
#include <vector>

namespace db::dialect {

namespace {

// Words under which the rows a statement yields depend on their order.
bool dependsOnOrder(const Token& t)
{
    for (const char* word : {"ROWNUM", "LIMIT", "OFFSET", "FETCH", "OVER", "WITHIN", "KEEP"})
        if (t.isWord(word)) return true;
    return false;
}

// The ranges of text (from, to) of the ORDER BY clauses; false when one of them cannot be left out.
bool orderByClauses(const std::vector<Token>& tokens, int textSize, std::vector<std::pair<int, int>>& ranges)
{
    const int end = int(tokens.size());
    for (int i = 0; i < end; ++i) {
        const Token& t = tokens[size_t(i)];
        if (t.type == TokenType::Semicolon || dependsOnOrder(t)) return false;
        if (!t.isWord("ORDER")) continue;
        const int by = nextSignificant(tokens, i + 1, end);
        if (by == end || !tokens[size_t(by)].isWord("BY")) continue;
        // The clause runs to the parenthesis that closes its query, or to the end of the text.
        int j = by + 1;
        for (; j < end; ++j) {
            const Token& u = tokens[size_t(j)];
            if (u.type == TokenType::RParen) break;
            if (u.type == TokenType::LParen) {
                if (u.partner < 0) return false;
                j = u.partner;
                continue;
            }
            if (u.type == TokenType::Semicolon || dependsOnOrder(u)) return false;
            for (const char* word : {"UNION", "INTERSECT", "MINUS", "EXCEPT", "FOR"})
                if (u.isWord(word)) return false;
        }
        ranges.emplace_back(t.position, j < end ? tokens[size_t(j)].position : textSize);
        i = j - 1;   // an ORDER BY inside this one's items goes with it
    }
    return true;
}

}  // namespace

QString countStatement(const QString& sql)
{
    QString counted = sql;
    try {
        std::vector<std::pair<int, int>> ranges;
        if (orderByClauses(tokenize(sql), int(sql.size()), ranges)) {
            // From the last, so that the earlier positions still hold.
            for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) counted.remove(r->first, r->second - r->first);
        }
    } catch (const EDatabaseError&) {
        counted = sql;
    }
    return QStringLiteral("select count(1) from (\n%1\n)").arg(counted);
}

}  // namespace db::dialect
