#pragma once
// The user-facing text for a raw database error (what kelba.pkg_erro.mensagem_erro returns).
#include <QString>

namespace hostdb {

QString userMessage(const QString& rawMessage);

}  // namespace hostdb
