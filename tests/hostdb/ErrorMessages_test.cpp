// kelba.pkg_erro.mensagem_erro: every kind of raw error the engine and the host's rules raise gets a
// Portuguese text that names what went wrong in the user's words.
#include "ErrorMessages.h"
#include "HostDbFixture.h"

namespace {

// Starts each test with classification 1 and one CFOP row for it, so that a single further
// statement is enough to break a key, a reference or a rule.
struct ErrorMessages : HostDbFixture {
    ErrorMessages()
    {
        // The code tables come first because the CFOP row below refers to operation 5101.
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
    // The raw text depends on the engine, so each case holds one fragment for the embedded engine
    // and one for the server. The text for the user is given once because it must be the same on
    // both.
    struct Case { const char* what; const char* sql; const char* raw; const char* rawOnServer; const char* shown; };
    // Each statement breaks one rule. The first uses the new id 51 so that only the pair (1,
    // 5101), already held by row 50, collides. The row in use reports ORA-02292 on both engines;
    // the other four have a different raw text on each.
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
        // The raw error is checked first and ends the test if it is not the expected one;
        // otherwise a statement failing for some other reason would be judged by the wrong text.
        ASSERT_NE(raw.indexOf(QString::fromUtf8(host.sqlite() ? c.raw : c.rawOnServer)), -1) << c.what << ": " << raw.toStdString();
        const QString shown = userText(raw);
        EXPECT_NE(shown.indexOf(QString::fromUtf8(c.shown)), -1) << c.what << ": " << shown.toStdString();
    }
}

// The error window reads the text from the error's kind and the names the engine gave; the database
// function reads it from the raw text. Both say the same, word for word, on each engine.
TEST_F(ErrorMessages, EachKindShowsTheTextTheDatabaseFunctionGives)
{
    // Makes classification 1 a material's, for the case that deletes it. The fixture's CFOP row
    // points to the same classification, yet the text expected there names Material.
    exec("insert into kelba_mat.material (codigo_material, nome, id_classificacao_fiscal) values ('1', 'Parafuso', 1)");
    // Classification 8 is never created, so the routine refuses it. Its call uses :data twice, and
    // the one entry here serves both places.
    const QVariantMap classificacao8{{QStringLiteral("id"), 8.0}, {QStringLiteral("data"), QDateTime(QDate(2023, 1, 1), QTime(0, 0))}};
    struct Case {
        const char* what;
        const char* sql;
        QVariantMap binds;
        // What kind of failure the engine reported, whatever its wording; the window's text is
        // chosen from this and the names beside it.
        db::ErrorKind kind;
        int number;         // application errors
        const char* shown;
    };
    // These texts are beginnings, not fragments: they must match from the first character. The
    // last one stops at the colon because the engine's own words follow, and those differ between
    // engines.
    const Case cases[] = {
        {"a key of two columns", "insert into kelba_fis.classificacao_fiscal_cfop (id_classificacao_fiscal_cfop, id_classificacao_fiscal, "
         "codigo_natureza_operacao) values (51, 1, 5101)", {}, db::ErrorKind::Unique, 0,
         "Já existe um registro de IPI por CFOP com os mesmos valores de Classificação Fiscal, CFOP. Verifique os dados informados."},
        {"a key of one column", "insert into kelba_mat.estado (uf, nome) values ('SP', 'Outro')", {}, db::ErrorKind::Unique, 0,
         "Já existe um registro de Estado com o mesmo valor de Estado (UF). Verifique os dados informados."},
        {"a code that does not exist", "insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp) "
         "values (1, 'XX', 2)", {}, db::ErrorKind::ForeignKey, 0,
         "Um código informado não existe no cadastro relacionado. Verifique os códigos informados."},
        {"a row in use", "delete kelba_mat.natureza_operacao where codigo_natureza_operacao = 5101", {}, db::ErrorKind::ForeignKey, 0,
         "Este registro não pode ser excluído porque está sendo usado no cadastro de IPI por CFOP."},
        {"a classification in use", "delete from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 1", {},
         db::ErrorKind::ForeignKey, 0, "Este registro não pode ser excluído porque está sendo usado no cadastro de Material."},
        {"a required column", "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao) values (7, 7)",
         {}, db::ErrorKind::NotNull, 0, "O campo NCM de Classificação Fiscal é obrigatório. Por favor, informe-o."},
        {"a known rule", "insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp) values (1, 'SP', 0)",
         {}, db::ErrorKind::Check, 0, "A alíquota de FCP não pode ser zero."},
        {"a routine's refusal", "BEGIN kelba_fis.pkg_classificacao_fiscal.atualiza_ncm(:id, :data, :data); END;", classificacao8,
         db::ErrorKind::Application, 20011, "Classificação Fiscal 8 não encontrada."},
        {"the online accounting check", "update kelba_fis.classificacao_fiscal set aliquota_ipi = 99 where id_classificacao_fiscal = 1",
         {}, db::ErrorKind::Application, 20999, "CTB_ONLINE - Inconsistência na contabilização on-line da Classificação Fiscal"},
        {"anything else", "select * from kelba_fis.tabela_nova", {}, db::ErrorKind::Other, 0,
         "Não foi possível concluir a operação. Erro do banco de dados: "},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure in this round, so the checks below need not repeat
        // it.
        SCOPED_TRACE(c.what);
        try {
            exec(QString::fromUtf8(c.sql), c.binds);
            ADD_FAILURE() << "no error";
        } catch (const db::EDBEngineError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.message().toStdString();
            EXPECT_EQ(e.number(), c.number) << e.message().toStdString();
            // Two routes to one text: this call starts from the typed detail, while userText below
            // starts from the raw message alone. Comparing them in full also covers what follows
            // the beginning checked here.
            const QString shown = hostdb::userMessage(e.detail(), e.message());
            EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.shown))) << shown.toStdString();
            EXPECT_EQ(shown, userText(e.message())) << e.message().toStdString();
        }
    }
}

// The server's kelba.pkg_erro functions word names and rules as the program's table does, entry by
// entry: a name added on one side only would make the two engines' messages differ.
TEST_F(ErrorMessages, TheServerNamesEveryEntryAsTheProgramDoes)
{
    if (host.sqlite()) GTEST_SKIP() << "the embedded engine answers from the program's table itself";
    // Pairs each function on the server with the program's table it has to agree with: table
    // names, column names and the texts of check constraints.
    const struct {
        const char* function;
        const QHash<QString, QString>& entries;
    } tables[] = {
        {"kelba.pkg_erro__nome_tabela", hostdb::tableNames()},
        {"kelba.pkg_erro__nome_coluna", hostdb::columnNames()},
        {"kelba.pkg_erro__texto_check", hostdb::checkTexts()},
    };
    for (const auto& table : tables) {
        // This goes through the program's entries, so it finds a word that is missing or different
        // on the server. An entry that only the server has would not show here; the row count in
        // the next test covers that.
        for (auto entry = table.entries.cbegin(); entry != table.entries.cend(); ++entry) {
            // The function's name has to be pasted into the statement, since a bind can only carry
            // a value; the entry's key is passed as one.
            const QString server = scalar(QStringLiteral("select %1(:1) from dual").arg(QLatin1String(table.function)),
                                          {{QStringLiteral("1"), entry.key()}});
            EXPECT_EQ(server, entry.value()) << table.function << "('" << entry.key().toStdString() << "')";
        }
    }
}

// The server's functions take their words from the rows the program filled: one source, so a word
// changed there is the word the server says.
TEST_F(ErrorMessages, TheServerReadsItsWordsFromTheRowsTheProgramFilled)
{
    if (host.sqlite()) GTEST_SKIP() << "the embedded engine answers from the program's table itself";
    // The rows are exactly the three tables together, so one too many on the server is noticed as
    // well as one too few.
    EXPECT_EQ(scalar("select count(*) from kelba.erro_texto"),
              QString::number(hostdb::tableNames().size() + hostdb::columnNames().size() + hostdb::checkTexts().size()));
    // Changing a word by hand shows where the answer comes from: a server function with its own
    // copy of the words would still say Material.
    exec("update kelba.erro_texto set texto = 'Item de Estoque' where tipo = 'tabela' and nome = 'material'");
    exec("update kelba.erro_texto set texto = 'Regra da alíquota' where tipo = 'check' and nome = 'ck_fcp_aliquota'");
    // The constraint FK$MATERIAL$ID_CLASSIFICACAO_FISCAL leads to the table material, whose text
    // was changed above, so the sentence ends in \"Item de Estoque\".
    EXPECT_EQ(scalar("select kelba.pkg_erro.mensagem_erro('ORA-02292: integrity constraint (KELBA_MAT.FK$MATERIAL$ID_CLASSIFICACAO_FISCAL) "
                     "violated - child record found') from dual"),
              "Este registro não pode ser excluído porque está sendo usado no cadastro de Item de Estoque.");
    // The error names the constraint in capitals while the row holds ck_fcp_aliquota in small
    // letters, so the lookup must not depend on case.
    EXPECT_EQ(scalar("select kelba.pkg_erro.mensagem_erro('ORA-02290: check constraint (KELBA_FIS.CK_FCP_ALIQUOTA) violated') from dual"),
              "Regra da alíquota");
}

TEST_F(ErrorMessages, ClassificationInUseByAMaterialCannotBeDeleted)
{
    exec("insert into kelba_mat.material (codigo_material, nome, id_classificacao_fiscal) values ('1', 'Parafuso', 1)");
    // A comment after the verb and names in capitals must not change the outcome: the text is the
    // same as for a plainly written delete.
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
    // The kinds and names must hold on both engines, so a case does not quote the raw message,
    // only the one name that has to be found in the error.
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
            // Depending on the kind of error, the name may come as a table, a constraint or a
            // column. Joining the three with spaces lets a case say what is named without saying
            // in which field.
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
    // A second connection plays the other user. Both run in this one thread, so without a short
    // time limit it would wait for ever for a lock that only a later line releases. The limit is
    // 50 milliseconds on either engine.
    std::unique_ptr<db::Connection> other;
    if (host.sqlite()) {
        other = db::sqlite::Connection::open(host.target, db::sqlite::Connection::Options{QString(), 50, false});
    } else {
        other = host.open();
        other->execNative("SET lock_timeout = 50");
    }
    conn->startTransaction();
    // Holds the lock for the rest of the test. On the server an update locks only rows it finds,
    // which is why AC was inserted first.
    conn->prepare("update kelba_mat.estado set nome = 'Acre' where uf = 'AC'").exec();
    QString raw;
    // Starts as Other, so if no error comes at all the check for LockTimeout below fails instead
    // of passing unnoticed.
    db::ErrorKind kind = db::ErrorKind::Other;
    db::EngineErrorDetail typed;
    try {
        // Starting the transaction belongs inside the try: an engine that locks the whole file may
        // refuse here already, while one that locks rows gets as far as the update.
        other->startTransaction();
        other->prepare("update kelba_mat.estado set nome = 'Outro' where uf = 'AC'").exec();
    } catch (const db::EDBEngineError& e) {
        raw = e.message();
        kind = e.kind();
        typed = e.detail();
    }
    // If the start itself was refused there is no transaction to roll back, so this asks first.
    // Both sides are released before the messages are looked up and compared.
    if (other->inTransaction()) other->rollback();
    conn->rollback();
    EXPECT_EQ(kind, db::ErrorKind::LockTimeout) << raw.toStdString();
    EXPECT_EQ(userText(raw), "Os dados estão sendo gravados por outro usuário. Aguarde alguns instantes e tente novamente.");
    EXPECT_EQ(hostdb::userMessage(typed, raw), userText(raw)) << "the window's text is the database function's";
}

// Works on text alone, without a database or fixture: the one-argument userMessage has to
// recognise the kind of error from its wording. That makes it possible to test Oracle's forms
// without an Oracle server.
TEST(ErrorMessageTexts, HostRulesOracleFormsAndTheRest)
{
    // `shown` is a fragment that must occur somewhere in the message, not the whole of it.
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
        // \"more detail\" is the second line of one of the raw texts above. Checking every case
        // for it keeps anything after the first line of an unknown error away from the user.
        EXPECT_EQ(shown.indexOf("more detail"), -1);
    }
}

}  // namespace
