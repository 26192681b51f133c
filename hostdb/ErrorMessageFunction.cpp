// kelba.pkg_erro.mensagem_erro on the embedded engine: the host's contract hands it the raw text.
#include "ErrorMessages.h"
#include "Services.h"
#include "Sql.h"

namespace hostdb {

void registerErrorMessages(db::sqlite::Connection& conn)
{
    conn.createFunction(QStringLiteral("kelba.pkg_erro.mensagem_erro"), 1, [](db::sqlite::Connection&, const QVariantList& args) {
        return QVariant(userMessage(sql::isNull(args[0]) ? QString() : args[0].toString()));
    });
}

}  // namespace hostdb
