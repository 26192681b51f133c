#pragma once
// The clock of the computer the user sits at (the server's clock is SYSDATE). Tests freeze it.
#include <QDateTime>

#include <functional>

namespace db {

QDateTime LocalNow();
// Null: the real clock again.
void SetLocalClock(std::function<QDateTime()> clock);

// Dates as day counts with fractions since 30 December 1899, the host's way of holding them.
double DateTimeToDays(const QDateTime& value);
QDateTime DaysToDateTime(double days);

}  // namespace db
