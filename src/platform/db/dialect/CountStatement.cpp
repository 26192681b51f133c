#include "CountStatement.h"

#include "OuterJoins.h"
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

// Where a condition stands when its value alone decides whether a row is counted: under a WHERE,
// through AND, OR and parentheses only. There a NULL and a false are alike, so "x LIKE '%'" (true,
// or NULL for a NULL x) and "x IS NOT NULL" (true or false) keep the same rows; under a NOT, a CASE
// or a function they would not.
class Conditions {
public:
    Conditions(const std::vector<Token>& tokens) : t_(tokens), open_(tokens.size(), -1)
    {
        for (int i = 0; i < int(tokens.size()); ++i) {
            if (!tokens[size_t(i)].significant()) continue;
            s_.push_back(i);
            if (tokens[size_t(i)].type == TokenType::LParen && tokens[size_t(i)].partner >= 0) open_[size_t(tokens[size_t(i)].partner)] = i;
        }
        at_.assign(tokens.size(), -1);
        for (int p = 0; p < int(s_.size()); ++p) at_[size_t(s_[size_t(p)])] = p;
    }

    // The ranges of text (from, to) of each "<expr> LIKE '%'" that decides alone, and its <expr>.
    std::vector<std::pair<std::pair<int, int>, QString>> matchingEveryValue(const QString& sql) const
    {
        std::vector<std::pair<std::pair<int, int>, QString>> found;
        const int n = int(s_.size());
        for (int k = 1; k + 1 < n; ++k) {
            if (!tok(k).isWord("LIKE") || !onlyPercents(tok(k + 1))) continue;
            if (k + 2 < n && !endsCondition(tok(k + 2))) continue;
            int start = k - 1;
            QString expression;
            if (tok(start).type == TokenType::RParen) {
                const int open = opening(start);
                if (open < 0) continue;
                const bool caseFunction = open > 0 && (tok(open - 1).isWord("UPPER") || tok(open - 1).isWord("LOWER"));
                if (!caseFunction && open > 0 && tok(open - 1).type == TokenType::Word && !isJoiner(tok(open - 1))) continue;
                start = caseFunction ? open - 1 : open;
                expression = text(sql, open, k);
            } else if (tok(start).type == TokenType::Word || tok(start).type == TokenType::QuotedName) {
                if (isJoiner(tok(start)) || tok(start).isWord("NOT")) continue;
                if (start >= 2 && tok(start - 1).type == TokenType::Dot) start -= 2;
                expression = text(sql, start, k);
            } else {
                continue;
            }
            if (!decidesAlone(start)) continue;
            found.push_back({{tok(start).position, tok(k + 1).position + int(tok(k + 1).text.size())}, expression});
        }
        return found;
    }

private:
    const Token& tok(int p) const { return t_[size_t(s_[size_t(p)])]; }
    int opening(int close) const
    {
        const int open = open_[size_t(s_[size_t(close)])];
        return open < 0 ? -1 : at_[size_t(open)];
    }
    QString text(const QString& sql, int from, int to) const
    {
        const int begin = tok(from).position;
        return sql.mid(begin, tok(to - 1).position + int(tok(to - 1).text.size()) - begin);
    }
    static bool onlyPercents(const Token& t)
    {
        if (t.type != TokenType::String || t.text.size() < 3) return false;
        for (int i = 1; i + 1 < t.text.size(); ++i)
            if (t.text[i] != QLatin1Char('%')) return false;
        return true;
    }
    static bool isJoiner(const Token& t) { return t.isWord("AND") || t.isWord("OR") || t.isWord("WHERE"); }
    static bool endsCondition(const Token& t)
    {
        if (t.type == TokenType::RParen || t.isWord("AND") || t.isWord("OR")) return true;
        for (const char* word : {"ORDER", "GROUP", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT", "CONNECT", "START"})
            if (t.isWord(word)) return true;
        return false;
    }
    bool decidesAlone(int start) const
    {
        int q = start - 1;
        while (q >= 0) {
            const Token& b = tok(q);
            if (b.isWord("WHERE")) return true;
            if (b.type == TokenType::LParen) {
                --q;
                continue;
            }
            if (!b.isWord("AND") && !b.isWord("OR")) return false;
            // Back over the other terms of the chain, to the parenthesis or WHERE that opens it.
            for (--q; q >= 0; --q) {
                const Token& u = tok(q);
                if (u.type == TokenType::LParen || u.isWord("WHERE")) break;
                if (u.type == TokenType::RParen) {
                    if ((q = opening(q)) < 0) return false;
                    continue;
                }
                if (u.type == TokenType::Comma || u.type == TokenType::Semicolon) return false;
                for (const char* word : {"SELECT", "FROM", "ON", "WHEN", "THEN", "ELSE", "CASE", "HAVING", "BY", "BETWEEN"})
                    if (u.isWord(word)) return false;
            }
        }
        return false;
    }

    const std::vector<Token>& t_;
    std::vector<int> s_;      // the indexes of the significant tokens
    std::vector<int> open_;   // token index of a ')' -> token index of its '('
    std::vector<int> at_;     // token index -> its place in s_
};

}  // namespace

// Each "<expr> LIKE '%'" that decides alone written as "<expr> IS NOT NULL".
QString everyValueAsNotNull(const QString& sql)
{
    QString text = sql;
    const auto found = Conditions(tokenize(sql)).matchingEveryValue(sql);
    for (auto f = found.rbegin(); f != found.rend(); ++f)
        text.replace(f->first.first, f->first.second - f->first.first, f->second + QStringLiteral(" IS NOT NULL"));
    return text;
}

QString countStatement(const QString& sql, const UniqueKeysOf& uniqueKeys)
{
    QString counted = sql;
    try {
        std::vector<std::pair<int, int>> ranges;
        if (!orderByClauses(tokenize(sql), int(sql.size()), ranges)) return QStringLiteral("select count(1) from (\n%1\n)").arg(sql);
        // From the last, so that the earlier positions still hold.
        for (auto r = ranges.rbegin(); r != ranges.rend(); ++r) counted.remove(r->first, r->second - r->first);
        counted = everyValueAsNotNull(counted);
        std::vector<Token> tokens = tokenize(counted);
        const QString joined = hasOuterJoinMarker(tokens) ? outerJoinsToLeftJoins(tokens) : counted;
        if (joined != counted) tokens = tokenize(joined);
        if (const std::optional<QString> source = countedSource(tokens, joined, uniqueKeys))
            return QStringLiteral("select count(*) from %1").arg(*source);
    } catch (const EDatabaseError&) {
        // A step that cannot read the text leaves it as the steps before left it.
    }
    return QStringLiteral("select count(1) from (\n%1\n)").arg(counted);
}

}  // namespace db::dialect
