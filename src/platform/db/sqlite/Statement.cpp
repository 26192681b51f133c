#include "../Statement.h"

#include "../dialect/Translator.h"
#include "Connection.h"
#include "Values.h"

#include <QDateTime>
#include <QHash>
#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace db::sqlite {

using dialect::BindSource;
using dialect::BlockStep;
using dialect::SqlStep;

namespace {

// A parameter name as the values are kept by: in lower case. Asked for every value bound and every
// value read back, so plain ASCII letters are checked here (QString::isLower is a call per name).
QString lowerName(const QString& name)
{
    for (const QChar c : name)
        if (c.unicode() < 0x80 ? (c >= u'A' && c <= u'Z') : (c.isSurrogate() || c.toLower() != c)) return name.toLower();
    return name;
}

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

// A result being read on demand: the statement stays open between fetches, on the reader
// connection lent for it (declared first, so that the statement goes back before its connection).
struct SqliteCursor final : ResultSet::Cursor {
    ReaderLease reader;
    StatementLease st;
    Connection* connection = nullptr;   // where the statement runs: the reader, or the session connection
    bool kindsKnown = false;
    std::vector<CellValue> values;      // the row being read, one value a column

    int fetch(ResultSet& into, int rows) override
    {
        sqlite3_stmt* stmt = st.get();
        const int columnCount = int(into.columns.size());
        values.resize(size_t(columnCount));
        int read = 0;
        while (read < rows) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) connection->fail(rc);
            if (!kindsKnown) {
                for (int c = 0; c < columnCount; ++c)
                    if (into.kinds[size_t(c)] == ColumnKind::Unknown) into.kinds[size_t(c)] = kindOfValue(stmt, c);
                kindsKnown = true;
            }
            // Each value is asked of the engine once.
            for (int c = 0; c < columnCount; ++c) {
                CellValue& v = values[size_t(c)];
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_NULL: v.type = CellValue::Null; break;
                case SQLITE_INTEGER:
                    v.type = CellValue::Integer;
                    v.integer = sqlite3_column_int64(stmt, c);
                    break;
                case SQLITE_FLOAT:
                    v.type = CellValue::Float;
                    v.number = sqlite3_column_double(stmt, c);
                    break;
                case SQLITE_TEXT:
                    v.type = CellValue::Text;
                    v.data = sqlite3_column_text(stmt, c);
                    v.length = quint32(sqlite3_column_bytes(stmt, c));
                    break;
                default:
                    v.type = CellValue::Blob;
                    v.data = sqlite3_column_blob(stmt, c);
                    v.length = quint32(sqlite3_column_bytes(stmt, c));
                    break;
                }
            }
            into.appendRow(values.data(), columnCount);
            ++read;
        }
        return read;
    }
};

class SqliteStatement final : public Statement::Impl {
public:
    Connection* connection;
    std::shared_ptr<const dialect::Translation> translation;
    QHash<QString, QVariant> values;   // by lower-case parameter name
    // One value per execution, read from the clock only when a step asks for it (reading the local
    // time costs a system call).
    std::optional<QDateTime> sysdate;

    // Prepares one step on `on` and binds it.
    // Set for a statement prepared read-only: the engine SQL of the statement it wraps.
    std::optional<QString> ownSql;

    StatementLease bound(const SqlStep& step, Connection& on)
    {
        StatementLease st = ownSql ? on.leaseReadOnly(step.sql, *ownSql) : on.lease(step.sql);
        for (size_t i = 0; i < step.binds.size(); ++i) {
            const BindSource& source = step.binds[i];
            QVariant value;
            switch (source.kind) {
            case BindSource::Param: {
                auto it = values.constFind(lowerName(source.name));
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

    const QStringList& paramNames() const override { return translation->paramNames; }

    bool returnsRows() override
    {
        if (translation->isBlock) return false;
        const StatementLease st = connection->lease(translation->steps.front().sql.sql);
        return sqlite3_column_count(st.get()) > 0;
    }

    // Rows written one after another bind the same names again: a name already in lower case is kept as it is.
    void bind(const QString& name, const QVariant& value) override { values.insert(lowerName(name), value); }

    ResultSet read(bool onDemand) override
    {
        if (translation->isBlock) throw EDatabaseError(QStringLiteral("SQL error: a block returns no rows"));
        sysdate.reset();
        const SqlStep& step = translation->steps.front().sql;
        // A statement that takes sequence values writes: it runs here, where the transaction is.
        const bool writes = std::any_of(step.binds.begin(), step.binds.end(),
                                        [](const BindSource& b) { return b.kind == BindSource::NextValue; });
        ReaderLease reader = onDemand && !writes ? connection->lendReader() : nullptr;
        Connection& on = reader ? *reader : *connection;
        StatementLease st = bound(step, on);
        ResultSet result;
        const int columns = sqlite3_column_count(st.get());
        for (int c = 0; c < columns; ++c) {
            result.columns.append(QString::fromUtf8(sqlite3_column_name(st.get(), c)));
            result.kinds.push_back(kindOfDeclared(sqlite3_column_decltype(st.get(), c)));
        }
        const bool lazy = bool(reader);
        auto cursor = std::make_unique<SqliteCursor>();
        cursor->reader = std::move(reader);
        cursor->st = std::move(st);
        cursor->connection = &on;
        result.setCursor(std::move(cursor));
        if (!lazy) result.fetchAll();
        return result;
    }

    int exec() override
    {
        sysdate.reset();
        changes = 0;
        execSteps(translation->steps);
        return changes;
    }
};

}  // namespace

Statement Connection::prepare(const QString& oracleSql, const QSet<QString>& numericParams)
{
    auto impl = std::make_unique<SqliteStatement>();
    impl->connection = this;
    // SET ROLE carries the role's password: the translation cache does not keep it (nor are its engine statements:
    // the password travels as a bound value there).
    impl->translation = translation(oracleSql, numericParams);
    return Statement(std::move(impl));
}

Statement Connection::prepareReadOnly(const QString& oracleSql, const QString& ownStatement, const QSet<QString>& numericParams)
{
    const std::shared_ptr<const dialect::Translation> own = translation(ownStatement, numericParams);
    if (own->isBlock) throw EDatabaseError(QStringLiteral("SQL error: a block cannot be read"));
    auto impl = std::make_unique<SqliteStatement>();
    impl->connection = this;
    impl->translation = translation(oracleSql, numericParams);
    impl->ownSql = own->steps.front().sql.sql;
    return Statement(std::move(impl));
}

}  // namespace db::sqlite
