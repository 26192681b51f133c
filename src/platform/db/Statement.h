#pragma once
// A translated, prepared statement ready to run with its binds, and the rows it returns. Obtained
// from Connection::prepare; each engine supplies the statement's workings and the cursor that
// reads its rows, while the rows are kept here, the same way for every engine.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstring>
#include <memory>
#include <vector>

namespace db {

// What the engine knows about a result column's type: the declared type of the column it comes
// from, or, for an expression, the type of its first non-null value.
enum class ColumnKind { Unknown, Text, Float, Integer, DateTime, Memo, Blob };

// One value as an engine hands it over while a row is read: the bytes stay the engine's until the
// row has been appended.
struct CellValue {
    enum Type { Null, Integer, Float, Text, Blob } type = Null;
    qint64 integer = 0;
    double number = 0;
    const void* data = nullptr;
    quint32 length = 0;
};

// The rows of a result, packed: each row is a run of bytes, per column a tag and then the number
// or the text's length and bytes, so that a row costs what its values take (a list of a million rows
// read to the end is hundreds of megabytes less than with a fixed cell per column). Text and blobs
// become QString/QByteArray only when somebody reads them (a grid reads only the rows it paints).
// The bytes live in chunks of fixed size that never move while the result grows, and chunks go back
// to a small process-wide pool when the result goes away, so reopening a large list (a title click,
// a filter) reuses memory instead of asking the system for fresh pages.
// A result may be read as it is needed: it then holds the engine's cursor until it has been read to
// the end.
struct ResultSet {
    static constexpr size_t kChunkBytes = 2 << 20;   // a huge page
    // How a value is kept in a packed row: a tag, then (for numbers) its bytes, or (for text and
    // blobs) a 32-bit length and the bytes.
    enum Tag : char { TagNull, TagInt32, TagInt64, TagFloat, TagText, TagBlob };

    // An engine's open cursor: reads up to `rows` more rows into `into` (appendRow) and returns how
    // many came; returns fewer only at the end. The result drops it at the end or on an error.
    struct Cursor {
        virtual ~Cursor();
        virtual int fetch(ResultSet& into, int rows) = 0;
    };

    ResultSet();
    ResultSet(ResultSet&&) noexcept;
    ResultSet& operator=(ResultSet&&) noexcept;
    ~ResultSet();

    QStringList columns;
    std::vector<ColumnKind> kinds;

    int rowCount() const { return int(rows_.size()); }
    // The value as the datasets see it: numbers as double (qlonglong for integer columns), text as
    // QString, dates as QDateTime, blobs as QByteArray, Null as an invalid QVariant.
    QVariant at(int row, int column) const;

    // Reads up to `rows` more rows; returns how many came. Once the cursor has no more (or fails),
    // the result lets go of it and is complete.
    int fetch(int rows);
    bool complete() const { return !cursor_; }
    void fetchAll();
    // Forgets the first `count` rows: those after them count from 0 again, and chunks that held
    // only forgotten rows go back to the pool. A reader that walks forward once stays this small.
    void discardRows(int count);

    // For the engines: the cursor that feeds this result, and one row of it (a value a column;
    // text as UTF-8, dates as "yyyy-MM-dd HH:mm:ss").
    void setCursor(std::unique_ptr<Cursor> cursor) { cursor_ = std::move(cursor); }
    void appendRow(const CellValue* values, int columnCount);

    // One row written value by value as an engine reads it, straight into the result's memory, in
    // one pass: begun with room for at most `maxBytes` bytes (a NULL takes 1, a number 9, a text or
    // blob 5 and its bytes), ended once its last value is in; the room it did not use stays free.
    class RowWriter {
    public:
        void null() { *p_++ = TagNull; }
        void integer(qint64 value)
        {
            if (value == qint32(value)) {
                const qint32 small = qint32(value);
                *p_++ = TagInt32;
                memcpy(p_, &small, 4);
                p_ += 4;
            } else {
                *p_++ = TagInt64;
                memcpy(p_, &value, 8);
                p_ += 8;
            }
        }
        void number(double value)
        {
            *p_++ = TagFloat;
            memcpy(p_, &value, 8);
            p_ += 8;
        }
        void text(const void* data, quint32 length) { bytes(TagText, data, length); }
        void blob(const void* data, quint32 length) { bytes(TagBlob, data, length); }

    private:
        void bytes(Tag tag, const void* data, quint32 length)
        {
            *p_++ = tag;
            memcpy(p_, &length, 4);
            if (length) memcpy(p_ + 4, data, length);
            p_ += 4 + length;
        }

        friend struct ResultSet;
        explicit RowWriter(char* at) : p_(at) {}
        char* p_;
    };
    RowWriter beginRow(size_t maxBytes) { return RowWriter(reserveRow(maxBytes)); }
    void endRow(const RowWriter& row) { used_ = size_t(row.p_ - chunks_.back().get()); }

private:
    struct ChunkDeleter {
        bool pooled = true;   // chunks of the standard size go back to the pool
        void operator()(char* chunk) const;
    };
    using Chunk = std::unique_ptr<char[], ChunkDeleter>;
    static Chunk newChunk(size_t bytes);
    // Room for one row of `bytes` bytes, in the last chunk or a new one.
    char* reserveRow(size_t bytes);

    std::unique_ptr<Cursor> cursor_;
    std::vector<const char*> rows_;   // where each row's bytes start
    std::vector<Chunk> chunks_;
    size_t used_ = 0;                 // bytes used in the last chunk
};

class Statement {
public:
    // An engine's prepared statement.
    struct Impl {
        virtual ~Impl();
        virtual const QStringList& paramNames() const = 0;
        virtual bool returnsRows() = 0;
        virtual void bind(const QString& name, const QVariant& value) = 0;
        virtual ResultSet read(bool onDemand) = 0;
        virtual int exec() = 0;
    };

    explicit Statement(std::unique_ptr<Impl> impl);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    // Names of the statement's bind parameters in order of first appearance, as written
    // (":empresa" gives "empresa", ":1" gives "1", ":OLD_X" gives "OLD_X").
    const QStringList& paramNames() const { return impl_->paramNames(); }
    // True when the statement yields rows (a SELECT); blocks and DML do not.
    bool returnsRows() const { return impl_->returnsRows(); }

    // Binds by name (case-insensitive). An empty text binds NULL, as the host database stores it.
    void bind(const QString& name, const QVariant& value) { impl_->bind(name, value); }
    // Every parameter must have been bound, or the run fails naming the missing one.
    // query() reads every row now; open() reads none yet: the caller fetches as it needs. Outside
    // a transaction the rows come with a snapshot of their own; inside one (where the transaction's
    // own changes must show) they are all read at once.
    ResultSet query() { return impl_->read(false); }
    ResultSet open() { return impl_->read(true); }
    // Runs DML, a block or DDL; returns the number of rows changed (the last DML's, for a block).
    int exec() { return impl_->exec(); }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace db
