#include "CountedSource.h"

#include <QSet>

namespace db::dialect {

namespace {

bool isAnyWord(const Token& t, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (t.isWord(w)) return true;
    return false;
}

// Words that end a FROM item or a join: they can never be an alias.
bool endsItem(const Token& t)
{
    return t.type == TokenType::Comma ||
           isAnyWord(t, {"LEFT", "RIGHT", "INNER", "FULL", "CROSS", "NATURAL", "JOIN", "OUTER", "ON", "USING", "WHERE", "GROUP",
                         "HAVING", "ORDER", "UNION", "INTERSECT", "MINUS", "EXCEPT", "CONNECT", "START", "FOR", "WINDOW", "MODEL"});
}

bool isAggregate(const Token& t)
{
    return isAnyWord(t, {"COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG", "STDDEV", "VARIANCE", "MEDIAN"});
}

bool isName(const Token& t) { return t.type == TokenType::Word || t.type == TokenType::QuotedName; }

QString nameOf(const Token& t)
{
    return t.type == TokenType::QuotedName ? t.text.mid(1, t.text.size() - 2) : t.text.toUpper();
}

class Reducer {
public:
    Reducer(const std::vector<Token>& tokens, const QString& sql, const UniqueKeysOf& uniqueKeys)
        : t_(tokens), sql_(sql), uniqueKeys_(uniqueKeys), at_(tokens.size(), -1)
    {
        for (int i = 0; i < int(tokens.size()); ++i)
            if (tokens[size_t(i)].significant()) {
                at_[size_t(i)] = int(s_.size());
                s_.push_back(i);
            }
    }

    int size() const { return int(s_.size()); }

    // The FROM item with as many rows as the SELECT at significant positions [b, e).
    std::optional<QString> level(int b, int e) const
    {
        if (b >= e || !tok(b).isWord("SELECT")) return std::nullopt;
        int p = b + 1;
        if (p < e && isAnyWord(tok(p), {"DISTINCT", "UNIQUE"})) return std::nullopt;
        while (p < e && !tok(p).isWord("FROM")) {
            if (isAggregate(tok(p)) && p + 1 < e && tok(p + 1).type == TokenType::LParen) return std::nullopt;
            if (endsItem(tok(p)) && tok(p).type != TokenType::Comma) return std::nullopt;
            if ((p = after(p)) < 0) return std::nullopt;
        }
        if (++p >= e) return std::nullopt;

        QString source;
        QStringList aliases;
        if (tok(p).type == TokenType::LParen) {
            const int close = after(p) - 1;
            if (close < 0 || close >= e) return std::nullopt;
            const std::optional<QString> inner = level(p + 1, close);
            const int start = p;
            p = close + 1;
            const QString alias = aliasAt(p, e);
            source = inner ? *inner : text(start, p);
            aliases << alias;
        } else {
            const int start = p;
            QString table;
            if (!tableAt(p, e, table)) return std::nullopt;
            QString alias = aliasAt(p, e);
            source = text(start, p);
            aliases << (alias.isEmpty() ? table.section(QLatin1Char('.'), -1) : alias);
        }

        while (p < e) {
            if (!tok(p).isWord("LEFT")) return std::nullopt;
            if (++p < e && tok(p).isWord("OUTER")) ++p;
            if (p >= e || !tok(p).isWord("JOIN")) return std::nullopt;
            QString table;
            if (!tableAt(++p, e, table)) return std::nullopt;
            QString alias = aliasAt(p, e);
            if (alias.isEmpty()) alias = table.section(QLatin1Char('.'), -1);
            if (p >= e || !tok(p).isWord("ON") || aliases.contains(alias, Qt::CaseInsensitive)) return std::nullopt;
            const int condition = ++p;
            while (p < e && !endsItem(tok(p))) {
                p = after(p);
                if (p < 0) return std::nullopt;
            }
            if (!joinsAtMostOneRow(table, alias, aliases, condition, p)) return std::nullopt;
            aliases << alias;
        }
        return source;
    }

private:
    const Token& tok(int p) const { return t_[size_t(s_[size_t(p)])]; }

    // The position after the token at p, a parenthesis group taken whole; -1 when it is not closed.
    int after(int p) const
    {
        if (tok(p).type != TokenType::LParen) return p + 1;
        return tok(p).partner < 0 ? -1 : at_[size_t(tok(p).partner)] + 1;
    }

    // The statement's text from the token at position `from` to the one before `to`.
    QString text(int from, int to) const
    {
        const int begin = tok(from).position;
        const int next = s_[size_t(to - 1)] + 1;
        const int end = next < int(t_.size()) ? t_[size_t(next)].position : int(sql_.size());
        return sql_.mid(begin, end - begin).trimmed();
    }

    // A table's name, schema first, that is not a call; moves p past it.
    bool tableAt(int& p, int e, QString& name) const
    {
        if (p >= e || !isName(tok(p))) return false;
        name = nameOf(tok(p++));
        while (p + 1 < e && tok(p).type == TokenType::Dot && isName(tok(p + 1))) {
            name += QLatin1Char('.') + nameOf(tok(p + 1));
            p += 2;
        }
        return p >= e || (tok(p).type != TokenType::LParen && tok(p).type != TokenType::Dot);
    }

    // The alias after a FROM item, if any; moves p past it.
    QString aliasAt(int& p, int e) const
    {
        if (p < e && tok(p).isWord("AS")) ++p;
        if (p < e && isName(tok(p)) && !endsItem(tok(p))) return nameOf(tok(p++));
        return {};
    }

    // `alias.COLUMN` over [a, b): the column's name; empty otherwise.
    QString columnOf(int a, int b, const QString& alias) const
    {
        if (b - a != 3 || !isName(tok(a)) || tok(a + 1).type != TokenType::Dot || !isName(tok(a + 2))) return {};
        return nameOf(tok(a)).compare(alias, Qt::CaseInsensitive) == 0 ? nameOf(tok(a + 2)) : QString();
    }

    // A value fixed for the joined row: a bind, a literal or a column of an item joined before.
    bool isFixed(int a, int b, const QStringList& before) const
    {
        if (b - a == 1) return tok(a).type == TokenType::Bind || tok(a).type == TokenType::Number || tok(a).type == TokenType::String;
        return b - a == 3 && isName(tok(a)) && tok(a + 1).type == TokenType::Dot && isName(tok(a + 2)) &&
               before.contains(nameOf(tok(a)), Qt::CaseInsensitive);
    }

    // True when the ON condition at [from, to) matches at most one row of `table` for each row
    // before it: its AND-ed terms equate every column of one of the table's unique keys with a
    // value fixed for that row.
    bool joinsAtMostOneRow(const QString& table, const QString& alias, const QStringList& before, int from, int to) const
    {
        QSet<QString> equated;
        int term = from;
        for (int p = from; p <= to; p = p < to ? after(p) : to + 1) {
            if (p < 0) return false;
            if (p < to && tok(p).isWord("OR")) return false;
            if (p < to && !tok(p).isWord("AND")) continue;
            int eq = term;
            while (eq < p && !tok(eq).is(TokenType::Operator, "=")) ++eq;
            if (eq < p) {
                QString column = columnOf(term, eq, alias);
                if (column.isEmpty() || !isFixed(eq + 1, p, before)) {
                    column = columnOf(eq + 1, p, alias);
                    if (!column.isEmpty() && !isFixed(term, eq, before)) column.clear();
                }
                if (!column.isEmpty()) equated << column;
            }
            term = p + 1;
        }
        if (equated.isEmpty()) return false;
        for (const QStringList& key : uniqueKeys_(table)) {
            bool covered = !key.isEmpty();
            for (const QString& column : key) covered = covered && equated.contains(column);
            if (covered) return true;
        }
        return false;
    }

    const std::vector<Token>& t_;
    const QString& sql_;
    const UniqueKeysOf& uniqueKeys_;
    std::vector<int> s_;    // the indexes of the significant tokens
    std::vector<int> at_;   // token index -> its place in s_
};

}  // namespace

std::optional<QString> countedSource(const std::vector<Token>& tokens, const QString& sql, const UniqueKeysOf& uniqueKeys)
{
    if (!uniqueKeys) return std::nullopt;
    const Reducer reducer(tokens, sql, uniqueKeys);
    return reducer.level(0, reducer.size());
}

}  // namespace db::dialect
