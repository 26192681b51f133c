#pragma once
// The change history of the classifications: the database writes one row per changed column of a
// classification and of its dependent rows (IPI by CFOP, IPI suspension customers, PIS/COFINS by CFOP
// on both sides, per customer, FCP) into kelba_fis.classificacao_fiscal_hist, whatever path changed
// them. The rows can be neither changed nor deleted; only purgeChangeHistory removes old ones.
#include <QDate>
#include <QString>

namespace db {
class Connection;
}

namespace hostdb {

// The application error a change or deletion of a history row is refused with.
inline constexpr int kHistoryRefusal = 20030;

// The history table, its indexes and the triggers that write it (the file's steps of its migration).
void fileChangeHistory(db::Connection& conn);

// Deletes the history rows written before `before` (at midnight), in one transaction that also writes
// one history row saying how many went and up to when. Returns how many went.
qint64 purgeChangeHistory(db::Connection& conn, const QDate& before);

}  // namespace hostdb
