#pragma once
// Moving values between QVariant and the engine, the way the host database sees them.
#include <QString>
#include <QVariant>

struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace db::engine {

// Dates travel as ISO text, which sorts and compares correctly as text.
QString dateTimeText(const QDateTime& value);
// Binds with the host database's rule that an empty text is NULL.
int bindValue(sqlite3_stmt* st, int index, const QVariant& value);
QVariant fromValue(sqlite3_value* value);
void setResult(sqlite3_context* ctx, const QVariant& value);
// A number written as the host database writes it: 12 not 12.0, .5 not 0.5.
QString numberText(double value);
// Text of any value for text functions (UPPER, LIKE, ||): numbers as above, Null as null.
QVariant oracleText(const QVariant& value);

}  // namespace db::engine
