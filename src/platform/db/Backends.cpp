// Which engine keeps a database, from how it is named.
#include "Connection.h"
#include "postgresql/Connection.h"
#include "sqlite/Connection.h"

namespace db {

std::unique_ptr<Connection> openConnection(const QString& target)
{
    if (isServerAddress(target)) return postgresql::Connection::open(target);
    sqlite::Connection::Options options;
    options.createIfMissing = false;
    return sqlite::Connection::open(target, options);
}

}  // namespace db
