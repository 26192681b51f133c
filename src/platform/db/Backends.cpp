// Which engine keeps a database, from how it is named.
#include "Connection.h"
#include "sqlite/Connection.h"

namespace db {

std::unique_ptr<Connection> openConnection(const QString& target)
{
    if (isServerAddress(target))
        throw EDatabaseError(QStringLiteral("Cannot connect to %1: this build has no PostgreSQL engine").arg(target.section(QLatin1Char('@'), -1)));
    sqlite::Connection::Options options;
    options.createIfMissing = false;
    return sqlite::Connection::open(target, options);
}

}  // namespace db
