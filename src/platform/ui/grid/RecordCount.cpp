#include "ui/grid/RecordCount.h"

#include "db/TQuery.h"
#include "db/dialect/CountStatement.h"

namespace ui {

int CountRecords(db::TQuery& DataSet)
{
    if (DataSet.AllFetched()) return DataSet.LoadedCount();
    db::TQuery count(nullptr, QStringLiteral("Q_Contagem"));
    count.DatabaseName = DataSet.DatabaseName;
    count.SQL().SetText(db::dialect::countStatement(DataSet.SQL().Text()));
    for (int i = 0; i < DataSet.Params().Count(); ++i) {
        const db::TParam& param = DataSet.Params().Items(i);
        if (db::TParam* same = count.Params().FindParam(param.Name())) *same = param;
    }
    count.Open();
    // A record being inserted is not in the database yet.
    return count.Fields(0).AsInteger() + (DataSet.State() == db::TDataSetState::Insert ? 1 : 0);
}

}  // namespace ui
