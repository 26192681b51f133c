#include "Connection.h"

#include "../dialect/Ddl.h"
#include "../dialect/Translator.h"
#include "ErrorDetail.h"
#include "SessionNeutral.h"
#include "SupportSchema.h"
#include "Values.h"

#include <libpq-fe.h>

#include <QHash>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace db::postgresql {

namespace {

constexpr const char* kHostSchemas = "'kelba', 'kelba_fis', 'kelba_mat', 'kelba_ven', 'kelba_fin'";

// What libpq reads from the address, by keyword.
QHash<QString, QString> addressParts(const QByteArray& address)
{
    QHash<QString, QString> parts;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.constData(), &error);
    PQfreemem(error);
    if (!options) return parts;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val) parts.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(options);
    return parts;
}

// The address as it may be shown: without its password.
QString shownParts(const QHash<QString, QString>& parts)
{
    QString shown = QStringLiteral("postgresql://");
    if (parts.contains(QStringLiteral("user"))) shown += parts.value(QStringLiteral("user")) + QLatin1Char('@');
    shown += parts.value(QStringLiteral("host"), parts.value(QStringLiteral("hostaddr")));
    if (parts.contains(QStringLiteral("port"))) shown += QLatin1Char(':') + parts.value(QStringLiteral("port"));
    return shown + QLatin1Char('/') + parts.value(QStringLiteral("dbname"));
}

bool succeeded(const pg_result* r)
{
    const ExecStatusType status = PQresultStatus(r);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

}  // namespace

QString shownAddress(const QString& address)
{
    const QHash<QString, QString> parts = addressParts(address.toUtf8());
    return parts.isEmpty() ? QString() : shownParts(parts);
}

void ResultFree::operator()(pg_result* r) const { PQclear(r); }

std::unique_ptr<Connection> Connection::open(const QString& address)
{
    const QByteArray uri = address.toUtf8();
    const QHash<QString, QString> parts = addressParts(uri);
    const QString shown = shownParts(parts);
    PGconn* conn = PQconnectdb(uri.constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        const QString password = parts.value(QStringLiteral("password"));
        if (!password.isEmpty()) message.replace(password, QStringLiteral("***"));
        PQfinish(conn);
        EDBEngineError::Detail lost;
        lost.kind = ErrorKind::ConnectionLost;
        throw EDBEngineError(QStringLiteral("cannot connect to %1: %2").arg(shown, message), 0, lost);
    }
    // The server's notices ("... does not exist, skipping") would land on the desktop's terminal;
    // whatever matters to the user comes as an error instead.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    std::unique_ptr<Connection> c(new Connection(conn, uri, shown));
    c->setUp();
    return c;
}

Connection::Connection(pg_conn* conn, QByteArray address, QString target)
    : conn_(conn), address_(std::move(address)), target_(std::move(target)) {}

Connection::~Connection() { PQfinish(conn_); }

void Connection::setUp()
{
    // The host schemas are always written with their schema; Oracle's behaviour comes first.
    QByteArray settings = "SET search_path = erp_oracle, pg_catalog, public; SET DateStyle = ISO; SET client_encoding = 'UTF8'";
    const QString options = addressParts(address_).value(QStringLiteral("options"));
    if (!options.contains(QLatin1String("lock_timeout"))) settings += "; SET lock_timeout = '5s'";
    runSimple(settings);
    ensureSupportSchema(*this);
    const Result timeout = runSimple("SELECT extract(epoch FROM current_setting('lock_timeout')::interval) * 1000");
    lockTimeoutMs_ = int(std::lround(QByteArray(PQgetvalue(timeout.get(), 0, 0)).toDouble()));
}

void Connection::checkAlive() const
{
    if (lost_) throw engineError(nullptr, {}, true, lockTimeoutMs_);
}

EDBEngineError Connection::failure(const pg_result* result)
{
    const bool lost = PQstatus(conn_) == CONNECTION_BAD;
    if (lost) lost_ = true;
    return engineError(result, QString::fromUtf8(PQerrorMessage(conn_)), lost, lockTimeoutMs_);
}

void Connection::fail(const pg_result* result)
{
    throw failure(result);
}

Result Connection::runSimple(const QByteArray& sql)
{
    checkAlive();
    sessionCurrent_ = false;
    Result r(PQexec(conn_, sql.constData()));
    if (!succeeded(r.get())) fail(r.get());
    return r;
}

template <typename Work>
Result Connection::guarded(Work work)
{
    checkAlive();
    if (!inTransaction_) return work();
    runSimple("SAVEPOINT erp_statement");
    try {
        Result r = work();
        runSimple("RELEASE SAVEPOINT erp_statement");
        return r;
    } catch (...) {
        if (!lost_) PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT erp_statement; RELEASE SAVEPOINT erp_statement"));
        throw;
    }
}

void Connection::execDdl(const QString& oracleDdl)
{
    for (const QString& statement : dialect::renderDdl(oracleDdl, dialect::postgresqlRenderer()))
        execNative(statement);
}

void Connection::execNative(const QString& sql)
{
    guarded([&] { return runSimple(sql.toUtf8()); });
}

QString Connection::preparedKey(const QString& sql, const std::vector<unsigned>& types)
{
    QString key;
    key.reserve(sql.size() + qsizetype(types.size()) * 11);
    key += sql;
    for (unsigned type : types) {
        char digits[10];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), type);
        key += QChar(0);
        key += QLatin1StringView(digits, written.ptr - digits);
    }
    return key;
}

QByteArray Connection::preparedName(const QString& sql, std::vector<unsigned>& types)
{
    const QString key = preparedKey(sql, types);
    if (const Prepared* cached = prepared_.find(key)) {
        types = cached->types;
        return cached->name;
    }
    const QByteArray name = "erp_" + QByteArray::number(++preparedCount_);
    const QByteArray text = sql.toUtf8();
    auto prepareAs = [&] {
        return Result(PQprepare(conn_, name.constData(), text.constData(), int(types.size()), reinterpret_cast<const Oid*>(types.data())));
    };
    Result r = prepareAs();
    const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
    if (!succeeded(r.get()) && state && qstrcmp(state, "42P18") == 0 && std::count(types.begin(), types.end(), 0u) > 0) {
        // A parameter the server cannot type from where it stands (":x IS NULL") is text, as on the
        // host database. The refusal has ended the statement's savepoint, which is taken up again.
        if (inTransaction_) runSimple("ROLLBACK TO SAVEPOINT erp_statement");
        std::replace(types.begin(), types.end(), 0u, unsigned(TypeOid::Text));
        r = prepareAs();
    }
    if (!succeeded(r.get())) fail(r.get());
    // Kept under the types asked for, with the types it was prepared with.
    keepPrepared(key, Prepared{name, types, nullptr});
    return name;
}

void Connection::keepPrepared(const QString& key, Prepared prepared)
{
    prepared_.insert(key, std::move(prepared), [this](const Prepared& evicted) {
        if (!lost_) PQclear(PQexec(conn_, ("DEALLOCATE " + evicted.name).constData()));
        return true;
    });
}

namespace {

// The values as libpq takes them. A statement has a few: up to 16 are held without an allocation,
// which showed in the cost of a one-row query.
class Pointers {
public:
    explicit Pointers(const BoundValues& values)
    {
        const size_t count = values.texts.size();
        if (count > few_.size()) many_.resize(count);
        data_ = count > few_.size() ? many_.data() : few_.data();
        for (size_t i = 0; i < count; ++i) data_[i] = values.isNull[i] ? nullptr : values.texts[i].constData();
        size_ = int(count);
    }
    const char* const* data() const { return data_; }
    int size() const { return size_; }

private:
    std::array<const char*, 16> few_;
    std::vector<const char*> many_;
    const char** data_;
    int size_;
};

}  // namespace

Result Connection::run(const QString& sql, BoundValues& values)
{
    checkAlive();
    sessionCurrent_ = false;
    if (inTransaction_) {
        if (const Prepared* cached = prepared_.find(preparedKey(sql, values.types))) {
            values.types = cached->types;
            return runInOneTrip(cached->name, values);
        }
    }
    return guarded([&] {
        const QByteArray name = preparedName(sql, values.types);
        const Pointers texts(values);
        Result r(PQexecPrepared(conn_, name.constData(), texts.size(), texts.data(), nullptr, nullptr, 0));
        if (!succeeded(r.get())) fail(r.get());
        return r;
    });
}

bool Connection::send(const Command& c)
{
    static const BoundValues none;
    const BoundValues& v = c.values ? *c.values : none;
    const Pointers texts(v);
    const Oid* types = reinterpret_cast<const Oid*>(v.types.data());
    switch (c.kind) {
    case Command::Text:
        return PQsendQueryParams(conn_, c.sql.constData(), texts.size(), types, texts.data(), nullptr, nullptr, 0) == 1;
    case Command::Prepared:
        return PQsendQueryPrepared(conn_, c.sql.constData(), texts.size(), texts.data(), nullptr, nullptr, 0) == 1;
    case Command::Prepare:
        return PQsendPrepare(conn_, c.name.constData(), c.sql.constData(), int(v.types.size()), types) == 1;
    }
    return false;
}

std::vector<Result> Connection::inOneTrip(const std::vector<Command>& commands)
{
    std::vector<Result> results(commands.size());
    // A reader's last snapshot may still be ending in the pipeline: its answer comes first.
    const bool ending = std::exchange(ending_, false);
    if (commands.size() == 1 && !ending) {
        // One command goes with its own synchronization point: no pipeline to enter and leave.
        if (send(commands.front())) {
            results.front().reset(PQgetResult(conn_));
            while (pg_result* more = PQgetResult(conn_)) PQclear(more);
        }
        return results;
    }
    // Its answer is most likely here by now: taken in without waiting on the socket first, so that
    // the trip waits once, for its own answer.
    if (ending) PQconsumeInput(conn_);
    bool sent = ending || PQenterPipelineMode(conn_) == 1;
    for (const Command& c : commands) {
        sent = sent && send(c);
        // Everything up to a synchronization point is one transaction, unless it began its own.
        if (c.ownTransaction) sent = sent && PQpipelineSync(conn_) == 1;
    }
    if (sent && PQpipelineSync(conn_) == 1) {
        // Only a lost connection fails a rollback, and then the commands after it fail too.
        if (ending) for (int i = 0; i < 3; ++i) PQclear(PQgetResult(conn_));   // its result, end of results, sync
        for (size_t i = 0; i < results.size(); ++i) {
            results[i].reset(PQgetResult(conn_));
            PQclear(PQgetResult(conn_));   // the end of that command's results
            if (commands[i].ownTransaction) PQclear(PQgetResult(conn_));   // its synchronization point
        }
        PQclear(PQgetResult(conn_));       // the synchronization point
    }
    PQexitPipelineMode(conn_);
    return results;
}

Result Connection::runInOneTrip(const QByteArray& name, const BoundValues& values)
{
    std::vector<Result> results = inOneTrip({{"SAVEPOINT erp_statement"}, {name, &values, Command::Prepared}, {"RELEASE SAVEPOINT erp_statement"}});
    Result &savepoint = results[0], &statement = results[1], &release = results[2];
    if (!savepoint || !succeeded(savepoint.get())) fail(savepoint.get());
    if (!statement || !succeeded(statement.get())) {
        if (PQstatus(conn_) == CONNECTION_OK)
            PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT erp_statement; RELEASE SAVEPOINT erp_statement"));
        fail(statement.get());
    }
    if (!release || !succeeded(release.get())) fail(release.get());
    return std::move(statement);
}

Result Connection::runReadOnly(const QString& sql, BoundValues& values)
{
    describe(sql, values);   // prepares it: a statement the server refuses fails here
    sessionCurrent_ = false;
    const QByteArray name = preparedName(sql, values.types);
    std::vector<Command> commands{{inTransaction_ ? "SAVEPOINT erp_read_only" : "BEGIN"}, {"SET TRANSACTION READ ONLY"}, {name, &values, Command::Prepared}};
    if (inTransaction_) commands.insert(commands.end(), {{"ROLLBACK TO SAVEPOINT erp_read_only"}, {"RELEASE SAVEPOINT erp_read_only"}});
    else commands.push_back({"ROLLBACK"});
    const QByteArray undo = inTransaction_ ? "ROLLBACK TO SAVEPOINT erp_read_only; RELEASE SAVEPOINT erp_read_only" : "ROLLBACK";
    std::vector<Result> results = inOneTrip(commands);
    for (Result& r : results) {
        if (r && succeeded(r.get())) continue;
        const EDBEngineError error = failure(r.get());
        if (&r != &results.front() && PQstatus(conn_) == CONNECTION_OK) PQclear(PQexec(conn_, undo.constData()));
        throw error;
    }
    return std::move(results[2]);
}

std::shared_ptr<const pg_result> Connection::describe(const QString& sql, const QString& key, BoundValues& values)
{
    checkAlive();
    // A prepared statement's columns stay as they were described: the server refuses to run it
    // once they would differ.
    if (const Prepared* cached = prepared_.find(key); cached && cached->columns) {
        values.types = cached->types;
        return cached->columns;
    }
    std::shared_ptr<const pg_result> columns = guarded([&] {
        const QByteArray name = preparedName(sql, values.types);
        Result r(PQdescribePrepared(conn_, name.constData()));
        if (!succeeded(r.get())) fail(r.get());
        return r;
    });
    if (Prepared* prepared = prepared_.find(key)) prepared->columns = columns;
    return columns;
}

Result Connection::runOnce(const QByteArray& sql, const BoundValues& values)
{
    checkAlive();
    sessionCurrent_ = false;
    const Pointers texts(values);
    Result r(PQexecParams(conn_, sql.constData(), texts.size(), reinterpret_cast<const Oid*>(values.types.data()),
                          texts.data(), nullptr, nullptr, 0));
    if (!succeeded(r.get())) fail(r.get());
    return r;
}

qint64 Connection::nextValue(const QString& sequence)
{
    const QString name = sequence.trimmed().toLower();
    BoundValues values{{name.toUtf8()}, {false}, {TypeOid::Text}};
    try {
        const Result r = run(QStringLiteral("SELECT nextval($1)"), values);
        return QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong();
    } catch (const EDBEngineError& e) {
        if (e.code() != sqlstateCode("42P01")) throw;
        throw EDBEngineError(QStringLiteral("ORA-02289: sequence %1 does not exist").arg(name), e.code());
    }
}

std::vector<QStringList> Connection::uniqueKeys(const QString& table)
{
    // Unique indexes (the primary key's among them) checked at once, over plain columns, whole.
    BoundValues values{{table.toUtf8()}, {false}, {TypeOid::Text}};
    const Result r = run(QStringLiteral("SELECT i.indexrelid, upper(a.attname) FROM pg_index i"
                                        " JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey)"
                                        " WHERE i.indrelid = to_regclass($1) AND i.indisunique AND i.indimmediate AND i.indisvalid"
                                        " AND i.indpred IS NULL AND i.indexprs IS NULL ORDER BY 1"),
                         values);
    std::vector<QStringList> keys;
    QByteArray index;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        const QByteArray id(PQgetvalue(r.get(), row, 0));
        if (keys.empty() || id != index) {
            keys.emplace_back();
            index = id;
        }
        keys.back() << QString::fromUtf8(PQgetvalue(r.get(), row, 1));
    }
    return keys;
}

// --- transactions ---------------------------------------------------------------------------------

void Connection::startTransaction()
{
    if (inTransaction_) throw EDatabaseError(QStringLiteral("a transaction is already active"));
    runSimple("BEGIN");
    inTransaction_ = true;
}

void Connection::commit()
{
    if (!inTransaction_) throw EDatabaseError(QStringLiteral("no transaction is active"));
    // A transaction the server has already ended stays open here until the caller rolls back.
    const Result r = runSimple("COMMIT");
    if (qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
        throw EDBEngineError(QStringLiteral("the transaction was rolled back by the database after an error"), 0);
    inTransaction_ = false;
}

void Connection::rollback()
{
    if (!inTransaction_) throw EDatabaseError(QStringLiteral("no transaction is active"));
    inTransaction_ = false;
    runSimple("ROLLBACK");
}

void Connection::setRelaxedDurability(bool relaxed)
{
    runSimple(relaxed ? "SET synchronous_commit = off" : "SET synchronous_commit = on");
    relaxed_ = relaxed;
}

void Connection::durabilityBarrier()
{
    // Back to waiting for the disk, then one commit that must reach it: the log is written in order,
    // so every transaction committed while durability was relaxed is on disk with it.
    if (inTransaction_) throw EDatabaseError(QStringLiteral("the durability barrier cannot run inside a transaction"));
    if (relaxed_) setRelaxedDurability(false);
    try {
        runSimple("BEGIN; SELECT txid_current(); COMMIT");
    } catch (...) {
        if (!lost_) PQclear(PQexec(conn_, "ROLLBACK"));
        throw;
    }
}

// --- statements -----------------------------------------------------------------------------------

bool Connection::isRoutine(const QString& name, bool tableFunction)
{
    auto known = [&] { return (tableFunction ? tableFunctions_ : functions_).contains(name); };
    if (known()) return true;
    // Read once, and again for a name not seen: a routine may have been created since.
    readCatalog();
    return known();
}

void Connection::readCatalog()
{
    const Result r = runSimple(QByteArray("SELECT n.nspname || '.' || replace(p.proname, '__', '.'), p.proretset"
                                          " FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
                                          " WHERE n.nspname IN (") + kHostSchemas + ")");
    functions_.clear();
    tableFunctions_.clear();
    for (int row = 0; row < PQntuples(r.get()); ++row)
        (PQgetvalue(r.get(), row, 1)[0] == 't' ? tableFunctions_ : functions_).insert(QString::fromUtf8(PQgetvalue(r.get(), row, 0)));
    // The settings the routines write: PostgreSQL lists no custom setting, so their code tells.
    const Result settings = runSimple(QByteArray(R"(SELECT DISTINCT m[1] FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace,)"
                                                 R"( regexp_matches(p.prosrc, 'set_config\(\s*''(\w+\.\w+)''', 'gi') m)"
                                                 R"( WHERE n.nspname IN ()") + kHostSchemas + ")");
    sessionSettings_.clear();
    for (int row = 0; row < PQntuples(settings.get()); ++row) sessionSettings_.append(QString::fromUtf8(PQgetvalue(settings.get(), row, 0)));
    routinesRead_ = true;
}

std::unique_ptr<dialect::Translation> Connection::translateNow(const QString& oracleSql, const QSet<QString>& numericParams)
{
    const dialect::Catalog catalog{[this](const QString& n) { return isRoutine(n, false); },
                                   [this](const QString& n) { return isRoutine(n, true); }};
    return std::make_unique<dialect::Translation>(dialect::translate(oracleSql, catalog, numericParams, dialect::postgresqlRenderer()));
}

std::shared_ptr<const dialect::Translation> Connection::translation(const QString& oracleSql, const QSet<QString>& numericParams)
{
    return translations_.get(oracleSql, numericParams, [&] { return translateNow(oracleSql, numericParams); });
}

// --- readers --------------------------------------------------------------------------------------

const BoundValues& Connection::sessionValues()
{
    if (sessionCurrent_) return sessionValues_;
    if (!routinesRead_) readCatalog();
    // The role the session has taken (its rights on the host's tables) and its settings.
    const Result session = runSimple("SELECT 'role', CASE WHEN current_user <> session_user THEN current_user::text ELSE 'none' END UNION ALL"
                                     " SELECT name, current_setting(name, true) FROM unnest(string_to_array('" +
                                     sessionSettings_.join(QLatin1Char(',')).toUtf8() + "', ',')) name");
    BoundValues values;
    for (int row = 0; row < PQntuples(session.get()); ++row) {
        if (PQgetisnull(session.get(), row, 1)) continue;
        for (int column : {0, 1}) {
            values.texts.emplace_back(PQgetvalue(session.get(), row, column), PQgetlength(session.get(), row, column));
            values.isNull.push_back(false);
            values.types.push_back(TypeOid::Text);
        }
    }
    if (values.texts != sessionValues_.texts) {
        sessionValues_ = std::move(values);
        ++sessionVersion_;
    }
    sessionCurrent_ = true;
    return sessionValues_;
}

std::unique_ptr<Connection> Connection::takeReader()
{
    std::unique_ptr<Connection> reader;
    if (readers_->empty()) {
        reader = open(QString::fromUtf8(address_));
        // A reader only reads: whatever it runs outside the transactions it begins is read-only too.
        reader->runSimple("SET default_transaction_read_only = on");
        reader->held_.insert("role", "none");
    } else {
        reader = std::move(readers_->back());
        readers_->pop_back();
    }
    if (trace_) reader->traceProtocol(trace_);
    return reader;
}

void Connection::traceProtocol(FILE* file)
{
    if (trace_) PQuntrace(conn_);
    trace_ = file;
    if (!file) return;
    PQtrace(conn_, file);
    PQsetTraceFlags(conn_, PQTRACE_SUPPRESS_TIMESTAMPS);
}

QByteArray Connection::sessionChange(const BoundValues& session, BoundValues& changes) const
{
    auto change = [&](const QByteArray& name, const QByteArray& value) {
        for (const QByteArray& text : {name, value}) {
            changes.texts.push_back(text);
            changes.isNull.push_back(false);
            changes.types.push_back(TypeOid::Text);
        }
    };
    for (size_t i = 0; i + 1 < session.texts.size(); i += 2) {
        const auto held = held_.constFind(session.texts[i]);
        if (held == held_.constEnd() || *held != session.texts[i + 1]) change(session.texts[i], session.texts[i + 1]);
    }
    // A value the session no longer has (its setting is gone) is emptied on the reader too.
    for (auto held = held_.constBegin(); held != held_.constEnd(); ++held) {
        bool named = false;
        for (size_t i = 0; i + 1 < session.texts.size() && !named; i += 2) named = session.texts[i] == held.key();
        if (!named && !held->isEmpty()) change(held.key(), QByteArray());
    }
    QByteArray sql;
    for (size_t i = 1; i < changes.texts.size(); i += 2)
        sql += (sql.isEmpty() ? "SELECT " : ", ") + QByteArray("set_config($") + QByteArray::number(i) + ", $" +
               QByteArray::number(i + 1) + ", false)";
    return sql;
}

OpenedCursor Connection::openCursor(const QString& sql, const QString& key, const BoundValues& values, int rows)
{
    checkAlive();
    const BoundValues& session = sessionValues();
    ReadShape* shape = readShapes_.find(key);
    const bool small = shape && shape->whole;
    // Alone, it needs no transaction to be undone after it.
    const bool alone = small && shape->sessionNeutral;
    ReaderLease reader(takeReader().release(), ReaderReturn{readers_});
    std::vector<Command> commands;
    commands.reserve(5);   // the most a trip here sends: made once, not grown
    // The session's values the reader lacks, kept for the reads after this one: set in their own
    // transaction, so that a read that fails, or is rolled back, does not take them away.
    BoundValues changes;
    const QByteArray change = reader->heldVersion_ == sessionVersion_ ? QByteArray() : reader->sessionChange(session, changes);
    if (!change.isEmpty()) commands.push_back({change, &changes, Command::Text, {}, true});
    const Prepared* prepared = nullptr;
    QByteArray name;
    size_t preparing = 0, reading = 0;   // the commands that prepare the statement and that read its rows
    if (small) {
        // Whatever the statement's server functions change on the reader goes with the rollback,
        // as it went with a snapshot's end.
        // Prepared on the reader in the trip that first runs it; the reader prepares nothing else,
        // so it keeps it under the statement's own key.
        prepared = reader->prepared_.find(key);
        name = prepared ? prepared->name : "erp_" + QByteArray::number(++reader->preparedCount_);
        preparing = commands.size();
        if (!prepared)
            commands.push_back({"SELECT * FROM (" + sql.toUtf8() + "\n) erp_first LIMIT " + QByteArray::number(rows + 1), &values,
                                Command::Prepare, name});
        if (!alone) commands.push_back({"BEGIN READ ONLY"});
        reading = commands.size();
        commands.push_back({name, &values, Command::Prepared});
        if (!alone) commands.push_back({"ROLLBACK"});
    } else {
        commands.push_back({"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"});
        commands.push_back({"DECLARE erp_rows NO SCROLL CURSOR FOR " + sql.toUtf8(), &values});
        reading = commands.size();
        commands.push_back({"FETCH FORWARD " + QByteArray::number(rows) + " FROM erp_rows"});
    }
    std::vector<Result> results = reader->inOneTrip(commands);
    auto done = [&](size_t command) { return results[command] && succeeded(results[command].get()); };
    if (change.isEmpty() || done(0)) {
        for (size_t i = 0; i + 1 < changes.texts.size(); i += 2) reader->held_.insert(changes.texts[i], changes.texts[i + 1]);
        reader->heldVersion_ = sessionVersion_;
    }
    if (small && !prepared && done(preparing)) reader->keepPrepared(key, Prepared{name, values.types, nullptr});
    for (const Result& r : results) {
        if (r && succeeded(r.get())) continue;
        const EDBEngineError error = reader->failure(r.get());
        if (PQtransactionStatus(reader->conn_) != PQTRANS_IDLE) reader->endRead();   // the reader serves on
        throw error;
    }
    Result firstRows = std::move(results[reading]);
    const bool cameWhole = PQntuples(firstRows.get()) < rows + (small ? 1 : 0);
    if (shape) shape->whole = cameWhole;
    else readShapes_.insert(key, ReadShape{cameWhole, isSessionNeutralSelect(sql)}, [](ReadShape&) { return true; });
    if (!small) return {std::move(reader), std::move(firstRows)};
    if (cameWhole) return {nullptr, std::move(firstRows)};   // the reader is back in its pool, with no snapshot
    // There is more than its first rows this time: they are read in a snapshot of their own.
    reader.reset();
    return openCursor(sql, key, values, rows);
}

void Connection::endRead()
{
    // Sent now, so the server lets go of the tables at once; the answer is read with the reader's
    // next round trip, which is then the only wait.
    ending_ = PQenterPipelineMode(conn_) == 1 &&
              PQsendQueryParams(conn_, "ROLLBACK", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
              PQpipelineSync(conn_) == 1;
    if (!ending_) lost_ = true;
}

bool Connection::reusable() const
{
    return !lost_ && (ending_ || PQtransactionStatus(conn_) == PQTRANS_IDLE);
}

void ReaderReturn::operator()(Connection* reader) const
{
    // A couple of idle readers are kept: opening one costs more than the read it serves.
    // Traced only while lent out: an idle or closed reader writes nothing to its owner's trace.
    reader->traceProtocol(nullptr);
    auto idle = pool.lock();
    if (idle && idle->size() < 2 && reader->reusable())
        idle->emplace_back(reader);
    else
        delete reader;
}

}  // namespace db::postgresql
