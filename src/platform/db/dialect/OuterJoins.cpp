/*
 * Turns the "(+)" notation for outer joins into LEFT JOIN ... ON, one query level at a time.
 * unitsOf cuts a level into tokens and parenthesis groups, calling rewriteLevel for what is inside
 * each group, so inner queries are finished before the query around them. A level with a marker is
 * then split into FROM items and WHERE conditions, marked conditions are handed to the item they
 * name, and the level is put together again. Forms it does not accept, such as OR between
 * conditions or JOIN beside a marker, raise EDatabaseError.
 */
#include "OuterJoins.h"

#include "../Exceptions.h"

#include <QHash>
#include <QStringList>

namespace db::dialect {

namespace {

[[noreturn]] void error(const QString& text) { throw EDatabaseError(QStringLiteral("SQL error: ") + text); }

// One element of a query level: a token, or a whole parenthesis group already rewritten.
struct Unit {
    QString text;
    // Points into the caller's token vector, which must stay unchanged while the units are in use.
    const Token* token = nullptr;   // null for a group
    bool marker = false;            // the group is "(+)"
    // A group has no token, so it is never a blank and never matches a word. That keeps a FROM or
    // an OR inside parentheses from being taken for one of the level around it.
    bool space() const { return token && !token->significant(); }
    bool word(const char* w) const { return token && token->isWord(w); }
};

QString join(const std::vector<Unit>& units, size_t from, size_t to)
{
    QString text;
    for (size_t k = from; k < to; ++k) text += units[k].text;
    return text.trimmed();
}

// Declared ahead because unitsOf and rewriteLevel call each other.
QString rewriteLevel(const std::vector<Token>& t, int begin, int end);

std::vector<Unit> unitsOf(const std::vector<Token>& t, int begin, int end)
{
    std::vector<Unit> units;
    for (int i = begin; i < end; ++i) {
        if (t[size_t(i)].type != TokenType::LParen) {
            units.push_back({t[size_t(i)].text, &t[size_t(i)]});
            continue;
        }
        const int close = matchingParen(t, i, end);
        units.push_back({QLatin1Char('(') + rewriteLevel(t, i + 1, close) + QLatin1Char(')'), nullptr,
                         isOuterJoinMarker(t, i, close)});
        i = close;
    }
    return units;
}

// The alias a marker belongs to: the name before "." in "alias.column(+)".
QString markedAlias(const std::vector<Unit>& units, size_t marker)
{
    // Steps back over blanks to the three units before the marker: for "b.id (+)" these are "id",
    // "." and "b". With a schema in front, as in "hr.b.id(+)", the third is still "b".
    size_t k = marker;
    auto previous = [&]() -> const Unit* {
        while (k > 0) {
            --k;
            if (!units[k].space()) return &units[k];
        }
        return nullptr;
    };
    const Unit* column = previous();
    const Unit* dot = previous();
    const Unit* alias = previous();
    if (!column || !dot || !alias || !dot->token || dot->token->type != TokenType::Dot || !alias->token)
        error(QStringLiteral("the outer join marker (+) must follow alias.column"));
    return alias->text;
}

QString rewriteLevel(const std::vector<Token>& t, int begin, int end)
{
    std::vector<Unit> units = unitsOf(t, begin, end);
    bool anyMarker = false;
    for (const Unit& u : units) anyMarker = anyMarker || u.marker;
    // Without a marker of its own the level keeps its text and blanks; only groups inside it may
    // have changed.
    if (!anyMarker) {
        QString text;
        for (const Unit& u : units) text += u.text;
        return text;
    }

    // The size of `units` stands for "not found". As the end of the WHERE it is also the right
    // value when no later clause follows.
    size_t from = units.size(), where = units.size(), whereEnd = units.size();
    for (size_t k = 0; k < units.size(); ++k) {
        if (from == units.size() && units[k].word("FROM")) from = k;
        else if (from < units.size() && where == units.size() && units[k].word("WHERE")) where = k;
        else if (where < units.size() && whereEnd == units.size()) {
            for (const char* stop : {"GROUP", "ORDER", "HAVING", "UNION", "MINUS", "INTERSECT", "EXCEPT", "CONNECT", "START"})
                if (units[k].word(stop)) whereEnd = k;
        }
    }
    // A marker in parentheses of its own, as in upper(b.x(+)), ends here too, since that group is
    // a level with no FROM.
    if (from == units.size() || where == units.size()) error(QStringLiteral("the outer join marker (+) is only understood in a WHERE clause"));

    // The FROM list: items separated by commas, each with its alias (or the table's own name).
    struct Item {
        QString text;
        QString alias;
        QStringList conditions;
    };
    std::vector<Item> items;
    QHash<QString, size_t> itemByAlias;   // lower-case alias -> item: a wide FROM list stays linear
    size_t start = from + 1;
    // `where` is included so that the WHERE closes the last item, as a comma closes the others.
    for (size_t k = from + 1; k <= where; ++k) {
        if (k < where && !(units[k].token && units[k].token->type == TokenType::Comma)) continue;
        std::vector<const Unit*> significant;
        for (size_t m = start; m < k; ++m)
            if (!units[m].space()) significant.push_back(&units[m]);
        for (const Unit* u : significant)
            if (u->word("JOIN")) error(QStringLiteral("the outer join marker (+) cannot be mixed with JOIN"));
        if (significant.empty()) error(QStringLiteral("an empty item in the FROM list"));
        // The last significant unit serves as the alias: "e" for "emp e", and "emp" for both "emp"
        // and "hr.emp".
        items.push_back({join(units, start, k), significant.back()->text, {}});
        const QString alias = items.back().alias.toLower();
        // When two items share an alias, the first keeps it and receives the marked conditions.
        // The map holds indexes, which stay valid while `items` grows.
        if (!itemByAlias.contains(alias)) itemByAlias.insert(alias, items.size() - 1);
        start = k + 1;
    }

    // The WHERE conditions joined by AND; those with a marker move into their table's ON clause.
    QStringList remaining;
    start = where + 1;
    for (size_t k = where + 1; k <= whereEnd; ++k) {
        // Only an OR directly in this WHERE is refused; one inside parentheses is part of a group
        // and passes with its condition.
        if (k < whereEnd && units[k].word("OR")) error(QStringLiteral("the outer join marker (+) cannot be used with OR"));
        if (k < whereEnd && !units[k].word("AND")) continue;
        QString outerAlias;
        QString condition;
        for (size_t m = start; m < k; ++m) {
            if (!units[m].marker) {
                condition += units[m].text;
                continue;
            }
            const QString alias = markedAlias(units, m);
            // Several markers in one condition are fine as long as they name the same table,
            // whatever the case of the letters.
            if (!outerAlias.isEmpty() && outerAlias.compare(alias, Qt::CaseInsensitive) != 0)
                error(QStringLiteral("a condition may outer-join one table only"));
            outerAlias = alias;
        }
        condition = condition.trimmed();
        if (outerAlias.isEmpty()) {
            remaining << condition;
        } else {
            const auto item = itemByAlias.constFind(outerAlias.toLower());
            if (item == itemByAlias.constEnd()) error(QStringLiteral("the outer-joined table %1 is not in the FROM list").arg(outerAlias));
            // A marked test against a constant, such as b.kind(+) = 1, goes into the ON clause as
            // well. In the WHERE it would drop the rows for which the join found no match.
            items[*item].conditions << condition;
        }
        start = k + 1;
    }

    QStringList inner;
    QString outer;
    // An item with at least one marked condition becomes a LEFT JOIN, and the others stay in the
    // comma list before it. So "from a, b where a.id = b.id(+) and a.x = 1" becomes "FROM a LEFT
    // JOIN b ON a.id = b.id WHERE a.x = 1".
    for (const Item& item : items) {
        if (item.conditions.isEmpty()) inner << item.text;
        else outer += QStringLiteral(" LEFT JOIN ") + item.text + QStringLiteral(" ON ") + item.conditions.join(QStringLiteral(" AND "));
    }
    if (inner.isEmpty()) error(QStringLiteral("every table of the FROM list is outer-joined"));
    QString text;
    for (size_t k = 0; k < from; ++k) text += units[k].text;
    text += QStringLiteral("FROM ") + inner.join(QStringLiteral(", ")) + outer;
    // The WHERE goes altogether when each of its conditions has moved into a join.
    if (!remaining.isEmpty()) text += QStringLiteral(" WHERE ") + remaining.join(QStringLiteral(" AND "));
    // The items and conditions were trimmed, so the next clause needs a blank before it.
    if (whereEnd < units.size()) text += QLatin1Char(' ');
    for (size_t k = whereEnd; k < units.size(); ++k) text += units[k].text;
    return text;
}

}  // namespace

bool isOuterJoinMarker(const std::vector<Token>& tokens, int open, int close)
{
    // The plus must be the only significant token between the parentheses; blanks around it do not
    // matter.
    const int inner = nextSignificant(tokens, open + 1, close);
    return inner < close && tokens[size_t(inner)].is(TokenType::Operator, "+") && nextSignificant(tokens, inner + 1, close) == close;
}

bool hasOuterJoinMarker(const std::vector<Token>& tokens)
{
    const int end = int(tokens.size());
    // Walks through the tokens without jumping over groups, so a marker in a nested query is found
    // as well.
    for (int i = 0; i < end; ++i)
        if (tokens[size_t(i)].type == TokenType::LParen) {
            const int close = matchingParen(tokens, i, end);
            if (isOuterJoinMarker(tokens, i, close)) return true;
        }
    return false;
}

QString outerJoinsToLeftJoins(const std::vector<Token>& tokens) { return rewriteLevel(tokens, 0, int(tokens.size())); }

}  // namespace db::dialect
