/*
 * Compares neighbouring significant tokens and stops at the first SET ROLE or IDENTIFIED BY,
 * answering true as well when the text cannot be split.
 */
#include "Secrets.h"

#include "../Exceptions.h"
#include "Tokenizer.h"

namespace db::dialect {

bool carriesSecret(const QString& sql)
{
    std::vector<Token> tokens;
    try {
        tokens = tokenize(sql);
    } catch (const EDatabaseError&) {
        return true;   // an unterminated literal may be the password itself
    }
    const int end = int(tokens.size());
    for (int i = nextSignificant(tokens, 0, end); i < end;) {
        const int next = nextSignificant(tokens, i + 1, end);
        if (next < end && ((tokens[size_t(i)].isWord("SET") && tokens[size_t(next)].isWord("ROLE")) ||
                           (tokens[size_t(i)].isWord("IDENTIFIED") && tokens[size_t(next)].isWord("BY"))))
            return true;
        // The second token becomes the first of the next pair, so no neighbouring pair is missed.
        i = next;
    }
    return false;
}

}  // namespace db::dialect
