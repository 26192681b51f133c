/*
 * Creates, upgrades and opens a company database, choosing the engine by the form of the target: a
 * server address is handled here, and other targets go to the file functions. The keyword check
 * has to come before that choice, because such a target is not a server address and would fall
 * into the file branch. Creating and upgrading on a server share upgradePgDatabase, which opens a
 * connection of its own; opening migrates nothing there and throws when the schema does not fit.
 */
#include "HostDatabase.h"

#include "PgMigrations.h"
#include "Schema.h"
#include "db/Connection.h"
#include "db/Statement.h"

#include <stdexcept>

namespace hostdb {

void refuseKeywordValueAddress(const QString& target)
{
    if (db::isKeywordValueAddress(target))
        throw std::runtime_error(QStringLiteral("%1 is written as keywords and values: write it as an address, "
                                                "postgresql://USER@HOST:PORT/NAME (the password in ~/.pgpass or PGPASSWORD)")
                                     .arg(db::shownTarget(target))
                                     .toStdString());
}

DemoReport createDatabase(const QString& target, bool demo, const DemoOptions& options)
{
    refuseKeywordValueAddress(target);
    if (!db::isServerAddress(target)) return createDatabaseFile(target, demo, options);
    {
        // The inner block closes this connection before upgradePgDatabase opens its own.
        const std::unique_ptr<db::Connection> conn = db::openConnection(target);
        if (schemaVersion(*conn) > 0)
            throw std::runtime_error(
                QStringLiteral("%1 already holds a company database (use \"erp-db upgrade\")").arg(db::shownTarget(target)).toStdString());
    }
    upgradePgDatabase(target);
    DemoReport report;
    if (demo) {
        const std::unique_ptr<db::Connection> conn = db::openConnection(target);
        report = fillDemoData(*conn, options);
    }
    return report;
}

UpgradeResult upgradeDatabase(const QString& target)
{
    refuseKeywordValueAddress(target);
    if (!db::isServerAddress(target)) return upgradeDatabaseFile(target);
    UpgradeResult result;
    // The version found before migrating, so a database already up to date gives equal from and
    // to.
    result.from = upgradePgDatabase(target);
    result.to = latestSchemaVersion();
    return result;
}

std::unique_ptr<db::Connection> openDatabase(const QString& target)
{
    refuseKeywordValueAddress(target);
    if (!db::isServerAddress(target)) return openDatabaseFile(target);
    std::unique_ptr<db::Connection> conn = db::openConnection(target);
    const int version = schemaVersion(*conn);
    // Tested before needsUpgrade, so that an empty database is told to create, not to upgrade.
    if (version == 0)
        throw std::runtime_error(QStringLiteral("%1 holds no company database; run \"erp-db create %1\" first")
                                     .arg(db::shownTarget(target))
                                     .toStdString());
    if (needsUpgrade(*conn, version))
        throw std::runtime_error(QStringLiteral("%1 has schema version %2; run \"erp-db upgrade %1\" first")
                                     .arg(db::shownTarget(target), QString::number(version))
                                     .toStdString());
    return conn;
}

}  // namespace hostdb
