#pragma once
// What a raw error text says, for the callers that hold only the text (kelba.pkg_erro.mensagem_erro
// takes a text). The texts come either from SQLite ("UNIQUE constraint failed: kelba_fis.x.col") or in
// Oracle's form ("ORA-02292: ..."), which the host's triggers use and a real server sends.
#include "db/Exceptions.h"

#include <QString>

namespace hostdb {

db::EngineErrorDetail readErrorText(const QString& raw);

}  // namespace hostdb
