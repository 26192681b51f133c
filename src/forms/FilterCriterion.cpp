/*
 * Decides whether a typed filter condition fits a small grammar and, if not, reports the first
 * fault met with its text and position. CheckCriterion measures the text, tokenizes it and hands
 * the tokens to Parser, a recursive descent whose reading methods consume what they recognise and
 * tell a value from a condition. No tree is built: the outcome is silence or a Refusal, thrown
 * from any depth and caught in CheckCriterion. Precedence lies in the call order, from disjunction
 * down to primary, so OR binds loosest and || tightest.
 */
#include "forms/FilterCriterion.h"

#include "db/dialect/Tokenizer.h"

#include <vector>

namespace StatementBuilder {

namespace {

using db::dialect::Token;
using db::dialect::TokenType;

// Thrown inside the parser to stop at the first fault.
struct Refusal {
    CriterionFault fault;
};

QString shortened(const QString& text)
{
    // Cuts after 60 characters and adds three dots, so a fault's construct is at most 63 long.
    constexpr int kShown = 60;
    return text.size() <= kShown ? text : text.left(kShown) + QStringLiteral("...");
}

bool isComparison(const Token& t)
{
    static const QStringList operators{"=", "<>", "!=", "<", ">", "<=", ">="};
    return t.type == TokenType::Operator && operators.contains(t.text);
}

// A condition, or a value that only a comparison makes one.
enum class Kind { Value, Condition };

// Keeps pointers into the caller's tokens and a reference to the caller's columns, so both must
// outlive the parser.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, const QStringList& columns, int length) : columns_(columns), length_(length)
    {
        // With blanks dropped, peek(1) is the next meaningful token. A comment is refused here,
        // before parsing starts, so it is reported ahead of a grammar fault that stands earlier in
        // the text.
        for (const Token& t : tokens)
            if (t.significant()) tokens_.push_back(&t);
            else if (t.type == TokenType::Comment) refuse(CriterionFault::Unexpected, t);
    }

    void criterion()
    {
        if (tokens_.empty()) return;
        const Kind kind = disjunction();
        // A lone column name is a value: "A" alone ends as Incomplete, and "A B" is refused at B.
        needCondition(kind);
        // Parsing stops at the first token it cannot use, so leftovers are a fault: "A = 1 B = 2"
        // is refused at the B.
        if (at_ < tokens_.size()) refuse(CriterionFault::Unexpected, current());
    }

private:
    [[noreturn]] void refuse(CriterionFault::Kind kind, const Token& t)
    {
        throw Refusal{{kind, shortened(t.text), t.position + 1}};
    }
    // The fault at the current token: what stands there has no place, or the text has ended.
    [[noreturn]] void refuseHere()
    {
        // Points one past the last character: "A =" has length 3 and is reported at position 4.
        if (at_ >= tokens_.size()) throw Refusal{{CriterionFault::Incomplete, {}, length_ + 1}};
        refuse(CriterionFault::Unexpected, current());
    }

    const Token& current() const { return *tokens_[at_]; }
    bool atType(TokenType type) const { return at_ < tokens_.size() && current().type == type; }
    bool atWord(const char* word) const { return at_ < tokens_.size() && current().isWord(word); }
    bool atOperator(const char* op) const { return at_ < tokens_.size() && current().is(TokenType::Operator, op); }
    const Token* peek(size_t ahead) const { return at_ + ahead < tokens_.size() ? tokens_[at_ + ahead] : nullptr; }

    void expect(TokenType type)
    {
        if (!atType(type)) {
            // The callers expecting a closing parenthesis still hold their Deeper, so opened_ is
            // not empty and its last entry is the parenthesis left open.
            if (type == TokenType::RParen && at_ >= tokens_.size()) refuse(CriterionFault::Unclosed, *opened_.back());
            refuseHere();
        }
        ++at_;
    }
    // A value stands where a condition must: what follows it should have been a comparison.
    void needCondition(Kind kind)
    {
        if (kind != Kind::Condition) refuseHere();
    }
    void needValue(Kind kind, const Token& op)
    {
        // Blames the operator, not its operand: "(A = 1) = 2" is refused at the second "=".
        if (kind != Kind::Value) refuse(CriterionFault::Unexpected, op);
    }

    // One level deeper: a parenthesis, a NOT or a function call.
    struct Deeper {
        Parser& p;
        Deeper(Parser& parser, const Token& at) : p(parser)
        {
            // Tested before the push, so 100 levels pass and the next is refused. The destructor
            // pops on normal return and while a Refusal unwinds, which keeps opened_ in step with
            // the nesting.
            if (int(p.opened_.size()) == maxCriterionNesting) p.refuse(CriterionFault::TooDeep, at);
            p.opened_.push_back(&at);
        }
        ~Deeper() { p.opened_.pop_back(); }
    };

    Kind disjunction() { return joined("OR", &Parser::conjunction); }
    Kind conjunction() { return joined("AND", &Parser::negation); }

    // Operands read by `operand`, joined by the word `op`: each side must be a condition.
    Kind joined(const char* op, Kind (Parser::*operand)())
    {
        // Without a joining word the kind goes up unchanged, which lets a bare value through to
        // whoever can still use it. Only when `op` follows must the left side be a condition.
        Kind kind = (this->*operand)();
        while (atWord(op)) {
            if (kind != Kind::Condition) refuse(CriterionFault::Unexpected, current());
            ++at_;
            needCondition((this->*operand)());
        }
        return kind;
    }

    Kind negation()
    {
        if (!atWord("NOT")) return predicate();
        // Each NOT takes a level until its operand is read, so "NOT NOT A = 1" nests two deep. In
        // "NOT A = 1 AND B = 2" only the first comparison is negated.
        const Deeper deeper(*this, current());
        ++at_;
        needCondition(negation());
        return Kind::Condition;
    }

    Kind predicate()
    {
        const Kind kind = concatenation();
        // A lone operand is no fault yet: "(A) = 1" needs the value inside the parentheses to come
        // back as a value.
        if (at_ >= tokens_.size()) return kind;
        const Token& op = current();
        if (isComparison(op)) {
            needValue(kind, op);
            ++at_;
            value();
            return Kind::Condition;
        }
        if (op.isWord("IS")) {
            needValue(kind, op);
            ++at_;
            if (atWord("NOT")) ++at_;
            if (!atWord("NULL")) refuseHere();
            ++at_;
            return Kind::Condition;
        }
        const bool negated = op.isWord("NOT");
        const Token* keyword = negated ? peek(1) : &op;
        // Nothing is consumed before this return, so in "A NOT B" the caller finds at_ still on
        // NOT and refuses there.
        if (!keyword || !(keyword->isWord("LIKE") || keyword->isWord("IN") || keyword->isWord("BETWEEN"))) return kind;
        needValue(kind, op);
        at_ += negated ? 2 : 1;
        if (keyword->isWord("LIKE")) {
            value();
        } else if (keyword->isWord("BETWEEN")) {
            value();
            // This AND belongs to BETWEEN. The value before it stops short of AND, so in "A
            // BETWEEN 1 AND 2 AND B = 3" the first AND is taken here and the second by joined.
            if (!atWord("AND")) refuseHere();
            ++at_;
            value();
        } else {
            list();
        }
        return Kind::Condition;
    }

    // IN's list: values in parentheses, separated by commas.
    void list()
    {
        if (!atType(TokenType::LParen)) refuseHere();
        const Deeper deeper(*this, current());
        ++at_;
        // The first value is read unconditionally, so "IN ()" is refused at the closing
        // parenthesis.
        value();
        while (atType(TokenType::Comma)) {
            ++at_;
            value();
        }
        expect(TokenType::RParen);
    }

    void value()
    {
        const size_t start = at_;
        if (concatenation() != Kind::Value) {
            // Goes back so that the fault names the start of the operand: "A = (B = 1)" is refused
            // at the opening parenthesis, not after the closing one.
            at_ = start;
            refuseHere();
        }
    }

    Kind concatenation()
    {
        Kind kind = primary();
        while (atOperator("||")) {
            needValue(kind, current());
            ++at_;
            value();
        }
        return kind;
    }

    Kind primary()
    {
        if (at_ >= tokens_.size()) refuseHere();
        const Token& t = current();
        switch (t.type) {
        case TokenType::String:
        case TokenType::Number: ++at_; return Kind::Value;
        case TokenType::QuotedName: {
            // Comes before the column lookup, otherwise "X"."ID" would be judged by its first part
            // alone.
            refuseQualified(t);
            const QString name = t.text.mid(1, t.text.size() - 2);
            if (!columns_.contains(name, Qt::CaseInsensitive)) refuse(CriterionFault::UnknownName, t);
            ++at_;
            return Kind::Value;
        }
        case TokenType::LParen: {
            const Deeper deeper(*this, t);
            ++at_;
            // The inner kind is passed on, so parentheses may hold a condition or a value.
            const Kind kind = disjunction();
            expect(TokenType::RParen);
            return kind;
        }
        case TokenType::Operator: {
            // A signed number: "-5".
            const Token* next = peek(1);
            // A sign is taken only directly before a number. There is no arithmetic: "-A" is
            // refused at the sign, and "A = 5 - 2" at the minus left over.
            if ((t.text == QLatin1String("-") || t.text == QLatin1String("+")) && next && next->type == TokenType::Number) {
                at_ += 2;
                return Kind::Value;
            }
            refuse(CriterionFault::Unexpected, t);
        }
        case TokenType::Word: return word(t);
        default: refuse(CriterionFault::Unexpected, t);
        }
    }

    // A name with qualifiers ("X.ID", "kelba.pkg_kelba.set_usuario") is none of the columns, nor
    // one of the functions.
    void refuseQualified(const Token& t)
    {
        size_t i = at_ + 1;
        if (i >= tokens_.size() || tokens_[i]->type != TokenType::Dot) return;
        QString name = t.text;
        // Here i stands on a dot and i + 1 on the part after it, hence the step of two. "X.ID"
        // ends as UnknownName; "kelba.pkg_kelba.set_usuario(1)" stops on the parenthesis and is
        // reported as Function, with the full name.
        for (; i + 1 < tokens_.size() && tokens_[i]->type == TokenType::Dot; i += 2) {
            const Token& part = *tokens_[i + 1];
            if (part.type != TokenType::Word && part.type != TokenType::QuotedName) break;
            name += QLatin1Char('.') + part.text;
        }
        const bool call = i < tokens_.size() && tokens_[i]->type == TokenType::LParen;
        throw Refusal{{call ? CriterionFault::Function : CriterionFault::UnknownName, shortened(name), t.position + 1}};
    }

    Kind word(const Token& t)
    {
        refuseQualified(t);
        if (t.isWord("NULL")) {
            ++at_;
            return Kind::Value;
        }
        const Token* next = peek(1);
        if (next && next->type == TokenType::LParen) {
            if (!CriterionFunctions().contains(t.text, Qt::CaseInsensitive)) refuse(CriterionFault::Function, t);
            // Moves onto the parenthesis before Deeper records the token, because expect reports
            // that token when the call is never closed. At least one argument is required:
            // "TRIM()" is refused.
            at_ += 1;
            const Deeper deeper(*this, current());
            ++at_;
            value();
            while (atType(TokenType::Comma)) {
                ++at_;
                value();
            }
            expect(TokenType::RParen);
            return Kind::Value;
        }
        // These words are refused where a value must stand, as Unexpected instead of UnknownName,
        // even if a column bears the name; such a column has to be quoted.
        static const char* const keywords[] = {"AND", "OR", "NOT", "LIKE", "IN", "BETWEEN", "IS", "SELECT"};
        for (const char* keyword : keywords)
            if (t.isWord(keyword)) refuse(CriterionFault::Unexpected, t);
        if (!columns_.contains(t.text, Qt::CaseInsensitive)) refuse(CriterionFault::UnknownName, t);
        ++at_;
        return Kind::Value;
    }

    std::vector<const Token*> tokens_;   // without blanks
    size_t at_ = 0;
    std::vector<const Token*> opened_;   // the parentheses, NOTs and calls we are inside of
    const QStringList& columns_;
    int length_;
};

}  // namespace

const QStringList& CriterionFunctions()
{
    // A name added here can be called from any criterion with one or more values; the parser
    // checks neither their number nor their types.
    static const QStringList functions{"UPPER", "LOWER", "TRIM", "SUBSTR", "NVL", "TRUNC", "TO_DATE", "TO_CHAR", "TO_NUMBER"};
    return functions;
}

CriterionFault CheckCriterion(const QString& criterion, const QStringList& columns)
{
    // Counts bytes, not characters: 40,000 letters of two bytes each make 80,000 and are refused,
    // though the text has fewer than 65,536 characters.
    if (criterion.toUtf8().size() > maxCriterionBytes) return {CriterionFault::TooLong, {}, 0};
    std::vector<Token> tokens;
    try {
        tokens = db::dialect::tokenize(criterion, maxCriterionNesting);
    } catch (const db::dialect::ETokenizeError& e) {
        // Any tokenizer error other than TooDeep is reported as Unclosed.
        const CriterionFault::Kind kind = e.kind() == db::dialect::ETokenizeError::TooDeep ? CriterionFault::TooDeep : CriterionFault::Unclosed;
        return {kind, shortened(criterion.mid(e.position(), kind == CriterionFault::TooDeep ? 1 : 40)), e.position() + 1};
    }
    try {
        Parser parser(tokens, columns, int(criterion.size()));
        parser.criterion();
    } catch (const Refusal& refusal) {
        return refusal.fault;
    }
    return {};
}

}  // namespace StatementBuilder
