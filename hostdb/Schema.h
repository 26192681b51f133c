#pragma once
// The host database's tables and sequences. The version lives in the file (PRAGMA user_version);
// upgradeSchema runs every step between the file's version and this build's, in one transaction.
namespace db::sqlite { class Connection; }

namespace hostdb {

int latestSchemaVersion();
int schemaVersion(db::sqlite::Connection& conn);
// Brings an empty or older file to the latest version. Refuses a file written by a newer build.
// Returns the version the file had before.
int upgradeSchema(db::sqlite::Connection& conn);

}  // namespace hostdb
