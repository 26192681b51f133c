#pragma once
// A server error as the host reads it: the kind from the SQLSTATE, the table, constraint and column
// the server names, and the message in the host database's own form (ORA-nnnnn: ...) followed on a
// second line by the server's message. A host routine's refusal ("ORA-20nnn: text", raised as is)
// is an application error with that number and text.
#include "../Exceptions.h"

struct pg_result;

namespace db::postgresql {

// The error of a failed result; `result` null means the connection itself failed (`connectionMessage`).
// `lockTimeoutMs` is how long a statement waits for a row lock (the message says it).
// SQLSTATE packed into the error's code.
int sqlstateCode(const char* state);

EDBEngineError engineError(const pg_result* result, const QString& connectionMessage, bool connectionLost, int lockTimeoutMs);

}  // namespace db::postgresql
