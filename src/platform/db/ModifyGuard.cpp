/*
 * Rewrites an UPDATE so that it matches its row only while the columns taken from the record hold
 * their old values. The text is split into tokens, the top-level ones are indexed, and SET and
 * WHERE are located among them. Plain assignments then become extra conditions, spliced into the
 * original text by position so that the rest stays as written. A statement that sets such columns
 * but does not fit this shape raises EDatabaseError.
 */
#include "ModifyGuard.h"

#include "Exceptions.h"
#include "dialect/Tokenizer.h"

#include <vector>

namespace db {

namespace {

[[noreturn]] void unguardable(const QString& sql, const char* why)
{
    throw EDatabaseError(QStringLiteral("The modify statement cannot be guarded against saving over another user's change (%1): %2")
                             .arg(QLatin1String(why), sql));
}

}  // namespace

GuardedModify guardModify(const QString& sql)
{
    using dialect::TokenType;
    std::vector<dialect::Token> tokens;
    try {
        tokens = dialect::tokenize(sql);
    } catch (const EDatabaseError&) {
        unguardable(sql, "unbalanced text");
    }
    std::vector<int> at;   // the significant tokens outside parentheses
    for (int i = 0; i < int(tokens.size()); ++i) {
        if (!tokens[size_t(i)].significant()) continue;
        at.push_back(i);
        // Jumps to the closing parenthesis, so that the commas and the WHERE of a subquery in SET
        // are not mistaken for the statement's own.
        if (tokens[size_t(i)].type == TokenType::LParen) {
            if (tokens[size_t(i)].partner < 0) unguardable(sql, "unbalanced text");
            i = tokens[size_t(i)].partner;
            at.push_back(i);
        }
    }
    auto tok = [&](size_t k) -> const dialect::Token& { return tokens[size_t(at[k])]; };
    if (at.empty() || !tok(0).isWord("UPDATE")) unguardable(sql, "not an UPDATE");
    size_t set = 1;
    while (set < at.size() && !tok(set).isWord("SET")) ++set;
    if (set >= at.size()) unguardable(sql, "no SET");
    size_t where = set;
    while (where < at.size() && !tok(where).isWord("WHERE")) ++where;

    GuardedModify guarded;
    for (size_t k = set + 1; k < where;) {
        size_t next = k;   // the comma (or the WHERE) after this assignment
        while (next < where && tok(next).type != TokenType::Comma) ++next;
        // Only a bare `NAME = :name` counts, three tokens with matching names; `NAME =
        // UPPER(:NAME)` has five here and is left unchecked.
        if (next - k == 3 && tok(k).type == TokenType::Word && tok(k + 1).is(TokenType::Operator, "=") &&
            tok(k + 2).type == TokenType::Bind && tok(k + 2).text.mid(1).compare(tok(k).text, Qt::CaseInsensitive) == 0 &&
            !tok(k).text.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive))
            guarded.checked << tok(k).text;
        k = next + 1;
    }
    // Nothing taken from the record: nothing another desktop's change could be lost to.
    if (guarded.checked.isEmpty()) {
        guarded.sql = sql;
        return guarded;
    }
    if (where >= at.size()) unguardable(sql, "no WHERE");
    size_t end = at.size();   // the condition runs to the end, or to a closing semicolon
    if (tok(end - 1).type == TokenType::Semicolon) --end;
    if (end == where + 1) unguardable(sql, "empty WHERE");
    for (size_t k = where + 1; k < end; ++k) {
        if (tok(k).type == TokenType::Semicolon) unguardable(sql, "a second statement");
        if (tok(k).isWord("RETURNING")) unguardable(sql, "RETURNING");
    }
    // Goes through all tokens, not only the top-level ones, so that an :OLD_ parameter inside
    // parentheses is found too.
    for (const dialect::Token& t : tokens)
        if (t.type == TokenType::Bind && t.position > tok(where).position && t.text.startsWith(QLatin1String(":OLD_"), Qt::CaseInsensitive))
            guarded.key << t.text.mid(1);

    QStringList guards;
    for (const QString& column : guarded.checked) guards << QStringLiteral("DECODE(%1, :OLD_%1, 1, 0) = 1").arg(column);
    // The parentheses keep an OR together: `A = :OLD_A OR B = 1` becomes `(A = :OLD_A OR B = 1)
    // AND DECODE(...) = 1`. Without them AND would bind tighter and the first branch would skip
    // the guard.
    const int from = tok(where + 1).position;
    const int to = tok(end - 1).position + int(tok(end - 1).text.size());
    guarded.sql = sql.left(from) + QLatin1Char('(') + sql.mid(from, to - from) + QStringLiteral(") AND ") +
                  guards.join(QStringLiteral(" AND ")) + sql.mid(to);
    return guarded;
}

}  // namespace db
