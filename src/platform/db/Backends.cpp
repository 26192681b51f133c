// Which engine keeps a database, from how it is named.
#include "Connection.h"
#include "ServerEngine.h"
#include "sqlite/Connection.h"

#include <QUrl>

namespace db {

std::unique_ptr<Connection> openConnection(const QString& target)
{
    if (isServerAddress(target)) return serverEngine().open(target);
    sqlite::Connection::Options options;
    options.createIfMissing = false;
    return sqlite::Connection::open(target, options);
}

bool isKeywordValueAddress(const QString& target)
{
    return !isServerAddress(target) && target.contains(QLatin1Char('=')) && !serverEngine().shownAddress(target).isEmpty();
}

QString shownTarget(const QString& target)
{
    if (isKeywordValueAddress(target)) return serverEngine().shownAddress(target);
    if (!isServerAddress(target)) return target;
    const QString shown = serverEngine().shownAddress(target);
    // An address libpq cannot read: its scheme and host at most.
    return shown.isEmpty() ? QUrl(target).toDisplayString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery) : shown;
}

}  // namespace db
