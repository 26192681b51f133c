#pragma once
// Values as the host database writes them, whatever engine keeps them.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db::engine {

// Dates travel as ISO text, which sorts and compares correctly as text.
QString dateTimeText(const QDateTime& value);
// A number written as the host database writes it: 12 not 12.0, .5 not 0.5.
QString numberText(double value);
// Text of any value for text functions (UPPER, LIKE, ||): numbers as above, Null as null.
QVariant oracleText(const QVariant& value);

}  // namespace db::engine
