// kelba.pkg_erro.mensagem_erro: every kind of raw error the engine and the host's rules raise gets a
// Portuguese text that names what went wrong in the user's words.
#include "ErrorMessages.h"
#include "HostDbFixture.h"

namespace {

struct ErrorMessages : HostDbFixture {
    ErrorMessages()
    {
        addCodeTables();
        addClassification(1, "0101.21.00");
        exec("insert into kelba_fis.classificacao_fiscal_cfop (id_classificacao_fiscal_cfop, id_classificacao_fiscal, "
             "codigo_natureza_operacao) values (50, 1, 5101)");
    }
};

// Errors provoked for real, so the texts follow what each engine and the triggers actually say;
// the user reads the same text on both.
TEST_F(ErrorMessages, EngineErrorsGetTextsNamingTableAndColumn)
{
    struct Case { const char* what; const char* sql; const char* raw; const char* rawOnServer; const char* shown; };
    const Case cases[] = {
        {"unique", "insert into kelba_fis.classificacao_fiscal_cfop (id_classificacao_fiscal_cfop, id_classificacao_fiscal, "
                   "codigo_natureza_operacao) values (51, 1, 5101)",
         "UNIQUE constraint failed", "ORA-00001", "Já existe um registro de IPI por CFOP com os mesmos valores de Classificação Fiscal, CFOP"},
        {"missing parent", "insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp) "
                           "values (1, 'XX', 2)",
         "FOREIGN KEY constraint failed", "ORA-02291", "Um código informado não existe no cadastro relacionado"},
        {"row in use", "delete kelba_mat.natureza_operacao where codigo_natureza_operacao = 5101",
         "ORA-02292", "ORA-02292", "está sendo usado no cadastro de IPI por CFOP"},
        {"not null", "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao) values (7, 7)",
         "NOT NULL constraint failed", "ORA-01400", "O campo NCM de Classificação Fiscal é obrigatório"},
        {"check", "insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp) values (1, 'SP', 0)",
         "CHECK constraint failed", "ORA-02290", "A alíquota de FCP não pode ser zero."},
    };
    for (const Case& c : cases) {
        const QString raw = errorOf(QString::fromUtf8(c.sql));
        ASSERT_NE(raw.indexOf(QString::fromUtf8(host.sqlite() ? c.raw : c.rawOnServer)), -1) << c.what << ": " << raw.toStdString();
        const QString shown = userText(raw);
        EXPECT_NE(shown.indexOf(QString::fromUtf8(c.shown)), -1) << c.what << ": " << shown.toStdString();
    }
}

TEST_F(ErrorMessages, ClassificationInUseByAMaterialCannotBeDeleted)
{
    exec("insert into kelba_mat.material (codigo_material, nome, id_classificacao_fiscal) values ('1', 'Parafuso', 1)");
    const QString raw = errorOf("delete /*PRG #1500*/ from KELBA_FIS.CLASSIFICACAO_FISCAL where ID_CLASSIFICACAO_FISCAL = 1");
    EXPECT_EQ(userText(raw), "Este registro não pode ser excluído porque está sendo usado no cadastro de Material.");
}

TEST_F(ErrorMessages, EngineErrorsSayWhatHappenedAndWhere)
{
    exec("insert into kelba_mat.material (codigo_material, nome, id_classificacao_fiscal) values ('1', 'Parafuso', 1)");
    struct Case {
        const char* what;
        const char* sql;
        db::ErrorKind kind;
        const char* named;   // the table, constraint or column the error names (no case)
    };
    const Case cases[] = {
        {"a key twice", "insert into kelba_mat.estado (uf, nome) values ('SP', 'Outro')", db::ErrorKind::Unique, "estado"},
        {"a row in use", "delete from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 1",
         db::ErrorKind::ForeignKey, "material"},
        {"a code that does not exist", "insert into kelba_fin.cliente (codigo_cliente, razao_social, uf) values (2, 'Dois', 'ZZ')",
         db::ErrorKind::ForeignKey, ""},
        {"a required column", "insert into kelba_mat.estado (uf) values ('MG')", db::ErrorKind::NotNull, "nome"},
        {"a rule", "insert into kelba_mat.natureza_operacao (codigo_natureza_operacao, nome, operacao) values (1102, 'Compra', 'X')",
         db::ErrorKind::Check, "ck_natureza_operacao_operacao"},
    };
    for (const Case& c : cases) {
        try {
            exec(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const db::EDBEngineError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.message().toStdString();
            const QString named = e.table() + ' ' + e.constraint() + ' ' + e.column();
            EXPECT_TRUE(named.contains(QString::fromUtf8(c.named), Qt::CaseInsensitive))
                << c.what << ": names \"" << named.toStdString() << "\" in " << e.message().toStdString();
        }
    }
}

TEST_F(ErrorMessages, BusyDatabaseAsksToWait)
{
    // The embedded file takes its write lock for the whole transaction; the server locks the rows.
    exec("insert into kelba_mat.estado (uf, nome) values ('AC', 'Acre')");
    std::unique_ptr<db::Connection> other;
    if (host.sqlite()) {
        other = db::sqlite::Connection::open(host.target, db::sqlite::Connection::Options{QString(), 50, false});
    } else {
        other = host.open();
        other->execNative("SET lock_timeout = 50");
    }
    conn->startTransaction();
    conn->prepare("update kelba_mat.estado set nome = 'Acre' where uf = 'AC'").exec();
    QString raw;
    db::ErrorKind kind = db::ErrorKind::Other;
    try {
        other->startTransaction();
        other->prepare("update kelba_mat.estado set nome = 'Outro' where uf = 'AC'").exec();
    } catch (const db::EDBEngineError& e) {
        raw = e.message();
        kind = e.kind();
    }
    if (other->inTransaction()) other->rollback();
    conn->rollback();
    EXPECT_EQ(kind, db::ErrorKind::LockTimeout) << raw.toStdString();
    EXPECT_EQ(userText(raw), "Os dados estão sendo gravados por outro usuário. Aguarde alguns instantes e tente novamente.");
}

TEST(ErrorMessageTexts, HostRulesOracleFormsAndTheRest)
{
    struct Case { const char* raw; const char* shown; };
    const Case cases[] = {
        // The host's rules raise their text after an application error code: that text is shown as is.
        {"ORA-20001: Classificação bloqueada para alteração.\nORA-06512: at line 1", "Classificação bloqueada para alteração."},
        // The forms a real server sends.
        {"ORA-00001: unique constraint (KELBA_FIS.UK_CLASSIFICACAO_CODIGO) violated", "Já existe um registro com os dados informados."},
        {"ORA-02291: integrity constraint (KELBA_FIS.FK_X) violated - parent key not found", "Um código informado não existe"},
        {"ORA-01400: cannot insert NULL into (\"KELBA_FIS\".\"CLASSIFICACAO_FISCAL\".\"CODIGO_NCM\")", "O campo NCM é obrigatório"},
        {"ORA-02290: check constraint (KELBA_FIS.CK_FCP_ALIQUOTA) violated", "A alíquota de FCP não pode ser zero."},
        {"ORA-00054: resource busy and acquire with NOWAIT specified", "Aguarde alguns instantes"},
        // A bare foreign key failure quoted with its delete statement.
        {"FOREIGN KEY constraint failed: delete from x", "não pode ser excluído"},
        // An unknown check keeps its name so support can find it.
        {"CHECK constraint failed: ck_nova_regra", "\"ck_nova_regra\""},
        // Anything else: a generic text that still carries the gist, first line only.
        {"no such table: kelba_fis.tabela_nova\nmore detail", "Erro do banco de dados: no such table: kelba_fis.tabela_nova"},
        {"", "Ocorreu um erro inesperado"},
    };
    for (const Case& c : cases) {
        const QString shown = hostdb::userMessage(QString::fromUtf8(c.raw));
        EXPECT_NE(shown.indexOf(QString::fromUtf8(c.shown)), -1) << c.raw << " -> " << shown.toStdString();
        EXPECT_EQ(shown.indexOf("more detail"), -1);
    }
}

}  // namespace
