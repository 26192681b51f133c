#include "ui/grid/RecordCount.h"

#include "db/Connection.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/dialect/CountStatement.h"

namespace ui {

namespace {

// The count of `counted` (a statement over the dataset's own) run with the dataset's parameters.
int countWith(db::TQuery& DataSet, const QString& counted)
{
    db::TQuery count(nullptr, QStringLiteral("Q_Contagem"));
    count.DatabaseName = DataSet.DatabaseName;
    db::Connection& connection = DataSet.Database()->connection();
    count.SQL().SetText(db::dialect::countStatement(counted, [&](const QString& table) { return connection.uniqueKeys(table); }));
    for (int i = 0; i < DataSet.Params().Count(); ++i) {
        const db::TParam& param = DataSet.Params().Items(i);
        if (db::TParam* same = count.Params().FindParam(param.Name())) *same = param;
    }
    count.Open();
    return count.Fields(0).AsInteger();
}

}  // namespace

int CountRecords(db::TQuery& DataSet)
{
    if (DataSet.AllFetched()) return DataSet.LoadedCount();
    // A record being inserted is not in the database yet.
    return countWith(DataSet, DataSet.SQL().Text()) + (DataSet.State() == db::TDataSetState::Insert ? 1 : 0);
}

int CountRecordsWhere(db::TQuery& DataSet, const QString& condition)
{
    return countWith(DataSet, QStringLiteral("SELECT * FROM (\n%1\n) WHERE %2").arg(DataSet.SQL().Text(), condition));
}

}  // namespace ui
