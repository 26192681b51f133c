#pragma once
// One open company database file (the SQLite engine). Every schema of the host database lives in this one file, so one
// transaction spans them all. Tables are named with their schema ("kelba_fis.classificacao_fiscal"),
// package functions with schema and package ("kelba.pkg_kelba.get_empresa"); the dialect layer turns
// the host's Oracle SQL into statements over those names.
#include "../Connection.h"
#include "../LruCache.h"
#include "../dialect/TranslationCache.h"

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

namespace db::dialect { struct Translation; }

namespace db::sqlite {

class Connection;

// A prepared statement lent by a connection: reset, unbound and given back to the connection's
// cache when the lease ends (or finalized, when it was a private copy or has left the cache).
struct StatementReturn {
    Connection* connection = nullptr;
    QString sql;   // the cache key
    bool owned = false;
    void operator()(sqlite3_stmt* st) const;
};
using StatementLease = std::unique_ptr<sqlite3_stmt, StatementReturn>;

// A reading connection lent to a half-read result; it goes back to its owner's pool when the
// result is done with it, or is closed when the owner has gone.
struct ReaderReturn {
    std::weak_ptr<std::vector<std::unique_ptr<Connection>>> pool;
    void operator()(Connection* reader) const;
};
using ReaderLease = std::unique_ptr<Connection, ReaderReturn>;

class Connection final : public db::Connection {
public:
    struct Options {
        QString vfs;                 // empty: the default file system
        int busyTimeoutMs = 5000;    // how long a save waits for another desktop's write lock
        bool createIfMissing = true;
    };

    // A server-side function or procedure. Throwing EDatabaseError (or any std::exception) makes
    // the calling statement fail with that message.
    using Function = std::function<QVariant(Connection&, const QVariantList& args)>;
    // A table function: given its arguments, the source of the rows it yields, asked for one row
    // at a time as the calling statement steps (false when there are no more), so that a function
    // that filters a large table holds the row it is on, never the table.
    using TableRows = std::function<bool(QVariantList& row)>;
    using TableFunction = std::function<TableRows(Connection&, const QVariantList& args)>;
    // Run on every connection right after it opens (the host database installs its services here).
    using Installer = std::function<void(Connection&)>;

    static std::unique_ptr<Connection> open(const QString& path, const Options& options);
    static std::unique_ptr<Connection> open(const QString& path) { return open(path, Options{}); }
    ~Connection() override;

    QString backend() const override { return QStringLiteral("sqlite"); }
    Capabilities capabilities() const override { return {}; }
    QString target() const override { return path_; }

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
    qint64 nextValue(const QString& name) override;
    std::vector<QStringList> uniqueKeys(const QString& table) override;

    // Session state of the server-side packages (company, user, replication mode...).
    // Shared with the connection's readers, so that a list read by one of them sees the session.
    QVariant sessionValue(const QString& key) const { return session_->value(key.toLower()); }
    void setSessionValue(const QString& key, const QVariant& value) { session_->insert(key.toLower(), value); }

    // --- transactions ---------------------------------------------------------------------
    bool inTransaction() const override { return inTransaction_; }
    void startTransaction() override;   // BEGIN IMMEDIATE: takes the write lock or waits busyTimeoutMs
    void commit() override;
    void rollback() override;
    void setRelaxedDurability(bool relaxed) override;
    void durabilityBarrier() override;

    // --- statements -----------------------------------------------------------------------
    // Translates once per statement text and prepares once per translated text; both caches keep
    // the most recently used texts only.
    // The statement is reset and unbound when the returned object goes away. `numericParams`
    // names (lower case) the parameters that will hold numbers.
    Statement prepare(const QString& oracleSql, const QSet<QString>& numericParams = {}) override;
    // Compiled under an authorizer: see leaseReadOnly.
    Statement prepareReadOnly(const QString& oracleSql, const QString& ownStatement, const QSet<QString>& numericParams = {}) override;
    void execNative(const QString& sql) override;
    void execDdl(const QString& oracleDdl) override;

    // Raises EDBEngineError with the engine's message for result code `rc`, and what it names.
    [[noreturn]] void fail(int rc, const QString& context = {}) const;

    // A result read on demand keeps a read transaction open until it is read to the end. It gets a
    // connection of its own, so that this connection's transactions neither wait for it nor cut it
    // short (a rollback aborts the statements still reading on its connection), and so that other
    // reads here see the latest data. Lent only outside a transaction: inside one, a read must see
    // the transaction's own changes. Null when this connection has no file to share.
    ReaderLease lendReader();

    // A prepared statement for engine SQL, from the cache unless that one is in use.
    StatementLease lease(const QString& sql);
    // A statement of its own for engine SQL, compiled under an authorizer that lets it read only
    // the tables `ownSql` reads and call only the functions `ownSql` calls and the pure ones; it
    // can write nothing. Raises EDBEngineError ("not authorized") otherwise.
    StatementLease leaseReadOnly(const QString& sql, const QString& ownSql);
    // How many statement texts the caches hold (translated, prepared).
    size_t translationsCached() const { return translations_.size(); }
    size_t statementsPrepared() const { return prepared_.size(); }

private:
    Connection(sqlite3* db, const QString& path, const Options& options);
    void setUp();
    // Translates against this connection's functions; translation() keeps the result.
    std::unique_ptr<dialect::Translation> translateNow(const QString& oracleSql, const QSet<QString>& numericParams) const;
    std::shared_ptr<const dialect::Translation> translation(const QString& oracleSql, const QSet<QString>& numericParams);
    friend struct StatementReturn;
    void giveBack(sqlite3_stmt* st, const QString& sql, bool owned);
    void runNative(const char* sql);

    sqlite3* db_;
    QString path_;
    Options options_;
    bool inTransaction_ = false;
    bool relaxed_ = false;
    std::shared_ptr<QHash<QString, QVariant>> session_ = std::make_shared<QHash<QString, QVariant>>();
    QHash<QString, qint64> sequencesTaken_;   // high-water marks taken inside the open transaction
    struct Prepared {
        sqlite3_stmt* st;
        bool lent;
    };
    dialect::TranslationCache translations_;
    LruCache<Prepared> prepared_{256};
    std::shared_ptr<std::vector<std::unique_ptr<Connection>>> readers_ =
        std::make_shared<std::vector<std::unique_ptr<Connection>>>();
    // Every function created here, to be created again on each reader (the installers' ones too:
    // one created later under the same name replaces theirs here, and must there as well).
    std::vector<std::function<void(Connection&)>> registrations_;
    size_t registrationsReplayed_ = 0;   // on a reader: how many of its owner's it has created
    QStringList functions_;
    QStringList tableFunctions_;
};

}  // namespace db::sqlite
