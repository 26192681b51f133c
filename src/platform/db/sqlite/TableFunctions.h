#pragma once
// Table functions (FROM TABLE(pkg.fn(:a, :b))) as SQLite eponymous virtual tables whose hidden
// columns take the arguments.
#include "Connection.h"

namespace db::sqlite {
void createTableFunction(Connection& connection, const QString& name, const QStringList& columns, int nArgs,
                         Connection::TableFunction fn);
}  // namespace db::sqlite
