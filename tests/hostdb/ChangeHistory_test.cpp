// The classifications' change history as the database writes it: what each kind of write leaves, that
// a refused save leaves nothing, that history rows can be neither changed nor deleted, the purge, and
// (on the server) the desktops' logins writing it through their role and never by hand.
#include "ChangeHistory.h"
#include "ErrorMessages.h"
#include "HostDbFixture.h"
#include "ServerLogin.h"
#include "db/Exceptions.h"
#include "db/TransactionGuard.h"

#include <QSysInfo>

namespace {

// Compares the history, read back as text, with what each write should have left. The fixture
// seeds classification 7 and one FCP row under a known user and screen, then forget() puts the
// highest history key in seen_, and written() returns only the rows above that mark. Most tests
// write on the fixture's own connection, and the table of cases undoes each case in its
// transaction. The last test needs a server: it opens two more connections, which take on a role
// with this password and save at the same time.
const QString kRolePassword = QStringLiteral("SENHA29CARACTERESMAIUSCULAS01");

class ChangeHistory : public HostDbFixture {
protected:
    ChangeHistory()
    {
        addCodeTables();
        // Set before the first write, since the history takes user and screen from the session.
        // Later tests expect MARIA in the rows of an update and of the purge.
        exec("BEGIN kelba.pkg_kelba.set_usuario('MARIA'); kelba.pkg_kelba.set_tela('F_CLASSIFICACAO_FISCAL'); END;");
        // The cases below build on these values: id 7, code 70, rate 5 and NCM 01012100 show up as
        // the old values in their expected rows.
        exec("insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, codigo_ncm, aliquota_ipi) "
             "values (7, 70, '01012100', 5)");
        // No key is given, so the database assigns it; the expected rows of this FCP record have 1
        // as their key.
        exec("insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp) values (7, 'SP', 2)");
        forget();
    }

    // What the fixture wrote is not what a case looks at.
    void forget() { seen_ = scalar("select nvl(max(id_historico), 0) from kelba_fis.classificacao_fiscal_hist").toLongLong(); }

    // The rows written since forget(), one "TABLE|KEY|CLASSIFICATION|CODE|COLUMN|OLD|NEW|ACTION" each, sorted.
    QStringList written()
    {
        db::TQuery q;
        q.SQL().SetText(QStringLiteral(
            "select tabela, chave, id_classificacao_fiscal, codigo_classificacao, coluna, valor_antigo, valor_novo, acao "
            "from kelba_fis.classificacao_fiscal_hist where id_historico > :visto"));
        // The comparison is strict, so the row that seen_ itself names is left out.
        q.ParamByName(QStringLiteral("visto")).SetAsFloat(double(seen_));
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList cells;
            // A null becomes "-", which keeps it apart from an empty string: a rate of 5 set to
            // null reads "5|-".
            for (int i = 0; i < q.FieldCount(); ++i) cells << (q.Fields(i).IsNull() ? QStringLiteral("-") : q.Fields(i).AsString());
            rows << cells.join(QLatin1Char('|'));
        }
        // The query has no order of its own, so the sort makes the comparison stable, and the
        // expected lists must follow the same order. The sort goes by character code, where "_"
        // comes before "|": the rows of CLASSIFICACAO_FISCAL_PC_FISICA therefore stand before
        // those of CLASSIFICACAO_FISCAL_PC.
        rows.sort();
        return rows;
    }

    // Works as a mark only while id_historico grows with each row written. The tests that query
    // the history directly put it into their SQL too.
    qlonglong seen_ = 0;
};

// Each path a classification is written by, and the rows it leaves: one per column inserted, changed
// or deleted, null columns left out, an unchanged column left out, a null on either side of a change kept.
TEST_F(ChangeHistory, EachWriteLeavesOneRowPerColumnItWrote)
{
    // The statements run in order within one transaction, and rows must be listed as written()
    // sorts them. The path only labels a failure.
    struct Case {
        const char* path;
        QStringList statements;
        QStringList rows;
    };
    // To read a row: "CLASSIFICACAO_FISCAL_FCP|1|7|70|ALIQUOTA_FCP|2|2.5|U" is the FCP record with
    // key 1, belonging to classification 7 with code 70, whose rate went from 2 to 2.5 in an
    // update. In the delete case the dependent record's rows have "-" for the code, while the
    // classification's own rows still have 70.
    const Case cases[] = {
        {"insert",
         {"insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, codigo_ncm, descricao) "
          "values (8, 80, '0101', 'Asininos')"},
         {"CLASSIFICACAO_FISCAL|8|8|80|CODIGO_CLASSIFICACAO|-|80|I", "CLASSIFICACAO_FISCAL|8|8|80|CODIGO_NCM|-|0101|I",
          "CLASSIFICACAO_FISCAL|8|8|80|DESCRICAO|-|Asininos|I", "CLASSIFICACAO_FISCAL|8|8|80|ID_CLASSIFICACAO_FISCAL|-|8|I"}},
        {"update of two columns, one from null, the NCM set to what it was",
         {"update kelba_fis.classificacao_fiscal set aliquota_ipi = 6, codigo_cest = '0100100', codigo_ncm = '01012100' "
          "where id_classificacao_fiscal = 7"},
         {"CLASSIFICACAO_FISCAL|7|7|70|ALIQUOTA_IPI|5|6|U", "CLASSIFICACAO_FISCAL|7|7|70|CODIGO_CEST|-|0100100|U"}},
        {"update to null",
         {"update kelba_fis.classificacao_fiscal set aliquota_ipi = null where id_classificacao_fiscal = 7"},
         {"CLASSIFICACAO_FISCAL|7|7|70|ALIQUOTA_IPI|5|-|U"}},
        {"dependent row: IPI by CFOP",
         {"insert into kelba_fis.classificacao_fiscal_cfop (id_classificacao_fiscal_cfop, id_classificacao_fiscal, "
          "codigo_natureza_operacao, aliquota_ipi) values (3, 7, 5101, 1.5)"},
         {"CLASSIFICACAO_FISCAL_CFOP|3|7|70|ALIQUOTA_IPI|-|1.5|I", "CLASSIFICACAO_FISCAL_CFOP|3|7|70|CODIGO_NATUREZA_OPERACAO|-|5101|I",
          "CLASSIFICACAO_FISCAL_CFOP|3|7|70|ID_CLASSIFICACAO_FISCAL_CFOP|-|3|I", "CLASSIFICACAO_FISCAL_CFOP|3|7|70|ID_CLASSIFICACAO_FISCAL|-|7|I"}},
        {"dependent row: FCP changed",
         {"update kelba_fis.classificacao_fiscal_fcp set aliquota_fcp = 2.5, aliquota_icms = 18 where id_classificacao_fiscal = 7"},
         {"CLASSIFICACAO_FISCAL_FCP|1|7|70|ALIQUOTA_FCP|2|2.5|U", "CLASSIFICACAO_FISCAL_FCP|1|7|70|ALIQUOTA_ICMS|-|18|U"}},
        {"dependent rows: suspension customer and per customer",
         {"insert into kelba_fis.classificacao_fis_sem_ipi (id_classificacao_fis_sem_ipi, codigo_cliente, id_classificacao_fiscal) "
          "values (4, 1, 7)",
          "insert into kelba_fis.classificacao_fiscal_cliente (id_cf_cliente, id_classificacao_fiscal, codigo_cliente, "
          "codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins) values (5, 7, 1, '01', null, null)"},
         {"CLASSIFICACAO_FISCAL_CLIENTE|5|7|70|CODIGO_CLIENTE|-|1|I", "CLASSIFICACAO_FISCAL_CLIENTE|5|7|70|CODIGO_SITUACAO_PIS_COFINS|-|01|I",
          "CLASSIFICACAO_FISCAL_CLIENTE|5|7|70|ID_CF_CLIENTE|-|5|I", "CLASSIFICACAO_FISCAL_CLIENTE|5|7|70|ID_CLASSIFICACAO_FISCAL|-|7|I",
          "CLASSIFICACAO_FIS_SEM_IPI|4|7|70|CODIGO_CLIENTE|-|1|I", "CLASSIFICACAO_FIS_SEM_IPI|4|7|70|ID_CLASSIFICACAO_FISCAL|-|7|I",
          "CLASSIFICACAO_FIS_SEM_IPI|4|7|70|ID_CLASSIFICACAO_FIS_SEM_IPI|-|4|I"}},
        {"PIS/COFINS by CFOP, both sides",
         {"insert into kelba_fis.classificacao_fiscal_pc (id_classificacao_pc, id_classificacao_fiscal, codigo_natureza_operacao) "
          "values (6, 7, 5101)",
          "insert into kelba_fis.classificacao_fiscal_pc_fisica (id_classificacao_pc_fisica, id_classificacao_fiscal, "
          "codigo_natureza_operacao) values (9, 7, 5101)"},
         {"CLASSIFICACAO_FISCAL_PC_FISICA|9|7|70|CODIGO_NATUREZA_OPERACAO|-|5101|I",
          "CLASSIFICACAO_FISCAL_PC_FISICA|9|7|70|ID_CLASSIFICACAO_FISCAL|-|7|I",
          "CLASSIFICACAO_FISCAL_PC_FISICA|9|7|70|ID_CLASSIFICACAO_PC_FISICA|-|9|I",
          "CLASSIFICACAO_FISCAL_PC|6|7|70|CODIGO_NATUREZA_OPERACAO|-|5101|I", "CLASSIFICACAO_FISCAL_PC|6|7|70|ID_CLASSIFICACAO_FISCAL|-|7|I",
          "CLASSIFICACAO_FISCAL_PC|6|7|70|ID_CLASSIFICACAO_PC|-|6|I"}},
        {"the NCM update's server procedure",
         {"BEGIN kelba_fis.pkg_classificacao_fiscal.atualiza_ncm(7, TO_DATE('01/02/2025', 'DD/MM/YYYY'), "
          "TO_DATE('31/12/2030', 'DD/MM/YYYY')); END;"},
         {"CLASSIFICACAO_FISCAL|7|7|70|FIM_VIGENCIA|-|2030-12-31 00:00:00|U",
          "CLASSIFICACAO_FISCAL|7|7|70|INICIO_VIGENCIA|-|2025-02-01 00:00:00|U"}},
        {"delete, with the dependent row it takes along",
         {"delete from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 7"},
         {"CLASSIFICACAO_FISCAL_FCP|1|7|-|ALIQUOTA_FCP|2|-|D", "CLASSIFICACAO_FISCAL_FCP|1|7|-|ID_CLASSIFICACAO_FISCAL_FCP|1|-|D",
          "CLASSIFICACAO_FISCAL_FCP|1|7|-|ID_CLASSIFICACAO_FISCAL|7|-|D", "CLASSIFICACAO_FISCAL_FCP|1|7|-|UF|SP|-|D",
          "CLASSIFICACAO_FISCAL|7|7|70|ALIQUOTA_IPI|5|-|D", "CLASSIFICACAO_FISCAL|7|7|70|CODIGO_CLASSIFICACAO|70|-|D",
          "CLASSIFICACAO_FISCAL|7|7|70|CODIGO_NCM|01012100|-|D", "CLASSIFICACAO_FISCAL|7|7|70|ID_CLASSIFICACAO_FISCAL|7|-|D"}},
    };
    for (const Case& c : cases) {
        // Nothing commits the guard, so the rollback comes when it goes out of scope at the end of
        // each pass, and written() has to run before that. Without it the "update to null" case
        // would find the 6 left by the case before it and write "6|-" instead of "5|-".
        db::TransactionGuard transaction(*conn);
        for (const QString& statement : c.statements) exec(statement);
        EXPECT_EQ(written(), c.rows) << c.path;
        // Undone, so that each case starts from the fixture.
    }
}

// The accounting check refuses a save with the IPI rate 99: nothing of it is kept, on insert or update.
TEST_F(ChangeHistory, ARefusedSaveLeavesNoRow)
{
    // The description changes together with the rate, so a row for either column would show that
    // part of the refused save was kept.
    EXPECT_NE(errorOf("update kelba_fis.classificacao_fiscal set aliquota_ipi = 99, descricao = 'x' where id_classificacao_fiscal = 7"),
              QString());
    EXPECT_NE(errorOf("insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, codigo_ncm, "
                      "aliquota_ipi) values (8, 80, '0101', 99)"),
              QString());
    EXPECT_EQ(written(), QStringList());
}

// Who, where and when: the session's user and screen, the machine, the database's clock.
TEST_F(ChangeHistory, EachRowNamesTheSessionsUserScreenAndMachine)
{
    // One column changes, so exactly one history row lies above seen_ and the single-value queries
    // below are unambiguous.
    exec("update kelba_fis.classificacao_fiscal set aliquota_ipi = 6 where id_classificacao_fiscal = 7");
    EXPECT_EQ(scalar("select usuario || '|' || programa from kelba_fis.classificacao_fiscal_hist where id_historico > " +
                     QString::number(seen_)),
              "MARIA|F_CLASSIFICACAO_FISCAL");
    const QString machine = scalar("select maquina from kelba_fis.classificacao_fiscal_hist where id_historico > " + QString::number(seen_));
    // A file gives the name of the machine the test runs on. On the server the value ends in the
    // place the connection came from, and only that ending is checked here; the last test also
    // checks the login in front of it.
    if (host.sqlite())
        EXPECT_EQ(machine, QSysInfo::machineHostName());
    else
        EXPECT_TRUE(machine.endsWith(QStringLiteral("@127.0.0.1")) || machine.endsWith(QStringLiteral("@local"))) << machine.toStdString();
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_hist where data_hora is null"), "0");
}

// On the file the moment is the engine's clock, read again for each statement (the triggers read it
// once per row they follow, never once per prepared statement).
TEST_F(ChangeHistory, EachStatementTakesTheClockAsItIs)
{
    if (!host.sqlite()) GTEST_SKIP() << "the server's clock is its own";
    for (const char* moment : {"2031-05-06T07:08:09", "2031-05-06T07:08:10"}) {
        // The function returns the same moment until the next setClock. Both passes run the same
        // SQL text, so a time kept along with a prepared statement would show up as one distinct
        // data_hora instead of two.
        db::Connection::setClock([t = QDateTime::fromString(QString::fromLatin1(moment), Qt::ISODate)] { return t; });
        // Adding 1 makes each pass a real change, 5 to 6 and then 6 to 7. A fixed rate would leave
        // no row the second time, because unchanged columns are not recorded.
        exec("update kelba_fis.classificacao_fiscal set aliquota_ipi = aliquota_ipi + 1 where id_classificacao_fiscal = 7");
    }
    // The clock belongs to the class and not to one connection, so the fixed moment would
    // otherwise stay in force for the tests that follow.
    db::Connection::setClock(nullptr);
    EXPECT_EQ(scalar("select count(distinct data_hora) from kelba_fis.classificacao_fiscal_hist where id_historico > " + QString::number(seen_)),
              "2");
    // This query has no seen_ filter: the maximum is the second moment as long as the fixture's
    // rows were written before it.
    EXPECT_EQ(scalar("select max(data_hora) from kelba_fis.classificacao_fiscal_hist"), "06/05/2031 07:08:10");
}

TEST_F(ChangeHistory, AHistoryRowCanBeNeitherChangedNorDeleted)
{
    const QString before = scalar("select count(*) from kelba_fis.classificacao_fiscal_hist");
    // On an empty table the final count would prove nothing, as there would be no row to lose.
    ASSERT_NE(before, "0");
    // The third statement has the shape of a purge by hand: its limit lies far ahead, so it would
    // match the rows written by the fixture.
    for (const char* sql : {"update kelba_fis.classificacao_fiscal_hist set valor_novo = 'x'",
                            "delete from kelba_fis.classificacao_fiscal_hist",
                            "delete from kelba_fis.classificacao_fiscal_hist where data_hora < TO_DATE('01/01/2100', 'DD/MM/YYYY')"}) {
        try {
            exec(QString::fromLatin1(sql));
            // Records the failure without leaving the loop, so the remaining statements are still
            // tried.
            ADD_FAILURE() << sql << " ran";
        } catch (const db::EDBEngineError& e) {
            // Kind and number together tell the history's own refusal from some other database
            // error, which would also throw. The text for the user is then made from the same
            // detail.
            EXPECT_EQ(e.detail().kind, db::ErrorKind::Application) << sql;
            EXPECT_EQ(e.detail().number, hostdb::kHistoryRefusal) << sql;
            EXPECT_EQ(hostdb::userMessage(e.detail(), e.message()),
                      "O histórico de alterações da Classificação Fiscal não pode ser alterado nem excluído.")
                << sql;
        }
    }
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_hist"), before);
}

// Rows older than the date go, newer ones stay, and the purge leaves its own row.
TEST_F(ChangeHistory, ThePurgeDeletesOnlyOlderRowsAndLeavesItsOwn)
{
    // The three moments lie around the limit of 1 January 2024. The rows of 2020 and of one second
    // before midnight are older and go; the one at exactly 00:00:00 is not older and stays. Plain
    // inserts are possible on this connection, which is how rows with a past date get in.
    for (const char* when : {"01/01/2020 10:00:00", "31/12/2023 23:59:59", "01/01/2024 00:00:00"})
        exec("insert into kelba_fis.classificacao_fiscal_hist (tabela, coluna, valor_novo, acao, data_hora) "
             "values ('CLASSIFICACAO_FISCAL', 'DESCRICAO', 'antiga', 'I', TO_DATE(:quando, 'DD/MM/YYYY HH24:MI:SS'))",
             {{QStringLiteral("quando"), QString::fromLatin1(when)}});
    const int total = scalar("select count(*) from kelba_fis.classificacao_fiscal_hist").toInt();

    // The return value is the number of rows deleted and does not count the row that the purge
    // adds.
    EXPECT_EQ(hostdb::purgeChangeHistory(*conn, QDate(2024, 1, 1)), 2);
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_hist").toInt(), total - 2 + 1);
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_hist where data_hora < TO_DATE('01/01/2024', 'DD/MM/YYYY')"), "0");
    // The purge files its row under the history table's own name, which no classification write
    // uses, so this filter finds only that row. The number of deleted rows and the limit are in
    // the old value's text, and the user is the session's.
    EXPECT_EQ(scalar("select tabela || '|' || coluna || '|' || valor_antigo || '|' || acao || '|' || usuario "
                     "from kelba_fis.classificacao_fiscal_hist where tabela = 'CLASSIFICACAO_FISCAL_HIST'"),
              "CLASSIFICACAO_FISCAL_HIST|DATA_HORA|2 alterações anteriores a 2024-01-01 expurgadas|D|MARIA");
    // The purge's leave ends with it.
    EXPECT_NE(errorOf("delete from kelba_fis.classificacao_fiscal_hist"), QString());
}

// A desktop's login writes the history through its role's triggers, reads it, and can neither write
// nor purge it by hand; two desktops saving at once both appear, each with its own login.
TEST_F(ChangeHistory, DesktopsWriteItOnlyThroughTheirSavesAndBothAppear)
{
    if (!testsupport::onServer()) GTEST_SKIP() << "a file has no logins or rights";
    // Set on the fixture's connection before the desktops connect, since each of them must give
    // this same password to get the role.
    hostdb::setRolePassword(*conn, QStringLiteral("KELBA_USER"), kRolePassword);
    using Rights = testsupport::ServerLogin::Rights;
    // Declared before the connections and so destroyed after them: the logins outlast the sessions
    // that use them.
    const testsupport::ServerLogin first(Rights::OnlyThroughTheRole), second(Rights::OnlyThroughTheRole);
    std::unique_ptr<db::Connection> desktops[] = {db::openConnection(first.withPassword(host.target)),
                                                  db::openConnection(second.withPassword(host.target))};
    for (auto& desktop : desktops) {
        // Each connection takes on the role for itself, before its transaction starts, so that the
        // saves below have the role's rights.
        db::Statement role = desktop->prepare(QStringLiteral("BEGIN kelba.set_role(:papel, :senha); END;"));
        role.bind(QStringLiteral("papel"), QStringLiteral("KELBA_USER"));
        role.bind(QStringLiteral("senha"), kRolePassword);
        role.exec();
        // Both transactions are open before either desktop writes, which makes the two saves
        // overlap.
        desktop->startTransaction();
    }
    desktops[0]->prepare(QStringLiteral("update kelba_fis.classificacao_fiscal set aliquota_ipi = 8 where id_classificacao_fiscal = 7")).exec();
    // Runs while the first desktop's update is still uncommitted, so writing history for one save
    // must not block the other.
    desktops[1]->prepare(QStringLiteral("insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, "
                                        "codigo_ncm) values (8, 80, '0101')")).exec();
    // Committed in the reverse order of writing, so the history has to cope with a later save that
    // becomes visible first.
    desktops[1]->commit();
    desktops[0]->commit();
    // The fixture put the rate in with an insert, recorded as "I", so the filter on "U" picks the
    // first desktop's change.
    EXPECT_EQ(scalar("select maquina from kelba_fis.classificacao_fiscal_hist where coluna = 'ALIQUOTA_IPI' and acao = 'U'"),
              first.name() + QStringLiteral("@127.0.0.1"));
    // The insert fills three columns, id, code and NCM, and leaves three rows, all under the
    // second login.
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_hist where chave = 8 and maquina = :m",
                     {{QStringLiteral("m"), second.name() + QStringLiteral("@127.0.0.1")}}),
              "3");

    // Gives either the first cell or the error's text as one string, so the same helper serves the
    // allowed read and the refused statements.
    const auto outcome = [&](const QString& sql) {
        try {
            return desktops[0]->prepare(sql).query().at(0, 0).toString();
        } catch (const db::EDatabaseError& e) {
            return e.message();
        }
    };
    // An error text converts to 0, so this fails when the read is refused as well as when the
    // history is empty.
    EXPECT_NE(outcome(QStringLiteral("select count(*) from kelba_fis.classificacao_fiscal_hist")).toInt(), 0);
    // The fixture's connection may insert and purge, as the purge test does; here the login's
    // rights must stop both. The expected text is the server's "permission denied" and not the
    // history's own refusal.
    for (const char* sql : {"insert into kelba_fis.classificacao_fiscal_hist (tabela, acao, data_hora) values ('X', 'I', sysdate)",
                            "update kelba_fis.classificacao_fiscal_hist set valor_novo = 'x'",
                            "delete from kelba_fis.classificacao_fiscal_hist",
                            "select kelba_fis.pkg_historico.expurga(sysdate) from dual"})
        EXPECT_TRUE(outcome(QString::fromLatin1(sql)).contains(QStringLiteral("permission denied"))) << sql;
}

}  // namespace
