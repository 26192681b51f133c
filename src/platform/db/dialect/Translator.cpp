/*
 * Turns Oracle SQL into the text and bind list that a Renderer's engine can run. translate()
 * tokenizes the text, moves (+) joins into LEFT JOINs and tokenizes that result again. It then
 * gives a single statement to one StatementTranslator, or a BEGIN block to BlockParser, which
 * makes a new StatementTranslator for each SQL statement, call and condition. A
 * StatementTranslator turns one parenthesis level at a time into pieces, adjusts them and joins
 * them to text. Bind numbers follow the order of translation and restart with each
 * StatementTranslator, while the list of parameter names is shared by the whole block.
 */
#include "Translator.h"

#include "../Exceptions.h"
#include "OuterJoins.h"
#include "Renderer.h"
#include "Tokenizer.h"

#include <QSet>

#include <map>
#include <set>

namespace db::dialect {

namespace {

const QSet<QString>& schemas()
{
    // Spelled in lower case, because isSchema() lowers the name before it looks here. Apart from a
    // sequence's NEXTVAL, an unquoted dotted name that starts with one of these is taken for a
    // table or routine of that schema.
    static const QSet<QString> s{"kelba", "kelba_fis", "kelba_fin", "kelba_mat", "kelba_ven", "sys"};
    return s;
}

// Words that end an operand: an expression chain never runs across them.
const QSet<QString>& keywords()
{
    // Spelled in upper case; callers fold the word first. A word listed here becomes a Boundary
    // piece unless word() handles it earlier, is left out of writtenNames(), and cannot be the
    // value before a quoted alias or the name after a derived table, so adding one changes all of
    // these.
    static const QSet<QString> k{
        "SELECT", "FROM",  "WHERE",  "AND",    "OR",     "NOT",    "AS",       "ON",     "JOIN",
        "INNER",  "LEFT",  "RIGHT",  "FULL",   "OUTER",  "CROSS",  "IS",       "IN",     "BETWEEN",
        "LIKE",   "ESCAPE", "ORDER", "GROUP",  "BY",     "HAVING", "UNION",    "ALL",    "INTERSECT",
        "EXCEPT", "DISTINCT", "ASC", "DESC",   "INTO",   "VALUES", "SET",      "UPDATE", "INSERT",
        "DELETE", "THEN",  "ELSE",   "WHEN",   "END",    "EXISTS", "NULLS",    "FIRST",  "LAST",
        "WITH",   "LIMIT", "OFFSET", "FOR",    "USING",  "CASE",   "MINUS",    "RETURNING"};
    return k;
}

[[noreturn]] void error(const QString& text) { throw EDatabaseError(QStringLiteral("SQL error: ") + text); }

// One level of CASE ... END or IF ... END IF for as long as it lives. They nest without
// parentheses, so the tokenizer's limit does not see them; the translation recurses through them
// all the same.
class Nesting {
public:
    Nesting(int& depth, const Token& at, const char* construct) : depth_(depth)
    {
        // The check comes before the increment: a constructor that throws gets no destructor call,
        // so the depth must still be untouched. With a limit of 200 the 201st open construct
        // raises.
        if (depth_ == maxNesting)
            error(QStringLiteral("%1 is nested deeper than %2 levels at position %3")
                      .arg(QLatin1String(construct))
                      .arg(maxNesting)
                      .arg(at.position + 1));
        ++depth_;
    }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    int& depth_;
};

// A stretch of output text with the role it plays in its level. An Atom is a complete operand,
// however long: a literal, a name, a call with its arguments, a parenthesized level, a whole CASE.
// An Op links operands, a Boundary ends a chain of them, and Space keeps blanks and comments in
// the output without counting as a neighbour.
struct Piece {
    enum Kind { Space, Atom, Op, Boundary } kind;
    QString text;
    bool number = false;   // a numeric literal, or a bind whose value is a number
};

// Translates one statement, argument list or condition and serves for a single run(): that call
// moves the binds out, and nothing clears the skipped tokens, prefixes, aliases or counters. The
// tokens, catalog, numeric names, parameter list and renderer are held by reference and must
// outlive it.
class StatementTranslator {
public:
    StatementTranslator(const std::vector<Token>& tokens, const Catalog& catalog, const QSet<QString>& numericParams,
                        QStringList& paramNames, const Renderer& renderer)
        : t_(tokens), catalog_(catalog), numericParams_(numericParams), paramNames_(paramNames), r_(renderer) {}

    SqlStep run(int begin, int end)
    {
        SqlStep step;
        int first = nextSignificant(begin, end);
        if (first < end) {
            const Token& head = t_[size_t(first)];
            // A statement that begins with SET is read as SET ROLE and nothing else, and its step
            // returns without written names or the sequence flag.
            if (head.isWord("SET")) {
                step.sql = setRole(first, end);
                step.binds = std::move(binds_);
                return step;
            }
        }
        if (first < end && t_[size_t(first)].isWord("UPDATE")) aliasedUpdate(first, end);
        // The aliases are collected before anything is translated, because a reference may stand
        // before the alias it means: SELECT "Y" FROM (SELECT x AS "Y" FROM t).
        findQuotedAliases(begin, end);
        step.writtenNames = writtenNames(begin, end);
        step.sql = level(begin, end, true);
        step.binds = std::move(binds_);
        step.takesSequenceValues = takesSequenceValues_;
        return step;
    }

private:
    int nextSignificant(int i, int end) const { return dialect::nextSignificant(t_, i, end); }
    int matchingParen(int open, int end) const { return dialect::matchingParen(t_, open, end); }

    void refuseOuterJoinMarker(int open, int close) const
    {
        // translate() rewrites the (+) conditions before this class sees the tokens, so a marker
        // met here was not turned into a join. Without the check, b.y(+) would pass as a call of
        // b.y with + as its argument.
        if (isOuterJoinMarker(t_, open, close))
            error(QStringLiteral("the outer join marker (+) at position %1 is not supported; write LEFT JOIN")
                      .arg(t_[size_t(open)].position + 1));
    }

    int matchingEnd(int caseToken, int end) const
    {
        // CASE raises the depth and END lowers it, so in CASE WHEN a THEN CASE ... END END the
        // outer CASE gets the second END. `caseToken` must point at a CASE, which brings the depth
        // to 1.
        int depth = 0;
        for (int i = caseToken; i < end; ++i) {
            if (t_[size_t(i)].isWord("CASE")) ++depth;
            else if (t_[size_t(i)].isWord("END") && --depth == 0) return i;
        }
        error(QStringLiteral("CASE at position %1 has no END").arg(t_[size_t(caseToken)].position + 1));
    }

    QString bind(BindSource source)
    {
        // Only parameters are shared; each SYSDATE, sequence value and literal gets an entry of
        // its own. For ":a + :A" SQLite gets "?1 + ?1" and one entry, PostgreSQL "$1 + $2" and
        // two, but in both cases paramNames_ holds the name once, in its first spelling.
        if (source.kind == BindSource::Param) {
            for (size_t i = 0; i < binds_.size() && r_.sharesBinds(); ++i)
                if (binds_[i].kind == BindSource::Param && binds_[i].name.compare(source.name, Qt::CaseInsensitive) == 0)
                    return r_.bind(int(i) + 1);
            bool known = false;
            for (const QString& p : paramNames_) known = known || p.compare(source.name, Qt::CaseInsensitive) == 0;
            if (!known) paramNames_.append(source.name);
        }
        binds_.push_back(std::move(source));
        return r_.bind(int(binds_.size()));
    }

    // UPDATE table alias SET alias.col = ...: SQLite wants "AS alias" and bare column names on the
    // left of each assignment (the alias may still qualify columns elsewhere).
    void aliasedUpdate(int update, int end)
    {
        int table = nextSignificant(update + 1, end);
        if (table >= end) return;
        QStringList parts;
        bool quoted = false;
        const int afterTable = nameChain(table, end, parts, quoted);
        const int aliasAt = nextSignificant(afterTable, end);
        if (aliasAt >= end || t_[size_t(aliasAt)].type != TokenType::Word || t_[size_t(aliasAt)].isWord("SET") ||
            t_[size_t(aliasAt)].isWord("AS"))
            return;
        const QString alias = t_[size_t(aliasAt)].text;
        // UPDATE t a SET a.x = a.y WHERE a.z IS NULL becomes UPDATE t AS a SET x = a.y WHERE a.z
        // IS NULL. Both changes are only noted by token index here; level() applies them, so this
        // method has to run first.
        prefix_[aliasAt] = QStringLiteral("AS ");
        int depth = 0;
        for (int i = aliasAt + 1; i < end; ++i) {
            const Token& tok = t_[size_t(i)];
            if (tok.type == TokenType::LParen) ++depth;
            else if (tok.type == TokenType::RParen) --depth;
            else if (depth == 0 && tok.isWord("WHERE")) break;
            else if (depth == 0 && tok.type == TokenType::Word && tok.text.compare(alias, Qt::CaseInsensitive) == 0 &&
                     i + 2 < end && t_[size_t(i + 1)].type == TokenType::Dot) {
                const int next = nextSignificant(i + 3, end);
                if (next < end && t_[size_t(next)].is(TokenType::Operator, "=")) {
                    skip_.insert(i);
                    skip_.insert(i + 1);
                }
            }
        }
    }

    // SET ROLE <role> IDENTIFIED BY <password>: the password travels as a bind, never in the text.
    QString setRole(int first, int end)
    {
        std::vector<const Token*> words;
        for (int i = first; i < end; ++i)
            if (t_[size_t(i)].significant() && t_[size_t(i)].type != TokenType::Semicolon) words.push_back(&t_[size_t(i)]);
        // The exact count of six significant tokens makes an extra or missing part an error. The
        // message repeats nothing of the statement, whose last word is the password.
        if (words.size() != 6 || !words[1]->isWord("ROLE") || !words[3]->isWord("IDENTIFIED") || !words[4]->isWord("BY"))
            error(QStringLiteral("only SET ROLE <role> IDENTIFIED BY <password> is understood"));
        auto unquote = [](const Token* t) {
            QString s = t->text;
            if (t->type == TokenType::QuotedName) return s.mid(1, s.size() - 2);
            return s.toUpper();
        };
        // The binds are made in two separate statements so that the role is 1 and the password 2;
        // as arguments of one call their order would be unspecified.
        const QString role = bind({BindSource::Literal, {}, unquote(words[2])});
        const QString password = bind({BindSource::Literal, {}, unquote(words[5])});
        return r_.setRole(role, password);
    }

    // Translates the tokens [begin, end) of one parenthesis level.
    QString level(int begin, int end, bool statementLevel = false)
    {
        std::vector<Piece> pieces;
        // Stays true across blanks and comments, whose branch leaves by `continue`, until another
        // token has been translated; word() needs it to recognize a leading DELETE.
        bool firstWord = statementLevel;
        for (int i = begin; i < end;) {
            const Token& tok = t_[size_t(i)];
            if (skip_.contains(i)) {
                ++i;
                continue;
            }
            if (const auto prefix = prefix_.find(i); prefix != prefix_.end()) pieces.push_back({Piece::Boundary, prefix->second});
            switch (tok.type) {
            case TokenType::Space:
            case TokenType::Comment:
                pieces.push_back({Piece::Space, tok.text});
                ++i;
                continue;
            case TokenType::String:
                // Oracle reads '' as NULL, so that literal is replaced; one with anything between
                // its quotes passes as written.
                pieces.push_back({Piece::Atom, tok.text == QLatin1String("''") ? QStringLiteral("NULL") : tok.text});
                ++i;
                break;
            case TokenType::Number:
                pieces.push_back({Piece::Atom, tok.text, true});
                ++i;
                break;
            case TokenType::Bind:
                // The name is looked up without its colon and in lower case, so numericParams has
                // to arrive in lower case.
                pieces.push_back({Piece::Atom, bind({BindSource::Param, tok.text.mid(1), {}}),
                                  numericParams_.contains(tok.text.mid(1).toLower())});
                ++i;
                break;
            case TokenType::LParen: {
                const int close = matchingParen(i, end);
                refuseOuterJoinMarker(i, close);
                // The inner level comes back as finished text, so its operators cannot mix with
                // those outside: (a || b) * c has one Atom before the *.
                pieces.push_back({Piece::Atom, QLatin1Char('(') + level(i + 1, close) + QLatin1Char(')')});
                // The counter runs over the whole statement and rises after the inner level is
                // translated, so of two nested unnamed subqueries the inner one gets 1 and the
                // outer one 2. It rises as well for an engine that wants no name.
                if (unnamedDerivedTable(begin, i, close, end))
                    if (const QString name = r_.derivedTableName(++derivedTables_); !name.isEmpty())
                        pieces.push_back({Piece::Boundary, name});
                i = close + 1;
                break;
            }
            case TokenType::Operator: {
                const QString& op = tok.text;
                const bool arithmetic = op == QLatin1String("||") || op == QLatin1String("+") || op == QLatin1String("-") ||
                                        op == QLatin1String("*") || op == QLatin1String("/");
                pieces.push_back({arithmetic ? Piece::Op : Piece::Boundary, op});
                ++i;
                break;
            }
            case TokenType::Comma:
            case TokenType::Dot:
                pieces.push_back({Piece::Boundary, tok.text});
                ++i;
                break;
            case TokenType::RParen:
                error(QStringLiteral("unexpected ')' at position %1").arg(tok.position + 1));
            case TokenType::Semicolon:
                error(QStringLiteral("unexpected ';' at position %1").arg(tok.position + 1));
            case TokenType::Word:
            case TokenType::QuotedName:
                i = word(i, end, pieces, firstWord);
                break;
            }
            firstWord = false;
        }
        // Each pass sees this level alone: inner parentheses, calls and CASE expressions are Atoms
        // by now and went through the same passes in their own level() call.
        compareLiteralsAsNumbers(pieces);
        foldConcatenations(pieces);
        oracleNullOrder(pieces);
        QString out;
        for (const Piece& p : pieces) out += p.text;
        return out;
    }

    // Maps each name in lower case to the first spelling the statement uses for it, over all
    // levels at once. A quoted name counts only when it is all upper case, the form Oracle gives
    // an unquoted name; "Total" in mixed case is left out.
    QHash<QString, QString> writtenNames(int begin, int end) const
    {
        QHash<QString, QString> names;
        for (int i = begin; i < end; ++i) {
            const Token& tok = t_[size_t(i)];
            QString name;
            if (tok.type == TokenType::Word && !keywords().contains(tok.text.toUpper())) name = tok.text;
            else if (tok.type == TokenType::QuotedName) name = tok.text.mid(1, tok.text.size() - 2);
            if (!name.isEmpty() && (tok.type == TokenType::Word || name == name.toUpper()) && !names.contains(name.toLower()))
                names.insert(name.toLower(), name);
        }
        return names;
    }

    // The names in double quotes that the statement gives to a value ("x" AS "Y", x "Y"): they and
    // whatever refers to them keep their spelling; other quoted names are columns and tables.
    void findQuotedAliases(int begin, int end)
    {
        int previous = -1;
        for (int i = begin; i < end; ++i) {
            const Token& tok = t_[size_t(i)];
            if (!tok.significant()) continue;
            if (tok.type == TokenType::QuotedName && previous >= 0) {
                const Token& before = t_[size_t(previous)];
                // In x "Y" and count(*) "Y" a name or value ends just before the quoted name, so
                // it is an alias. In SELECT "Y" or t."Y" a keyword or a dot stands there, so it is
                // a column.
                const bool afterValue = before.type == TokenType::RParen || before.type == TokenType::Number ||
                                        before.type == TokenType::String || before.type == TokenType::QuotedName ||
                                        (before.type == TokenType::Word && !keywords().contains(before.text.toUpper()));
                if (afterValue || before.isWord("AS")) quotedAliases_.insert(tok.text);
            }
            previous = i;
        }
    }

    // A subquery in FROM or JOIN that no name follows: Oracle takes it so, some engines want a name.
    bool unnamedDerivedTable(int begin, int open, int close, int end) const
    {
        int before = open - 1;
        while (before >= begin && !t_[size_t(before)].significant()) --before;
        if (before < begin || !(t_[size_t(before)].isWord("FROM") || t_[size_t(before)].isWord("JOIN"))) return false;
        const int first = nextSignificant(open + 1, close);
        // Parentheses in FROM may also hold a join, as in FROM (a JOIN b ON ...), which is no
        // subquery and gets no name.
        if (first >= close || !(t_[size_t(first)].isWord("SELECT") || t_[size_t(first)].isWord("WITH"))) return false;
        const int after = nextSignificant(close + 1, end);
        if (after >= end) return true;
        const Token& next = t_[size_t(after)];
        if (next.type == TokenType::QuotedName) return false;
        // FROM (SELECT ...) t has its name; FROM (SELECT ...) WHERE has none, because WHERE is a
        // keyword.
        return next.type != TokenType::Word || keywords().contains(next.text.toUpper());
    }

    // Whether the tokens [from, to) are a whole item of a SELECT's list: between SELECT (or
    // DISTINCT) or a comma and a comma or FROM, at the level that SELECT opened.
    bool wholeSelectItem(int from, int to, int end) const
    {
        const int next = nextSignificant(to, end);
        if (next < end && !(t_[size_t(next)].type == TokenType::Comma || t_[size_t(next)].isWord("FROM"))) return false;
        int previous = from - 1;
        while (previous >= 0 && !t_[size_t(previous)].significant()) --previous;
        if (previous < 0) return false;
        const Token& before = t_[size_t(previous)];
        if (before.isWord("SELECT") || before.isWord("DISTINCT") || before.isWord("UNIQUE")) return true;
        if (before.type != TokenType::Comma) return false;
        // Back to the clause that the comma's list belongs to, stepping over parentheses.
        static const QSet<QString> clauses{"SELECT", "FROM",  "WHERE", "BY",        "HAVING", "SET",   "VALUES", "INTO",
                                           "ON",     "JOIN",  "UNION", "INTERSECT", "EXCEPT", "MINUS", "USING",  "RETURNING"};
        // SELECT a, rowid FROM t walks back from the comma to SELECT and is a whole item; ORDER BY
        // a, rowid stops at BY and is not. In nvl(a, rowid) the walk meets the '(' of the call,
        // the depth falls below zero, and the answer is no.
        int depth = 0;
        for (int k = previous - 1; k >= 0; --k) {
            const Token& tok = t_[size_t(k)];
            if (tok.type == TokenType::RParen) ++depth;
            else if (tok.type == TokenType::LParen && --depth < 0) return false;
            else if (depth == 0 && tok.type == TokenType::Word && clauses.contains(tok.text.toUpper()))
                return tok.isWord("SELECT");
        }
        return false;
    }

    // Collects a dotted name (a, a.b, a.b.c) starting at i; returns the index after it.
    int nameChain(int i, int end, QStringList& parts, bool& quoted) const
    {
        quoted = false;
        for (;;) {
            const Token& tok = t_[size_t(i)];
            if (tok.type == TokenType::QuotedName) {
                quoted = true;
                parts.append(tok.text.mid(1, tok.text.size() - 2));
            } else {
                parts.append(tok.text);
            }
            ++i;
            // The dot must touch the name and be followed by another name, so for t.* the chain is
            // just t and the dot stays for the caller. `parts` is appended to, so it must arrive
            // empty.
            if (i + 1 < end && t_[size_t(i)].type == TokenType::Dot &&
                (t_[size_t(i + 1)].type == TokenType::Word || t_[size_t(i + 1)].type == TokenType::QuotedName)) {
                ++i;
                continue;
            }
            return i;
        }
    }

    // Arguments of a call whose '(' is at `open`: each translated on its own.
    QStringList arguments(int open, int close)
    {
        QStringList args;
        int start = open + 1;
        int depth = 0;
        // The loop includes `close` so that the last argument is cut by the same branch as the
        // others, and the depth keeps it from splitting at inner commas: (a, 1, f(b, 2)) gives
        // three arguments. An argument holding only blanks or comments is dropped, not kept as
        // empty text.
        for (int i = open + 1; i <= close; ++i) {
            const TokenType type = t_[size_t(i)].type;
            if (type == TokenType::LParen) ++depth;
            else if (type == TokenType::RParen && depth > 0) --depth;
            else if ((type == TokenType::Comma && depth == 0) || i == close) {
                if (nextSignificant(start, i) < i) args.append(level(start, i).trimmed());
                start = i + 1;
            }
        }
        return args;
    }

    // Translates the word, quoted name or construct at i, appends its pieces and returns the index
    // of the first token it did not consume. The order of the tests matters: constructs with a
    // meaning of their own come before the keyword test, and the keywords before the dotted names.
    int word(int i, int end, std::vector<Piece>& pieces, bool firstWord)
    {
        const Token& tok = t_[size_t(i)];
        const QString upper = tok.text.toUpper();
        if (tok.type == TokenType::Word) {
            const int next = nextSignificant(i + 1, end);
            const bool call = next < end && t_[size_t(next)].type == TokenType::LParen;
            if (upper == QLatin1String("SYSDATE") && !call) {
                pieces.push_back({Piece::Atom, bind({BindSource::Sysdate, {}, {}})});
                return i + 1;
            }
            if (upper == QLatin1String("NULL")) {
                pieces.push_back({Piece::Atom, tok.text});
                return i + 1;
            }
            if (upper == QLatin1String("MINUS")) {
                pieces.push_back({Piece::Boundary, QStringLiteral("EXCEPT")});
                return i + 1;
            }
            if (upper == QLatin1String("CASE")) {
                const Nesting nesting(caseDepth_, tok, "CASE");
                const int close = matchingEnd(i, end);
                // The whole CASE becomes one Atom, so it can be an operand of || like a plain
                // value; its inner keywords would otherwise break the chain.
                pieces.push_back({Piece::Atom, tok.text + level(i + 1, close) + t_[size_t(close)].text});
                return close + 1;
            }
            if (upper == QLatin1String("DELETE") && firstWord) {
                pieces.push_back({Piece::Boundary, tok.text});
                const int target = nextSignificant(i + 1, end);
                // Oracle accepts DELETE t, while SQLite and PostgreSQL want DELETE FROM t. The
                // blank already written after DELETE then separates FROM from the name.
                if (target < end && !t_[size_t(target)].isWord("FROM")) pieces.push_back({Piece::Boundary, QStringLiteral(" FROM")});
                return i + 1;
            }
            if (call && upper == QLatin1String("TABLE")) return tableFunction(next, end, pieces);
            if (call && upper == QLatin1String("DECODE")) return decode(next, end, pieces);
            if (call && upper == QLatin1String("NVL")) {
                const int close = matchingParen(next, end);
                pieces.push_back({Piece::Atom, r_.nvl() + QLatin1Char('(') + level(next + 1, close) + QLatin1Char(')')});
                return close + 1;
            }
            if (keywords().contains(upper)) {
                pieces.push_back({Piece::Boundary, tok.text});
                return i + 1;
            }
        }
        QStringList parts;
        bool quoted = false;
        int after = nameChain(i, end, parts, quoted);
        const int next = nextSignificant(after, end);
        const bool call = next < end && t_[size_t(next)].type == TokenType::LParen;

        // Tested before the schema names: kelba.s.nextval has three parts and would otherwise be
        // looked up as a package function.
        if (parts.size() >= 2 && parts.last().compare(QLatin1String("NEXTVAL"), Qt::CaseInsensitive) == 0) {
            const QString sequence = parts.mid(0, parts.size() - 1).join('.').toLower();
            takesSequenceValues_ = true;
            pieces.push_back({Piece::Atom, r_.bindsSequenceValues() ? bind({BindSource::NextValue, sequence, {}})
                                                                   : r_.nextValue(sequence)});
            return after;
        }
        if (parts.size() >= 2 && !quoted && isSchema(parts.first().toLower())) {
            const QString flat = parts.join('.').toLower();
            // schema.name( is a function when one is registered by that name, else a table
            // followed by a column list (INSERT INTO schema.table (...)).
            if (parts.size() >= 3 || (call && catalog_.isFunction(flat))) {
                // With three parts there is no table to fall back on, so a name the catalog does
                // not know raises here.
                if (!catalog_.isFunction(flat))
                    error(QStringLiteral("unknown package function %1").arg(parts.join('.')));
                QString text = r_.routine(flat);
                if (call) {
                    const int close = matchingParen(next, end);
                    text += QLatin1Char('(') + level(next + 1, close) + QLatin1Char(')');
                    after = close + 1;
                } else {
                    // Oracle lets a function without arguments be written bare; the engines need
                    // the parentheses to see a call.
                    text += QStringLiteral("()");
                }
                pieces.push_back({Piece::Atom, text});
                return after;
            }
            pieces.push_back({Piece::Atom, r_.table(flat)});
            return after;
        }
        if (!call && t_[size_t(after - 1)].type == TokenType::Word &&
            parts.last().compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0) {
            QString qualifier;
            // Takes the tokens before the last as written, dots included: t.rowid gives "t.", a
            // bare rowid an empty qualifier. For PostgreSQL, SELECT t.rowid FROM x t then becomes
            // SELECT t.ctid::text AS rowid FROM x t.
            for (int k = i; k < after - 1; ++k) qualifier += t_[size_t(k)].text;
            pieces.push_back({Piece::Atom, r_.rowid(qualifier, t_[size_t(after - 1)].text, wholeSelectItem(i, after, end))});
            return after;
        }
        // Anything else (a column, an alias, a built-in function) passes as written, but for the
        // functions whose Oracle behaviour the engine provides under a name of its own.
        QString text;
        // Only a single unquoted word in front of '(' is offered to the renderer: substr(a, 1)
        // becomes erp_oracle.substr(a, 1) on PostgreSQL, while pkg.substr(a, 1) keeps its name.
        if (call && after == i + 1 && tok.type == TokenType::Word) text = r_.function(tok.text);
        else
            for (int k = i; k < after; ++k) {
                const QString& written = t_[size_t(k)].text;
                const bool column = t_[size_t(k)].type == TokenType::QuotedName && !quotedAliases_.contains(written);
                text += column ? r_.quotedName(written) : written;
            }
        if (call) {
            const int close = matchingParen(next, end);
            refuseOuterJoinMarker(next, close);
            text += QLatin1Char('(') + level(next + 1, close) + QLatin1Char(')');
            after = close + 1;
        }
        pieces.push_back({Piece::Atom, text});
        return after;
    }

    // TABLE(schema.package.fn(args)) in a FROM clause: the table function itself.
    int tableFunction(int open, int end, std::vector<Piece>& pieces)
    {
        const int close = matchingParen(open, end);
        const int nameAt = nextSignificant(open + 1, close);
        QStringList parts;
        bool quoted = false;
        // An empty TABLE() leaves `parts` empty and is refused below. nameChain() must not be
        // called for it, since it reads its first token without checking the range.
        const int after = nameAt < close ? nameChain(nameAt, close, parts, quoted) : close;
        const QString flat = parts.join('.').toLower();
        const int argsOpen = nextSignificant(after, close);
        if (parts.isEmpty() || !catalog_.isTableFunction(flat))
            error(QStringLiteral("unknown table function %1").arg(parts.join('.')));
        QString text = r_.routine(flat);
        if (argsOpen < close && t_[size_t(argsOpen)].type == TokenType::LParen) {
            const int argsClose = matchingParen(argsOpen, close);
            text += QLatin1Char('(') + level(argsOpen + 1, argsClose) + QLatin1Char(')');
        }
        pieces.push_back({Piece::Atom, text});
        return close + 1;
    }

    // DECODE(e, s1, r1, ..., default): NULL matches NULL, as the host database does it.
    int decode(int open, int end, std::vector<Piece>& pieces)
    {
        const int close = matchingParen(open, end);
        // Each argument is translated once and its text reused, so a bind in the first one keeps a
        // single number although every WHEN repeats it.
        const QStringList args = arguments(open, close);
        if (args.size() < 3) error(QStringLiteral("DECODE needs at least three arguments"));
        QString text = QStringLiteral("CASE");
        // DECODE(e, 1, 'a', 'b') has four arguments: k = 1 pairs 1 with 'a', then k = 3 has no
        // partner left and 'b' becomes the ELSE. Without a default there is no ELSE, and CASE
        // yields NULL as DECODE does.
        int k = 1;
        // Both texts go in through one arg() call. Chained calls would search the first text again
        // and replace a %2 that belongs to a string literal in it.
        for (; k + 1 < args.size(); k += 2)
            text += QStringLiteral(" WHEN %1 THEN %2").arg(r_.sameOrBothNull(args[0], args[k]), args[k + 1]);
        if (k < args.size()) text += QStringLiteral(" ELSE ") + args[k];
        text += QStringLiteral(" END");
        pieces.push_back({Piece::Atom, text});
        return close + 1;
    }

    // The host database compares a text with a number as numbers ('01' = 1). SQLite converts the
    // number to text instead, unless the number carries numeric affinity: a numeric literal compared
    // with something is given it by a CAST (which still lets an index on a numeric column be used);
    // so is a bind whose value is a number.
    static void compareLiteralsAsNumbers(std::vector<Piece>& pieces)
    {
        auto significant = [&](size_t from, int step) -> const Piece* {
            for (qsizetype k = qsizetype(from) + step; k >= 0 && k < qsizetype(pieces.size()); k += step)
                if (pieces[size_t(k)].kind != Piece::Space) return &pieces[size_t(k)];
            return nullptr;
        };
        auto comparison = [](const Piece* p) {
            static const QStringList ops{"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
            return p && p->kind == Piece::Boundary && ops.contains(p->text);
        };
        auto arithmetic = [](const Piece* p) { return p && p->kind == Piece::Op; };
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (!pieces[k].number) continue;   // a numeric literal or a bind holding a number
            const Piece* before = significant(k, -1);
            const Piece* after = significant(k, 1);
            // codigo = 1 becomes codigo = CAST(1 AS NUMERIC). In codigo = 1 + x the number is part
            // of a larger expression and stays as it is. Only a piece's text changes, so the
            // pointers into `pieces` remain valid.
            if ((comparison(before) || comparison(after)) && !arithmetic(before) && !arithmetic(after))
                pieces[k].text = QStringLiteral("CAST(%1 AS NUMERIC)").arg(pieces[k].text);
        }
    }

    // Oracle sorts NULL above every value: last ascending, first descending; SQLite sorts it below.
    // Each ORDER BY item of this level (a window's too) without its own NULLS FIRST/LAST gets Oracle's.
    static void oracleNullOrder(std::vector<Piece>& pieces)
    {
        auto is = [&](size_t k, const char* word) {
            // The comparison is by text and takes Atoms too, because a word such as ROWS or FETCH
            // is not in keywords() and does not arrive as a Boundary.
            return pieces[k].kind != Piece::Space && pieces[k].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
        };
        auto endsClause = [&](size_t k) {
            for (const char* w : {"LIMIT", "OFFSET", "FOR", "FETCH", "UNION", "INTERSECT", "EXCEPT", "ROWS", "RANGE", "GROUPS"})
                if (is(k, w)) return true;
            return false;
        };
        std::vector<std::pair<size_t, const char*>> additions;   // text to put after a piece
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (!is(k, "ORDER")) continue;
            size_t by = k + 1;
            while (by < pieces.size() && pieces[by].kind == Piece::Space) ++by;
            if (by == pieces.size() || !is(by, "BY")) continue;
            size_t last = 0;   // the last significant piece of the item; 0 while it is empty
            bool nulls = false;
            // The loop goes one step past the last piece so that the final item is closed by the
            // same code as the others. It advances the outer k, which carries on behind the clause
            // after the break.
            for (k = by + 1;; ++k) {
                const bool stop = k == pieces.size() || endsClause(k);
                if (stop || is(k, ",")) {
                    // ORDER BY a, b DESC becomes ORDER BY a NULLS LAST, b DESC NULLS FIRST. Zero
                    // can stand for an empty item, since ORDER and BY come before any item.
                    if (last && !nulls) additions.push_back({last, is(last, "DESC") ? " NULLS FIRST" : " NULLS LAST"});
                    last = 0;
                    nulls = false;
                    if (stop) break;
                } else if (pieces[k].kind != Piece::Space) {
                    nulls = nulls || is(k, "NULLS");
                    last = k;
                }
            }
        }
        if (additions.empty()) return;
        std::vector<Piece> out;
        auto addition = additions.begin();
        for (size_t k = 0; k < pieces.size(); ++k) {
            out.push_back(std::move(pieces[k]));
            if (addition != additions.end() && addition->first == k) out.push_back({Piece::Boundary, QLatin1String((addition++)->second)});
        }
        pieces = std::move(out);
    }

    // Oracle gives ||, + and - one precedence (left to right) and * and / a higher one; SQLite binds
    // || tighter than everything. A chain with || is rewritten into explicit calls and parentheses.
    void foldConcatenations(std::vector<Piece>& pieces) const
    {
        bool any = false;
        for (const Piece& p : pieces) any = any || (p.kind == Piece::Op && p.text == QLatin1String("||"));
        if (!any) return;

        // A sign in front of an operand belongs to it.
        const Piece* previous = nullptr;
        for (size_t k = 0; k < pieces.size(); ++k) {
            Piece& p = pieces[k];
            if (p.kind == Piece::Space) continue;
            // After an Atom this is a binary operator; at the start, after a Boundary or after
            // another Op it is a sign. In a || -b the minus moves into the text of b and its own
            // piece becomes an empty Space, so the chain reads a, ||, -b.
            if (p.kind == Piece::Op && (p.text == QLatin1String("-") || p.text == QLatin1String("+")) &&
                (!previous || previous->kind != Piece::Atom)) {
                size_t n = k + 1;
                while (n < pieces.size() && pieces[n].kind == Piece::Space) ++n;
                if (n < pieces.size() && pieces[n].kind == Piece::Atom) {
                    pieces[n].text = p.text + pieces[n].text;
                    p.kind = Piece::Space;
                    p.text.clear();
                    previous = &pieces[n];
                    k = n;
                    continue;
                }
            }
            previous = &p;
        }

        std::vector<Piece> out;
        for (size_t k = 0; k < pieces.size();) {
            if (pieces[k].kind != Piece::Atom) {
                out.push_back(pieces[k++]);
                continue;
            }
            // The chain: atom (op atom)*
            QStringList atoms{pieces[k].text};
            QStringList ops;
            size_t last = k;
            for (size_t n = k + 1;;) {
                while (n < pieces.size() && pieces[n].kind == Piece::Space) ++n;
                if (n >= pieces.size() || pieces[n].kind != Piece::Op) break;
                size_t m = n + 1;
                while (m < pieces.size() && pieces[m].kind == Piece::Space) ++m;
                // An Op with no Atom behind it is not part of the chain, and `last` still points
                // at the last Atom taken.
                if (m >= pieces.size() || pieces[m].kind != Piece::Atom) break;
                ops.append(pieces[n].text);
                atoms.append(pieces[m].text);
                last = m;
                n = m + 1;
            }
            if (!ops.contains(QStringLiteral("||"))) {
                // Only a chain that contains || is rebuilt. Another one in the same level is
                // copied piece by piece with its blanks and comments, which a rebuilt chain does
                // not keep between its operands.
                for (size_t n = k; n <= last; ++n) out.push_back(pieces[n]);
                k = last + 1;
                continue;
            }
            // Terms joined by * and / first, then a left fold over ||, + and -.
            QStringList terms{atoms[0]};
            QStringList termOps;
            for (int a = 0; a < ops.size(); ++a) {
                if (ops[a] == QLatin1String("*") || ops[a] == QLatin1String("/")) {
                    // For a || b * 2 + c the terms become a, "b * 2" and c, with the operators ||
                    // and +. The fold then gives concat(a, b * 2) and last (concat(a, b * 2) + c),
                    // where concat stands for the renderer's function.
                    terms.last() += QLatin1Char(' ') + ops[a] + QLatin1Char(' ') + atoms[a + 1];
                } else {
                    termOps.append(ops[a]);
                    terms.append(atoms[a + 1]);
                }
            }
            QString acc = terms[0];
            for (int a = 0; a < termOps.size(); ++a) {
                if (termOps[a] == QLatin1String("||"))
                    acc = r_.concat(acc, terms[a + 1]);
                else
                    acc = QStringLiteral("(%1 %2 %3)").arg(acc, termOps[a], terms[a + 1]);
            }
            out.push_back({Piece::Atom, acc});
            k = last + 1;
        }
        pieces = std::move(out);
    }

    const std::vector<Token>& t_;
    const Catalog& catalog_;
    const QSet<QString>& numericParams_;
    // Belongs to the caller and is shared by the statements of a block, so a name used in two of
    // them is listed once.
    QStringList& paramNames_;
    std::vector<BindSource> binds_;
    std::set<int> skip_;                 // tokens left out of the translation
    std::map<int, QString> prefix_;      // text put before a token
    int caseDepth_ = 0;
    int derivedTables_ = 0;
    QSet<QString> quotedAliases_;
    const Renderer& r_;
    bool takesSequenceValues_ = false;
};

// Parses the body of a BEGIN ... END block by recursive descent: statements() reads a list,
// ifStatement() calls it for each branch, and simple() handles a statement that is not an IF. The
// index i moves along by reference; statements() leaves it on the word that stopped it, and its
// caller decides whether that word fits.
class BlockParser {
public:
    BlockParser(const std::vector<Token>& tokens, const Catalog& catalog, const QSet<QString>& numericParams,
                QStringList& paramNames, const Renderer& renderer)
        : t_(tokens), catalog_(catalog), numericParams_(numericParams), paramNames_(paramNames), r_(renderer) {}

    // Parses statements from i until one of the stop words (END, ELSE, ELSIF) at this level.
    std::vector<BlockStep> statements(int& i, int end)
    {
        std::vector<BlockStep> steps;
        for (;;) {
            i = next(i, end);
            if (i >= end) error(QStringLiteral("the block has no END"));
            const Token& tok = t_[size_t(i)];
            if (tok.isWord("END") || tok.isWord("ELSE") || tok.isWord("ELSIF")) return steps;
            if (tok.type == TokenType::Semicolon) { ++i; continue; }
            if (tok.isWord("IF")) {
                steps.push_back(ifStatement(i, end));
                continue;
            }
            // The range given to simple() ends before the ';', which a StatementTranslator would
            // refuse.
            const int stop = statementEnd(i, end);
            steps.push_back(simple(i, stop));
            i = stop + 1;
        }
    }

private:
    int next(int i, int end) const { return nextSignificant(t_, i, end); }

    int statementEnd(int i, int end) const
    {
        int depth = 0;
        for (; i < end; ++i) {
            const TokenType type = t_[size_t(i)].type;
            if (type == TokenType::LParen) ++depth;
            else if (type == TokenType::RParen) --depth;
            else if (type == TokenType::Semicolon && depth == 0) return i;
        }
        error(QStringLiteral("a statement of the block is not ended by ';'"));
    }

    BlockStep simple(int begin, int end)
    {
        const Token& head = t_[size_t(begin)];
        BlockStep step;
        if (head.isWord("COMMIT")) { step.kind = BlockStep::Commit; return step; }
        if (head.isWord("ROLLBACK")) { step.kind = BlockStep::Rollback; return step; }
        StatementTranslator tr(t_, catalog_, numericParams_, paramNames_, r_);
        static const char* dml[] = {"INSERT", "UPDATE", "DELETE", "SELECT", "MERGE", "SET", "NULL"};
        bool isDml = false;
        for (const char* w : dml) isDml = isDml || head.isWord(w);
        if (isDml) {
            // NULL; is a statement that does nothing, and it becomes a step with empty SQL text.
            if (head.isWord("NULL")) { step.kind = BlockStep::Sql; step.sql.sql.clear(); return step; }
            step.sql = tr.run(begin, end);
            return step;
        }
        // A procedure call: name or name(args).
        QString name;
        int i = begin;
        for (;;) {
            if (t_[size_t(i)].type != TokenType::Word) error(QStringLiteral("cannot run '%1' in a block").arg(head.text));
            name += t_[size_t(i)].text.toLower();
            ++i;
            if (i + 1 < end && t_[size_t(i)].type == TokenType::Dot) { name += QLatin1Char('.'); ++i; continue; }
            break;
        }
        if (!catalog_.isFunction(name)) error(QStringLiteral("unknown procedure %1").arg(name));
        QString args;
        const int open = next(i, end);
        if (open < end && t_[size_t(open)].type == TokenType::LParen) {
            int close = end - 1;
            while (close > open && t_[size_t(close)].type != TokenType::RParen) --close;
            if (close == open) error(QStringLiteral("the call of %1 is not closed").arg(name));
            const SqlStep inner = tr.run(open + 1, close);
            args = inner.sql;
            step.sql.binds = inner.binds;
        }
        // A procedure is run by selecting it. One written without parentheses leaves `args` empty
        // and still gets (). Both texts enter through one arg() call, so a % in the arguments is
        // left alone.
        step.sql.sql = QStringLiteral("SELECT %1(%2)").arg(r_.routine(name), args);
        return step;
    }

    BlockStep ifStatement(int& i, int end)
    {
        // Each ELSIF enters this method again while the IF before it is still open, so it counts
        // as a level of its own.
        const Nesting nesting(ifDepth_, t_[size_t(i)], "IF");
        BlockStep step;
        step.kind = BlockStep::If;
        int thenAt = i + 1;
        while (thenAt < end && !t_[size_t(thenAt)].isWord("THEN")) ++thenAt;
        if (thenAt >= end) error(QStringLiteral("IF without THEN"));
        StatementTranslator tr(t_, catalog_, numericParams_, paramNames_, r_);
        const SqlStep condition = tr.run(i + 1, thenAt);
        // A condition that is NULL takes the ELSE and yields 0, so an unknown result skips the
        // branch, as in Oracle's IF.
        step.sql.sql = QStringLiteral("SELECT CASE WHEN ") + condition.sql.trimmed() + QStringLiteral(" THEN 1 ELSE 0 END");
        step.sql.binds = condition.binds;
        i = thenAt + 1;
        step.then = statements(i, end);
        const Token& stop = t_[size_t(i)];
        if (stop.isWord("ELSIF")) {
            // IF a ... ELSIF b ... ELSE c becomes an IF whose `otherwise` holds one IF for b, with
            // c in the `otherwise` of that one. The inner call has already moved i past END IF, so
            // this one returns without looking for it.
            step.otherwise.push_back(ifStatement(i, end));   // consumes the shared END IF
            return step;
        }
        if (stop.isWord("ELSE")) {
            ++i;
            step.otherwise = statements(i, end);
        }
        // END IF ;
        i = next(i + 1, end);
        if (i >= end || !t_[size_t(i)].isWord("IF")) error(QStringLiteral("IF is not closed by END IF"));
        i = next(i + 1, end);
        if (i < end && t_[size_t(i)].type == TokenType::Semicolon) ++i;
        return step;
    }

    const std::vector<Token>& t_;
    const Catalog& catalog_;
    const QSet<QString>& numericParams_;
    QStringList& paramNames_;
    const Renderer& r_;
    int ifDepth_ = 0;
};

// A line comment swallows whatever a rewrite puts after it on the same line (the (+) rewrite joins
// conditions, DECODE and IF join their parts), so it becomes a blank. Block comments are closed and
// travel as written: the screens' program tags go to the server with the statement.
void blankLineComments(std::vector<Token>& tokens)
{
    // Tokens are changed in place and none is removed, because `partner` holds indexes into this
    // vector.
    for (Token& t : tokens) {
        if (t.type == TokenType::Comment && t.text.startsWith(QLatin1String("--"))) {
            t.type = TokenType::Space;
            t.text = QStringLiteral(" ");
        }
    }
}

// SQLite reads ?, ?1, $x, @x and #x as parameters of its own: passed through, they would bind NULL
// or another parameter's value. The host writes its parameters :name.
void refuseNativeBindMarkers(const std::vector<Token>& tokens)
{
    static const QStringList markers{"?", "$", "@", "#"};
    // Only Operator tokens are looked at: these characters stay allowed in literals, quoted names
    // and comments, and a $ or # inside a name belongs to its Word.
    for (const Token& t : tokens)
        if (t.type == TokenType::Operator && markers.contains(t.text))
            error(QStringLiteral("'%1' at position %2 is not a parameter marker of this SQL; write parameters as :name")
                      .arg(t.text)
                      .arg(t.position + 1));
}

}  // namespace

bool isSchema(const QString& name) { return schemas().contains(name.toLower()); }

Translation translate(const QString& oracleSql, const Catalog& catalog, const QSet<QString>& numericParams,
                      const Renderer& renderer)
{
    std::vector<Token> tokens = tokenize(oracleSql);
    blankLineComments(tokens);
    // Checked before the join rewrite, so the reported position counts in the text the caller
    // wrote; after a rewrite, positions count in the new text.
    refuseNativeBindMarkers(tokens);
    if (hasOuterJoinMarker(tokens)) tokens = tokenize(outerJoinsToLeftJoins(tokens));
    const int end = int(tokens.size());
    Translation result;
    int first = 0;
    while (first < end && !tokens[size_t(first)].significant()) ++first;
    if (first >= end) error(QStringLiteral("the statement is empty"));

    if (tokens[size_t(first)].isWord("BEGIN")) {
        result.isBlock = true;
        BlockParser parser(tokens, catalog, numericParams, result.paramNames, renderer);
        int i = first + 1;
        result.steps = parser.statements(i, end);
        // statements() also stops at ELSE and ELSIF. Outside an IF these close nothing, so the
        // word it stopped at has to be checked.
        if (i >= end || !tokens[size_t(i)].isWord("END")) error(QStringLiteral("the block has no END"));
        ++i;
        while (i < end && (!tokens[size_t(i)].significant() || tokens[size_t(i)].type == TokenType::Semicolon)) ++i;
        if (i < end)
            error(QStringLiteral("only one statement may be run at a time: text follows the block at position %1")
                      .arg(tokens[size_t(i)].position + 1));
        return result;
    }

    // One statement only; a single trailing ';' is tolerated.
    int stop = end;
    int depth = 0;
    for (int i = first; i < end; ++i) {
        // A ';' inside parentheses does not end the statement; it stays in the range and the
        // translation raises on it.
        const TokenType type = tokens[size_t(i)].type;
        if (type == TokenType::LParen) ++depth;
        else if (type == TokenType::RParen) --depth;
        else if (type == TokenType::Semicolon && depth == 0) {
            stop = i;
            for (int k = i + 1; k < end; ++k)
                if (tokens[size_t(k)].significant() && tokens[size_t(k)].type != TokenType::Semicolon)
                    error(QStringLiteral("only one statement may be run at a time: a second statement follows ';' at position %1")
                              .arg(tokens[size_t(i)].position + 1));
            break;
        }
    }
    StatementTranslator tr(tokens, catalog, numericParams, result.paramNames, renderer);
    BlockStep step;
    step.sql = tr.run(first, stop);
    // A single statement comes back as a list of one step, the same shape a block has.
    result.steps.push_back(std::move(step));
    return result;
}

}  // namespace db::dialect
