/*
 * Asks the database anew at each call, on a query that ends with it.
 */
#include "host/UsuarioDaSessao.h"

#include "db/TQuery.h"

QString UsuarioDaSessao()
{
    db::TQuery user(nullptr, QStringLiteral("Q_Usuario"));
    user.SQL().Add(QStringLiteral("SELECT kelba.pkg_kelba.get_usuario USUARIO from DUAL"));
    user.Open();
    return user.Fields(0).AsString();
}
