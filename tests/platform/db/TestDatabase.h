#pragma once
// A fresh company database file in a temporary folder, with a TDatabase "Data_Base" attached to it.
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/sqlite/Connection.h"

#include <QTemporaryDir>

#include <memory>

struct TestDatabase {
    QTemporaryDir dir;
    QString path = dir.filePath("empresa.db");
    std::unique_ptr<db::sqlite::Connection> connection = db::sqlite::Connection::open(path);
    db::TDatabase database;

    TestDatabase() { database.SetHandle(connection.get()); }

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
