#pragma once
// The host database's schema version, on either engine: the last migration of Migrations.cpp
// recorded in kelba.schema_version. upgradeSchema applies every migration the database lacks.
namespace db { class Connection; }
namespace db::sqlite { class Connection; }

namespace hostdb {

int latestSchemaVersion();
// The last migration the database records; 0 when it holds no company database yet.
int schemaVersion(db::Connection& conn);
// Whether a migration after `version` changes anything on the connection's engine: a database that
// lacks only migrations of the other engine is up to date.
bool needsUpgrade(db::Connection& conn, int version);
// Brings an empty or older database to version `to` (the latest unless told), each migration in a
// transaction of its own. Refuses a database that a newer build migrated. Returns the version it had.
int upgradeSchema(db::Connection& conn);
int upgradeSchema(db::Connection& conn, int to);

// A file made before the version table kept its version in PRAGMA user_version, numbered on its own:
// fileSchemaVersion reads either; adoptFileVersion gives such a file the version table, with the
// migrations its user_version says it holds.
int fileSchemaVersion(db::sqlite::Connection& conn);
void adoptFileVersion(db::sqlite::Connection& conn);

}  // namespace hostdb
