#pragma once
// How many records an open dataset holds, without reading the rows it has not read yet.
#include <QString>

namespace db {
class TQuery;
}

namespace ui {

// The records read so far when the dataset has read them all; otherwise the database counts the
// rows of the dataset's statement, with its parameters.
int CountRecords(db::TQuery& DataSet);
// The rows of the dataset's statement that meet `condition` (written over its result columns),
// counted by the database whatever the dataset has read.
int CountRecordsWhere(db::TQuery& DataSet, const QString& condition);

}  // namespace ui
