/*
 * Reads back which column a list's statement orders by and shows it in the grid's title. Of lets
 * ListQuery::Parse find the ordering and reads freely written ORDER BY text itself; ShowOn passes
 * the result to the grid, or clears the arrow when there is none.
 */
#include "forms/ListOrdering.h"

#include "forms/ListQuery.h"

#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "ui/grid/TDBGrid.h"

namespace ListOrdering {

std::optional<Ordering> Of(const QStringList& lines)
{
    const std::optional<StatementBuilder::ListOrder> order = StatementBuilder::ListQuery::Parse(lines).order;
    if (!order) return std::nullopt;
    // An Unmarked direction counts as ascending.
    if (order->byColumn) return Ordering{order->field, order->direction == StatementBuilder::ListOrder::Direction::Descending};
    const QString text = order->written.join(QLatin1Char(' ')).trimmed();
    static const QString orderBy = QStringLiteral("ORDER BY");
    if (!text.startsWith(orderBy, Qt::CaseInsensitive)) return std::nullopt;
    const QString rest = text.mid(orderBy.size()).trimmed();

    Ordering ordering;
    qsizetype at = 0;
    if (rest.startsWith(QLatin1Char('"'))) {
        for (at = 1; at < rest.size(); ++at) {
            if (rest[at] != QLatin1Char('"')) {
                // Doubled quotes become one: "A""B" gives the field A"B.
                ordering.field += rest[at];
            } else if (at + 1 < rest.size() && rest[at + 1] == QLatin1Char('"')) {
                ordering.field += QLatin1Char('"');
                ++at;
            } else {
                break;
            }
        }
        ++at;
    } else {
        while (at < rest.size() && !rest[at].isSpace() && rest[at] != QLatin1Char(',')) ordering.field += rest[at++];
    }
    if (ordering.field.isEmpty()) return std::nullopt;
    // Takes the first word after the name, up to a comma: "NOME desc, X" gives "desc", while
    // "NOME, X desc" gives an empty word and so ascending.
    const QString direction = rest.mid(at).trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(','), 0, 0);
    ordering.descending = direction.compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0;
    return ordering;
}

void ShowOn(ui::TDBGrid* grid)
{
    if (!grid) return;
    db::TQuery* query = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
    // A missing dataset is treated like an unordered one, so an old arrow is removed.
    const std::optional<Ordering> ordering = query ? Of(query->SQL().Lines()) : std::nullopt;
    if (ordering)
        grid->SetSortIndicator(ordering->field, ordering->descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        grid->SetSortIndicator({}, Qt::AscendingOrder);
}

}  // namespace ListOrdering
