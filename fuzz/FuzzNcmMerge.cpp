#include "FuzzNcmMerge.h"

#include "NcmCopiaLocal.h"
#include "db/Exceptions.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"
#include "db/sqlite/Connection.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The copy lives in one file for the whole run and is emptied and seeded again for every input.
// Commits are not synced each, as in the synchronisation itself.
struct Copia {
    QTemporaryDir dir;
    std::unique_ptr<db::sqlite::Connection> conexao = db::sqlite::Connection::open(dir.filePath(QStringLiteral("ncm.db")));
    db::TDatabase banco;
    db::TQuery consulta;
    db::TUpdateSQL atualizacao;

    Copia()
    {
        banco.SetHandle(conexao.get());
        conexao->execNative(QStringLiteral(
            R"(CREATE TABLE "kelba_fis.ncm_ws" (NCM VARCHAR2(8) PRIMARY KEY, NCM_FORMATADO VARCHAR2(10), DESCRICAO CLOB,
               INICIO_VIGENCIA DATE, FIM_VIGENCIA DATE, CODIGO_SITUACAO_PC_FISICA VARCHAR2(2), ALIQUOTA_PIS_FISICA NUMBER,
               ALIQUOTA_COFINS_FISICA NUMBER, DATA_ULTIMA_ATUALIZACAO DATE))"));
        conexao->setRelaxedDurability(true);
        NcmCopiaLocal::Prepara(consulta, atualizacao);
    }
};

Copia& copia()
{
    static Copia c;
    return c;
}

[[noreturn]] void finding(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

// Asked of SQLite itself, past the dialect layer under test.
int Numero(const char* sql)
{
    sqlite3_stmt* consulta = nullptr;
    sqlite3_prepare_v2(copia().conexao->raw(), sql, -1, &consulta, nullptr);
    const int numero = sqlite3_step(consulta) == SQLITE_ROW ? sqlite3_column_int(consulta, 0) : -1;
    sqlite3_finalize(consulta);
    return numero;
}

// What the synchronisation does with the body: the text read as UTF-8, "result" an array of
// deliveries, each an array of objects, each object written at once. Returns the last object
// written for each code.
QHash<QString, NcmObjeto> Mescla(const QByteArray& corpo, int& incluidos)
{
    QHash<QString, NcmObjeto> gravados;
    try {
        const QJsonDocument documento = QJsonDocument::fromJson(QString::fromUtf8(corpo).toUtf8());
        const QJsonValue resultado = documento.object().value(QStringLiteral("result"));
        if (documento.isNull() || !resultado.isArray())
            return gravados;
        NcmCopiaLocal local(copia().consulta);
        for (const QJsonValue& entrega : resultado.toArray()) {
            if (!entrega.isArray())
                return gravados;
            for (const QJsonValue& valor : entrega.toArray()) {
                if (!valor.isObject())
                    return gravados;
                const NcmObjeto objeto = NcmObjeto::DoJson(valor.toObject());
                if (local.Grava(objeto) == NcmCopiaLocal::Resultado::Incluido)
                    ++incluidos;
                gravados.insert(objeto.ncm, objeto);
            }
        }
    } catch (const ENcmObjetoInvalido&) {
    } catch (const db::EDatabaseError&) {
    }
    return gravados;
}

}  // namespace

void fuzzNcmMerge(const std::uint8_t* data, std::size_t size)
{
    Copia& c = copia();
    sqlite3_exec(c.conexao->raw(), R"(DELETE FROM "kelba_fis.ncm_ws")", nullptr, nullptr, nullptr);
    for (const char* linha : {"('01012100', '0101.21.00', 'Cavalos', to_date('01/01/2020', 'dd/mm/yyyy'))",
                              "('02011000', '0201.10.00', 'Carnes', null)"}) {
        db::TQuery q;
        q.SQL().SetText(QStringLiteral("insert into kelba_fis.ncm_ws (ncm, ncm_formatado, descricao, data_ultima_atualizacao) values ")
                        + QLatin1String(linha));
        q.ExecSQL();
    }
    int incluidos = 0;
    const QHash<QString, NcmObjeto> gravados = Mescla(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), incluidos);

    // Rows written before an unreadable object stay; every row keeps a code of its own.
    if (Numero(R"(SELECT count(*) FROM "kelba_fis.ncm_ws" WHERE ncm IN ('01012100', '02011000'))") != 2)
        finding("a row of the copy lost");
    if (Numero(R"(SELECT count(*) FROM "kelba_fis.ncm_ws")") != 2 + incluidos)
        finding("rows written that the merge did not count");
    if (Numero(R"(SELECT count(*) FROM "kelba_fis.ncm_ws" WHERE ncm IS NULL OR trim(ncm) = '' OR ncm = 'null')") != 0)
        finding("a row without a code");
    if (Numero(R"(SELECT count(DISTINCT ncm) FROM "kelba_fis.ncm_ws")") != 2 + incluidos)
        finding("a code stored twice");
    if (Numero(R"(SELECT count(*) FROM "kelba_fis.ncm_ws" WHERE length(ncm) <> 8 OR ncm GLOB '*[^0-9]*')") != 0)
        finding("a code that is not 8 digits");
    if (Numero(R"(SELECT count(*) FROM "kelba_fis.ncm_ws" WHERE aliquota_pis_fisica NOT BETWEEN 0 AND 100
                  OR aliquota_cofins_fisica NOT BETWEEN 0 AND 100)") != 0)
        finding("a rate that is no percentage");
    // Each object is stored as it came: writing it again over the copy read afresh changes nothing.
    NcmCopiaLocal relida(c.consulta);
    for (const NcmObjeto& objeto : gravados)
        if (relida.Grava(objeto) != NcmCopiaLocal::Resultado::Inalterado)
            finding("an object not stored as it came:", objeto.ncm);
    // Nothing left open for the exit: the database layer's buffers may be gone before this copy is.
    c.consulta.Close();
}
