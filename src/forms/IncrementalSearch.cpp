#include "forms/IncrementalSearch.h"

#include "forms/ListQuery.h"
#include "forms/StatementBuilder.h"

#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "ui/grid/TDBGrid.h"

#include <QApplication>

namespace IncrementalSearch {

namespace {

// The list's statement without its ordering, wrapped so that the ordered column can be named.
QString unordered(const db::TQuery& list)
{
    const QStringList lines = StatementBuilder::Render(StatementBuilder::ListQuery::Parse(list.SQL().Lines())).body;
    return QStringLiteral("(\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n) L");
}

// A query on the list's database with the list's parameters.
void prepare(db::TQuery& query, db::TQuery& list, const QString& text)
{
    query.DatabaseName = list.DatabaseName;
    query.SQL().SetText(text);
    for (int i = 0; i < list.Params().Count(); ++i) {
        const db::TParam& param = list.Params().Items(i);
        if (db::TParam* same = query.Params().FindParam(param.Name())) *same = param;
    }
}

}  // namespace

int FirstRecordBeginningWith(db::TQuery& list, const ListOrdering::Ordering& ordering, const QString& typed)
{
    if (typed.isEmpty()) return 0;
    const QString column = StatementBuilder::QuotedName(ordering.field);
    const QString from = unordered(list);

    // The value the first matching record holds: the least in ascending order, the greatest in
    // descending order.
    db::TQuery first(nullptr, QStringLiteral("Q_BuscaIncremental"));
    prepare(first, list,
            QStringLiteral("SELECT %1(%2) VALOR FROM %3\n WHERE SUBSTR(UPPER(%2), 1, %4) = :PREFIXO_DIGITADO")
                .arg(ordering.descending ? QStringLiteral("MAX") : QStringLiteral("MIN"), column, from)
                .arg(typed.size()));
    first.ParamByName(QStringLiteral("PREFIXO_DIGITADO")).SetAsString(typed.toUpper());
    first.Open();
    if (first.Fields(0).IsNull()) return 0;

    // The records before it. Empty values come last in ascending order and first in descending order.
    db::TQuery before(nullptr, QStringLiteral("Q_BuscaIncrementalPosicao"));
    prepare(before, list,
            ordering.descending ? QStringLiteral("SELECT COUNT(*) FROM %1\n WHERE %2 > :VALOR_ACHADO OR %2 IS NULL").arg(from, column)
                                : QStringLiteral("SELECT COUNT(*) FROM %1\n WHERE %2 < :VALOR_ACHADO").arg(from, column));
    db::TParam& found = before.ParamByName(QStringLiteral("VALOR_ACHADO"));
    found.SetDataType(first.Fields(0).DataType());
    found.SetValue(first.Fields(0).AsVariant());
    before.Open();
    return before.Fields(0).AsInteger() + 1;
}

void Search(ui::TDBGrid* grid, const QString& typed, const std::function<void(const ui::TColumn&)>& orderBy)
{
    db::TQuery* list = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
    if (!list || !list->Active()) return;
    if (grid->SortColumn() < 0) {
        const int current = grid->SelectedIndex();
        if (current >= int(grid->Columns().size())) return;
        // A copy: reopening the list rebuilds the grid's columns.
        const ui::TColumn column = grid->Columns()[size_t(current)];
        orderBy(column);
    }
    const std::optional<ListOrdering::Ordering> ordering = ListOrdering::Of(list->SQL().Lines());
    if (ordering) GoTo(*list, *ordering, typed);
}

void GoTo(db::TQuery& list, const ListOrdering::Ordering& ordering, const QString& typed)
{
    const int record = FirstRecordBeginningWith(list, ordering, typed);
    if (record > 0)
        list.SetRecNo(record);
    else
        QApplication::beep();
}

}  // namespace IncrementalSearch
