#pragma once
// The pieces of the statements built at run time: quoted names, literals, the search dialogs'
// comparison and the filter's combination of conditions. The browse forms, the search dialogs and
// the filter share these rules; ListQuery puts the pieces together.
#include <QString>
#include <QStringList>

namespace StatementBuilder {

// How a search compares the column with the typed value.
enum class CaseMode { Upper, Lower, AsStored };

// A column name in double quotes, inner double quotes doubled.
QString QuotedName(const QString& name);
// A string literal: the text in single quotes, inner single quotes doubled.
QString Literal(const QString& text);

// The comparison that follows a column expression, for an operator of the search dialogs
// ("Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"): the value, trimmed,
// always as a string literal; percent signs and underscores typed keep their LIKE meaning. Any other
// operator raises std::invalid_argument: it would go into the statement as it is.
QString Predicado(const QString& operador, const QString& valor);

// Upper("F"), Lower("F") or "F".
QString ColumnExpression(CaseMode mode, const QString& field);
// "WHERE " + the column expression + " " + the comparison, the value in the mode's case.
QString WhereLine(CaseMode mode, const QString& field, const QString& operador, const QString& valor);

// --- the filter of the browse screens ---------------------------------------------------------

// The criterion and the extra condition, each in parentheses and joined by AND when both are
// given (tested trimmed); empty when neither is.
QString Combination(const QString& criterion, const QString& extraCondition);

// The comma text of the ordering items ("CODIGO", "NOME desc") as an ORDER BY list: an item the
// comma text double-quoted with its desc gets the quote moved before the blank, so that the quotes
// enclose the name alone ("NOME" desc).
QString AjustaOrdem(const QString& commaText);

}  // namespace StatementBuilder
