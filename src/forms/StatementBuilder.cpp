#include "forms/StatementBuilder.h"

#include <stdexcept>

namespace StatementBuilder {

QStringList WrapAsInlineView(const QString& sql)
{
    return {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), WhereMarker, OrderByMarker};
}

int LastMarkerLine(const QStringList& lines, const QString& marker)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].trimmed() == marker) return i;
    return -1;
}

void ReplaceWhere(QStringList& lines, const QString& whereLine)
{
    const int where = LastMarkerLine(lines, WhereMarker);
    if (where < 0) throw std::logic_error("The statement has no WHERE marker line");
    const int order = LastMarkerLine(lines, OrderByMarker);
    const int end = order > where ? order : int(lines.size());
    lines.remove(where + 1, end - where - 1);
    lines.insert(where + 1, whereLine);
}

void ReplaceOrderBy(QStringList& lines, const QString& orderLine)
{
    const int order = LastMarkerLine(lines, OrderByMarker);
    if (order < 0) throw std::logic_error("The statement has no ORDER BY marker line");
    lines.remove(order + 1, lines.size() - order - 1);
    lines.append(orderLine);
}

QString QuotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString Literal(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString Predicado(const QString& operador, const QString& valor)
{
    const QString value = valor.trimmed();
    const QString percent = QStringLiteral("%");
    if (operador == QLatin1String("Contendo")) return QStringLiteral("LIKE ") + Literal(percent + value + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Iniciado")) return QStringLiteral("LIKE ") + Literal(value + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado")) return QStringLiteral("LIKE ") + Literal(percent + value) + QLatin1Char(' ');
    // The operator goes into the statement as it is: only the comparisons of the dialogs' lists.
    static const QStringList comparisons{"=", "<", "<=", ">", ">=", "<>"};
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
    const QString value = mode == CaseMode::Upper ? valor.toUpper() : mode == CaseMode::Lower ? valor.toLower() : valor;
    return QStringLiteral("WHERE ") + ColumnExpression(mode, field) + QLatin1Char(' ') + Predicado(operador, value);
}

QString Combination(const QString& criterion, const QString& extraCondition)
{
    const bool c = !criterion.trimmed().isEmpty(), e = !extraCondition.trimmed().isEmpty();
    if (c && e) return QLatin1Char('(') + criterion + QStringLiteral(") AND (") + extraCondition + QLatin1Char(')');
    if (c) return QLatin1Char('(') + criterion + QLatin1Char(')');
    if (e) return QLatin1Char('(') + extraCondition + QLatin1Char(')');
    return {};
}

QString FilteredStatement(const QString& mainStatement, const QString& combination, const QString& orderBy, bool proof)
{
    QString text = QStringLiteral("SELECT * FROM ( ") + mainStatement + QStringLiteral(") X");
    const QString where = combination.trimmed();
    if (!where.isEmpty()) text += QStringLiteral(" where ") + where + (proof ? QStringLiteral(" and 1 = 0") : QString());
    else if (proof) text += QStringLiteral(" where 1 = 0");
    // The marker on a line of its own: the title ordering replaces only what follows it.
    if (!orderBy.isEmpty()) text += QStringLiteral("\r\n") + OrderByMarker + QStringLiteral("\r\n order by ") + orderBy;
    return text;
}

QString AjustaOrdem(const QString& commaText)
{
    QString text = commaText;
    const QString quotedDesc = QStringLiteral(" desc\"");
    for (qsizetype at = text.indexOf(quotedDesc, 0, Qt::CaseInsensitive); at >= 0; at = text.indexOf(quotedDesc, at, Qt::CaseInsensitive))
        text.replace(at, quotedDesc.size(), QStringLiteral("\" ") + text.mid(at + 1, 4));
    return text;
}

}  // namespace StatementBuilder
