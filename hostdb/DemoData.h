#pragma once
// The demo database: the public fiscal tables plus generated companies, customers, classifications
// (with every kind of dependent row), materials and products. The same seed gives the same file.
#include "ReferenceData.h"

#include <QMap>
#include <QString>

#include <functional>

namespace db { class Connection; }

namespace hostdb {

struct DemoOptions {
    QString dataDir;                 // empty: sharedDataDir()
    int classifications = 3000;
    quint32 seed = 20251102;
    // Told each stage as it starts; throwing from it abandons the fill.
    std::function<void(const QString& stage)> progress;
};

struct DemoReport {
    std::vector<LoadReport> loads;   // what the readers kept and skipped
    QMap<QString, int> rows;         // table -> rows written
};

// Fills an empty database of the latest schema, in one transaction.
DemoReport fillDemoData(db::Connection& conn, const DemoOptions& options);

}  // namespace hostdb
