#pragma once
// A fresh company database with a TDatabase "Data_Base" attached to it: a file in a temporary
// folder, or, when ERP_TEST_BACKEND=postgresql, a database of its own on the server that
// ERP_TEST_PG_URI names, dropped at the end (also when the test fails).
#include "db/Connection.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/sqlite/Connection.h"

#include "ScratchDatabase.h"
#include "SeedSql.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

struct TestDatabase {
    static bool onServer() { return testsupport::onServer(); }

    QTemporaryDir dir;
    std::optional<testsupport::ServerDatabase> server;
    QString path;
    std::unique_ptr<db::Connection> connection;
    db::TDatabase database;

    TestDatabase()
    {
        if (onServer()) server.emplace();
        path = server ? server->address() : dir.filePath("empresa.db");
        connection = open();
        database.SetHandle(connection.get());
        if (server)
            for (const char* schema : {"kelba", "kelba_fis", "kelba_mat", "kelba_ven", "kelba_fin"})
                connection->execNative(QStringLiteral("CREATE SCHEMA %1").arg(QLatin1String(schema)));
    }

    // Another desktop on the same database.
    std::unique_ptr<db::Connection> open() const
    {
        if (onServer()) return db::openConnection(path);
        return db::sqlite::Connection::open(path);
    }

    // The embedded engine's own connection, for what only it has; null on the server.
    db::sqlite::Connection* sqlite() const { return dynamic_cast<db::sqlite::Connection*>(connection.get()); }

    // Runs seed SQL written in the embedded engine's form ("kelba_fis.item" quoted as one name,
    // Oracle's type names) on either engine.
    void seed(const QString& sql) const { connection->execNative(testsupport::seedSql(sql)); }

    void createSequence(const QString& name, qint64 startWith = 1) const
    {
        if (auto* file = sqlite()) file->createSequence(name, startWith);
        else connection->execNative(QStringLiteral("CREATE SEQUENCE %1 START WITH %2").arg(name).arg(startWith));
    }

    // An editor's save: the cached changes applied inside a transaction, rolled back when one
    // fails (the cache keeps them to be applied again), cleared once committed.
    void save(db::TQuery& q)
    {
        database.StartTransaction();
        try {
            q.ApplyUpdates();
            database.Commit();
        } catch (...) {
            database.Rollback();
            throw;
        }
        q.CommitUpdates();
    }

    // Runs one statement of the host's SQL and returns the first column of the first row as text.
    QString scalar(const QString& sql)
    {
        db::TQuery q;
        q.SQL().Add(sql);
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<no row>") : q.Fields(0).IsNull() ? QStringLiteral("<null>") : q.Fields(0).AsString();
    }
};
