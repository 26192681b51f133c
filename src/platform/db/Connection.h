#pragma once
// One open connection to a company database, whatever engine keeps it: an SQLite file on this
// desktop or a PostgreSQL server shared by many. The datasets and the screens see only this.
// Statements are written in the host's Oracle SQL; each engine translates them for itself.
#include "Capabilities.h"
#include "Exceptions.h"
#include "Statement.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db {

class Connection {
public:
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "sqlite" or "postgresql", for messages; code that depends on the engine asks capabilities().
    virtual QString backend() const = 0;
    virtual Capabilities capabilities() const = 0;
    // What it was opened on: the file, or the server's address without its password.
    virtual QString target() const = 0;

    // --- transactions ---------------------------------------------------------------------
    virtual bool inTransaction() const = 0;
    // Waits for another desktop's locks as long as the engine's timeout allows, then raises
    // EDBEngineError of kind LockTimeout.
    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Long runs that commit row by row may relax durability and must end with durabilityBarrier().
    virtual void setRelaxedDurability(bool relaxed) = 0;
    virtual void durabilityBarrier() = 0;

    // --- statements -----------------------------------------------------------------------
    // Translated and prepared once per text (the engines cache the most recent ones). The statement
    // is reset and unbound when the returned object goes away. `numericParams` names (lower case)
    // the parameters that will hold numbers.
    virtual Statement prepare(const QString& oracleSql, const QSet<QString>& numericParams = {}) = 0;
    // A statement run for reading on a user's behalf, `ownStatement` being the statement it wraps
    // (a list with the conditions a user typed): it changes nothing. The server reads it in a
    // read-only transaction; the embedded engine refuses it when it would write, read a table that
    // `ownStatement` does not read, or call a function other than those `ownStatement` calls and
    // the pure ones.
    virtual Statement prepareReadOnly(const QString& oracleSql, const QString& ownStatement, const QSet<QString>& numericParams = {}) = 0;
    // Runs the engine's own SQL (schema creation, maintenance). Not translated.
    virtual void execNative(const QString& sql) = 0;
    // Runs one schema change written in the host's dialect, as the engine spells it (dialect/Ddl.h).
    virtual void execDdl(const QString& oracleDdl) = 0;
    // Sequences: a value once handed out is never handed out again, even when the transaction
    // that asked for it rolls back, and whichever desktop asks.
    virtual qint64 nextValue(const QString& sequence) = 0;
    // The column sets (upper case) of the table's unique keys, its primary key among them, as the
    // engine's catalog holds them; `table` is named as the host's statements name it (SCHEMA.TABLE).
    // A key whose rows may repeat (a partial index, an expression, a deferred check) is left out.
    virtual std::vector<QStringList> uniqueKeys(const QString& table) = 0;

    // The clock behind SYSDATE: the desktop's. Tests may freeze it.
    QDateTime now() const;
    static void setClock(std::function<QDateTime()> clock);

protected:
    Connection() = default;
};

// Opens the database `target` names: a `postgresql://` (or `postgres://`) address is a server,
// anything else an SQLite file, which must exist.
std::unique_ptr<Connection> openConnection(const QString& target);
bool isServerAddress(const QString& target);
// A server address written as keywords and values ("host=... dbname=..."): libpq reads it, but it
// is no postgresql:// address, so it would be taken for a file's name.
bool isKeywordValueAddress(const QString& target);
// `target` as messages show it: a server address without its password, however it was written; a
// file's path as it is.
QString shownTarget(const QString& target);

}  // namespace db
