#pragma once
// A named database connection, as the queries see it. It is either attached to a connection that
// somebody else opened (a host's handle) or opens one by itself from its parameters. Closing it
// only detaches from a handle it was given.
#include "Handle.h"
#include "TStrings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace db {

class TDatabase : public QObject {
    Q_OBJECT
public:
    explicit TDatabase(QObject* owner = nullptr, const QString& name = {});
    ~TDatabase() override;

    QString DatabaseName = QStringLiteral("Data_Base");
    // Connection parameters used when it opens a connection by itself: "PATH=<file>" for an SQLite
    // file, "PATH=postgresql://user@host:port/database" for a server.
    // They can only be changed while it is closed.
    TStrings& Params() { return params_; }

    // Attaches to a connection opened elsewhere; a null handle detaches.
    void SetHandle(DbHandle handle);
    DbHandle Handle() const { return handle_; }
    bool Connected() const { return handle_ != nullptr; }
    // Opens its own connection from Params ("PATH") when not attached, then runs AfterConnect.
    void Open();
    void Close();

    bool InTransaction() const;
    void StartTransaction();
    void Commit();
    void Rollback();

    std::function<void(TDatabase&)> AfterConnect;

    // The open TDatabase whose DatabaseName matches, without case; nullptr when none.
    static TDatabase* Find(const QString& databaseName);

    Connection& connection();   // raises when not connected

private:
    TStrings params_;
    DbHandle handle_ = nullptr;
    std::unique_ptr<Connection> own_;
};

}  // namespace db
