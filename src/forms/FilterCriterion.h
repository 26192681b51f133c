#pragma once
// The criterion a user types in the filter of a list is put inside the list's statement, so it is
// read first, by our own tokenizer, into a small grammar of conditions, and refused unless it is
// one: names of the statement's own result columns, literals, comparisons, LIKE, IN (list),
// BETWEEN, IS [NOT] NULL, AND/OR/NOT, parentheses, || and a few functions that change nothing.
#include <QString>
#include <QStringList>

namespace StatementBuilder {

// Longer criteria are refused before they are read: nobody types them, and the server would spend
// its time on them.
constexpr int maxCriterionBytes = 64 * 1024;
// Parentheses (and NOTs, function calls) nested deeper than this are refused.
constexpr int maxCriterionNesting = 100;

struct CriterionFault {
    enum Kind {
        None,
        TooLong,       // more than maxCriterionBytes (UTF-8)
        TooDeep,       // nested deeper than maxCriterionNesting
        Unclosed,      // a literal, quoted name, comment or parenthesis never closed
        UnknownName,   // a name that is none of the statement's result columns
        Function,      // a function outside the short list of those that change nothing
        Unexpected,    // any other construct the grammar has no place for here
        Incomplete,    // the criterion ends where the condition still needs something
    };
    Kind kind = None;
    QString construct;   // as written (shortened when long); empty for TooLong and Incomplete
    int position = 0;    // where it starts, counted from 1 in the criterion's characters
};

// The functions a criterion may call, as Oracle names them.
const QStringList& CriterionFunctions();

// Checks a criterion against the grammar; `columns` are the statement's result columns (names
// compare without case, quoted or not). A blank criterion passes.
CriterionFault CheckCriterion(const QString& criterion, const QStringList& columns);

}  // namespace StatementBuilder
