#pragma once
// A translated, prepared statement ready to run with its binds. Obtained from Connection::prepare;
// it goes back to the connection's cache (reset, binds cleared) when it goes out of scope.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace db {

class Connection;

// What the engine knows about a result column's type: the declared type of the column it comes
// from, or, for an expression, the type of its first non-null value.
enum class ColumnKind { Unknown, Text, Float, Integer, DateTime, Memo, Blob };

// The rows of a result, packed: each row is a run of bytes, per column a tag and then the number
// or the text's length and bytes, so that a row costs what its values take (a list of a million rows
// read to the end is hundreds of megabytes less than with a fixed cell per column). Text and blobs
// become QString/QByteArray only when somebody reads them (a grid reads only the rows it paints).
// The bytes live in chunks of fixed size that never move while the result grows, and chunks go back
// to a small process-wide pool when the result goes away, so reopening a large list (a title click,
// a filter) reuses memory instead of asking the system for fresh pages.
// A result may be read as it is needed: it then holds its statement until it has been read to the end.
struct ResultSet {
    static constexpr size_t kChunkBytes = 2 << 20;   // a huge page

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

    // Reads up to `rows` more rows; returns how many came. Once the statement has no more (or
    // fails), the result lets go of it and is complete.
    int fetch(int rows);
    bool complete() const { return !cursor_; }
    void fetchAll();

private:
    friend class Statement;
    struct Cursor;
    struct ChunkDeleter {
        bool pooled = true;   // chunks of the standard size go back to the pool
        void operator()(char* chunk) const;
    };
    using Chunk = std::unique_ptr<char[], ChunkDeleter>;
    static Chunk newChunk(size_t bytes);
    // Room for one row of `bytes` bytes, in the last chunk or a new one.
    char* reserveRow(size_t bytes);
    void appendRow(sqlite3_stmt* st, int columnCount);

    std::unique_ptr<Cursor> cursor_;
    std::vector<const char*> rows_;   // where each row's bytes start
    std::vector<Chunk> chunks_;
    size_t used_ = 0;                 // bytes used in the last chunk
};

class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    // Names of the statement's bind parameters in order of first appearance, as written
    // (":empresa" gives "empresa", ":1" gives "1", ":OLD_X" gives "OLD_X").
    const QStringList& paramNames() const;
    // True when the statement yields rows (a SELECT); blocks and DML do not.
    bool returnsRows() const;

    // Binds by name (case-insensitive). An empty text binds NULL, as the host database stores it.
    void bind(const QString& name, const QVariant& value);
    // Every parameter must have been bound, or the run fails naming the missing one.
    // query() reads every row now; open() reads none yet: the caller fetches as it needs. Outside
    // a transaction the rows come from a reader connection with a snapshot of their own; inside one
    // (where the transaction's own changes must show) they are all read at once, here.
    ResultSet query();
    ResultSet open();
    // Runs DML, a block or DDL; returns the number of rows changed (the last DML's, for a block).
    int exec();

private:
    friend class Connection;
    struct Impl;
    explicit Statement(std::unique_ptr<Impl> impl);
    ResultSet read(bool onDemand);
    std::unique_ptr<Impl> impl_;
};

}  // namespace db
