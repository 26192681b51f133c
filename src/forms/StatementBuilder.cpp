/*
 * Builds fragments of SQL text from names and values known only at run time. WhereLine is the main
 * path: it puts the value in the wanted case, then joins ColumnExpression, which quotes the column
 * name, to Predicado, which makes the value a literal. Combination and AjustaOrdem stand apart and
 * rework conditions and ordering items handed to them as text. No state is kept between calls, and
 * the exception Predicado throws passes through WhereLine to its caller.
 */
#include "forms/StatementBuilder.h"

#include <stdexcept>

namespace StatementBuilder {

QString QuotedName(const QString& name)
{
    // replace works in place, hence the copy. A"B becomes "A""B".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString Literal(const QString& text)
{
    // O'Neil becomes 'O''Neil'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString Predicado(const QString& operador, const QString& valor)
{
    // Trimmed before the percent signs go on, so " abc " under "Iniciado" gives LIKE 'abc%'.
    // Results end in a blank, ready for more text.
    const QString value = valor.trimmed();
    const QString percent = QStringLiteral("%");
    if (operador == QLatin1String("Contendo")) return QStringLiteral("LIKE ") + Literal(percent + value + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Iniciado")) return QStringLiteral("LIKE ") + Literal(value + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado")) return QStringLiteral("LIKE ") + Literal(percent + value) + QLatin1Char(' ');
    // The operator goes into the statement as it is: only the comparisons of the dialogs' lists.
    static const QStringList comparisons{"=", "<", "<=", ">", ">=", "<>"};
    // The match is exact, case included: "contendo" throws too.
    if (!comparisons.contains(operador)) throw std::invalid_argument("Unknown search operator: " + operador.toStdString());
    return operador + QLatin1Char(' ') + Literal(value) + QLatin1Char(' ');
}

QString ColumnExpression(CaseMode mode, const QString& field)
{
    switch (mode) {
    case CaseMode::Upper: return QStringLiteral("Upper(") + QuotedName(field) + QLatin1Char(')');
    case CaseMode::Lower: return QStringLiteral("Lower(") + QuotedName(field) + QLatin1Char(')');
    case CaseMode::AsStored: break;
    }
    return QuotedName(field);
}

QString WhereLine(CaseMode mode, const QString& field, const QString& operador, const QString& valor)
{
    // Value and column must be in the same case to meet: Upper, NOME, "Contendo" and "ana" give
    // WHERE Upper("NOME") LIKE '%ANA%'.
    const QString value = mode == CaseMode::Upper ? valor.toUpper() : mode == CaseMode::Lower ? valor.toLower() : valor;
    return QStringLiteral("WHERE ") + ColumnExpression(mode, field) + QLatin1Char(' ') + Predicado(operador, value);
}

QString Combination(const QString& criterion, const QString& extraCondition)
{
    const bool c = !criterion.trimmed().isEmpty(), e = !extraCondition.trimmed().isEmpty();
    // The parentheses keep an OR inside one condition from mixing with the AND: A OR B with C
    // gives (A OR B) AND (C).
    if (c && e) return QLatin1Char('(') + criterion + QStringLiteral(") AND (") + extraCondition + QLatin1Char(')');
    if (c) return QLatin1Char('(') + criterion + QLatin1Char(')');
    if (e) return QLatin1Char('(') + extraCondition + QLatin1Char(')');
    return {};
}

QString AjustaOrdem(const QString& commaText)
{
    QString text = commaText;
    const QString quotedDesc = QStringLiteral(" desc\"");
    // In "NOME desc" the match is the blank, the word and the closing quote; it becomes the quote,
    // a blank and the word, giving "NOME" desc. The four letters are copied from the text, so DESC
    // stays DESC. The length does not change, and the search goes on from the same place.
    for (qsizetype at = text.indexOf(quotedDesc, 0, Qt::CaseInsensitive); at >= 0; at = text.indexOf(quotedDesc, at, Qt::CaseInsensitive))
        text.replace(at, quotedDesc.size(), QStringLiteral("\" ") + text.mid(at + 1, 4));
    return text;
}

}  // namespace StatementBuilder
