// Session services: company context, permissions, role password, replication switch, digits helper.
#include "HostDbFixture.h"

namespace {

using Services = HostDbFixture;

TEST_F(Services, CompanyContextIsPerConnection)
{
    EXPECT_EQ(scalar("select KELBA.PKG_KELBA.Get_Empresa EMPRESA from dual"), "<null>");
    exec("BEGIN KELBA.PKG_KELBA.SET_EMPRESA(:empresa); END;", {{QStringLiteral("empresa"), 2.0}});
    EXPECT_EQ(scalar("select KELBA.PKG_KELBA.Get_Empresa EMPRESA from dual"), "2");

    exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (1, 'Matriz')");
    exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (2, 'Filial')");
    EXPECT_EQ(scalar("select RAZAO_SOCIAL from KELBA_FIS.EMPRESA WHERE CODIGO_EMPRESA = KELBA.PKG_KELBA.GET_EMPRESA"),
              "Filial");

    // Another desktop on the same file keeps its own company.
    auto other = db::Connection::open(conn->path());
    other->prepare("BEGIN KELBA.PKG_KELBA.SET_EMPRESA(1); END;").exec();
    EXPECT_EQ(other->prepare("select kelba.pkg_kelba.get_empresa from dual").query().at(0, 0).toInt(), 1);
    EXPECT_EQ(scalar("select KELBA.PKG_KELBA.Get_Empresa EMPRESA from dual"), "2");
}

TEST_F(Services, PermissionsFollowUserAndScreenAndDefaultToAllowed)
{
    const QString flags = QStringLiteral(
        "SELECT NVL(kelba.pkg_kelba.get_NO_INSERT,0) NO_INSERT, NVL(kelba.pkg_kelba.get_NO_UPDATE,0) NO_UPDATE, "
        "NVL(kelba.pkg_kelba.get_NO_DELETE,0) NO_DELETE from DUAL");
    auto read = [&] {
        db::TQuery q;
        q.SQL().Add(flags);
        q.Open();
        return QStringLiteral("%1%2%3").arg(q.FieldByName("NO_INSERT").AsString(), q.FieldByName("NO_UPDATE").AsString(),
                                           q.FieldByName("NO_DELETE").AsString());
    };
    hostdb::setPermission(*conn, "consulta", "F_Classificacao_Fiscal", hostdb::Action::Update, true);
    hostdb::setPermission(*conn, "consulta", "F_Classificacao_Fiscal", hostdb::Action::Delete, true);
    hostdb::setPermission(*conn, "consulta", "F_Classificacao_Fiscal", hostdb::Action::Delete, false);

    EXPECT_EQ(scalar("select kelba.pkg_kelba.get_NO_UPDATE from dual"), "<null>") << "no user, no screen: nothing denied";
    struct Case { const char* user; const char* screen; const char* expected; };
    const Case cases[] = {
        {"CONSULTA", "F_CLASSIFICACAO_FISCAL", "010"},   // names compare without case; a granted action reads 0
        {"consulta", "F_OUTRA_TELA", "000"},             // no row for that screen
        {"GERENTE", "F_CLASSIFICACAO_FISCAL", "000"},    // no row for that user
    };
    for (const Case& c : cases) {
        exec("BEGIN kelba.pkg_kelba.set_usuario(:u); kelba.pkg_kelba.set_tela(:t); END;",
             {{QStringLiteral("u"), QString::fromUtf8(c.user)}, {QStringLiteral("t"), QString::fromUtf8(c.screen)}});
        EXPECT_EQ(read(), QString::fromUtf8(c.expected)) << c.user << " on " << c.screen;
    }
    exec("BEGIN kelba.pkg_kelba.set_usuario('CONSULTA'); kelba.pkg_kelba.set_tela('F_CLASSIFICACAO_FISCAL'); END;");
    EXPECT_EQ(scalar("select kelba.pkg_kelba.get_NO_INSERT from dual"), "<null>") << "a column never set stays null";
}

TEST_F(Services, RolePasswordIsCheckedAgainstASaltedHash)
{
    EXPECT_NE(errorOf("SET ROLE KELBA_USER IDENTIFIED BY QUALQUER1").indexOf("ORA-01919"), -1)
        << "a role without a password setting does not exist";

    hostdb::setRolePassword(*conn, "kelba_user", "S3GRED0DAINSTALACAO");
    EXPECT_EQ(errorOf("SET ROLE KELBA_USER IDENTIFIED BY S3GRED0DAINSTALACAO"), "");
    EXPECT_EQ(conn->sessionValue("kelba.role").toString(), "KELBA_USER");
    EXPECT_NE(errorOf("SET ROLE KELBA_USER IDENTIFIED BY S3GRED0DAINSTALACA").indexOf("ORA-01979"), -1);

    // Only a salted hash is stored, and setting the same password again changes the salt.
    const QString stored = scalar("select salt || ':' || hash from kelba.role_password where role = 'KELBA_USER'");
    EXPECT_EQ(stored.indexOf("S3GRED0"), -1);
    EXPECT_EQ(stored.size(), 32 + 1 + 64);
    hostdb::setRolePassword(*conn, "KELBA_USER", "S3GRED0DAINSTALACAO");
    EXPECT_NE(scalar("select salt || ':' || hash from kelba.role_password where role = 'KELBA_USER'"), stored);
    EXPECT_EQ(errorOf("SET ROLE KELBA_USER IDENTIFIED BY S3GRED0DAINSTALACAO"), "");
}

TEST_F(Services, ReplicationModeAndLanguageSettingsLiveInTheSession)
{
    exec("BEGIN KELBA.SET_NLS_PARAMETERS; END;");
    EXPECT_EQ(conn->sessionValue("nls.date_format").toString(), "DD/MM/YYYY");

    exec("begin kelba.pkg_rpl.enable_replication_mode; end;");
    EXPECT_EQ(conn->sessionValue("kelba.replicacao").toInt(), 1);
    exec("begin kelba.pkg_rpl.disable_replication_mode; end;");
    EXPECT_EQ(conn->sessionValue("kelba.replicacao").toInt(), 0);
}

TEST_F(Services, SoNumeroKeepsDigitsOnly)
{
    struct Case { const char* sql; const char* expected; };
    const Case cases[] = {
        {"select kelba.so_numero('0101.21.00') from dual", "01012100"},
        {"select kelba.so_numero(' 17.001.00 ') from dual", "1700100"},
        {"select kelba.so_numero('abc') from dual", "<null>"},
        {"select kelba.so_numero(null) from dual", "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scalar(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
}

}  // namespace
