#pragma once
// A row the database refuses, on either engine: a trigger on `tabela` ("kelba_fis.x") that raises
// `mensagem` before the `evento` (INSERT, UPDATE) of each row `condicao` picks (written with NEW.).
#include "db/Connection.h"

#include <QString>

inline void FalhaSimulada(db::Connection& conn, const QString& tabela, const QString& evento, const QString& condicao,
                          const QString& mensagem)
{
    const QString esquema = tabela.section(QLatin1Char('.'), 0, 0);
    const QString nome = QStringLiteral("tg_teste_") + tabela.section(QLatin1Char('.'), 1);
    if (!conn.capabilities().serverFunctions) {
        conn.execNative(QStringLiteral("CREATE TRIGGER \"%1.%2\" BEFORE %3 ON \"%4\" WHEN %5 BEGIN SELECT RAISE(ABORT, '%6'); END")
                            .arg(esquema, nome, evento, tabela, condicao, mensagem));
        return;
    }
    // The server's triggers run a function; its error reaches the desktop as a host rule's does.
    conn.execNative(QStringLiteral("CREATE FUNCTION %1.%2() RETURNS trigger LANGUAGE plpgsql AS "
                                   "$$BEGIN RAISE EXCEPTION '%3'; END$$")
                        .arg(esquema, nome, mensagem));
    conn.execNative(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW WHEN (%4) EXECUTE FUNCTION %5.%1()")
                        .arg(nome, evento, tabela, condicao, esquema));
}
