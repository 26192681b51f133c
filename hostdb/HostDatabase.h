#pragma once
// Company databases on either engine: a file on this desktop (a path), or a database on a
// PostgreSQL server shared by many desktops (a postgresql:// address).
#include "DatabaseFile.h"

namespace hostdb {

// A file is built whole under a temporary name (see createDatabaseFile). On a server the database
// must exist and be empty of the host's schema (the administrator creates it); it gets every
// migration, then the demo data when `demo`.
DemoReport createDatabase(const QString& target, bool demo, const DemoOptions& options = {});
UpgradeResult upgradeDatabase(const QString& target);
// A server address written as keywords and values ("host=... dbname=...") would be taken for a
// file's name: the three functions below refuse it, showing it without its password.
void refuseKeywordValueAddress(const QString& target);
// Refuses a database whose schema is older than this program's (the message says to run
// "erp-db upgrade") and a server database that holds no company database.
std::unique_ptr<db::Connection> openDatabase(const QString& target);

}  // namespace hostdb
