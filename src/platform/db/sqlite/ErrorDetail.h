#pragma once
// What an SQLite error says, as the data layer's one error type says it.
#include "../Exceptions.h"

namespace db::sqlite {

// From the extended result code and the engine's message ("UNIQUE constraint failed: s.t.a, s.t.b",
// "NOT NULL constraint failed: s.t.c", "CHECK constraint failed: name"), or from the host's own
// triggers, which raise in the server's form ("ORA-02292: integrity constraint (S.FK$T$C) ..."), or
// from a host function's refusal ("ORA-20nnn: text"), an application error with that number and text.
EDBEngineError::Detail errorDetail(int rc, const QString& message);

}  // namespace db::sqlite
