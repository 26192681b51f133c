#pragma once
// Creating and upgrading company database files.
#include "DemoData.h"

#include <QString>

namespace hostdb {

// Builds a new database of the latest schema (with the demo data when `demo`) at `path`. The file is
// built under a temporary name beside it and renamed into place only when complete, so an interrupted
// or failed create leaves nothing at `path`. Refuses when `path` exists.
DemoReport createDatabaseFile(const QString& path, bool demo, const DemoOptions& options = {});

struct UpgradeResult {
    int from = 0;
    int to = 0;
};
// Upgrades an existing file in place.
UpgradeResult upgradeDatabaseFile(const QString& path);

}  // namespace hostdb
