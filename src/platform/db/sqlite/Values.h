#pragma once
// Moving values between QVariant and SQLite, the way the host database sees them.
#include "../Values.h"

struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

namespace db::engine {

// Binds with the host database's rule that an empty text is NULL.
int bindValue(sqlite3_stmt* st, int index, const QVariant& value);
QVariant fromValue(sqlite3_value* value);
void setResult(sqlite3_context* ctx, const QVariant& value);

}  // namespace db::engine
