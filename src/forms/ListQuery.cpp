/*
 * Converts a list's statement between marked lines and a ListQuery value. Parse looks for the
 * marker lines from the end backwards, OrderByColumn changes the ordering, and Render writes
 * everything out again from the inside: filter, wrapping, search lines, ordering. SetStatement
 * then gives a query the lines and binds the parameters.
 */
#include "forms/ListQuery.h"

#include "db/TQuery.h"
#include "db/TStrings.h"
#include "forms/StatementBuilder.h"

#include <stdexcept>

namespace StatementBuilder {

namespace {

// Lines writes these endings and columnOrderOf compares them exactly, leading blank included, so
// both sides must keep using the same constants.
const QString kAscending = QStringLiteral(" ASC /* ORDER ASC */");
const QString kDescending = QStringLiteral(" DESC /* ORDER DESC */");

// Index of the last line before `end` that is the marker (blanks around it allowed), or -1.
int lastMarkerLine(const QStringList& lines, const QString& marker, int end)
{
    for (int i = end - 1; i >= 0; --i)
        if (lines[i].trimmed() == marker) return i;
    return -1;
}

// The lines of a text, split as a query splits the text it is given.
QStringList linesOf(const QString& text)
{
    db::TStrings lines;
    lines.SetText(text);
    return lines.Lines();
}

// A line as a title click writes it, read back into its column and direction.
std::optional<ListOrder> columnOrderOf(const QString& line)
{
    static const QString orderBy = QStringLiteral("ORDER BY \"");
    // The match is exact in case and blanks. The " order by " that Filtered writes therefore fails
    // it and stays Written, to be rendered word for word.
    if (!line.startsWith(orderBy)) return std::nullopt;
    QString field;
    qsizetype at = orderBy.size();
    for (;; ++at) {
        // The line ended inside the quoted name, so it is not one of a title click.
        if (at >= line.size()) return std::nullopt;
        if (line[at] != QLatin1Char('"')) {
            field += line[at];
        } else if (at + 1 < line.size() && line[at + 1] == QLatin1Char('"')) {
            field += QLatin1Char('"');
            ++at;
        } else {
            break;
        }
    }
    const QString rest = line.mid(at + 1);
    if (field.isEmpty()) return std::nullopt;
    if (rest.isEmpty()) return ListOrder::ByColumn(field, ListOrder::Direction::Unmarked);
    if (rest == kAscending) return ListOrder::ByColumn(field, ListOrder::Direction::Ascending);
    if (rest == kDescending) return ListOrder::ByColumn(field, ListOrder::Direction::Descending);
    // Any other ending, such as a second column, is left to the caller to keep as Written, so that
    // nothing of it is lost.
    return std::nullopt;
}

}  // namespace

ListOrder ListOrder::ByColumn(const QString& field, Direction direction)
{
    ListOrder order;
    order.byColumn = true;
    order.field = field;
    order.direction = direction;
    return order;
}

ListOrder ListOrder::Written(const QStringList& lines)
{
    ListOrder order;
    order.written = lines;
    return order;
}

QStringList ListOrder::Lines() const
{
    if (!byColumn) return written;
    const QString suffix = direction == Direction::Ascending ? kAscending : direction == Direction::Descending ? kDescending : QString();
    return {QStringLiteral("ORDER BY ") + QuotedName(field) + suffix};
}

ListQuery ListQuery::Filtered(const QString& statement, const ListFilter& filter, const QString& orderItems, std::vector<BoundValue> parameters)
{
    ListQuery query;
    // The whole text is one element even if it holds line breaks; Render splits it once the filter
    // is around it.
    query.statement = QStringList{statement};
    query.filter = filter;
    if (!orderItems.isEmpty()) query.order = ListOrder::Written({QStringLiteral(" order by ") + orderItems});
    query.parameters = std::move(parameters);
    return query;
}

ListQuery ListQuery::Searched(const QStringList& head)
{
    ListQuery query;
    query.statement = head;
    // Empty but set: Render then writes the WHERE marker with no lines under it, whereas an unset
    // search writes no marker. The empty ordering below works the same way.
    query.search = QStringList();
    query.order = ListOrder::Written({});
    return query;
}

ListQuery ListQuery::Parse(const QStringList& lines)
{
    ListQuery query;
    const int order = lastMarkerLine(lines, OrderByMarker, int(lines.size()));
    // Without an ORDER BY marker, a WHERE marker is not looked for and stays an ordinary line of
    // the statement.
    if (order < 0) {
        query.statement = lines;
        return query;
    }
    const QStringList after = lines.mid(order + 1);
    // Only a single line can be a title click's ordering; two or more are kept as Written.
    const std::optional<ListOrder> column = after.size() == 1 ? columnOrderOf(after.first()) : std::nullopt;
    query.order = column ? *column : ListOrder::Written(after);
    // A WHERE marker counts only before the ordering: the search's lines lie between the two.
    const int where = lastMarkerLine(lines, WhereMarker, order);
    if (where < 0) {
        query.statement = lines.mid(0, order);
    } else {
        query.statement = lines.mid(0, where);
        // With the markers at 3 and 6 this takes 6 - 3 - 1 = 2 lines, those at 4 and 5.
        query.search = lines.mid(where + 1, order - where - 1);
    }
    return query;
}

ListQuery ListQuery::ParseSearched(const QStringList& lines)
{
    ListQuery query = Parse(lines);
    if (!query.search) throw std::logic_error("The statement has no WHERE marker line before an ORDER BY marker line");
    return query;
}

void ListQuery::OrderByColumn(const QString& field, ListOrder::Direction direction)
{
    // An ordering that is set but empty counts as ordered, so nothing is wrapped. After the first
    // click order is set, and further clicks, even on a statement parsed again, add no second
    // wrapper.
    if (!order) wrapped = true;
    order = ListOrder::ByColumn(field, direction);
}

ListOrder::Direction ListQuery::NextDirection(const QString& field) const
{
    // Names compare with case here. A column ordered Unmarked or Descending gets Ascending next.
    const bool ascendingHere = order && order->byColumn && order->field == field && order->direction == ListOrder::Direction::Ascending;
    return ascendingHere ? ListOrder::Direction::Descending : ListOrder::Direction::Ascending;
}

QString RenderedStatement::Text() const
{
    db::TStrings text;
    text.SetLines(Lines());
    return text.Text();
}

RenderedStatement Render(const ListQuery& query, Rendering rendering)
{
    RenderedStatement out;
    // Matters only under a filter; without one, Proof and Reading render the same lines.
    const bool proof = rendering == Rendering::Proof;
    if (query.filter) {
        QString text = QStringLiteral("SELECT * FROM ( ") + query.statement.join(QStringLiteral("\r\n")) + QStringLiteral(") X");
        const QString where = Combination(query.filter->criterion, query.filter->extraCondition).trimmed();
        if (!where.isEmpty()) text += QStringLiteral(" where ") + where + (proof ? QStringLiteral(" and 1 = 0") : QString());
        else if (proof) text += QStringLiteral(" where 1 = 0");
        // The joined text still holds the statement's own line breaks, so it is split into lines
        // again.
        out.body = linesOf(text);
    } else {
        out.body = query.statement;
    }
    if (query.wrapped) {
        // first() needs an element, so an empty statement gets a blank line to carry the opening
        // text.
        if (out.body.isEmpty()) out.body.append(QString());
        out.body.first().prepend(QStringLiteral("SELECT * FROM ("));
        // The closing parenthesis has its own line, so a "--" comment ending the statement cannot
        // swallow it.
        out.body.append(QStringLiteral(") X"));
    }
    // Added after the wrapping, so the search conditions stand outside the inline view.
    if (query.search) out.body << WhereMarker << *query.search;
    if (query.order) out.ordering = QStringList{OrderByMarker} + query.order->Lines();
    out.parameters = query.parameters;
    return out;
}

void SetStatement(db::TQuery& query, const RenderedStatement& statement)
{
    // The text goes in first, because the loop looks up by name the parameters it mentions.
    query.SQL().SetLines(statement.Lines());
    for (const BoundValue& bound : statement.parameters) {
        db::TParam& param = query.ParamByName(bound.name);
        param.SetDataType(bound.dataType);
        param.SetValue(bound.value);
    }
}

QStringList WrapAsInlineView(const QString& sql)
{
    // With no filter set, `sql` passes through as one element, whatever line breaks it holds.
    return Render(ListQuery::Searched({QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")")})).Lines();
}

}  // namespace StatementBuilder
