#pragma once
// Splits Oracle SQL into tokens. Knows string literals, quoted identifiers, comments and binds, so
// that rewrites never touch the inside of a literal or a comment.
#include "../Exceptions.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace db::dialect {

enum class TokenType {
    Space,        // blanks and line breaks
    Comment,      // -- to end of line, or /* ... */
    Word,         // identifier or keyword
    QuotedName,   // "Name"
    String,       // 'text' (quotes doubled inside)
    Number,       // 12, 1.5, .5, 1e3
    Bind,         // :name or :1
    Operator,     // || <= >= <> != := and single characters
    LParen,
    RParen,
    Comma,
    Dot,
    Semicolon,
};

struct Token {
    TokenType type;
    QString text;
    int position;   // offset in the statement text
    int partner = -1;   // for '(': the index of its ')'; -1 when never closed and for other tokens

    bool isWord(const char* upper) const;   // a Word equal to `upper` without case
    bool is(TokenType t, const char* s) const { return type == t && text == QLatin1String(s); }
    bool significant() const { return type != TokenType::Space && type != TokenType::Comment; }
};

// Parentheses deeper than this are refused: every layer above the tokens recurses once per level.
constexpr int maxNesting = 200;

// Why a text cannot be split into tokens, and where (offset in the text).
class ETokenizeError : public EDatabaseError {
public:
    enum Kind { Unterminated, TooDeep };
    ETokenizeError(const QString& message, Kind kind, int position) : EDatabaseError(message), kind_(kind), position_(position) {}
    Kind kind() const { return kind_; }
    int position() const { return position_; }

private:
    Kind kind_;
    int position_;
};

// Raises ETokenizeError naming the position of an unterminated literal, quoted name or comment, or
// of a parenthesis nested deeper than `nestingLimit`.
std::vector<Token> tokenize(const QString& sql, int nestingLimit = maxNesting);

// The first token at or after i (before end) that is not a blank or a comment; end when none is.
int nextSignificant(const std::vector<Token>& tokens, int i, int end);
// The ')' closing the '(' at `open` (before end); raises EDatabaseError when it is never closed.
int matchingParen(const std::vector<Token>& tokens, int open, int end);

}  // namespace db::dialect
