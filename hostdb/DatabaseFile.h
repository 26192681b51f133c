#pragma once
// Creating and upgrading company database files.
#include "DemoData.h"

#include <QString>

#include <memory>

namespace db {
class Connection;
}

namespace hostdb {

// Builds a new database of the latest schema (with the demo data when `demo`) at `path`. The file is
// built under a temporary name beside it and renamed into place only when complete, so an interrupted
// or failed create leaves nothing at `path`. Refuses when `path` exists. One create of a path runs at a
// time (a lock file beside it); it first removes what a killed create of the same path left.
DemoReport createDatabaseFile(const QString& path, bool demo, const DemoOptions& options = {});

struct UpgradeResult {
    int from = 0;
    int to = 0;
};
// Opens an existing file; refuses a missing one and one whose schema is older than this program's
// (the message says to run "erp-db upgrade").
std::unique_ptr<db::Connection> openDatabaseFile(const QString& path);

// Upgrades an existing file in place.
UpgradeResult upgradeDatabaseFile(const QString& path);

}  // namespace hostdb
