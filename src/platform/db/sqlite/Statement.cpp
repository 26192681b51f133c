#include "Statement.h"

#include "../Exceptions.h"
#include "../dialect/Translator.h"
#include "Connection.h"
#include "Values.h"

#include <QDateTime>
#include <QHash>
#include <sqlite3.h>

namespace db {

using dialect::BindSource;
using dialect::BlockStep;
using dialect::SqlStep;

struct Statement::Impl {
    Connection* connection;
    const dialect::Translation* translation;
    QHash<QString, QVariant> values;   // by lower-case parameter name
    QDateTime sysdate;                 // one value per execution

    // Prepares one step, binds it and hands it to `use`; the statement goes back to the cache after.
    template <typename Use>
    void run(const SqlStep& step, Use use)
    {
        bool owned = false;
        sqlite3_stmt* st = connection->acquire(step.sql, owned);
        try {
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
                    value = sysdate;
                    break;
                case BindSource::NextValue:
                    value = double(connection->nextValue(source.name));
                    break;
                case BindSource::Literal:
                    value = source.literal;
                    break;
                }
                const int rc = engine::bindValue(st, int(i) + 1, value);
                if (rc != SQLITE_OK) connection->fail(rc);
            }
            use(st);
        } catch (...) {
            connection->release(st, owned);
            throw;
        }
        connection->release(st, owned);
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

Statement::Statement(Impl* impl) : impl_(impl) {}
Statement::Statement(Statement&& other) noexcept : impl_(std::exchange(other.impl_, nullptr)) {}
Statement::~Statement() { delete impl_; }

const QStringList& Statement::paramNames() const { return impl_->translation->paramNames; }

bool Statement::returnsRows() const
{
    if (impl_->translation->isBlock) return false;
    bool owned = false;
    sqlite3_stmt* st = impl_->connection->acquire(impl_->translation->steps.front().sql.sql, owned);
    const bool rows = sqlite3_column_count(st) > 0;
    impl_->connection->release(st, owned);
    return rows;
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

QVariant readCell(sqlite3_stmt* st, int c, ColumnKind kind)
{
    const int type = sqlite3_column_type(st, c);
    switch (type) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        if (kind == ColumnKind::Integer) return QVariant(qlonglong(sqlite3_column_int64(st, c)));
        if (kind == ColumnKind::Text || kind == ColumnKind::Memo) return QString::number(sqlite3_column_int64(st, c));
        return QVariant(double(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT:
        if (kind == ColumnKind::Text || kind == ColumnKind::Memo) return engine::numberText(sqlite3_column_double(st, c));
        return QVariant(sqlite3_column_double(st, c));
    case SQLITE_TEXT: {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        if (kind == ColumnKind::DateTime) {
            QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
            if (!dt.isValid()) dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (dt.isValid()) return dt;
        }
        return text;
    }
    default:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
    }
}

}  // namespace

ResultSet Statement::query()
{
    if (impl_->translation->isBlock) throw EDatabaseError(QStringLiteral("SQL error: a block returns no rows"));
    impl_->sysdate = impl_->connection->now();
    ResultSet result;
    impl_->run(impl_->translation->steps.front().sql, [&](sqlite3_stmt* st) {
        const int columns = sqlite3_column_count(st);
        for (int c = 0; c < columns; ++c) {
            result.columns.append(QString::fromUtf8(sqlite3_column_name(st, c)));
            result.kinds.push_back(kindOfDeclared(sqlite3_column_decltype(st, c)));
        }
        int rc;
        bool first = true;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (first) {
                for (int c = 0; c < columns; ++c)
                    if (result.kinds[size_t(c)] == ColumnKind::Unknown) result.kinds[size_t(c)] = kindOfValue(st, c);
                first = false;
            }
            for (int c = 0; c < columns; ++c) result.cells.push_back(readCell(st, c, result.kinds[size_t(c)]));
        }
        if (rc != SQLITE_DONE) impl_->connection->fail(rc);
    });
    return result;
}

int Statement::exec()
{
    impl_->sysdate = impl_->connection->now();
    impl_->changes = 0;
    impl_->execSteps(impl_->translation->steps);
    return impl_->changes;
}

Statement Connection::prepare(const QString& oracleSql)
{
    auto* impl = new Statement::Impl{this, &translation(oracleSql), {}, {}};
    return Statement(impl);
}

}  // namespace db
