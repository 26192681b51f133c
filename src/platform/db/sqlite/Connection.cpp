#include "Connection.h"

#include "../dialect/Ddl.h"
#include "../dialect/Translator.h"
#include "OracleFunctions.h"
#include "ErrorDetail.h"
#include "TableFunctions.h"
#include "Values.h"

#include <QMutex>
#include <sqlite3.h>

namespace db::sqlite {

namespace {

struct InstallerEntry {
    QString name;
    Connection::Installer installer;
};

// Built on the first call, so the list exists even when a static initialiser in another source
// file registers an installer.
std::vector<InstallerEntry>& installers()
{
    static std::vector<InstallerEntry> list;
    return list;
}

// Heap block handed to SQLite as a function's user data. The connection pointer is not owned: the
// block dies with the registration, at the latest when that connection's handle closes.
struct FunctionData {
    Connection* connection;
    Connection::Function fn;
};

// Bridge from SQLite's C callback to a C++ function. Exceptions are turned into SQL errors here
// because they must not unwind through SQLite's own C frames; the error then fails the calling
// statement.
void callFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* data = static_cast<FunctionData*>(sqlite3_user_data(ctx));
    QVariantList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i) args.append(engine::fromValue(argv[i]));
    try {
        // Inside the try as well, so that a result which fails to convert is reported the same way
        // as a function that throws.
        engine::setResult(ctx, data->fn(*data->connection, args));
    } catch (const EDatabaseError& e) {
        sqlite3_result_error(ctx, e.message().toUtf8().constData(), -1);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// What a read-only statement may do: first recorded from the statement it wraps, then enforced.
struct ReadScope {
    bool recording = true;
    QSet<QByteArray> tables;      // read
    QSet<QByteArray> functions;   // called
    QSet<QByteArray> others;      // any other action, with its names
};

// SQLite calls this while it compiles a statement, once for each action the statement needs;
// SQLITE_DENY makes the compilation fail. If the recorded statement read only table a, a second
// one that also reads b is refused at b.
int authorize(void* data, int action, const char* first, const char* second, const char*, const char*)
{
    auto* scope = static_cast<ReadScope*>(data);
    // SQLite passes null for a name an action does not have; it counts as empty text.
    auto lower = [](const char* s) { return QByteArray(s ? s : "").toLower(); };
    QSet<QByteArray>* seen = &scope->others;
    QByteArray what;
    switch (action) {
    case SQLITE_SELECT: return SQLITE_OK;
    case SQLITE_READ:
        seen = &scope->tables;
        // Only the table is kept, not the column in `second`, so the wrapping statement may read
        // other columns of a table already recorded.
        what = lower(first);
        break;
    case SQLITE_FUNCTION:
        // For a function call SQLite puts the name in the second argument, not the first.
        if (isPureFunction(lower(second))) return SQLITE_OK;
        seen = &scope->functions;
        what = lower(second);
        break;
    // The action code keeps different actions on the same name apart: an insert into t
    // (SQLITE_INSERT is 18) becomes "18|t|", which does not permit a delete from t.
    default: what = QByteArray::number(action) + '|' + lower(first) + '|' + lower(second); break;
    }
    // Inserted before the lookup below, so the answer is SQLITE_OK for whatever is met while
    // recording.
    if (scope->recording) seen->insert(what);
    return seen->contains(what) ? SQLITE_OK : SQLITE_DENY;
}

}  // namespace

std::unique_ptr<Connection> Connection::open(const QString& path, const Options& options)
{
    sqlite3* raw = nullptr;
    // NOMUTEX drops SQLite's own lock on the handle: two threads must not use one connection at
    // the same time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (options.createIfMissing) flags |= SQLITE_OPEN_CREATE;
    const QByteArray vfs = options.vfs.toUtf8();
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, vfs.isEmpty() ? nullptr : vfs.constData());
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed; without one only the result code can be described. Closing null does nothing.
        const QString message = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(raw);
        throw EDBEngineError(QStringLiteral("cannot open database %1: %2").arg(path, message), rc);
    }
    // From here the connection owns the handle, so an exception from setUp() closes it through the
    // destructor.
    std::unique_ptr<Connection> c(new Connection(raw, path, options));
    c->setUp();
    return c;
}

Connection::Connection(sqlite3* db, const QString& path, const Options& options)
    : db_(db), path_(path), options_(options) {}

Connection::~Connection()
{
    // Finalizes cached statements whether lent or not, so leases must have ended before the
    // connection is destroyed.
    prepared_.forEach([](Prepared& p) { sqlite3_finalize(p.st); });
    // The flag can outlive the transaction when SQLite has rolled back by itself, hence the second
    // test.
    if (inTransaction_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
}

void Connection::setUp()
{
    // Later code depends on extended codes: createSequence() recognises a duplicate by
    // SQLITE_CONSTRAINT_PRIMARYKEY, which would otherwise arrive as plain SQLITE_CONSTRAINT. Tests
    // for a whole family mask with 0xff.
    sqlite3_extended_result_codes(db_, 1);
    // A double-quoted name must name something: a misspelt quoted alias is an error, not a string.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
    // Opening an existing file writes nothing: a read never waits for another desktop's save, a
    // read-only file opens, and a file that is not a company database stays as it was. Only a file
    // the engine has just created (or an empty one reserved for it) gets the log mode and the
    // objects every statement relies on.
    const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
    // A read-only file is probed for the sake of a clear error, a creatable one to learn whether
    // it is still empty. Other files skip the probe.
    if (readOnly || options_.createIfMissing) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db_, "PRAGMA page_count", -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        const int pages = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        // The mask reduces an extended code to its family: SQLITE_READONLY_CANTINIT, 1288, becomes
        // 8, SQLITE_READONLY.
        if (readOnly && (rc & 0xff) == SQLITE_READONLY)
            throw EDBEngineError(QStringLiteral("cannot read %1: the file is read-only and so is its folder, where the "
                                                "engine keeps %1-shm while it reads")
                                     .arg(path_),
                                 rc);
        if (rc != SQLITE_ROW) fail(rc, QStringLiteral("cannot read %1").arg(path_));
        if (!readOnly && pages == 0) {
            // Must come before the BEGIN below: SQLite cannot enter WAL mode inside a transaction.
            runNative("PRAGMA journal_mode=WAL");
            // Two desktops may both have seen zero pages. The second waits for the write lock,
            // then the IF NOT EXISTS and NOT EXISTS tests make its pass change nothing, so dual
            // keeps a single row.
            runNative("BEGIN IMMEDIATE;"
                      " CREATE TABLE IF NOT EXISTS dual(dummy VARCHAR2(1));"
                      " INSERT INTO dual SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM dual);"
                      " CREATE TABLE IF NOT EXISTS \"sys.sequence\"(name TEXT PRIMARY KEY, last_value INTEGER NOT NULL,"
                      " increment_by INTEGER NOT NULL DEFAULT 1);"
                      " COMMIT");
        }
    }
    // This setting and the next belong to the connection, not to the file, so they are made on
    // each open, readers included.
    runNative("PRAGMA synchronous=FULL");
    runNative("PRAGMA foreign_keys=ON");
    // Before the installers, so that an installer can replace one of these by creating it again
    // under the same name and argument count.
    registerOracleFunctions(*this);
    for (const InstallerEntry& entry : installers()) entry.installer(*this);
}

// Registering a known name swaps the function but keeps its place in the order. Connections
// already open are not touched.
void Connection::registerInstaller(const QString& name, Installer installer)
{
    for (InstallerEntry& entry : installers()) {
        if (entry.name == name) {
            entry.installer = std::move(installer);
            return;
        }
    }
    installers().push_back({name, std::move(installer)});
}

// Runs one or more statements separated by semicolons and stops at the first failure. What ran
// before it stays in effect, so a batch that fails after its BEGIN can leave a transaction open
// for the caller to end.
void Connection::runNative(const char* sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(message);
        throw EDBEngineError(text, rc, errorDetail(rc, text));
    }
}

// One Oracle statement may render to several. They run one by one, so outside a transaction those
// before a failure stay applied.
void Connection::execDdl(const QString& oracleDdl)
{
    for (const QString& statement : dialect::renderDdl(oracleDdl, dialect::sqliteRenderer()))
        execNative(statement);
}

void Connection::execNative(const QString& sql) { runNative(sql.toUtf8().constData()); }

// Reads the handle's latest error, so call it before another SQLite call on this connection
// replaces the message. When the handle holds none, the text comes from `rc`.
void Connection::fail(int rc, const QString& context) const
{
    QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    if (message.isEmpty() || message == QLatin1String("not an error")) message = QString::fromUtf8(sqlite3_errstr(rc));
    if (!context.isEmpty()) message = context + QStringLiteral(": ") + message;
    throw EDBEngineError(message, rc, errorDetail(rc, message));
}

// --- server-side objects ------------------------------------------------------------------------

void Connection::createFunction(const QString& oracleName, int nArgs, Function fn)
{
    // Copies `fn` into the record, so it must precede the move below. lendReader() replays these
    // records on readers.
    registrations_.push_back([=](Connection& reader) { reader.createFunction(oracleName, nArgs, fn); });
    const QString name = oracleName.toLower();
    // SQLite owns this block once the call below is made and runs the deleter even when the
    // registration fails, so the error path must not delete it.
    auto* data = new FunctionData{this, std::move(fn)};
    const int rc = sqlite3_create_function_v2(db_, name.toUtf8().constData(), nArgs, SQLITE_UTF8, data, callFunction,
                                              nullptr, nullptr, [](void* p) { delete static_cast<FunctionData*>(p); });
    if (rc != SQLITE_OK) fail(rc, QStringLiteral("cannot create function %1").arg(name));
    // The same name may be registered for several argument counts; it is listed once.
    if (!functions_.contains(name)) functions_.append(name);
}

void Connection::createTableFunction(const QString& oracleName, const QStringList& columns, int nArgs, TableFunction fn)
{
    registrations_.push_back([=](Connection& reader) { reader.createTableFunction(oracleName, columns, nArgs, fn); });
    const QString name = oracleName.toLower();
    // The qualifier selects the free function; unqualified, the name would find this member.
    sqlite::createTableFunction(*this, name, columns, nArgs, std::move(fn));
    if (!tableFunctions_.contains(name)) tableFunctions_.append(name);
}

bool Connection::hasFunction(const QString& oracleName) const { return functions_.contains(oracleName.toLower()); }
bool Connection::hasTableFunction(const QString& oracleName) const { return tableFunctions_.contains(oracleName.toLower()); }

void Connection::createSequence(const QString& name, qint64 startWith)
{
    StatementLease st = lease(QStringLiteral("INSERT INTO \"sys.sequence\"(name, last_value) VALUES (?1, ?2)"));
    engine::bindValue(st.get(), 1, name.toLower());
    // nextValue() adds before it returns: a start of 1 is stored as 0, and the first call gives 0
    // + 1 = 1.
    sqlite3_bind_int64(st.get(), 2, startWith - 1);
    const int rc = sqlite3_step(st.get());
    st.reset();
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY) throw EDBEngineError(QStringLiteral("sequence %1 already exists").arg(name), rc);
    if (rc != SQLITE_DONE) fail(rc);
}

bool Connection::hasSequence(const QString& name) const
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT 1 FROM \"sys.sequence\" WHERE name = ?1", -1, &st, nullptr);
    engine::bindValue(st, 1, name.toLower());
    // Any outcome but a row, an error included, reads as "no such sequence".
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

// Advances and reads in a single statement, so no other connection can take the same value in
// between: with last_value 41 and an increment of 1, 42 is both stored and returned.
qint64 Connection::nextValue(const QString& name)
{
    const QString key = name.trimmed().toLower();
    StatementLease st = lease(QStringLiteral("UPDATE \"sys.sequence\" SET last_value = last_value + increment_by"
                                             " WHERE name = ?1 RETURNING last_value"));
    engine::bindValue(st.get(), 1, key);
    int rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) {
        st.reset();
        if (rc == SQLITE_DONE) throw EDBEngineError(QStringLiteral("ORA-02289: sequence %1 does not exist").arg(key), 0);
        fail(rc);
    }
    // Taken before stepping on, which invalidates the row. The statement is then run to its end,
    // where an update outside a transaction commits, so that a failure there is still noticed.
    const qint64 value = sqlite3_column_int64(st.get(), 0);
    while (rc == SQLITE_ROW) rc = sqlite3_step(st.get());
    st.reset();
    if (rc != SQLITE_DONE) fail(rc);
    // The latest value per sequence is enough for rollback() to restore. Outside a transaction the
    // update has already been committed.
    if (inTransaction_) sequencesTaken_[key] = value;
    return value;
}

// Rows arrive sorted by index name and position, so a change of name starts a new key: ID, then A
// and B of one index, give [[ID], [A, B]]. A primary key that has its own index appears a second
// time under that index.
std::vector<QStringList> Connection::uniqueKeys(const QString& table)
{
    // The primary key (of a rowid table too: its INTEGER PRIMARY KEY has no index), then each
    // complete unique index, column by column in key order.
    StatementLease st = lease(QStringLiteral(
        "SELECT '', name, pk FROM pragma_table_info(?1) WHERE pk > 0"
        " UNION ALL SELECT il.name, ii.name, ii.seqno FROM pragma_index_list(?1) il, pragma_index_info(il.name) ii"
        " WHERE il.\"unique\" = 1 AND il.partial = 0 ORDER BY 1, 3"));
    engine::bindValue(st.get(), 1, table);
    std::vector<QStringList> keys;
    QString index;
    bool expression = false;   // an indexed expression has no column name: no key of columns
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        if (keys.empty() || name != index) {
            // The key just finished held an expression and is dropped. The last key has no
            // following row, so it gets the same check after the loop.
            if (expression) keys.pop_back();
            keys.emplace_back();
            index = name;
            expression = false;
        }
        if (sqlite3_column_type(st.get(), 1) == SQLITE_NULL) expression = true;
        else keys.back() << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1))).toUpper();
    }
    if (expression) keys.pop_back();
    if (rc != SQLITE_DONE) fail(rc);
    return keys;
}

// --- transactions ---------------------------------------------------------------------------------

void Connection::startTransaction()
{
    if (inTransaction_) throw EDatabaseError(QStringLiteral("a transaction is already active"));
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // The mask also catches extended forms such as SQLITE_BUSY_RECOVERY, 261, whose low byte is 5,
    // SQLITE_BUSY.
    if (rc == SQLITE_BUSY || (rc & 0xff) == SQLITE_BUSY) {
        EDBEngineError::Detail busy;
        busy.kind = ErrorKind::LockTimeout;
        throw EDBEngineError(QStringLiteral("database is locked: another user is saving; waited %1 s").arg(options_.busyTimeoutMs / 1000.0),
                             rc, busy);
    }
    if (rc != SQLITE_OK) fail(rc);
    inTransaction_ = true;
    sequencesTaken_.clear();
    // Lets rollback() undo the work while the outer transaction, and with it the write lock,
    // stays.
    runNative("SAVEPOINT work");
}

void Connection::commit()
{
    if (!inTransaction_) throw EDatabaseError(QStringLiteral("no transaction is active"));
    // SQLite may have ended the transaction after an earlier error. Nothing is left to commit
    // then, and SQLITE_ABORT reports the loss.
    const bool open = !sqlite3_get_autocommit(db_);
    const int rc = open ? sqlite3_exec(db_, "RELEASE work; COMMIT", nullptr, nullptr, nullptr) : SQLITE_ABORT;
    if (rc == SQLITE_OK) {
        inTransaction_ = false;
        sequencesTaken_.clear();
        return;
    }
    // Copied now because the rollback below runs statements that replace the handle's message.
    const QString message = open ? QString::fromUtf8(sqlite3_errmsg(db_))
                                 : QStringLiteral("the transaction was rolled back by the database after an error");
    // When the engine has already undone the work (it does after some I/O errors), finish the
    // rollback here so that the sequence values it took stay taken; otherwise the caller rolls back.
    if (sqlite3_get_autocommit(db_)) rollback();
    throw EDBEngineError(message, rc, errorDetail(rc, message));
}

void Connection::rollback()
{
    if (!inTransaction_) throw EDatabaseError(QStringLiteral("no transaction is active"));
    // Cleared first, so that the connection does not count as in a transaction even if a step
    // below throws.
    inTransaction_ = false;
    const QHash<QString, qint64> taken = std::exchange(sequencesTaken_, {});
    bool stillOpen = !sqlite3_get_autocommit(db_);   // the engine rolls back by itself after some I/O errors
    if (stillOpen) {
        if (taken.isEmpty()) {
            runNative("ROLLBACK");
            return;
        }
        // Undo the work but keep the write lock, so that no one else is handed the sequence values
        // this transaction took before they are written back. Without the savepoint (a failed
        // commit may have released it) the whole transaction goes and the values follow at once.
        if (sqlite3_exec(db_, "ROLLBACK TO work; RELEASE work", nullptr, nullptr, nullptr) != SQLITE_OK) {
            runNative("ROLLBACK");
            stillOpen = false;
        }
    }
    try {
        for (auto it = taken.begin(); it != taken.end(); ++it) {
            sqlite3_stmt* st = nullptr;
            // If the undo put last_value back to 41 and 44 had been taken, max gives 44 and the
            // next value is 45. If the lock was lost and another desktop has reached 50, 50 stays.
            // A sequence created in the undone work matches no row, which is no error.
            sqlite3_prepare_v2(db_, "UPDATE \"sys.sequence\" SET last_value = max(last_value, ?2) WHERE name = ?1", -1, &st, nullptr);
            engine::bindValue(st, 1, it.key());
            sqlite3_bind_int64(st, 2, it.value());
            const int rc = sqlite3_step(st);
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE) fail(rc, QStringLiteral("cannot keep the sequence values taken"));
        }
        // When the transaction had already gone, each update above committed by itself.
        if (stillOpen) runNative("COMMIT");
    } catch (...) {
        // Without this a failed write-back would leave the transaction open and the write lock
        // held.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Connection::setRelaxedDurability(bool relaxed)
{
    relaxed_ = relaxed;
    runNative(relaxed ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
}

void Connection::durabilityBarrier()
{
    // Back to syncing every commit, then one commit that changes nothing: syncing the log for it puts
    // every transaction committed while durability was relaxed on disk too. A full checkpoint would
    // do it only when no list is still being read on an older snapshot, and would wait for it first.
    if (relaxed_) setRelaxedDurability(false);
    try {
        runNative("BEGIN IMMEDIATE; UPDATE dual SET dummy = dummy; COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Copies what it can from the log into the database file without waiting for readers or
    // writers. Durability was already reached by the commit above.
    runNative("PRAGMA wal_checkpoint(PASSIVE)");
}

// --- statements -----------------------------------------------------------------------------------

std::shared_ptr<const dialect::Translation> Connection::translation(const QString& oracleSql, const QSet<QString>& numericParams)
{
    // The numeric parameters go along with the text because the translation is made from both.
    return translations_.get(oracleSql, numericParams, [&] { return translateNow(oracleSql, numericParams); });
}

std::unique_ptr<dialect::Translation> Connection::translateNow(const QString& oracleSql, const QSet<QString>& numericParams) const
{
    // Answers the translator's questions about names from the functions created on this
    // connection.
    const dialect::Catalog catalog{[this](const QString& n) { return hasFunction(n); },
                                   [this](const QString& n) { return hasTableFunction(n); }};
    return std::make_unique<dialect::Translation>(dialect::translate(oracleSql, catalog, numericParams));
}

// A free cached statement is marked lent and handed out; a busy one is left alone and a private
// copy compiled; an unknown text is compiled and cached, already lent.
StatementLease Connection::lease(const QString& sql)
{
    Prepared* cached = prepared_.find(sql);
    if (cached && !cached->lent) {
        cached->lent = true;
        return StatementLease(cached->st, StatementReturn{this, sql, false});
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        fail(rc);
    }
    // The cached one is running (a nested call, a result still being read): use a private copy.
    if (cached) return StatementLease(st, StatementReturn{this, sql, true});
    // An entry evicted while lent stays alive; giveBack() later no longer finds it under its text
    // and finalizes it.
    prepared_.insert(sql, Prepared{st, true}, [](Prepared& p) {
        if (p.lent) return false;   // finalized when its lease ends
        sqlite3_finalize(p.st);
        return true;
    });
    return StatementLease(st, StatementReturn{this, sql, false});
}

StatementLease Connection::leaseReadOnly(const QString& sql, const QString& ownSql)
{
    ReadScope scope;
    sqlite3_set_authorizer(db_, authorize, &scope);
    // Removes the authorizer on every way out, exceptions included: it points at `scope` on this
    // stack frame, which later compilations must not reach.
    const struct Unset {
        sqlite3* db;
        ~Unset() { sqlite3_set_authorizer(db, nullptr, nullptr); }
    } unset{db_};
    auto compile = [this](const QString& text) {
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = text.toUtf8();
        const int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), 0, &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            fail(rc);
        }
        return st;
    };
    // Compiled only to fill `scope`; it is never run.
    sqlite3_finalize(compile(ownSql));
    scope.recording = false;
    // Marked as owned, so it is finalized after use and never enters the cache, whose statements
    // are compiled without these limits.
    return StatementLease(compile(sql), StatementReturn{this, sql, true});
}

// The lease holds a plain pointer, so the connection must outlive it.
void StatementReturn::operator()(sqlite3_stmt* st) const { connection->giveBack(st, sql, owned); }

void Connection::giveBack(sqlite3_stmt* st, const QString& sql, bool owned)
{
    Prepared* cached = owned ? nullptr : prepared_.find(sql);
    // The text may have been evicted and compiled afresh meanwhile, so finding the key is not
    // enough: the pointer must match too.
    if (!cached || cached->st != st) {
        sqlite3_finalize(st);
        return;
    }
    // Resetting ends the statement's read and its locks; clearing the bindings keeps old
    // parameters from reaching the next borrower.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    cached->lent = false;
}

ReaderLease Connection::lendReader()
{
    // The second test also catches a transaction begun through raw SQL, which the flag does not
    // know of.
    if (inTransaction_ || !sqlite3_get_autocommit(db_)) return nullptr;
    const char* file = sqlite3_db_filename(db_, "main");
    if (!file || !*file) return nullptr;   // a private in-memory or temporary database
    std::unique_ptr<Connection> reader;
    if (!readers_->empty()) {
        reader = std::move(readers_->back());
        readers_->pop_back();
    } else {
        Options options = options_;
        // The file already exists; a reader must not try to create or initialise it.
        options.createIfMissing = false;
        reader = open(path_, options);
        // Replaces the reader's own session map with the shared one, so later changes on either
        // side are seen by both.
        reader->session_ = session_;
    }
    // The functions created here since this reader last served.
    for (size_t i = reader->registrationsReplayed_; i < registrations_.size(); ++i) registrations_[i](*reader);
    // A reader that had replayed 10 of 12 records runs just the last two next time; a new one
    // starts from 0. Replay keeps creation order, so the latest function under a name wins.
    reader->registrationsReplayed_ = registrations_.size();
    return ReaderLease(reader.release(), ReaderReturn{readers_});
}

void ReaderReturn::operator()(Connection* reader) const
{
    // A couple of idle readers are kept: reopening one costs more than the read it serves.
    auto idle = pool.lock();
    // With two already idle, a third is closed. When the owner has gone the pool cannot be locked,
    // and the reader is closed as well.
    if (idle && idle->size() < 2) idle->emplace_back(reader);
    else delete reader;
}

}  // namespace db::sqlite
