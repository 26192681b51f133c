#pragma once
// One connection to a company database on a PostgreSQL server (the server engine). The host's
// schemas are real schemas there; the host's Oracle SQL is translated for PostgreSQL once per text
// and prepared once per connection. The support schema erp_oracle is installed when missing.
#include "../Connection.h"
#include "../LruCache.h"
#include "../dialect/TranslationCache.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdio>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db::dialect { struct Translation; struct SqlStep; }

namespace db::postgresql {

class Connection;

struct ResultFree {
    void operator()(pg_result* r) const;
};
using Result = std::unique_ptr<pg_result, ResultFree>;

// A reading connection lent to a half-read result; back to its owner's pool when the result is
// done with it (or closed, when the owner has gone or the reader is broken).
struct ReaderReturn {
    std::weak_ptr<std::vector<std::unique_ptr<Connection>>> pool;
    void operator()(Connection* reader) const;
};
using ReaderLease = std::unique_ptr<Connection, ReaderReturn>;

// Values bound to one run of a statement, in libpq's text form (a null pointer is NULL).
struct BoundValues {
    std::vector<QByteArray> texts;
    std::vector<bool> isNull;
    std::vector<unsigned> types;   // type oids; 0 lets the server infer the type
};

// A result read on demand as it opens: the reader that holds its cursor, and its first rows.
struct OpenedCursor {
    ReaderLease reader;
    Result firstRows;
};

// `address` as messages may show it, postgresql://USER@HOST:PORT/NAME: without its password, wherever
// it was written (user information, ?password=, a password= keyword). Empty when libpq would not read
// it as an address.
QString shownAddress(const QString& address);

class Connection final : public db::Connection {
public:
    // `address` is a postgresql:// URI as libpq reads it; an `options` parameter may set
    // lock_timeout (5 s otherwise).
    static std::unique_ptr<Connection> open(const QString& address);
    ~Connection() override;

    QString backend() const override { return QStringLiteral("postgresql"); }
    Capabilities capabilities() const override { return {.serverRoles = true, .serverFunctions = true}; }
    QString target() const override { return target_; }

    bool inTransaction() const override { return inTransaction_; }
    void startTransaction() override;
    void commit() override;
    void rollback() override;
    void setRelaxedDurability(bool relaxed) override;
    void durabilityBarrier() override;

    Statement prepare(const QString& oracleSql, const QSet<QString>& numericParams = {}) override;
    // Read in a read-only transaction: a reader's snapshot, or runReadOnly.
    Statement prepareReadOnly(const QString& oracleSql, const QString& ownStatement, const QSet<QString>& numericParams = {}) override;
    void execNative(const QString& sql) override;
    void execDdl(const QString& oracleDdl) override;
    qint64 nextValue(const QString& sequence) override;
    std::vector<QStringList> uniqueKeys(const QString& table) override;

    // --- for the engine's statements ------------------------------------------------------
    // Runs `sql` (already PostgreSQL's) with `values`: prepared once per text and types. Inside a
    // transaction a failed statement undoes only itself, as on the host database.
    Result run(const QString& sql, BoundValues& values);
    // The columns `sql` yields, from its prepared statement (asked once per statement). A parameter
    // whose type the server cannot infer from its place is taken as text: `values.types` says so
    // afterwards.
    std::shared_ptr<const pg_result> describe(const QString& sql, BoundValues& values) { return describe(sql, preparedKey(sql, values.types), values); }
    // The same, for a statement that knows its key (preparedKey of its text and types asked for).
    std::shared_ptr<const pg_result> describe(const QString& sql, const QString& key, BoundValues& values);
    // What a statement prepared on the server is known by: its text and its parameters' types.
    static QString preparedKey(const QString& sql, const std::vector<unsigned>& types);
    // Runs `sql` as run() does, but read-only: in a transaction of its own, or inside the open one
    // under a savepoint made read-only and rolled back after, so that nothing it did stays.
    Result runReadOnly(const QString& sql, BoundValues& values);
    // Runs engine SQL with `values` without preparing it (a cursor's declaration).
    Result runOnce(const QByteArray& sql, const BoundValues& values);
    // Runs engine SQL as it is (simple protocol, several statements allowed); raises on failure.
    Result runSimple(const QByteArray& sql);
    // Raises EDBEngineError for a failed result (or for the connection, when there is none).
    [[noreturn]] void fail(const pg_result* result);

    // A result read on demand, outside a transaction: a connection of its own (a reader) that holds
    // this session's role and values (the company, the user...; sent when they change), in a
    // read-only snapshot with the cursor erp_rows declared there for `sql` and its first `rows` rows
    // read, in one round trip. A statement (`key` as preparedKey makes it) whose last such result
    // came whole in its first rows is taken as small again: prepared on the reader, it runs limited
    // to one row more than `rows` in a read-only transaction ended in the same trip (a SELECT that
    // calls no function runs as that one command: alone, it is its own snapshot, and the reader is
    // read-only by default), and the reader comes back null; when that extra row comes, it is opened
    // again with its cursor, in a second trip.
    OpenedCursor openCursor(const QString& sql, const QString& key, const BoundValues& values, int rows);
    // On a reader: ends the snapshot and the cursor with it, without waiting for the server's
    // answer (read with the reader's next round trip).
    void endRead();
    pg_conn* raw() const { return conn_; }
    bool broken() const { return lost_; }
    // A reader fit to go back to its pool: alive, and its snapshot ended or ending.
    bool reusable() const;
    int lockTimeoutMs() const { return lockTimeoutMs_; }

    // libpq's record of every message this connection and the readers it lends exchange with the
    // server, written to `file` (null stops it; a list still open writes there until it closes, so
    // the file must outlive it): what a round trip costs is seen there.
    void traceProtocol(FILE* file);

    size_t translationsCached() const { return translations_.size(); }
    size_t statementsPrepared() const { return prepared_.size(); }

private:
    Connection(pg_conn* conn, QByteArray address, QString target);
    void setUp();
    void checkAlive() const;
    bool isRoutine(const QString& name, bool tableFunction);
    void readCatalog();
    std::unique_ptr<dialect::Translation> translateNow(const QString& oracleSql, const QSet<QString>& numericParams);
    std::shared_ptr<const dialect::Translation> translation(const QString& oracleSql, const QSet<QString>& numericParams);
    // The name of the server's prepared statement for `sql` with parameter `types`.
    QByteArray preparedName(const QString& sql, std::vector<unsigned>& types);
    // Runs a prepared statement inside the transaction with its savepoint, in one round trip.
    Result runInOneTrip(const QByteArray& name, const BoundValues& values);
    // One command of a round trip: engine SQL with its values, a statement prepared before, or one
    // to prepare (with the values' types).
    struct Command {
        enum Kind { Text, Prepared, Prepare };
        QByteArray sql;                       // the text, or the prepared statement's name
        const BoundValues* values = nullptr;
        Kind kind = Text;
        QByteArray name = {};                 // what Prepare names it
        bool ownTransaction = false;          // committed before the commands after it run
    };
    // Sends one command without waiting; false when it could not be sent.
    bool send(const Command& command);
    // Sends `commands` at once and returns their results in order: after a failed one the rest do
    // not run (their results say so), up to the end of a command in its own transaction. A result is
    // null when the connection failed.
    std::vector<Result> inOneTrip(const std::vector<Command>& commands);
    // The error of a failed result (or of the connection, when there is none).
    EDBEngineError failure(const pg_result* result);
    // A reader from the pool, or a new one.
    std::unique_ptr<Connection> takeReader();
    // The session's role ("none" when it took none) and values as set_config's name/value pairs,
    // asked of the server again only after a statement has run on the session (only statements
    // change them).
    const BoundValues& sessionValues();
    // On a reader: the statement that gives it the session's values it does not hold yet (null
    // text when it holds them all), with those values in `changes`.
    QByteArray sessionChange(const BoundValues& session, BoundValues& changes) const;
    // Runs `work` so that, inside a transaction, its failure undoes only itself.
    template <typename Work>
    Result guarded(Work work);

    pg_conn* conn_;
    QByteArray address_;   // with its password: only ever handed to libpq
    QString target_;
    bool inTransaction_ = false;
    bool lost_ = false;
    bool relaxed_ = false;
    bool ending_ = false;           // a reader whose snapshot's end is on its way
    bool sessionCurrent_ = false;   // sessionValues_ is what the server holds
    int sessionVersion_ = 0;        // counts the changes of sessionValues_
    int heldVersion_ = -1;          // a reader: the session's values it holds are of this version
    int lockTimeoutMs_ = 5000;
    int preparedCount_ = 0;
    FILE* trace_ = nullptr;
    dialect::TranslationCache translations_;
    struct Prepared {
        QByteArray name;
        std::vector<unsigned> types;   // the parameters' types it was prepared with
        std::shared_ptr<const pg_result> columns;   // its description, once asked for
    };
    LruCache<Prepared> prepared_{256};
    // Keeps a statement prepared on the server; the least recently used past the cache's size is
    // released there.
    void keepPrepared(const QString& key, Prepared prepared);
    // The host schemas' routines by their Oracle names, read from the server when first needed and
    // again when a name is not found (a routine created since).
    bool routinesRead_ = false;
    QSet<QString> functions_;
    QSet<QString> tableFunctions_;
    QStringList sessionSettings_;   // the settings the host's routines keep the session in (kelba.*, nls.*)
    BoundValues sessionValues_;
    QHash<QByteArray, QByteArray> held_;   // a reader: the session's values it holds, by name
    // By statement key: whether its last result read on demand came whole in its first rows, and
    // whether the statement needs no transaction to leave the reader as it found it.
    struct ReadShape {
        bool whole = false;
        bool sessionNeutral = false;
    };
    LruCache<ReadShape> readShapes_{256};
    std::shared_ptr<std::vector<std::unique_ptr<Connection>>> readers_ =
        std::make_shared<std::vector<std::unique_ptr<Connection>>>();
};

}  // namespace db::postgresql
