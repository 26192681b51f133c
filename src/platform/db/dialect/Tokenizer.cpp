/*
 * Cuts SQL text into tokens in one pass from left to right. Each branch of the loop consumes at
 * least one character and pushes one token, unless it raises, so the token texts joined in order
 * give the input back. Parentheses are paired during the same pass: the stack of open ones lets a
 * ')' write its own index into its '('. matchingParen() then only reads that index, while
 * nextSignificant() steps over blanks and comments for callers that parse.
 */
#include "Tokenizer.h"

#include "../Exceptions.h"

namespace db::dialect {

bool Token::isWord(const char* upper) const
{
    return type == TokenType::Word && text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

[[noreturn]] void unterminated(const char* what, int position)
{
    throw ETokenizeError(QStringLiteral("SQL error: %1 opened at position %2 is never closed").arg(QLatin1String(what)).arg(position + 1),
                         ETokenizeError::Unterminated, position);
}

}  // namespace

std::vector<Token> tokenize(const QString& sql, int nestingLimit)
{
    std::vector<Token> out;
    std::vector<int> open;   // indexes of the '(' not yet closed
    const int n = int(sql.size());
    int i = 0;
    auto push = [&](TokenType type, int start, int end) { out.push_back({type, sql.mid(start, end - start), start}); };
    while (i < n) {
        const QChar c = sql[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace()) ++i;
            push(TokenType::Space, start, i);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
            push(TokenType::Comment, start, i);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int close = int(sql.indexOf(QLatin1String("*/"), i + 2));
            if (close < 0) unterminated("a comment", start);
            i = close + 2;
            push(TokenType::Comment, start, i);
        } else if (c == u'\'') {
            ++i;
            for (;;) {
                if (i >= n) unterminated("a string literal", start);
                if (sql[i] == u'\'') {
                    // A doubled quote is part of the literal: 'it''s' stays one token, with both
                    // quotes in its text.
                    if (i + 1 < n && sql[i + 1] == u'\'') { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            push(TokenType::String, start, i);
        } else if (c == u'"') {
            const int close = int(sql.indexOf(u'"', i + 1));
            if (close < 0) unterminated("a quoted name", start);
            i = close + 1;
            push(TokenType::QuotedName, start, i);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            while (i < n && sql[i].isDigit()) ++i;
            // A '.' followed by another '.' is left alone, so "1..5" begins with the number 1 and
            // not with "1.".
            if (i < n && sql[i] == u'.' && !(i + 1 < n && sql[i + 1] == u'.')) {
                ++i;
                while (i < n && sql[i].isDigit()) ++i;
            }
            if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
                int j = i + 1;
                if (j < n && (sql[j] == u'+' || sql[j] == u'-')) ++j;
                // The exponent is taken only when a digit follows: "1e3" is one number, but
                // "1else" gives 1 and the word else.
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit()) ++i;
                }
            }
            push(TokenType::Number, start, i);
        } else if (isIdentStart(c)) {
            while (i < n && isIdentPart(sql[i])) ++i;
            push(TokenType::Word, start, i);
        } else if (c == u':' && i + 1 < n && (isIdentPart(sql[i + 1]))) {
            ++i;
            while (i < n && isIdentPart(sql[i])) ++i;
            push(TokenType::Bind, start, i);
        } else if (c == u'(') {
            // The size is tested before the push, so with the default limit the 200th open level
            // is accepted and the 201st raises.
            if (open.size() == size_t(nestingLimit))
                throw ETokenizeError(QStringLiteral("SQL error: parentheses are nested deeper than %1 levels at position %2")
                                         .arg(nestingLimit)
                                         .arg(start + 1),
                                     ETokenizeError::TooDeep, start);
            ++i;
            open.push_back(int(out.size()));
            push(TokenType::LParen, start, i);
        } else if (c == u')') {
            ++i;
            if (!open.empty()) {
                // The ')' is pushed just below, so out.size() is already its index. A ')' with
                // nothing open skips this and still becomes a token.
                out[size_t(open.back())].partner = int(out.size());
                open.pop_back();
            }
            push(TokenType::RParen, start, i);
        } else if (c == u',') {
            ++i;
            push(TokenType::Comma, start, i);
        } else if (c == u'.') {
            ++i;
            push(TokenType::Dot, start, i);
        } else if (c == u';') {
            ++i;
            push(TokenType::Semicolon, start, i);
        } else {
            static const char* twoChar[] = {"||", "<=", ">=", "<>", "!=", ":=", "=>", "^="};
            bool matched = false;
            if (i + 1 < n) {
                for (const char* op : twoChar) {
                    if (sql[i] == QLatin1Char(op[0]) && sql[i + 1] == QLatin1Char(op[1])) {
                        i += 2;
                        matched = true;
                        break;
                    }
                }
            }
            // Whatever matches no pair becomes a one-character operator, so an unexpected
            // character is not refused here.
            if (!matched) ++i;
            push(TokenType::Operator, start, i);
        }
    }
    return out;
}

int nextSignificant(const std::vector<Token>& tokens, int i, int end)
{
    while (i < end && !tokens[size_t(i)].significant()) ++i;
    return i;
}

int matchingParen(const std::vector<Token>& tokens, int open, int end)
{
    // A partner at or beyond `end` counts as missing: the caller asks about a range, and the
    // closing token must lie inside it.
    const int close = tokens[size_t(open)].partner;
    if (close >= 0 && close < end) return close;
    throw EDatabaseError(QStringLiteral("SQL error: a parenthesis opened at position %1 is never closed")
                             .arg(tokens[size_t(open)].position + 1));
}

}  // namespace db::dialect
