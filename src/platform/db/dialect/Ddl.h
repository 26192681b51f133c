#pragma once
// Schema changes written once in the host's dialect and spelt for one engine by its Renderer:
//   CREATE TABLE schema.name (column TYPE[(size)] ... [CONSTRAINT fk$t$c REFERENCES schema.parent (key)
//       [ON DELETE CASCADE]] ..., table constraints)
//   CREATE [UNIQUE] INDEX schema.name ON schema.table (columns)
// with the types VARCHAR2, NUMBER, CLOB, BLOB, DATE and INTEGER. Everything else in the text (checks,
// defaults, blanks) passes as written.
#include "Renderer.h"

#include <QStringList>

namespace db::dialect {

// The engine's statements for one statement of DDL: the statement itself, then whatever the engine
// needs besides to refuse deleting a row still referred to (a reference ON DELETE CASCADE needs
// nothing). Raises EDatabaseError for another statement or a type the list above does not hold.
QStringList renderDdl(const QString& oracleDdl, const Renderer& renderer);

}  // namespace db::dialect
