#pragma once
// Upgrading a company database on a PostgreSQL server: the migrations of Migrations.cpp, the server
// scripts of hostdb/postgresql carried inside the program.
#include <QString>

namespace hostdb {

// Brings the database `uri` names, bare or older, to the latest version; refuses one that a newer
// build migrated. Desktops that start it at once wait for each other. Returns the version it had.
int upgradePgDatabase(const QString& uri);

}  // namespace hostdb
