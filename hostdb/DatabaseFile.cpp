/*
 * Creates, upgrades and opens SQLite database files. A create takes a lock, clears leftovers,
 * builds the schema and the optional demo rows in a uniquely named file beside the target, and
 * renames that file into place as its last step. Upgrading and opening work only on a file that
 * exists; opening also checks the schema version and refuses a file that needs an upgrade, while
 * upgrading reports the version before and after. Failures found here are thrown with a message
 * for the user.
 */
#include "DatabaseFile.h"

#include "HostDb.h"
#include "Schema.h"
#include "db/sqlite/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <stdexcept>

namespace hostdb {

namespace {

// SQLite keeps its write-ahead log, shared memory and rollback journal beside the database under
// these suffixes. A log left behind could be taken for that of a later file with the same name.
void removeDatabaseFiles(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// What a create of `path` that was killed half-way left beside it: only the names it builds under.
void removeStaleBuilds(const QString& path)
{
    const QFileInfo target(path);
    // The glob below also matches other names, so this pattern admits only six characters in place
    // of XXXXXX and SQLite's suffixes: shop.db.creating-a1B2c3-wal matches, shop.db.creating-old
    // does not.
    const QRegularExpression pattern(QStringLiteral("^%1\\.creating-[A-Za-z0-9]{6}(-wal|-shm|-journal)?$")
                                         .arg(QRegularExpression::escape(target.fileName())));
    QDir folder = target.absoluteDir();
    for (const QString& name : folder.entryList({target.fileName() + QStringLiteral(".creating-*")}, QDir::Files | QDir::Hidden))
        if (pattern.match(name).hasMatch())
            folder.remove(name);
}

}  // namespace

DemoReport createDatabaseFile(const QString& path, bool demo, const DemoOptions& options)
{
    if (QFileInfo::exists(path))
        throw std::runtime_error(QStringLiteral("%1 already exists; choose another name or remove it first")
                                     .arg(path)
                                     .toStdString());
    install();

    // One create of a file at a time; a lock left by a create that died is taken over.
    QLockFile lock(path + QStringLiteral(".creating.lock"));
    // Zero turns off expiry by age, so a long create keeps its lock; QLockFile still takes over
    // one whose process is gone.
    lock.setStaleLockTime(0);
    if (!lock.tryLock())
        throw std::runtime_error((lock.error() == QLockFile::LockFailedError
                                      ? QStringLiteral("%1 is being created by another program").arg(path)
                                      : QStringLiteral("cannot create a file beside %1").arg(path))
                                     .toStdString());
    // Needs the lock held: without it this could delete the build of a create still running.
    removeStaleBuilds(path);

    // Reserve a unique name beside the target, so the final rename stays on one file system.
    QTemporaryFile reserve(path + QStringLiteral(".creating-XXXXXX"));
    // The file must outlive this object, because the database is opened by name after the
    // reservation is closed.
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw std::runtime_error(QStringLiteral("cannot create a file beside %1: %2").arg(path, reserve.errorString()).toStdString());
    const QString building = reserve.fileName();
    reserve.close();

    DemoReport report;
    try {
        {
            auto conn = db::sqlite::Connection::open(building);
            upgradeSchema(*conn);
            if (demo)
                report = fillDemoData(*conn, options);
        }   // closing checkpoints the log into the file
        // Only the main file is renamed, so rows still in a separate log would be lost.
        if (QFileInfo::exists(building + QStringLiteral("-wal")))
            throw std::runtime_error("the database log was not merged into the file");
        // QFile::rename does not overwrite, so a file that appeared at the target since the first
        // check is kept and the create fails.
        if (!QFile::rename(building, path))
            throw std::runtime_error(QStringLiteral("cannot rename the new database to %1 (does it exist now?)")
                                         .arg(path)
                                         .toStdString());
    } catch (...) {
        removeDatabaseFiles(building);
        throw;
    }
    return report;
}

UpgradeResult upgradeDatabaseFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw std::runtime_error(QStringLiteral("%1 does not exist").arg(path).toStdString());
    install();
    db::sqlite::Connection::Options options;
    options.createIfMissing = false;
    auto conn = db::sqlite::Connection::open(path, options);
    adoptFileVersion(*conn);
    UpgradeResult result;
    result.from = upgradeSchema(*conn);
    result.to = schemaVersion(*conn);
    return result;
}

std::unique_ptr<db::Connection> openDatabaseFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw std::runtime_error(QStringLiteral("%1 does not exist").arg(path).toStdString());
    db::sqlite::Connection::Options options;
    options.createIfMissing = false;
    auto conn = db::sqlite::Connection::open(path, options);
    const int version = fileSchemaVersion(*conn);
    if (needsUpgrade(*conn, version))
        throw std::runtime_error(QStringLiteral("%1 has schema version %2; run \"erp-db upgrade %1\" first")
                                     .arg(path, QString::number(version))
                                     .toStdString());
    return conn;
}

}  // namespace hostdb
