#pragma once
// A fresh host database of the latest schema (services installed, no demo data) on the engine the
// test runs on: a file in a temporary folder, or a database of its own on the test server, made from
// a template that the first test of the run migrates.
#include "HostDb.h"
#include "PgMigrations.h"
#include "ScratchDatabase.h"
#include "Schema.h"
#include "db/Connection.h"
#include "db/sqlite/Connection.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

// The name of a database on the test server that holds the latest schema and nothing else: the
// first test that asks migrates it; the others copy it, which is much faster than migrating.
inline QString hostTemplate()
{
    const QString name = QStringLiteral("erp_host_template_%1").arg(hostdb::latestSchemaVersion());
    const std::unique_ptr<db::Connection> admin = db::openConnection(testsupport::serverAddress());
    // Test programs run side by side: one migrates, the others wait for it.
    admin->execNative(QStringLiteral("SELECT pg_advisory_lock(730001)"));
    try {
        db::Statement exists = admin->prepare(QStringLiteral("select count(*) from pg_database where datname = :name"));
        exists.bind(QStringLiteral("name"), name);
        if (exists.query().at(0, 0).toInt() == 0) {
            // Built under another name and renamed when complete, so that a run killed half-way
            // leaves no half-migrated template behind.
            testsupport::ServerDatabase building;
            hostdb::upgradePgDatabase(building.address());
            building.renameTo(name);
        }
    } catch (...) {
        admin->execNative(QStringLiteral("SELECT pg_advisory_unlock(730001)"));
        throw;
    }
    admin->execNative(QStringLiteral("SELECT pg_advisory_unlock(730001)"));
    return name;
}

struct TestHostDatabase {
    QTemporaryDir dir;
    std::optional<testsupport::ServerDatabase> server;
    QString target;   // the file, or the server address
    std::unique_ptr<db::Connection> conn;

    TestHostDatabase()
    {
        hostdb::install();
        if (testsupport::onServer()) {
            server.emplace(hostTemplate());
            target = server->address();
            conn = db::openConnection(target);
        } else {
            target = dir.filePath(QStringLiteral("empresa.db"));
            auto file = db::sqlite::Connection::open(target);
            hostdb::upgradeSchema(*file);
            conn = std::move(file);
        }
    }

    // Another desktop on the same database.
    std::unique_ptr<db::Connection> open() const { return db::openConnection(target); }

    // The embedded engine's own connection, for what only it has; null on the server.
    db::sqlite::Connection* sqlite() const { return dynamic_cast<db::sqlite::Connection*>(conn.get()); }
};
