#pragma once
// The baseline of the data-layer benchmarks: a statement stepped through the SQLite C API with
// every column of every row read, as a grid needs them.
#include <sqlite3.h>

#include <cstddef>

// Returns the number of rows, or -1 when the statement does not prepare (the message is the
// connection's sqlite3_errmsg).
inline int FetchEveryColumn(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return -1;
    const int columns = sqlite3_column_count(st);
    int rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_TEXT: bytes += size_t(sqlite3_column_bytes(st, c)) + (sqlite3_column_text(st, c) ? 1 : 0); break;
            case SQLITE_NULL: break;
            default: bytes += size_t(sqlite3_column_double(st, c) > 0); break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(st);
    volatile size_t sink = bytes;   // keeps the reads from being optimised away
    (void)sink;
    return rows;
}
