#pragma once
// Functions of the host database's SQL that SQLite lacks or does differently: UPPER and LOWER over
// every letter, case-sensitive LIKE, SUBSTR from position 0, TRUNC and TO_DATE over dates, and the
// concatenation that treats NULL as empty text.

namespace db::sqlite {
class Connection;
void registerOracleFunctions(Connection& connection);
}  // namespace db::sqlite
