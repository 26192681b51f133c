/*
 * Holds what the engines share: one replaceable clock for all connections, and the address test by
 * prefix.
 */
#include "Connection.h"

namespace db {

namespace {

std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> c;
    return c;
}

}  // namespace

Connection::~Connection() = default;

QDateTime Connection::now() const
{
    // An empty function means the desktop's time, so setClock({}) undoes a frozen clock.
    return clock() ? clock()() : QDateTime::currentDateTime();
}

void Connection::setClock(std::function<QDateTime()> c) { clock() = std::move(c); }

bool isServerAddress(const QString& target)
{
    return target.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || target.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

}  // namespace db
