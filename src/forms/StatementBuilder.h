#pragma once
// Statements built at run time, held as lines: a caller's statement wrapped as an inline view, with
// a WHERE and an ORDER BY part that are each found again by their marker line and replaced without
// touching the other. The browse forms, the search dialogs and the filter share these rules.
#include <QString>
#include <QStringList>

namespace StatementBuilder {

inline const QString WhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString OrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// How a search compares the column with the typed value.
enum class CaseMode { Upper, Lower, AsStored };

// "SELECT * FROM (", the statement as one line, ")", the WHERE marker, the ORDER BY marker.
QStringList WrapAsInlineView(const QString& sql);

// Index of the last line that is the marker (blanks around it allowed), or -1. A line that merely
// contains the marker's text, such as a WHERE line whose literal holds it, is not the marker.
int LastMarkerLine(const QStringList& lines, const QString& marker);

// Replaces the lines between the WHERE marker and the ORDER BY marker (or the end) by one line,
// keeping the ordering. Raises std::logic_error when the statement has no WHERE marker.
void ReplaceWhere(QStringList& lines, const QString& whereLine);
// Replaces everything after the ORDER BY marker by one line, keeping the filter. Raises
// std::logic_error when the statement has no ORDER BY marker.
void ReplaceOrderBy(QStringList& lines, const QString& orderLine);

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

// The browse's statement wrapped as an inline view X, filtered by the combination and ordered by
// `orderBy` (a list for ORDER BY, after the ORDER BY marker line); either may be empty. The proof
// adds a condition that no row meets, so that running it checks the statement and reads nothing.
QString FilteredStatement(const QString& mainStatement, const QString& combination, const QString& orderBy, bool proof);

// The comma text of the ordering items ("CODIGO", "NOME desc") as an ORDER BY list: an item the
// comma text double-quoted with its desc gets the quote moved before the blank, so that the quotes
// enclose the name alone ("NOME" desc).
QString AjustaOrdem(const QString& commaText);

}  // namespace StatementBuilder
