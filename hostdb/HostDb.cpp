/*
 * Gives the SQLite connection class one installer, which registers the session, role, error
 * message, CEST, NCM, accounting and change history services on the connection it receives.
 */
#include "HostDb.h"

#include "Services.h"
#include "db/sqlite/Connection.h"

namespace hostdb {

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    db::sqlite::Connection::registerInstaller(QStringLiteral("hostdb"), [](db::sqlite::Connection& conn) {
        registerSessionServices(conn);
        registerRoleServices(conn);
        registerErrorMessages(conn);
        registerCestDivergence(conn);
        registerNcmPackage(conn);
        registerAccounting(conn);
        registerChangeHistory(conn);
    });
}

}  // namespace hostdb
