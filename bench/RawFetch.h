#pragma once
// The baseline of the data-layer benchmarks: a prepared statement stepped through the SQLite C API
// with every column of every row read, as a grid needs them. The statement is prepared once by the
// caller and reused, as the engine reuses its cached statements.
#include <sqlite3.h>

#include <cstddef>

// Returns the number of rows, or -1 when a step fails; the statement is reset for the next run.
inline int ReadEveryColumn(sqlite3_stmt* st)
{
    const int columns = sqlite3_column_count(st);
    int rows = 0;
    size_t bytes = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_TEXT: bytes += size_t(sqlite3_column_bytes(st, c)) + (sqlite3_column_text(st, c) ? 1 : 0); break;
            case SQLITE_NULL: break;
            default: bytes += size_t(sqlite3_column_double(st, c) > 0); break;
            }
        }
        ++rows;
    }
    sqlite3_reset(st);
    volatile size_t sink = bytes;   // keeps the reads from being optimised away
    (void)sink;
    return rc == SQLITE_DONE ? rows : -1;
}

// A statement prepared once for a whole benchmark.
struct PreparedOnce {
    sqlite3_stmt* st = nullptr;
    PreparedOnce(sqlite3* db, const char* sql) { sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr); }
    ~PreparedOnce() { sqlite3_finalize(st); }
    PreparedOnce(const PreparedOnce&) = delete;
    PreparedOnce& operator=(const PreparedOnce&) = delete;
};
