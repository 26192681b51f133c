#pragma once
// Seed SQL for the tests' own tables, written once in the embedded engine's native form, run on
// either engine.
#include <QString>

namespace testsupport {

// The statement unchanged on SQLite; on the server, "kelba_fis.item" quoted as one name becomes the
// real schema-qualified name, Oracle's type names become the server's, and printf's zero-padded
// numbers become lpad.
QString seedSql(const QString& sql);

}  // namespace testsupport
