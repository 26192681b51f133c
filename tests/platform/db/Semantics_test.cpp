// Oracle behaviour that the screens rely on, run through a real database file.
#include "TestDatabase.h"

#include "db/Exceptions.h"
#include "db/ScopedClock.h"

#include <gtest/gtest.h>

namespace {

// Runs Oracle-style statements through TQuery against a freshly seeded database and checks the
// values, row counts and errors a screen would see. Each test gets its own TestDatabase, seeded in
// SetUp, so changes made by one do not reach the next. The same tests run on the embedded engine
// or on the server; where the two need different preparation, t.sqlite() is null on the server and
// selects the branch.
class Semantics : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The quoted dotted name is the embedded engine's form of schema and table; seed()
        // rewrites it for the server.
        t.seed("CREATE TABLE \"kelba.pessoa\"(codigo NUMBER PRIMARY KEY, nome VARCHAR2(60), cst VARCHAR2(2),"
               " nascimento DATE, valor NUMBER)");
        // The rows are chosen for their differences: two names that differ only in case, codes
        // '01' and '10' that read as numbers, a date with a time, and a third person whose other
        // columns are null. Later counts depend on there being exactly three.
        t.seed("INSERT INTO \"kelba.pessoa\" VALUES (1, 'AÇÃO FISCAL', '01', '2024-02-29 13:45:00', 12),"
               " (2, 'ação fiscal', '10', NULL, 0.5), (3, 'Outra', NULL, NULL, NULL)");
        t.seed("CREATE TABLE \"kelba.codigo\"(cst VARCHAR2(2), nome VARCHAR2(20))");
        t.seed("INSERT INTO \"kelba.codigo\" VALUES ('01', 'Um')");
    }
    TestDatabase t;
};

TEST_F(Semantics, ValuesAsTheHostDatabaseGivesThem)
{
    // Expected values are the text scalar() returns, with <null> for a null. A text column against
    // a number compares as numbers: for cst >= 2, '01' is 1 and '10' is 10, so one row counts. The
    // (+) join keeps all three people but only '01' finds a name, hence 3/1.
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"select upper('ação') from dual", "AÇÃO"},
        {"select lower('ÁGUA Ñ') from dual", "água ñ"},
        {"select count(*) from kelba.pessoa where upper(nome) = upper('ação fiscal')", "2"},
        {"select count(*) from kelba.pessoa where nome like 'AÇÃO%'", "1"},
        {"select count(*) from kelba.pessoa where nome like 'a_ão%'", "1"},
        {"select count(*) from kelba.pessoa where valor like '1%'", "1"},
        {"select upper(valor) from kelba.pessoa where codigo = 1", "12"},
        {"select upper(valor) from kelba.pessoa where codigo = 2", ".5"},
        {"select substr('abcdef', 0, 2) from dual", "ab"},
        {"select substr('abcdef', -2) from dual", "ef"},
        {"select substr('abc', 5) from dual", "<null>"},
        {"select 'a' || null || 'b' from dual", "ab"},
        {"select null || null from dual", "<null>"},
        {"select 1+2||'a' from dual", "3a"},
        {"select 'x'||2*3 from dual", "x6"},
        {"select nvl(cst, 'sem') from kelba.pessoa where codigo = 3", "sem"},
        {"select nvl(cst, 0) || '/' || nvl(valor, '7') from kelba.pessoa where codigo = 3", "0/7"},
        {"select decode(cst, null, 'nulo', '01', 'um', 'outro') from kelba.pessoa where codigo = 3", "nulo"},
        {"select decode(cst, null, 'nulo', '01', 'um', 'outro') from kelba.pessoa where codigo = 1", "um"},
        {"select count(*) from kelba.pessoa where cst = ''", "0"},
        {"select count(*) from kelba.pessoa where codigo = '01'", "1"},
        {"select count(*) from kelba.pessoa where cst = 1", "1"},
        {"select count(*) from kelba.pessoa where cst >= 2", "1"},
        {"select trunc(nascimento) from kelba.pessoa where codigo = 1", "29/02/2024"},
        {"select count(*) from kelba.pessoa where nascimento >= to_date('29-02-2024', 'DD-MM-YYYY')", "1"},
        {"select to_date('31/12/2024', 'DD/MM/YYYY') from dual", "31/12/2024"},
        {"select trunc(12.789, 1) from dual", "12,7"},
        {"select count(*) || '/' || count(c.nome) from kelba.pessoa p, kelba.codigo c where p.cst = c.cst(+)", "3/1"},
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(t.scalar(QString::fromUtf8(c.sql)).toStdString(), c.expected) << c.sql;
        } catch (const db::EDatabaseError& e) {
            // Caught inside the loop so that one refused statement is reported with its SQL and
            // the remaining cases still run.
            ADD_FAILURE() << c.sql << ": " << e.message().toStdString();
        }
    }
}

TEST_F(Semantics, EmptyTextIsStoredAsNull)
{
    db::TQuery q;
    q.SQL().Add("insert into kelba.pessoa (codigo, nome) values (:c, :n)");
    q.ParamByName("c").SetAsFloat(9);
    q.ParamByName("n").SetAsString("");
    q.ExecSQL();
    // No seeded person lacks a name, so the count of 1 can only be the new row.
    EXPECT_EQ(t.scalar("select count(*) from kelba.pessoa where nome is null"), "1");
}

TEST_F(Semantics, ANumberBoundAgainstATextComparesAsNumbers)
{
    // The same SQL is opened three times, closed between runs so that a new value can be bound.
    // The type of the bound value decides the comparison, not the text of the statement.
    db::TQuery q;
    q.SQL().Add("select count(*) from kelba.pessoa where cst = :c");
    q.ParamByName("c").SetAsFloat(1);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);   // '01' = 1
    q.Close();
    q.ParamByName("c").SetAsString("1");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);   // '01' <> '1': two texts compare as texts
    q.Close();
    q.ParamByName("c").SetAsString("01");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
}

TEST_F(Semantics, SysdateIsTheServerClockWithItsTime)
{
    // Fixes the clock for the length of the test, so SYSDATE can be compared to the second.
    const db::ScopedClock clock(QDateTime(QDate(2026, 3, 4), QTime(15, 16, 17)));
    db::TQuery q;
    q.SQL().Add("SELECT SYSDATE \"Data\", TRUNC(SYSDATE) \"Dia\" FROM DUAL");
    q.Open();
    EXPECT_EQ(q.FieldByName("Data").AsDateTime(), QDateTime(QDate(2026, 3, 4), QTime(15, 16, 17)));
    // TRUNC leaves a date and time at midnight, so the field type stays DateTime; its text simply
    // omits a time of midnight.
    EXPECT_EQ(q.FieldByName("Dia").DataType(), db::TFieldType::DateTime);
    EXPECT_EQ(q.FieldByName("Dia").AsString(), "04/03/2026");
}

TEST_F(Semantics, QuotedAliasMustNameSomething)
{
    // With double-quoted strings off, a misspelt alias is an error rather than a string constant.
    EXPECT_THROW(t.scalar("select \"NOME_ERRADO\" from kelba.pessoa"), db::EDatabaseError);
}

TEST_F(Semantics, BlocksRunStatementByStatement)
{
    // The procedure called by the block has to exist first. The embedded engine registers a C++
    // function under the dotted name, the server gets an SQL function under the name with two
    // underscores, and both leave the value in the session where the test can read it back.
    if (auto* file = t.sqlite()) {
        file->createFunction("kelba.pkg_teste.marca", 1, [](db::sqlite::Connection& c, const QVariantList& a) {
            c.setSessionValue("marca", a[0]);
            return QVariant();
        });
    } else {
        t.seed("CREATE FUNCTION kelba.pkg_teste__marca(valor text) RETURNS void LANGUAGE sql"
               " AS $$ SELECT set_config('kelba.marca', valor, false) $$");
    }
    db::TQuery q;
    q.SQL().Add("BEGIN");
    q.SQL().Add("  KELBA.PKG_TESTE.MARCA(:valor);");
    // The parameter appears twice, as the condition and as the key, and is set once. With 3 bound,
    // the third person is deleted and two remain.
    q.SQL().Add("  IF :apagar IS NOT NULL THEN DELETE kelba.pessoa WHERE codigo = :apagar; END IF;");
    q.SQL().Add("END;");
    q.ParamByName("valor").SetAsString("x");
    q.ParamByName("apagar").SetAsFloat(3);
    q.ExecSQL();
    EXPECT_EQ(t.sqlite() ? t.sqlite()->sessionValue("marca").toString() : t.scalar("select current_setting('kelba.marca') from dual"), "x");
    EXPECT_EQ(t.scalar("select count(*) from kelba.pessoa"), "2");

    // A cleared parameter is null, so the condition is false and the DELETE is not reached.
    q.ParamByName("apagar").Clear();
    q.ExecSQL();
    EXPECT_EQ(t.scalar("select count(*) from kelba.pessoa"), "2");
}

TEST_F(Semantics, TableFunctionsTakeTheirArguments)
{
    if (auto* file = t.sqlite()) {
        file->createTableFunction("kelba.pkg_teste.linhas", {"n", "texto"}, 2, [](db::sqlite::Connection&, const QVariantList& a) {
            // The callback returns a row generator that keeps its own counter and copies of the
            // arguments, hence the mutable lambda. It fills one row per call and returns false at
            // the end: with quantos 3 it gives L1, L2 and L3, and the fourth call stops.
            return db::sqlite::Connection::TableRows([quantos = a[0].toInt(), prefixo = a[1].toString(), i = 0](QVariantList& row) mutable {
                if (++i > quantos) return false;
                row = {i, prefixo + QString::number(i)};
                return true;
            });
        });
    } else {
        t.seed("CREATE FUNCTION kelba.pkg_teste__linhas(quantos numeric, prefixo text) RETURNS TABLE(n int, texto text)"
               " LANGUAGE sql AS $$ SELECT i, prefixo || i FROM generate_series(1, quantos::int) i $$");
    }
    db::TQuery q;
    q.SQL().Add("select c.* from table(kelba.pkg_teste.linhas(:quantos, 'L')) c order by c.n desc");
    q.ParamByName("quantos").SetAsInteger(3);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 3);
    // The rows are sorted by n descending, so the first one is the last generated.
    EXPECT_EQ(q.FieldByName("texto").AsString(), "L3");
}

TEST_F(Semantics, BadInputGetsAClearError)
{
    const struct {
        const char* sql;
        const char* param;
        const char* message;
        // Left null when both engines give the same message.
        const char* serverMessage = nullptr;   // where the server words it otherwise
    } cases[] = {
        {"select kelba.sq_nada.nextval from dual", nullptr, "sequence kelba.sq_nada does not exist",
         "relation \"kelba.sq_nada\" does not exist"},
        {"select kelba.pkg_nada.fn from dual", nullptr, "unknown package function kelba.pkg_nada.fn"},
        {"select 'aberto from dual", nullptr, "never closed"},
        {"select * from kelba.pessoa where codigo = :codigo", nullptr, "no value for parameter 'codigo'"},
        {"select * from kelba.pessoa where codigo = :codigo", "cod", "Parameter 'cod' not found"},
        {"select * from kelba.pessoa; delete kelba.pessoa", nullptr, "only one statement"},
        {"select * from kelba.nada", nullptr, "no such table: kelba.nada", "relation \"kelba.nada\" does not exist"},
    };
    for (const auto& c : cases) {
        db::TQuery q;
        try {
            q.SQL().Add(c.sql);
            // Binding is inside the try because an unknown parameter name is refused here, before
            // Open. Where param is null nothing is bound, which is what the missing-value case
            // needs.
            if (c.param) q.ParamByName(c.param).SetAsFloat(1);
            q.Open();
            ADD_FAILURE() << "accepted: " << c.sql;
        } catch (const db::EDatabaseError& e) {
            const char* expected = TestDatabase::onServer() && c.serverMessage ? c.serverMessage : c.message;
            EXPECT_TRUE(e.message().contains(expected)) << c.sql << " -> " << e.message().toStdString();
        }
    }
    // All three people are still there, so the refused text with a DELETE after the semicolon ran
    // neither half.
    EXPECT_EQ(t.scalar("select count(*) from kelba.pessoa"), "3");

    db::TQuery early;
    early.SQL().Add("select * from kelba.nada");
    EXPECT_THROW(early.Prepare(), db::EDatabaseError);   // found before any value is bound
}

}  // namespace
