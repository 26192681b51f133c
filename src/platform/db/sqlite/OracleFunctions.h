#pragma once
// Functions of the host database's SQL that SQLite lacks or does differently: UPPER and LOWER over
// every letter, case-sensitive LIKE, SUBSTR from position 0, TRUNC and TO_DATE over dates, and the
// concatenation that treats NULL as empty text.

#include <QByteArray>

namespace db::sqlite {
class Connection;
void registerOracleFunctions(Connection& connection);
// True for a function (its name in lower case) that only computes its result from its arguments:
// those registered here and the engine's own that translated statements call.
bool isPureFunction(const QByteArray& name);
}  // namespace db::sqlite
