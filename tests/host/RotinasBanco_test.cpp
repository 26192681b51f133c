// The database routines every screen uses.
#include "PluginFixture.h"

#include "db/Exceptions.h"
#include "db/ScopedClock.h"
#include "db/sqlite/Connection.h"
#include "host/RotinasBanco.h"
#include "host/U_Datamodule_Library.h"

#include <QBuffer>
#include <QImage>

namespace {

using Rotinas = PluginTest;

// Exercises the shared database helpers: server time, sequences, company name and logo,
// single-value lookup, change detection and digit filtering. Helpers that build SQL from names or
// a condition must check them first and raise EDatabaseError, so the lookup tests also count the
// table's rows afterwards. Tests of the current company keep a TDataModule_Library alive, since
// its SetEmpresa() chooses the company that EmpresaAtual() and LogotipoEmpresa() work with.
TEST_F(Rotinas, DataHoraServidorKeepsTheServersTimeOfDay)
{
    // The clock is fixed two seconds before midnight, so a result cut down to the date, or shifted
    // by a zone, would differ.
    const db::ScopedClock clock(QDateTime(QDate(2026, 7, 8), QTime(23, 59, 58)));
    EXPECT_EQ(DataHoraServidor(), QDateTime(QDate(2026, 7, 8), QTime(23, 59, 58)));
}

TEST_F(Rotinas, ProximaSequenciaTrimsTheNameAndHidesTheDatabaseError)
{
    const double first = ProximaSequencia(QStringLiteral("  KELBA_FIS.SQ_CLASSIFICACAO_FISCAL\t\r\n"));
    // Consecutive numbers from an untrimmed and a trimmed spelling show that both reach the same
    // sequence, whatever the case.
    EXPECT_EQ(ProximaSequencia(QStringLiteral("kelba_fis.sq_classificacao_fiscal")), first + 1);
    try {
        ProximaSequencia(QStringLiteral(" KELBA_FIS.SQ_NADA "));
        FAIL() << "a missing sequence gave a value";
    } catch (const db::EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sequence KELBA_FIS.SQ_NADA não existe!"));
    }
}

// A text that is no sequence name never reaches the statement: it reads as a missing sequence,
// even where pasted it would have made a statement that runs.
TEST_F(Rotinas, ProximaSequenciaTakesOnlyASequenceName)
{
    // The first two would complete a statement if pasted in; the rest have too many parts, a space
    // or nothing. The message still quotes the trimmed text.
    const QString hostile[] = {"(SELECT 42 FROM DUAL) SEQUENCIAL FROM DUAL --", "KELBA_FIS.SQ_CLASSIFICACAO_FISCAL.NEXTVAL x FROM DUAL --",
                               "a.b.c", "sq x", ""};
    for (const QString& name : hostile) {
        try {
            ProximaSequencia(name);
            ADD_FAILURE() << "gave a value for " << name.toStdString();
        } catch (const db::EDatabaseError& e) {
            EXPECT_EQ(e.message(), "Sequence " + name.trimmed() + " não existe!");
        }
    }
}

// Only a missing sequence reads "não existe": a server gone away (on the embedded engine, which has
// none, the write lock another desktop holds) reaches the caller as what it is.
TEST_F(Rotinas, ProximaSequenciaReportsALostConnectionAsItself)
{
    const std::unique_ptr<db::Connection> outro = host.open();
    std::unique_ptr<db::Connection> semEspera;
    db::ErrorKind esperado = db::ErrorKind::ConnectionLost;
    if (host.sqlite()) {
        db::sqlite::Connection::Options options;
        // With no waiting time the held lock is reported at once instead of after a delay.
        options.busyTimeoutMs = 0;
        semEspera = db::sqlite::Connection::open(path, options);
        database.SetHandle(semEspera.get());
        // Taking a number writes on the embedded engine, so another connection's open transaction
        // blocks it.
        outro->startTransaction();
        esperado = db::ErrorKind::LockTimeout;
    } else {
        // On the server engine the fixture's session is ended from the second connection, so the
        // next statement on it finds the link gone.
        const QString pid = conn->prepare("select pg_backend_pid() from dual").query().at(0, 0).toString();
        outro->prepare("select pg_terminate_backend(" + pid + ") from dual").query();
    }
    try {
        ProximaSequencia("KELBA_FIS.SQ_CLASSIFICACAO_FISCAL");
        ADD_FAILURE() << "a value without the database";
    } catch (const db::EDBEngineError& e) {
        EXPECT_EQ(e.kind(), esperado);
        EXPECT_FALSE(e.message().contains("não existe")) << e.message().toStdString();
    } catch (const db::EDatabaseError& e) {
        // Landing here means the failure was disguised as an ordinary database error, such as a
        // missing sequence.
        ADD_FAILURE() << "reported as " << e.message().toStdString();
    }
    if (host.sqlite()) {
        outro->rollback();
        // semEspera is destroyed at the end of the test, so the database goes back to the
        // fixture's connection first.
        database.SetHandle(conn.get());
    }
}

TEST_F(Rotinas, CompanyNameAndCurrentCompany)
{
    exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (7, 'Indústria de Peças ltda')");
    // Zero and below mean all companies, an unknown code gives an empty name, and a found name
    // comes in capitals, accented letters included.
    const struct {
        double code;
        const char* name;
    } cases[] = {{0, "<Todas>"}, {-1, "<Todas>"}, {8, ""}, {7, "INDÚSTRIA DE PEÇAS LTDA"}};
    for (const auto& c : cases) EXPECT_EQ(NomeDaEmpresa(c.code), QString::fromUtf8(c.name)) << c.code;

    TDataModule_Library module(nullptr);
    module.SetEmpresa(7);
    EXPECT_EQ(EmpresaAtual().toInt(), 7);
}

TEST_F(Rotinas, LogotipoEmpresaIsTheCurrentCompanysPictureOrNone)
{
    exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (1, 'Sem logo')");
    exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (2, 'Com logo')");
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    db::TQuery q;
    q.SQL().Add("update kelba_fis.empresa set logotipo = :logo where codigo_empresa = 2");
    q.ParamByName("logo").SetValue(bytes);
    q.ExecSQL();

    TDataModule_Library module(nullptr);
    module.SetEmpresa(1);
    // Company 1 exists with no picture; further down company 3 does not exist and company 2 holds
    // bytes that are no image. All three end in a null pointer rather than an error.
    EXPECT_EQ(LogotipoEmpresa(), nullptr);
    module.SetEmpresa(2);
    const auto logo = LogotipoEmpresa();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(4, 3));
    module.SetEmpresa(3);
    EXPECT_EQ(LogotipoEmpresa(), nullptr);
    exec("update kelba_fis.empresa set logotipo = 'not a picture' where codigo_empresa = 2");
    module.SetEmpresa(2);
    EXPECT_EQ(LogotipoEmpresa(), nullptr);   // never fails
}

TEST_F(Rotinas, BuscaValorFindsByKeyAsText)
{
    exec("insert into kelba_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao)"
         " values ('01', 'Operação Tributável', 'S')");
    exec("insert into kelba_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao)"
         " values ('50', 'Crédito', 'E')");
    const QString table = "kelba_fis.situacao_tributaria_pis_cofins";
    // The key is passed as text, which keeps the leading zero of 01.
    EXPECT_EQ(BuscaValor(table, "DESCRICAO", "CODIGO_SITUACAO_PIS_COFINS", "", "01").toString(), "Operação Tributável");
    EXPECT_EQ(BuscaValor(table, "UPPER(substr(Descricao,1,255))", "CODIGO_SITUACAO_PIS_COFINS", "", "01").toString(),
              "OPERAÇÃO TRIBUTÁVEL");
    // The condition is added to the key: 50 exists but its operacao is E, so nothing matches and
    // the result is an invalid QVariant.
    EXPECT_FALSE(BuscaValor(table, "DESCRICAO", "CODIGO_SITUACAO_PIS_COFINS", "operacao = 'S'", "50").isValid());
    EXPECT_FALSE(BuscaValor(table, "DESCRICAO", "CODIGO_SITUACAO_PIS_COFINS", "", QVariant()).isValid());
    EXPECT_EQ(BuscaValor(table, "CODIGO_SITUACAO_PIS_COFINS", "OPERACAO", "", "E").toString(), "50");
    EXPECT_THROW(BuscaValor("kelba_fis.nada", "x", "y", "", 1), db::EDatabaseError);
}

// Names go into the statement's text: anything but a name is refused before it runs.
TEST_F(Rotinas, BuscaValorTakesOnlyNamesForTableAndColumns)
{
    exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (1, 'Empresa')");
    const QString table = "kelba_fis.empresa";
    const QString column = "RAZAO_SOCIAL";
    const QString key = "CODIGO_EMPRESA";
    struct Case {
        const char* table;
        const char* column;
        const char* key;
    };
    // The last entry nests 100000 brackets, so the name check has to end in a refusal at that
    // depth as well and not exhaust the stack.
    const QStringList hostile{"x; delete from kelba_fis.empresa", "x -- ", "x /* */", "\"kelba_fis.empresa\"",
                              "x' or '1'='1", "1 = 1 or codigo_empresa", "(select razao_social from kelba_fis.empresa)",
                              "a.b.c", "upper(x) from kelba_fis.empresa union select 1", "", "1x",
                              QString("f(").repeated(100000) + "x" + QString(")").repeated(100000)};
    for (const QString& bad : hostile) {
        // The non-empty member marks the place that receives the bad text, the other two get
        // proper names, so each text is tried as table, column and key in turn.
        for (const Case& c : {Case{"bad", "", ""}, Case{"", "bad", ""}, Case{"", "", "bad"}}) {
            const QString t = *c.table ? bad : table;
            const QString col = *c.column ? bad : column;
            const QString k = *c.key ? bad : key;
            try {
                BuscaValor(t, col, k, "", 1);
                ADD_FAILURE() << "ran with " << bad.toStdString();
            } catch (const db::EDatabaseError& e) {
                EXPECT_NE(e.message().indexOf("Nome inválido"), -1) << bad.toStdString() << ": " << e.message().toStdString();
            }
        }
    }
    // The one row still there shows that the delete inside the first text never ran.
    EXPECT_EQ(scalar("select count(*) from kelba_fis.empresa"), "1");
    // Calls to functions such as nvl, lower and substr around a column are accepted; nome_fantasia
    // is NULL here, so nvl falls to razao_social.
    EXPECT_EQ(BuscaValor("KELBA_FIS.EMPRESA", "nvl(nome_fantasia,razao_social)", "codigo_empresa", "", 1).toString(),
              "Empresa");
    EXPECT_EQ(BuscaValor(table, "lower(substr(razao_social, 1, 3))", key, "", "1").toString(), "emp");
}

// The condition takes only comparisons of a column with a constant; whatever else would widen or
// change the statement is refused before anything runs.
TEST_F(Rotinas, BuscaValorTakesOnlyComparisonsWithConstantsAsTheCondition)
{
    exec("insert into kelba_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, codigo_tipo_tributacao, operacao)"
         " values ('50', 'Crédito', 2, 'E')");
    const QString table = "kelba_fis.situacao_tributaria_pis_cofins";
    const QString key = "CODIGO_SITUACAO_PIS_COFINS";
    struct Case {
        const char* condicao;
        const char* achado;   // what the lookup of '50' gives; null: refused
    };
    // Accepted conditions either find Crédito or, with no match, give <null>. The doubled quote in
    // O''Neil stays inside the constant, whereas the unclosed one further down is refused.
    const Case cases[] = {
        {"operacao = 'E'", "Crédito"},
        {"OPERACAO='E' and codigo_tipo_tributacao = 2", "Crédito"},
        {"operacao = 'S'", "<null>"},
        {"operacao = 'E' AND codigo_tipo_tributacao = 1", "<null>"},
        {"descricao = 'O''Neil'", "<null>"},
        {"1=1) or (1=1", nullptr},
        {"operacao = 'S' or 1 = 1", nullptr},
        {"operacao = (select 'E' from dual)", nullptr},
        {"operacao = 'E'; delete from kelba_fis.situacao_tributaria_pis_cofins", nullptr},
        {"upper(operacao) = 'E'", nullptr},
        {"operacao = descricao", nullptr},
        {"operacao = 'E' and", nullptr},
        {"operacao = 'E", nullptr},
        {"kelba_fis.x.operacao = 'E'", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condicao);
        try {
            const QVariant found = BuscaValor(table, "DESCRICAO", key, c.condicao, "50");
            // If a condition that should be refused runs, the expected text <refused> matches no
            // result, so the case fails.
            EXPECT_EQ(found.isValid() ? found.toString() : QString("<null>"), c.achado ? QString(c.achado) : QString("<refused>"));
        } catch (const db::EDatabaseError& e) {
            EXPECT_EQ(c.achado, nullptr) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith("Condição inválida")) << e.message().toStdString();
        }
    }
    EXPECT_EQ(scalar("select count(*) from kelba_fis.situacao_tributaria_pis_cofins"), "1");
}

TEST_F(Rotinas, RegistroModificadoComparesWithWhatIsStored)
{
    exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (1, 'Empresa')");
    db::TQuery q;
    q.SQL().Add("select codigo_empresa, razao_social, nome_fantasia, logotipo from kelba_fis.empresa");
    // No dataset, a closed one and one merely being browsed all count as unmodified.
    EXPECT_FALSE(RegistroModificado(nullptr));
    EXPECT_FALSE(RegistroModificado(&q));   // closed
    q.Open();
    EXPECT_FALSE(RegistroModificado(&q));   // browsing
    q.Edit();
    q.FieldByName("razao_social").SetAsString("Outra");
    EXPECT_TRUE(RegistroModificado(&q));
    // Values are compared, not the fact of typing, so restoring the old text undoes the change.
    q.FieldByName("razao_social").SetAsString("Empresa");   // typed back
    EXPECT_FALSE(RegistroModificado(&q));
    q.FieldByName("logotipo").SetAsBytes("x");
    EXPECT_TRUE(RegistroModificado(&q));   // a written picture counts by its mark
    q.Cancel();
    q.Append();
    EXPECT_FALSE(RegistroModificado(&q));   // a new record with nothing in it
    q.FieldByName("nome_fantasia").SetAsString("N");
    EXPECT_TRUE(RegistroModificado(&q));
}

// Anything outside 0 to 9 is dropped without a replacement, and text with no digits gives an empty
// string.
TEST(ApenasDigitos, KeepsDigitsInOrder)
{
    EXPECT_EQ(ApenasDigitos("12.3-4"), "1234");
    EXPECT_EQ(ApenasDigitos("0101.21.00"), "01012100");
    EXPECT_EQ(ApenasDigitos("sem dígitos"), "");
    EXPECT_EQ(ApenasDigitos("٣4"), "4");   // other scripts' digits are not "0" to "9"
}

}  // namespace
