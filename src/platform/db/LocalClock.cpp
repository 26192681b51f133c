/*
 * Supplies the current local time, from a replacement clock while one is set, and converts between
 * QDateTime and day counts.
 */
#include "LocalClock.h"

#include <cmath>

namespace db {

namespace {

std::function<QDateTime()>& localClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

const QDateTime& zeroDate()
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

}  // namespace

QDateTime LocalNow() { return localClock() ? localClock()() : QDateTime::currentDateTime(); }

void SetLocalClock(std::function<QDateTime()> clock) { localClock() = std::move(clock); }

double DateTimeToDays(const QDateTime& value)
{
    const qint64 days = zeroDate().date().daysTo(value.date());
    return double(days) + double(value.time().msecsSinceStartOfDay()) / 86400000.0;
}

QDateTime DaysToDateTime(double days)
{
    const double whole = std::floor(days);
    // Rounds to the nearest millisecond: 1.5 gives 43200000, noon on 31 December 1899. A fraction
    // just under one may round to 86400000, which addMSecs carries into the next day.
    const qint64 ms = std::llround((days - whole) * 86400000.0);
    return QDateTime(zeroDate().date().addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

}  // namespace db
