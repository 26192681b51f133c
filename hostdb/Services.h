#pragma once
// Registration of the host database's server-side services on one connection. Each group lives in
// the file named after it; install() in HostDb.cpp registers them all on every connection.
#include <QString>
#include <QVariant>

#include "db/sqlite/Connection.h"

namespace hostdb {

void registerSessionServices(db::sqlite::Connection& conn);    // SessionServices.cpp
void registerRoleServices(db::sqlite::Connection& conn);       // RolePassword.cpp
void registerErrorMessages(db::sqlite::Connection& conn);      // ErrorMessageFunction.cpp
void registerCestDivergence(db::sqlite::Connection& conn);     // CestDivergence.cpp
void registerNcmPackage(db::sqlite::Connection& conn);         // NcmPackage.cpp
void registerAccounting(db::sqlite::Connection& conn);         // Accounting.cpp
void registerChangeHistory(db::sqlite::Connection& conn);      // ChangeHistory.cpp

// Session keys the services share.
namespace session {
inline const QString company = QStringLiteral("kelba.empresa");
inline const QString user = QStringLiteral("kelba.usuario");
inline const QString screen = QStringLiteral("kelba.tela");
inline const QString replication = QStringLiteral("kelba.replicacao");
inline const QString role = QStringLiteral("kelba.role");
}  // namespace session

// Digits of a text alone ("0101.21.00" -> "01012100").
QString onlyDigits(const QString& text);

}  // namespace hostdb
