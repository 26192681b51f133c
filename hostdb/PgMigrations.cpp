#include "PgMigrations.h"

#include "Schema.h"
#include "db/Connection.h"

namespace hostdb {

int upgradePgDatabase(const QString& uri)
{
    const std::unique_ptr<db::Connection> conn = db::openConnection(uri);
    // Held until the connection closes: another desktop upgrading waits, then finds nothing to do.
    conn->execNative(QStringLiteral("select pg_advisory_lock(hashtext('kelba.schema_version'))"));
    return upgradeSchema(*conn);
}

}  // namespace hostdb
