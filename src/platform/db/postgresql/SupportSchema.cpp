#include "SupportSchema.h"

#include "Connection.h"
#include "SupportSchemaScript.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace db::postgresql {

namespace {

// The version the script installs: the number its erp_oracle.version() returns.
int scriptVersion()
{
    static const int version = [] {
        const QRegularExpression re(QStringLiteral("FUNCTION erp_oracle\\.version\\(\\)[^;]*'SELECT (\\d+)'"));
        return re.match(QString::fromUtf8(kSupportSchemaScript)).captured(1).toInt();
    }();
    return version;
}

int installedVersion(Connection& c)
{
    const Result r = c.runSimple("SELECT CASE WHEN to_regprocedure('erp_oracle.version()') IS NULL THEN 0 END");
    if (!PQgetisnull(r.get(), 0, 0)) return 0;
    return QByteArray(PQgetvalue(c.runSimple("SELECT erp_oracle.version()").get(), 0, 0)).toInt();
}

}  // namespace

void ensureSupportSchema(Connection& c)
{
    if (installedVersion(c) >= scriptVersion()) return;
    // Several desktops may open the same bare database at once: one installs, the others wait.
    c.runSimple("BEGIN; SELECT pg_advisory_xact_lock(hashtext('erp_oracle'))");
    try {
        if (installedVersion(c) < scriptVersion()) c.runSimple(kSupportSchemaScript);
        c.runSimple("COMMIT");
    } catch (...) {
        PQclear(PQexec(c.raw(), "ROLLBACK"));
        throw;
    }
}

}  // namespace db::postgresql
