// kelba.pkg_erro.mensagem_erro on the embedded engine: the host's contract hands it the raw text. On
// the server the function is PL/pgSQL that reads its words from kelba.erro_texto, filled from here.
#include "ErrorMessages.h"
#include "Migrations.h"
#include "Services.h"
#include "Sql.h"

namespace hostdb {

void registerErrorMessages(db::sqlite::Connection& conn)
{
    conn.createFunction(QStringLiteral("kelba.pkg_erro.mensagem_erro"), 1, [](db::sqlite::Connection&, const QVariantList& args) {
        return QVariant(userMessage(sql::isNull(args[0]) ? QString() : args[0].toString()));
    });
}

void serverErrorTexts(db::Connection& conn)
{
    sql::exec(conn, QStringLiteral("delete from kelba.erro_texto"));
    const struct {
        const char* kind;
        const QHash<QString, QString>& words;
    } tables[] = {{"tabela", tableNames()}, {"coluna", columnNames()}, {"check", checkTexts()}};
    for (const auto& table : tables)
        for (auto it = table.words.cbegin(); it != table.words.cend(); ++it)
            sql::exec(conn, QStringLiteral("insert into kelba.erro_texto (tipo, nome, texto) values (:tipo, :nome, :texto)"),
                      {{QStringLiteral("tipo"), QString::fromLatin1(table.kind)}, {QStringLiteral("nome"), it.key()},
                       {QStringLiteral("texto"), it.value()}});
}

}  // namespace hostdb
