/*
 * Respells one CREATE TABLE or CREATE INDEX for an engine by replacing parts of its token list,
 * leaving the rest of the text alone. renderDdl finds the names, and renderElement the column
 * types and references; each asks the Renderer for the engine's spelling and notes it in Rendering
 * against the tokens it stands for. Only when all are noted does rendered() copy the text out with
 * those ranges swapped. References that do not cascade also add guard statements, which follow the
 * main one in the result.
 */
#include "Ddl.h"

#include "Tokenizer.h"

#include <map>

namespace db::dialect {

namespace {

// The token vector and the text are held by reference, so both must outlive this object. Ranges in
// `replaced` are inclusive and must not overlap, because rendered() looks for a range only at its
// first token.
struct Rendering {
    const std::vector<Token>& tokens;
    const QString& ddl;
    std::map<int, std::pair<int, QString>> replaced;   // first token -> (last token, text)

    [[noreturn]] void refuse(const QString& why) const
    {
        // Both arguments go into one arg() call, which fills the places in a single pass; chained
        // calls would also replace a "%2" that came in with the first text.
        throw EDatabaseError(QStringLiteral("cannot write this schema change for the database (%1): %2").arg(why, ddl));
    }
    int next(int i) const { return nextSignificant(tokens, i + 1, int(tokens.size())); }
    bool at(int i, const char* word) const { return i < int(tokens.size()) && tokens[size_t(i)].isWord(word); }

    // "schema.name" starting at i, in lower case; `end` gets its last token.
    QString qualified(int i, int& end) const
    {
        const int dot = next(i);
        const int name = next(dot);
        // All three positions are checked before any token's text is read, since next() gives the
        // token count when nothing follows. A quoted name is not a Word and is refused too.
        if (i >= int(tokens.size()) || tokens[size_t(i)].type != TokenType::Word || dot >= int(tokens.size()) ||
            tokens[size_t(dot)].type != TokenType::Dot || name >= int(tokens.size()) ||
            tokens[size_t(name)].type != TokenType::Word)
            refuse(QStringLiteral("a name must be written schema.name"));
        end = name;
        return (tokens[size_t(i)].text + QLatin1Char('.') + tokens[size_t(name)].text).toLower();
    }
    QString text(int first, int last) const
    {
        QString t;
        for (int i = first; i <= last; ++i) t += tokens[size_t(i)].text;
        return t;
    }
    QString rendered() const
    {
        QString out;
        for (int i = 0; i < int(tokens.size()); ++i) {
            const auto r = replaced.find(i);
            if (r == replaced.end()) {
                out += tokens[size_t(i)].text;
                continue;
            }
            out += r->second.second;
            // The loop's own step then moves past the range: one over tokens 4 to 6 goes on at 7.
            i = r->second.first;
        }
        return out;
    }
};

// One column or table constraint of CREATE TABLE, tokens [first, last].
void renderElement(Rendering& r, const Renderer& renderer, const QString& table, int first, int last,
                   QStringList& guards)
{
    // A table constraint has no column type to respell, so it is left as written.
    for (const char* constraint : {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})
        if (r.at(first, constraint)) return;
    const QString column = r.tokens[size_t(first)].text;
    const int type = r.next(first);
    if (type > last || r.tokens[size_t(type)].type != TokenType::Word) r.refuse(QStringLiteral("column %1 has no type").arg(column));
    int typeEnd = type;
    QString size;
    const int open = r.next(type);
    if (open <= last && r.tokens[size_t(open)].type == TokenType::LParen) {
        // For VARCHAR2(20) the size is "(20)", parentheses included, and the replaced range covers
        // type and size together, so the Renderer's answer has to carry the size itself.
        typeEnd = matchingParen(r.tokens, open, last + 1);
        size = r.text(open, typeEnd);
    }
    const QString spelt = renderer.columnType(r.tokens[size_t(type)].text.toUpper(), size);
    // An empty answer is how the Renderer says it does not know the type.
    if (spelt.isEmpty()) r.refuse(QStringLiteral("unknown type %1").arg(r.tokens[size_t(type)].text));
    r.replaced[type] = {typeEnd, spelt};

    for (int i = r.next(typeEnd); i <= last; i = r.next(i)) {
        if (r.tokens[size_t(i)].type == TokenType::LParen) {
            i = r.tokens[size_t(i)].partner;   // a check's or a default's expression passes as written
            continue;
        }
        if (!r.at(i, "REFERENCES")) continue;
        int parentEnd = 0;
        const QString parent = r.qualified(r.next(i), parentEnd);
        r.replaced[r.next(i)] = {parentEnd, renderer.table(parent)};
        const int keyOpen = r.next(parentEnd);
        if (keyOpen > last || r.tokens[size_t(keyOpen)].type != TokenType::LParen)
            r.refuse(QStringLiteral("a reference names its key column"));
        const int keyClose = matchingParen(r.tokens, keyOpen, last + 1);
        // The key is taken without its parentheses and outer blanks: "( id )" gives "id".
        const QString key = r.text(r.next(keyOpen), keyClose - 1).trimmed();
        const int on = r.next(keyClose);
        // Cascading is recognised only directly after the key's closing parenthesis. Without it
        // the Renderer supplies a guard for this child column and its parent's key.
        const bool cascades = r.at(on, "ON") && r.at(r.next(on), "DELETE") && r.at(r.next(r.next(on)), "CASCADE");
        if (!cascades) guards << renderer.childFoundGuard({table, column, parent, key});
        i = keyClose;
    }
}

}  // namespace

QStringList renderDdl(const QString& oracleDdl, const Renderer& renderer)
{
    const std::vector<Token> tokens = tokenize(oracleDdl);
    Rendering r{tokens, oracleDdl, {}};
    const int end = int(tokens.size());
    const int create = nextSignificant(tokens, 0, end);
    if (!r.at(create, "CREATE")) r.refuse(QStringLiteral("only CREATE TABLE and CREATE INDEX"));
    int what = r.next(create);
    QStringList guards;

    if (r.at(what, "TABLE")) {
        int nameEnd = 0;
        const QString table = r.qualified(r.next(what), nameEnd);
        r.replaced[r.next(what)] = {nameEnd, renderer.table(table)};
        const int open = r.next(nameEnd);
        if (open >= end || tokens[size_t(open)].type != TokenType::LParen) r.refuse(QStringLiteral("no columns"));
        const int close = matchingParen(tokens, open, end);
        int first = r.next(open);
        // The closing parenthesis is included because it ends the last element as a comma ends the
        // others. Inner groups are jumped over, so the comma in NUMBER(10,2) does not split a
        // column.
        for (int i = first; i <= close; i = r.next(i)) {
            if (tokens[size_t(i)].type == TokenType::LParen) {
                i = tokens[size_t(i)].partner;
                continue;
            }
            if (tokens[size_t(i)].type != TokenType::Comma && i != close) continue;
            // Blanks before the comma are dropped from the element, so that `last` is its last
            // significant token.
            int last = i - 1;
            while (last > first && !tokens[size_t(last)].significant()) --last;
            renderElement(r, renderer, table, first, last, guards);
            first = r.next(i);
        }
        if (r.next(close) < end) r.refuse(QStringLiteral("text after the columns"));
    } else {
        // UNIQUE is only stepped over: it is in no replaced range, so rendered() still writes it.
        // The same holds for the column list after the table's name.
        if (r.at(what, "UNIQUE")) what = r.next(what);
        if (!r.at(what, "INDEX")) r.refuse(QStringLiteral("only CREATE TABLE and CREATE INDEX"));
        int nameEnd = 0;
        const QString index = r.qualified(r.next(what), nameEnd);
        r.replaced[r.next(what)] = {nameEnd, renderer.indexName(index)};
        const int on = r.next(nameEnd);
        if (!r.at(on, "ON")) r.refuse(QStringLiteral("an index names its table after ON"));
        int tableEnd = 0;
        const QString table = r.qualified(r.next(on), tableEnd);
        r.replaced[r.next(on)] = {tableEnd, renderer.table(table)};
    }
    // The main statement comes first, then the guards in the order their references were met.
    return QStringList{r.rendered()} + guards;
}

}  // namespace db::dialect
