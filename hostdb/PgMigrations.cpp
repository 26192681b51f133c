#include "PgMigrations.h"

#include "db/Connection.h"
#include "db/TransactionGuard.h"

#include <QDir>
#include <QFile>

#include <map>

namespace hostdb {

namespace {

// Version -> the migration's file in the program's resources, named NNN_<what>.sql.
std::map<int, QString> migrations()
{
    std::map<int, QString> byVersion;
    const QDir dir(QStringLiteral(":/hostdb/postgresql"));
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files))
        byVersion.emplace(name.section(QLatin1Char('_'), 0, 0).toInt(), dir.filePath(name));
    return byVersion;
}

QString script(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::EDatabaseError(QStringLiteral("cannot read the migration %1").arg(path));
    return QString::fromUtf8(file.readAll());
}

int appliedVersion(db::Connection& conn)
{
    const db::ResultSet bookkeeping = conn.prepare(QStringLiteral(
        "select count(*) from information_schema.tables where table_schema = 'kelba' and table_name = 'schema_version'")).query();
    if (bookkeeping.at(0, 0).toInt() == 0)
        return 0;
    return conn.prepare(QStringLiteral("select nvl(max(version), 0) from kelba.schema_version")).query().at(0, 0).toInt();
}

}  // namespace

int latestPgSchemaVersion()
{
    const auto all = migrations();
    return all.empty() ? 0 : all.rbegin()->first;
}

int upgradePgDatabase(const QString& uri)
{
    const std::unique_ptr<db::Connection> conn = db::openConnection(uri);
    // Held until the connection closes: another desktop upgrading waits, then finds nothing to do.
    conn->execNative(QStringLiteral("select pg_advisory_lock(hashtext('kelba.schema_version'))"));
    const int from = appliedVersion(*conn);
    if (from > latestPgSchemaVersion())
        throw db::EDatabaseError(QStringLiteral("the database has schema version %1; this program knows up to %2")
                                     .arg(from)
                                     .arg(latestPgSchemaVersion()));
    for (const auto& [version, path] : migrations()) {
        if (version <= from)
            continue;
        db::TransactionGuard transaction(*conn);
        conn->execNative(script(path));
        transaction.Commit();
    }
    return from;
}

}  // namespace hostdb
