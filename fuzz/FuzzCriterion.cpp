#include "FuzzCriterion.h"

#include "db/Exceptions.h"
#include "db/dialect/Tokenizer.h"
#include "db/dialect/Translator.h"
#include "forms/FilterCriterion.h"
#include "forms/ListQuery.h"
#include "forms/StatementBuilder.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

using namespace db::dialect;
namespace sb = StatementBuilder;

namespace {

const QStringList kColumns{"ID", "NOME", "VALOR", "NASCIMENTO", "Nome do cliente"};
const QString kMain = QStringLiteral("select ID, NOME, VALOR, NASCIMENTO, NOME \"Nome do cliente\" from kelba_fis.cliente\r\n");
const QString kExtra = QStringLiteral("ID <> 4");
const QString kOrder = QStringLiteral("\"NOME\" desc");

[[noreturn]] void finding(const char* what, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(text));
    std::abort();
}

std::vector<Token> significant(const QString& text)
{
    std::vector<Token> out;
    for (Token& t : tokenize(text))
        if (t.type != TokenType::Space) out.push_back(std::move(t));
    return out;
}

bool sameTokens(const std::vector<Token>& a, size_t from, const std::vector<Token>& b)
{
    if (from + b.size() > a.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (a[from + i].type != b[i].type || a[from + i].text != b[i].text) return false;
    return true;
}

// What a criterion that passed may hold, token by token: no comment, separator, bind or qualified
// name, and no word but the grammar's, the columns' and the functions'.
void checkAlphabet(const std::vector<Token>& criterion, const QString& text)
{
    static const QStringList keywords{"AND", "OR", "NOT", "LIKE", "IN", "BETWEEN", "IS", "NULL"};
    static const QStringList operators{"=", "<>", "!=", "<", ">", "<=", ">=", "||", "-", "+"};
    for (const Token& t : criterion) {
        switch (t.type) {
        case TokenType::Word:
            if (!keywords.contains(t.text, Qt::CaseInsensitive) && !kColumns.contains(t.text, Qt::CaseInsensitive) &&
                !sb::CriterionFunctions().contains(t.text, Qt::CaseInsensitive))
                finding("a word outside the grammar passed", text);
            break;
        case TokenType::QuotedName:
            if (!kColumns.contains(t.text.mid(1, t.text.size() - 2), Qt::CaseInsensitive)) finding("an unknown quoted name passed", text);
            break;
        case TokenType::Operator:
            if (!operators.contains(t.text)) finding("an operator outside the grammar passed", text);
            break;
        case TokenType::String:
        case TokenType::Number:
        case TokenType::LParen:
        case TokenType::RParen:
        case TokenType::Comma: break;
        default: finding("a comment, separator, bind or qualified name passed", text);
        }
    }
}

}  // namespace

void fuzzCriterion(const std::uint8_t* data, std::size_t size)
{
    const QString criterion = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (sb::CheckCriterion(criterion, kColumns).kind != sb::CriterionFault::None) return;
    if (criterion.trimmed().isEmpty()) return;

    std::vector<Token> inside;
    try {
        inside = significant(criterion);
    } catch (const db::EDatabaseError&) {
        finding("a criterion the tokenizer refuses passed", criterion);
    }
    checkAlphabet(inside, criterion);

    // The statement is the wrapped list, "where (", the criterion's own tokens, and the rest as built
    // around an empty criterion: nothing of the criterion reaches past its closing parenthesis. The
    // statement is held line by line, as the list's query holds it: the criterion's line ends are
    // compared as they come out of that.
    inside = significant(QString(criterion).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
    for (const bool proof : {true, false}) {
        const sb::Rendering rendering = proof ? sb::Rendering::Proof : sb::Rendering::Reading;
        const QString statement = sb::Render(sb::ListQuery::Filtered(kMain, {criterion, kExtra}, kOrder), rendering).Lines().join(u'\n');
        const QString before = QStringLiteral("SELECT * FROM ( ") + kMain + QStringLiteral(") X where (");
        const QString around = sb::Render(sb::ListQuery::Filtered(kMain, {QStringLiteral("1 = 1"), kExtra}, kOrder), rendering).Lines().join(u'\n');
        std::vector<Token> whole, head, tail;
        try {
            whole = significant(statement);
            head = significant(before);
            tail = significant(around);
        } catch (const db::EDatabaseError&) {
            finding("the filtered statement no longer tokenizes", statement);
        }
        tail.erase(tail.begin(), tail.begin() + qsizetype(head.size() + 3));   // "1 = 1"
        if (whole.size() != head.size() + inside.size() + tail.size() || !sameTokens(whole, 0, head) ||
            !sameTokens(whole, head.size(), inside) || !sameTokens(whole, head.size() + inside.size(), tail))
            finding("the criterion changed the statement around it", statement);
        // Its parentheses close within it: the one opened before it is closed right after it.
        std::vector<Token> all = tokenize(statement);
        int open = -1;
        for (int i = 0, seen = 0; i < int(all.size()); ++i)
            if (all[size_t(i)].type != TokenType::Space && ++seen == int(head.size())) open = i;
        int close = all[size_t(open)].partner, afterInside = -1;
        for (int i = 0, seen = 0; i < int(all.size()); ++i)
            if (all[size_t(i)].type != TokenType::Space && ++seen == int(head.size() + inside.size() + 1)) afterInside = i;
        if (close != afterInside) finding("the criterion's parentheses reach outside it", statement);

        try {
            const Translation t = translate(statement, Catalog{[](const QString&) { return false; }, [](const QString&) { return false; }});
            if (t.isBlock || t.steps.size() != 1) finding("the filtered statement translates to more than one statement", statement);
        } catch (const db::EDatabaseError&) {
            // The translator may refuse what the database would too (a function given no argument).
        }
    }
}
