#include "Statement.h"

#include "../Exceptions.h"
#include "../dialect/Secrets.h"
#include "../dialect/Translator.h"
#include "Connection.h"
#include "Values.h"

#include <QDateTime>
#include <QHash>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <mutex>
#include <optional>

namespace db {

using dialect::BindSource;
using dialect::BlockStep;
using dialect::SqlStep;

struct Statement::Impl {
    Connection* connection;
    std::shared_ptr<const dialect::Translation> translation;
    QHash<QString, QVariant> values;   // by lower-case parameter name
    // One value per execution, read from the clock only when a step asks for it (reading the local
    // time costs a system call).
    std::optional<QDateTime> sysdate;

    // Prepares one step on `on` and binds it.
    StatementLease bound(const SqlStep& step, Connection& on)
    {
        StatementLease st = on.lease(step.sql);
        for (size_t i = 0; i < step.binds.size(); ++i) {
            const BindSource& source = step.binds[i];
            QVariant value;
            switch (source.kind) {
            case BindSource::Param: {
                auto it = values.constFind(source.name.toLower());
                if (it == values.constEnd())
                    throw EDatabaseError(QStringLiteral("SQL error: no value given for the bind parameter :%1").arg(source.name));
                value = *it;
                break;
            }
            case BindSource::Sysdate:
                if (!sysdate) sysdate = connection->now();
                value = *sysdate;
                break;
            case BindSource::NextValue:
                value = double(connection->nextValue(source.name));
                break;
            case BindSource::Literal:
                value = source.literal;
                break;
            }
            const int rc = engine::bindValue(st.get(), int(i) + 1, value);
            if (rc != SQLITE_OK) on.fail(rc);
        }
        return st;
    }

    // Prepares one step, binds it and hands it to `use`; the statement goes back to the cache after.
    template <typename Use>
    void run(const SqlStep& step, Use use)
    {
        StatementLease st = bound(step, *connection);
        use(st.get());
    }

    int changes = 0;

    void execSteps(const std::vector<BlockStep>& steps)
    {
        for (const BlockStep& step : steps) {
            switch (step.kind) {
            case BlockStep::Commit:
                if (connection->inTransaction()) connection->commit();
                break;
            case BlockStep::Rollback:
                if (connection->inTransaction()) connection->rollback();
                break;
            case BlockStep::If: {
                bool holds = false;
                run(step.sql, [&](sqlite3_stmt* st) {
                    const int rc = sqlite3_step(st);
                    if (rc != SQLITE_ROW) connection->fail(rc);
                    holds = sqlite3_column_int(st, 0) == 1;
                });
                execSteps(holds ? step.then : step.otherwise);
                break;
            }
            case BlockStep::Sql:
                if (step.sql.sql.isEmpty()) break;   // NULL;
                run(step.sql, [&](sqlite3_stmt* st) {
                    int rc;
                    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
                    if (rc != SQLITE_DONE) connection->fail(rc);
                    changes = sqlite3_changes(connection->raw());
                });
                break;
            }
        }
    }
};

Statement::Statement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Statement::Statement(Statement&& other) noexcept = default;
Statement::~Statement() = default;

const QStringList& Statement::paramNames() const { return impl_->translation->paramNames; }

bool Statement::returnsRows() const
{
    if (impl_->translation->isBlock) return false;
    const StatementLease st = impl_->connection->lease(impl_->translation->steps.front().sql.sql);
    return sqlite3_column_count(st.get()) > 0;
}

void Statement::bind(const QString& name, const QVariant& value) { impl_->values.insert(name.toLower(), value); }

namespace {

ColumnKind kindOfDeclared(const char* declared)
{
    if (!declared) return ColumnKind::Unknown;
    const QByteArray d = QByteArray(declared).toUpper();
    if (d.contains("INT")) return ColumnKind::Integer;
    if (d.contains("CLOB") || d.contains("LONG")) return ColumnKind::Memo;
    if (d.contains("BLOB")) return ColumnKind::Blob;
    if (d.contains("DATE") || d.contains("TIME")) return ColumnKind::DateTime;
    if (d.contains("CHAR") || d.contains("TEXT")) return ColumnKind::Text;
    if (d.contains("NUM") || d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB") || d.contains("DEC"))
        return ColumnKind::Float;
    return ColumnKind::Unknown;
}

// An expression column has no declared type: its first value tells. Dates travel as ISO text, so
// a text in exactly that shape (SYSDATE, TRUNC, TO_DATE) is a date.
ColumnKind kindOfValue(sqlite3_stmt* st, int c)
{
    const int type = sqlite3_column_type(st, c);
    if (type == SQLITE_TEXT && sqlite3_column_bytes(st, c) == 19) {
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        static const char shape[] = "dddd-dd-dd dd:dd:dd";
        bool date = true;
        for (int i = 0; i < 19 && date; ++i) date = shape[i] == 'd' ? (s[i] >= '0' && s[i] <= '9') : s[i] == shape[i];
        if (date) return ColumnKind::DateTime;
    }
    switch (type) {
    case SQLITE_INTEGER: return ColumnKind::Float;   // numbers travel as floats, as the host's do
    case SQLITE_FLOAT: return ColumnKind::Float;
    case SQLITE_TEXT: return ColumnKind::Text;
    case SQLITE_BLOB: return ColumnKind::Blob;
    default: return ColumnKind::Unknown;
    }
}

// How a value is kept in a packed row: a tag, then (for numbers) its bytes, or (for text and blobs)
// a 32-bit length and the bytes.
enum Tag : char { TagNull, TagInt32, TagInt64, TagFloat, TagText, TagBlob };

size_t valueBytes(const char* p)
{
    switch (*p) {
    case TagInt32: return 1 + 4;
    case TagInt64:
    case TagFloat: return 1 + 8;
    case TagText:
    case TagBlob: {
        quint32 length;
        memcpy(&length, p + 1, 4);
        return 1 + 4 + length;
    }
    default: return 1;
    }
}

}  // namespace

namespace {

// Freed chunks kept for the next result; bounded so that a closed list gives its memory back.
struct ChunkPool {
    static constexpr size_t kMaxKept = 32;
    std::mutex mutex;
    std::vector<char*> free;
    ~ChunkPool()
    {
        for (char* c : free) std::free(c);
    }
};

ChunkPool& pool()
{
    static ChunkPool p;
    return p;
}

}  // namespace

ResultSet::Chunk ResultSet::newChunk(size_t bytes)
{
    if (bytes == kChunkBytes) {
        ChunkPool& p = pool();
        std::lock_guard lock(p.mutex);
        if (!p.free.empty()) {
            char* chunk = p.free.back();
            p.free.pop_back();
            return Chunk(chunk);
        }
    }
    // Oversized chunks (one long text or picture) are never pooled.
    if (bytes != kChunkBytes) {
        void* chunk = std::malloc(bytes);
        if (!chunk) throw std::bad_alloc();
        return Chunk(static_cast<char*>(chunk), ChunkDeleter{false});
    }
    // A chunk is one huge page where the system allows it: reading a large list then faults once a
    // chunk instead of once every 4 KB.
    void* chunk = std::aligned_alloc(kChunkBytes, kChunkBytes);
    if (!chunk) throw std::bad_alloc();
    madvise(chunk, kChunkBytes, MADV_HUGEPAGE);
    return Chunk(static_cast<char*>(chunk), ChunkDeleter{true});
}

void ResultSet::ChunkDeleter::operator()(char* chunk) const
{
    if (pooled) {
        ChunkPool& p = pool();
        std::lock_guard lock(p.mutex);
        if (p.free.size() < ChunkPool::kMaxKept) {
            p.free.push_back(chunk);
            return;
        }
    }
    std::free(chunk);
}

// A result being read on demand: the statement stays open between fetches, on the reader
// connection lent for it (declared first, so that the statement goes back before its connection).
struct ReadValue {
    int type;
    qint64 integer;
    double number;
    const void* data;
    quint32 length;
};

struct ResultSet::Cursor {
    ReaderLease reader;
    StatementLease st;
    Connection* connection;   // where the statement runs: the reader, or the session connection
    bool kindsKnown = false;
    std::vector<ReadValue> values;   // the row being read, one value a column
};

ResultSet::ResultSet() = default;
ResultSet::ResultSet(ResultSet&&) noexcept = default;
ResultSet& ResultSet::operator=(ResultSet&&) noexcept = default;
ResultSet::~ResultSet() = default;

int ResultSet::fetch(int rows)
{
    if (!cursor_) return 0;
    sqlite3_stmt* st = cursor_->st.get();
    const int columnCount = int(columns.size());
    int read = 0;
    while (read < rows) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            if (!cursor_->kindsKnown) {
                for (int c = 0; c < columnCount; ++c)
                    if (kinds[size_t(c)] == ColumnKind::Unknown) kinds[size_t(c)] = kindOfValue(st, c);
                cursor_->kindsKnown = true;
            }
            appendRow(st, columnCount);
            ++read;
            continue;
        }
        // The end, or an error: the statement and its reader go back at once, so that nothing
        // keeps the snapshot open.
        if (rc != SQLITE_DONE) {
            try {
                cursor_->connection->fail(rc);
            } catch (...) {
                cursor_.reset();
                throw;
            }
        }
        cursor_.reset();
        break;
    }
    return read;
}

void ResultSet::fetchAll()
{
    while (cursor_) fetch(4096);
}

char* ResultSet::reserveRow(size_t bytes)
{
    if (chunks_.empty() || used_ + bytes > kChunkBytes) {
        chunks_.push_back(newChunk(std::max(bytes, kChunkBytes)));
        used_ = 0;
    }
    char* row = chunks_.back().get() + used_;
    used_ += bytes;
    rows_.push_back(row);
    return row;
}

void ResultSet::appendRow(sqlite3_stmt* st, int columnCount)
{
    // Each value is asked of the engine once; the row's size is known before it is written, so it
    // never straddles two chunks.
    std::vector<ReadValue>& values = cursor_->values;
    values.resize(size_t(columnCount));
    size_t bytes = 0;
    for (int c = 0; c < columnCount; ++c) {
        ReadValue& v = values[size_t(c)];
        switch (v.type = sqlite3_column_type(st, c)) {
        case SQLITE_NULL: bytes += 1; break;
        case SQLITE_INTEGER:
            v.integer = sqlite3_column_int64(st, c);
            bytes += v.integer == qint32(v.integer) ? 5 : 9;
            break;
        case SQLITE_FLOAT:
            v.number = sqlite3_column_double(st, c);
            bytes += 9;
            break;
        default:
            v.data = v.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, c)) : sqlite3_column_blob(st, c);
            v.length = quint32(sqlite3_column_bytes(st, c));
            bytes += 5 + v.length;
            break;
        }
    }
    char* p = reserveRow(bytes);
    for (const ReadValue& v : values) {
        switch (v.type) {
        case SQLITE_NULL: *p++ = TagNull; break;
        case SQLITE_INTEGER:
            if (v.integer == qint32(v.integer)) {
                const qint32 small = qint32(v.integer);
                *p++ = TagInt32;
                memcpy(p, &small, 4);
                p += 4;
            } else {
                *p++ = TagInt64;
                memcpy(p, &v.integer, 8);
                p += 8;
            }
            break;
        case SQLITE_FLOAT:
            *p++ = TagFloat;
            memcpy(p, &v.number, 8);
            p += 8;
            break;
        default:
            *p++ = v.type == SQLITE_TEXT ? TagText : TagBlob;
            memcpy(p, &v.length, 4);
            if (v.length) memcpy(p + 4, v.data, v.length);
            p += 4 + v.length;
            break;
        }
    }
}

QVariant ResultSet::at(int row, int column) const
{
    const char* p = rows_[size_t(row)];
    for (int c = 0; c < column; ++c) p += valueBytes(p);
    const ColumnKind kind = kinds[size_t(column)];
    switch (*p) {
    case TagInt32:
    case TagInt64: {
        qint64 integer = 0;
        if (*p == TagInt32) {
            qint32 small;
            memcpy(&small, p + 1, 4);
            integer = small;
        } else {
            memcpy(&integer, p + 1, 8);
        }
        if (kind == ColumnKind::Integer) return QVariant(qlonglong(integer));
        if (kind == ColumnKind::Text || kind == ColumnKind::Memo) return QString::number(integer);
        return QVariant(double(integer));
    }
    case TagFloat: {
        double number;
        memcpy(&number, p + 1, 8);
        if (kind == ColumnKind::Text || kind == ColumnKind::Memo) return engine::numberText(number);
        return QVariant(number);
    }
    case TagText:
    case TagBlob: {
        quint32 length;
        memcpy(&length, p + 1, 4);
        const char* bytes = p + 5;
        if (*p == TagBlob) return QByteArray(bytes, qsizetype(length));
        const QString text = QString::fromUtf8(bytes, qsizetype(length));
        if (kind == ColumnKind::DateTime) {
            QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
            if (dt.isValid()) return dt;
        }
        return text;
    }
    default:
        return QVariant();
    }
}

ResultSet Statement::query() { return read(false); }

ResultSet Statement::open() { return read(true); }

ResultSet Statement::read(bool onDemand)
{
    if (impl_->translation->isBlock) throw EDatabaseError(QStringLiteral("SQL error: a block returns no rows"));
    impl_->sysdate.reset();
    const SqlStep& step = impl_->translation->steps.front().sql;
    // A statement that takes sequence values writes: it runs here, where the transaction is.
    const bool writes = std::any_of(step.binds.begin(), step.binds.end(),
                                    [](const BindSource& b) { return b.kind == BindSource::NextValue; });
    ReaderLease reader = onDemand && !writes ? impl_->connection->lendReader() : nullptr;
    Connection& on = reader ? *reader : *impl_->connection;
    StatementLease st = impl_->bound(step, on);
    ResultSet result;
    const int columns = sqlite3_column_count(st.get());
    for (int c = 0; c < columns; ++c) {
        result.columns.append(QString::fromUtf8(sqlite3_column_name(st.get(), c)));
        result.kinds.push_back(kindOfDeclared(sqlite3_column_decltype(st.get(), c)));
    }
    const bool lazy = bool(reader);
    result.cursor_.reset(new ResultSet::Cursor{std::move(reader), std::move(st), &on, false, {}});
    if (!lazy) result.fetchAll();
    return result;
}

int Statement::exec()
{
    impl_->sysdate.reset();
    impl_->changes = 0;
    impl_->execSteps(impl_->translation->steps);
    return impl_->changes;
}

Statement Connection::prepare(const QString& oracleSql, const QSet<QString>& numericParams)
{
    auto impl = std::make_unique<Statement::Impl>();
    impl->connection = this;
    // SET ROLE carries the role's password: translated for this run only, never kept in a cache
    // (nor are its engine statements: the password travels as a bound value there).
    impl->translation = dialect::carriesSecret(oracleSql) ? translateNow(oracleSql, numericParams)
                                                          : translation(oracleSql, numericParams);
    return Statement(std::move(impl));
}

}  // namespace db
