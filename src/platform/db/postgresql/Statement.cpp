#include "../Statement.h"

#include "../dialect/Translator.h"
#include "Connection.h"
#include "Values.h"

#include <QDateTime>
#include <QHash>
#include <libpq-fe.h>

#include <algorithm>
#include <optional>

namespace db::postgresql {

using dialect::BindSource;
using dialect::BlockStep;
using dialect::SqlStep;

namespace {

// A result column's name as the statement writes it, as the embedded engine gives it: the server
// folds an unquoted name to lower case, and the screens show and quote the names they are given.
QString columnName(const char* name, const QHash<QString, QString>& written)
{
    const QString n = QString::fromUtf8(name);
    return written.value(n, n);
}

// The columns of a result or of a described statement.
void describeColumns(const pg_result* r, const SqlStep& step, ResultSet& into, std::vector<unsigned>& oids)
{
    for (int c = 0; c < PQnfields(r); ++c) {
        into.columns.append(columnName(PQfname(r, c), step.writtenNames));
        oids.push_back(PQftype(r, c));
        // A table's column of unbounded text is the host's CLOB; text an expression makes is not.
        const bool memo = oids.back() == TypeOid::Text && PQftable(r, c) != InvalidOid;
        into.kinds.push_back(memo ? ColumnKind::Memo : kindOf(oids.back()));
    }
}

// Appends the rows [from, to) of `r`: each value read, converted and stored in one step.
void appendRows(ResultSet& into, const pg_result* r, int from, int to, const std::vector<unsigned>& oids)
{
    const int columns = int(oids.size());
    QByteArray scratch;
    std::vector<int> lengths(oids.size());   // the row's, asked of libpq once
    for (int row = from; row < to; ++row) {
        size_t most = 0;
        for (int c = 0; c < columns; ++c) {
            lengths[size_t(c)] = PQgetlength(r, row, c);
            most += size_t(lengths[size_t(c)]) + kStoredOverhead;
        }
        ResultSet::RowWriter values = into.beginRow(most);
        for (int c = 0; c < columns; ++c) {
            const int length = lengths[size_t(c)];   // only an empty value may be NULL
            if (length == 0 && PQgetisnull(r, row, c)) values.null();
            else storeValue(oids[size_t(c)], PQgetvalue(r, row, c), length, values, scratch);
        }
        into.endRow(values);
    }
}

// Rows the server has sent, handed over as they are asked for.
struct ReceivedRows {
    Result result;
    std::vector<unsigned> oids;
    int next = 0;

    int take(ResultSet& into, int rows)
    {
        if (!result) return 0;
        const int to = std::min(PQntuples(result.get()), next + rows);
        appendRows(into, result.get(), next, to, oids);
        const int read = to - next;
        next = to;
        return read;
    }
};

// A result read whole on the session connection.
struct WholeResult final : ResultSet::Cursor {
    ReceivedRows rows;

    int fetch(ResultSet& into, int count) override { return rows.take(into, count); }
};

// A result read on demand: a cursor on a reader connection of its own, in a read-only snapshot
// that lasts until the result has been read to the end or goes away. Its first rows came with its
// opening.
struct ServerCursor final : ResultSet::Cursor {
    static constexpr int kFirstRows = 256;   // what a list shows on its first page
    ReaderLease reader;
    ReceivedRows received;

    int fetch(ResultSet& into, int rows) override
    {
        int read = received.take(into, rows);
        if (read < rows && reader) {
            const Result r = reader->runSimple("FETCH FORWARD " + QByteArray::number(rows - read) + " FROM erp_rows");
            const int more = PQntuples(r.get());
            appendRows(into, r.get(), 0, more, received.oids);
            read += more;
            if (read < rows) end();
        }
        return read;
    }

    // Read to the end: the reader goes back at once, the server ending the snapshot on its own
    // (when it has not ended with the first rows already).
    void end()
    {
        if (!reader) return;
        reader->endRead();
        reader.reset();
    }

    ~ServerCursor() override
    {
        // A list dropped half read waits for its snapshot to end, so the table is free when it is gone.
        if (reader && !reader->broken()) PQclear(PQexec(reader->raw(), "ROLLBACK"));
    }
};

class PgStatement final : public Statement::Impl {
public:
    Connection* connection = nullptr;
    std::shared_ptr<const dialect::Translation> translation;
    QSet<QString> numericParams;
    // By parameter name, matched without case: a statement has a few, and it is made for every
    // run of a query, so a plain list costs less than a hash.
    std::vector<std::pair<QString, QVariant>> values;
    std::optional<QDateTime> sysdate;  // one value per execution
    int changes = 0;
    bool readOnly = false;
    // What the connection knows the statement by, made once for the types it was last asked with.
    QString key;
    std::vector<unsigned> keyTypes;
    // The parameters' types returnsRows described the statement with, and those the server took:
    // a read with the same types need not look the description up again.
    std::optional<std::pair<std::vector<unsigned>, std::vector<unsigned>>> described;

    const QVariant* valueOf(const QString& name) const
    {
        for (const auto& [bound, value] : values)
            if (bound.compare(name, Qt::CaseInsensitive) == 0) return &value;
        return nullptr;
    }

    // numericParams holds lower-case names; a name written in lower case is looked up as it is.
    bool isNumeric(const QString& name) const
    {
        if (numericParams.isEmpty()) return false;
        if (numericParams.contains(name)) return true;
        return std::any_of(name.begin(), name.end(), [](QChar c) { return c.isUpper(); }) && numericParams.contains(name.toLower());
    }

    const QString& keyFor(const SqlStep& step, const std::vector<unsigned>& types)
    {
        if (key.isNull() || types != keyTypes) {
            keyTypes = types;
            key = Connection::preparedKey(step.sql, types);
        }
        return key;
    }

    BoundValues bound(const SqlStep& step)
    {
        BoundValues out;
        for (const BindSource& source : step.binds) {
            QVariant value;
            unsigned type = 0;
            switch (source.kind) {
            case BindSource::Param: {
                const QVariant* given = valueOf(source.name);
                if (!given) throw EDatabaseError(QStringLiteral("SQL error: no value given for the bind parameter :%1").arg(source.name));
                value = *given;
                if (isNumeric(source.name)) type = TypeOid::Numeric;
                break;
            }
            case BindSource::Sysdate:
                if (!sysdate) sysdate = connection->now();
                value = *sysdate;
                type = TypeOid::Timestamp;
                break;
            case BindSource::NextValue:
                value = connection->nextValue(source.name);
                type = TypeOid::Numeric;
                break;
            case BindSource::Literal:
                value = source.literal;
                type = TypeOid::Text;
                break;
            }
            const std::optional<QByteArray> text = parameterText(value);
            out.texts.push_back(text.value_or(QByteArray()));
            out.isNull.push_back(!text);
            out.types.push_back(type);
        }
        return out;
    }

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
                BoundValues v = bound(step.sql);
                const Result r = connection->run(step.sql.sql, v);
                execSteps(qstrcmp(PQgetvalue(r.get(), 0, 0), "1") == 0 ? step.then : step.otherwise);
                break;
            }
            case BlockStep::Sql: {
                if (step.sql.sql.isEmpty()) break;   // NULL;
                BoundValues v = bound(step.sql);
                const Result r = connection->run(step.sql.sql, v);
                changes = QByteArray(PQcmdTuples(r.get())).toInt();
                break;
            }
            }
        }
    }

    const QStringList& paramNames() const override { return translation->paramNames; }

    bool returnsRows() override
    {
        if (translation->isBlock) return false;
        const SqlStep& step = translation->steps.front().sql;
        BoundValues types;
        for (const BindSource& source : step.binds) {
            types.types.push_back(source.kind == BindSource::Sysdate ? TypeOid::Timestamp
                                  : source.kind == BindSource::Param && isNumeric(source.name) ? TypeOid::Numeric
                                  : source.kind == BindSource::Param ? 0u : unsigned(TypeOid::Text));
        }
        std::vector<unsigned> asked = types.types;
        const int columns = PQnfields(connection->describe(step.sql, keyFor(step, types.types), types).get());
        described.emplace(std::move(asked), std::move(types.types));
        return columns > 0;
    }

    void bind(const QString& name, const QVariant& value) override
    {
        for (auto& [bound, held] : values) {
            if (bound.compare(name, Qt::CaseInsensitive) != 0) continue;
            held = value;
            return;
        }
        values.emplace_back(name, value);
    }

    ResultSet read(bool onDemand) override
    {
        if (translation->isBlock) throw EDatabaseError(QStringLiteral("SQL error: a block returns no rows"));
        sysdate.reset();
        const SqlStep& step = translation->steps.front().sql;
        BoundValues v = bound(step);
        ResultSet result;
        // A statement that takes sequence values writes: it runs where the transaction is. Inside a
        // transaction the rows come whole, with the transaction's own changes.
        if (onDemand && !step.takesSequenceValues && !connection->inTransaction()) {
            // A statement the server refuses is refused here, before a reader is taken for it.
            const QString& k = keyFor(step, v.types);
            if (described && described->first == v.types) v.types = described->second;
            else connection->describe(step.sql, k, v);
            auto cursor = std::make_unique<ServerCursor>();
            OpenedCursor opened = connection->openCursor(step.sql, k, v, ServerCursor::kFirstRows);
            cursor->reader = std::move(opened.reader);
            cursor->received.result = std::move(opened.firstRows);
            // The columns as the reader sees them now.
            describeColumns(cursor->received.result.get(), step, result, cursor->received.oids);
            if (PQntuples(cursor->received.result.get()) < ServerCursor::kFirstRows) cursor->end();
            result.setCursor(std::move(cursor));
            return result;
        }
        auto cursor = std::make_unique<WholeResult>();
        cursor->rows.result = readOnly ? connection->runReadOnly(step.sql, v) : connection->run(step.sql, v);
        describeColumns(cursor->rows.result.get(), step, result, cursor->rows.oids);
        result.setCursor(std::move(cursor));
        result.fetchAll();
        return result;
    }

    int exec() override
    {
        if (readOnly) throw EDatabaseError(QStringLiteral("SQL error: a read-only statement cannot be run, only read"));
        sysdate.reset();
        changes = 0;
        execSteps(translation->steps);
        return changes;
    }
};

}  // namespace

Statement Connection::prepare(const QString& oracleSql, const QSet<QString>& numericParams)
{
    auto impl = std::make_unique<PgStatement>();
    impl->connection = this;
    impl->numericParams = numericParams;
    // SET ROLE carries the role's password: the translation cache does not keep it (the password travels as a
    // bound value, never in a statement's text).
    impl->translation = translation(oracleSql, numericParams);
    return Statement(std::move(impl));
}

Statement Connection::prepareReadOnly(const QString& oracleSql, const QString&, const QSet<QString>& numericParams)
{
    auto impl = std::make_unique<PgStatement>();
    impl->connection = this;
    impl->numericParams = numericParams;
    impl->translation = translation(oracleSql, numericParams);
    impl->readOnly = true;
    return Statement(std::move(impl));
}

}  // namespace db::postgresql
