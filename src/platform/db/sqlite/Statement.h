#pragma once
// A translated, prepared statement ready to run with its binds. Obtained from Connection::prepare;
// it goes back to the connection's cache (reset, binds cleared) when it goes out of scope.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace db {

class Connection;

// What the engine knows about a result column's type: the declared type of the column it comes
// from, or, for an expression, the type of its first non-null value.
enum class ColumnKind { Unknown, Text, Float, Integer, DateTime, Memo, Blob };

struct ResultSet {
    QStringList columns;
    std::vector<ColumnKind> kinds;
    std::vector<QVariant> cells;   // row-major: row r, column c at r * columns.size() + c
    int rowCount() const { return columns.isEmpty() ? 0 : int(cells.size() / size_t(columns.size())); }
    const QVariant& at(int row, int column) const { return cells[size_t(row) * size_t(columns.size()) + size_t(column)]; }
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
    ResultSet query();
    // Runs DML, a block or DDL; returns the number of rows changed (the last DML's, for a block).
    int exec();

private:
    friend class Connection;
    struct Impl;
    explicit Statement(Impl* impl);
    Impl* impl_;
};

}  // namespace db
