#pragma once
// One open company database file. Every schema of the host database lives in this one file, so one
// transaction spans them all. Tables are named with their schema ("kelba_fis.classificacao_fiscal"),
// package functions with schema and package ("kelba.pkg_kelba.get_empresa"); the dialect layer turns
// the host's Oracle SQL into statements over those names.
#include "../Exceptions.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Statement;
namespace dialect { struct Translation; }

class Connection {
public:
    struct Options {
        QString vfs;                 // empty: the default file system
        int busyTimeoutMs = 5000;    // how long a save waits for another desktop's write lock
        bool createIfMissing = true;
    };

    // A server-side function or procedure. Throwing EDatabaseError (or any std::exception) makes
    // the calling statement fail with that message.
    using Function = std::function<QVariant(Connection&, const QVariantList& args)>;
    // A table function: given its arguments, the rows it yields (one QVariantList per row).
    using TableFunction = std::function<std::vector<QVariantList>(Connection&, const QVariantList& args)>;
    // Run on every connection right after it opens (the host database installs its services here).
    using Installer = std::function<void(Connection&)>;

    static std::unique_ptr<Connection> open(const QString& path, const Options& options);
    static std::unique_ptr<Connection> open(const QString& path) { return open(path, Options{}); }
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Installers registered here run on every connection opened afterwards, in registration order.
    static void registerInstaller(const QString& name, Installer installer);

    const QString& path() const { return path_; }
    sqlite3* raw() const { return db_; }

    // --- server-side objects --------------------------------------------------------------
    // `oracleName` is written as the statements call it ("kelba.pkg_kelba.get_empresa"); names
    // compare without case. nArgs -1 accepts any count.
    void createFunction(const QString& oracleName, int nArgs, Function fn);
    // A table function usable as FROM TABLE(name(args)); `columns` are its output columns.
    void createTableFunction(const QString& oracleName, const QStringList& columns, int nArgs,
                             TableFunction fn);
    bool hasFunction(const QString& oracleName) const;
    bool hasTableFunction(const QString& oracleName) const;

    // Sequences: a value once handed out is never handed out again, even when the transaction
    // that asked for it rolls back.
    void createSequence(const QString& name, qint64 startWith = 1);
    bool hasSequence(const QString& name) const;
    qint64 nextValue(const QString& name);

    // Session state of the server-side packages (company, user, replication mode...).
    QVariant sessionValue(const QString& key) const { return session_.value(key.toLower()); }
    void setSessionValue(const QString& key, const QVariant& value) { session_.insert(key.toLower(), value); }

    // --- transactions ---------------------------------------------------------------------
    bool inTransaction() const { return inTransaction_; }
    void startTransaction();   // BEGIN IMMEDIATE: takes the write lock or waits busyTimeoutMs
    void commit();
    void rollback();
    // Long runs that commit row by row may relax durability and must end with durabilityBarrier().
    void setRelaxedDurability(bool relaxed);
    void durabilityBarrier();

    // --- statements -----------------------------------------------------------------------
    // Translates once per statement text (cached) and prepares once per translated text (cached).
    // The statement is reset and unbound when the returned object goes away. `numericParams`
    // names (lower case) the parameters that will hold numbers.
    Statement prepare(const QString& oracleSql, const QSet<QString>& numericParams = {});
    // Runs plain engine SQL (schema creation, maintenance). Not translated.
    void execNative(const QString& sql);
    // The clock behind SYSDATE. Tests may freeze it.
    QDateTime now() const;
    static void setClock(std::function<QDateTime()> clock);

    // Raises EDBEngineError with the engine's message for result code `rc`.
    [[noreturn]] void fail(int rc, const QString& context = {}) const;

private:
    Connection(sqlite3* db, const QString& path, const Options& options);
    friend class Statement;
    void setUp();
    // Translates against this connection's functions; translation() keeps the result.
    std::unique_ptr<dialect::Translation> translateNow(const QString& oracleSql, const QSet<QString>& numericParams) const;
    const dialect::Translation& translation(const QString& oracleSql, const QSet<QString>& numericParams);
    // A prepared statement for engine SQL, from the cache unless that one is in use.
    sqlite3_stmt* acquire(const QString& sql, bool& owned);
    void release(sqlite3_stmt* st, bool owned);
    void runNative(const char* sql);

    sqlite3* db_;
    QString path_;
    Options options_;
    bool inTransaction_ = false;
    bool relaxed_ = false;
    QHash<QString, QVariant> session_;
    QHash<QString, qint64> sequencesTaken_;   // high-water marks taken inside the open transaction
    std::unordered_map<QString, std::unique_ptr<dialect::Translation>> translations_;
    std::unordered_map<QString, sqlite3_stmt*> prepared_;
    QStringList functions_;
    QStringList tableFunctions_;
};

}  // namespace db
