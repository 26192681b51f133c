#pragma once
// The host database on a PostgreSQL server: the migrations of hostdb/postgresql, carried inside the
// program, applied in order, each once and in a transaction of its own. Each migration records its
// version in kelba.schema_version.
#include <QString>

namespace hostdb {

// The number of the last migration this build carries.
int latestPgSchemaVersion();

// Brings the database `uri` names, bare or older, to the latest version; refuses one that a newer
// build migrated. Desktops that start it at once wait for each other. Returns the version it had.
int upgradePgDatabase(const QString& uri);

}  // namespace hostdb
