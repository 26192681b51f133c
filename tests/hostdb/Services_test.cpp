// Session services: company context, permissions, role password, replication switch, digits helper.
#include "HostDbFixture.h"

namespace {

using Services = HostDbFixture;

// Exercises the session services through the SQL a desktop would send, with hostdb calls preparing
// the permissions and role passwords that the SQL then meets. What a statement sets stays on the
// fixture's connection and is read by later ones, so the order of statements within a test
// matters. Further connections from host.open() show what belongs to one connection and what the
// database shares. Refusals are recognised by the ORA- code in the error's message.
TEST_F(Services, CompanyContextIsPerConnection)
{
    EXPECT_EQ(scalar("select KELBA.PKG_KELBA.Get_Empresa EMPRESA from dual"), "<null>");
    // Bound as the double 2.0, the company must still read back as "2", without a decimal part.
    exec("BEGIN KELBA.PKG_KELBA.SET_EMPRESA(:empresa); END;", {{QStringLiteral("empresa"), 2.0}});
    EXPECT_EQ(scalar("select KELBA.PKG_KELBA.Get_Empresa EMPRESA from dual"), "2");

    exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (1, 'Matriz')");
    exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (2, 'Filial')");
    // The getter also has to work inside a WHERE clause: with company 2 in the session, the second
    // of the two rows is picked.
    EXPECT_EQ(scalar("select RAZAO_SOCIAL from KELBA_FIS.EMPRESA WHERE CODIGO_EMPRESA = KELBA.PKG_KELBA.GET_EMPRESA"),
              "Filial");

    // Another desktop on the same database keeps its own company.
    auto other = host.open();
    other->prepare("BEGIN KELBA.PKG_KELBA.SET_EMPRESA(1); END;").exec();
    EXPECT_EQ(other->prepare("select kelba.pkg_kelba.get_empresa from dual").query().at(0, 0).toInt(), 1);
    EXPECT_EQ(scalar("select KELBA.PKG_KELBA.Get_Empresa EMPRESA from dual"), "2");
}

TEST_F(Services, PermissionsFollowUserAndScreenAndDefaultToAllowed)
{
    const QString flags = QStringLiteral(
        "SELECT NVL(kelba.pkg_kelba.get_NO_INSERT,0) NO_INSERT, NVL(kelba.pkg_kelba.get_NO_UPDATE,0) NO_UPDATE, "
        "NVL(kelba.pkg_kelba.get_NO_DELETE,0) NO_DELETE from DUAL");
    // Joins the flags in the order insert, update, delete, so "010" means that just the update is
    // denied. NVL turns a flag that was not set into 0.
    auto read = [&] {
        db::TQuery q;
        q.SQL().Add(flags);
        q.Open();
        return QStringLiteral("%1%2%3").arg(q.FieldByName("NO_INSERT").AsString(), q.FieldByName("NO_UPDATE").AsString(),
                                           q.FieldByName("NO_DELETE").AsString());
    };
    // The last argument says whether the action is denied. Delete is denied and then granted, so
    // the second call has to replace the first: if the denial stayed, the first case below would
    // read "011". Insert is left unset for the null check at the end.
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
    // The cases share one session, so going from "010" to "000" also shows that a change of screen
    // drops the earlier denial.
    for (const Case& c : cases) {
        exec("BEGIN kelba.pkg_kelba.set_usuario(:u); kelba.pkg_kelba.set_tela(:t); END;",
             {{QStringLiteral("u"), QString::fromUtf8(c.user)}, {QStringLiteral("t"), QString::fromUtf8(c.screen)}});
        EXPECT_EQ(read(), QString::fromUtf8(c.expected)) << c.user << " on " << c.screen;
    }
    // The loop ends on a user without a row, so the pair that has one is set again; otherwise the
    // null would say nothing about the unset column.
    exec("BEGIN kelba.pkg_kelba.set_usuario('CONSULTA'); kelba.pkg_kelba.set_tela('F_CLASSIFICACAO_FISCAL'); END;");
    EXPECT_EQ(scalar("select kelba.pkg_kelba.get_NO_INSERT from dual"), "<null>") << "a column never set stays null";
}

TEST_F(Services, RolePasswordIsCheckedAgainstASlowSaltedHash)
{
    // Two refusals are told apart: ORA-01979 for a missing or wrong password, ORA-01919 for an
    // unknown role.
    EXPECT_NE(errorOf("SET ROLE KELBA_USER IDENTIFIED BY QUALQUER1").indexOf("ORA-01979"), -1)
        << "the role exists but has no password yet";
    EXPECT_NE(errorOf("SET ROLE OUTRO_PAPEL IDENTIFIED BY QUALQUER1").indexOf("ORA-01919"), -1);
    try {
        hostdb::setRolePassword(*conn, "outro_papel", "S3GRED0");
        ADD_FAILURE() << "a role that does not exist took a password";
    } catch (const db::EDatabaseError& e) {
        EXPECT_NE(e.message().indexOf("ORA-01919"), -1) << e.message().toStdString();
    }
    // The one row is that of the existing role; the refused call must not have added another.
    EXPECT_EQ(scalar("select count(*) from kelba.role_password"), "1");

    // The installer sets it from a connection of its own: a desktop that took the role may not read
    // the hashes on the server.
    const std::unique_ptr<db::Connection> admin = host.open();
    hostdb::setRolePassword(*admin, "kelba_user", "S3NKBD9UMTXGFHACBNE");
    EXPECT_EQ(errorOf("SET ROLE KELBA_USER IDENTIFIED BY S3NKBD9UMTXGFHACBNE"), "");
    EXPECT_EQ(sessionValue("kelba.role"), "KELBA_USER");
    // The password without its last letter: a matching beginning is not enough.
    EXPECT_NE(errorOf("SET ROLE KELBA_USER IDENTIFIED BY S3GRED0DAINSTALACA").indexOf("ORA-01979"), -1);

    // Only a self-describing slow hash is stored, and setting the same password again changes the salt.
    auto adminScalar = [&](const char* sql) {
        const db::ResultSet rs = admin->prepare(QString::fromUtf8(sql)).query();
        return rs.rowCount() == 0 ? QStringLiteral("<no row>") : rs.at(0, 0).isNull() ? QStringLiteral("<null>") : rs.at(0, 0).toString();
    };
    const QString stored = adminScalar("select hash from kelba.role_password where role = 'KELBA_USER'");
    EXPECT_EQ(stored.indexOf("S3GRED0"), -1);
    const QStringList parts = stored.split('$');
    if (host.sqlite()) {
        // Four fields: scheme, iteration count, salt and hash. The size is asserted first because
        // the lines below index into the list.
        ASSERT_EQ(parts.size(), 4) << stored.toStdString();
        EXPECT_EQ(parts[0], "pbkdf2-sha256");
        EXPECT_GE(parts[1].toInt(), 600000);
        EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
        EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    } else {
        // The server's bcrypt: "$2a$<cost>$<salt and hash>".
        ASSERT_EQ(parts.size(), 4) << stored.toStdString();
        // The text starts with '$', so parts[0] is empty: "$2a$12$rest" splits into "", "2a", "12"
        // and "rest".
        EXPECT_EQ(parts[1], "2a");
        EXPECT_GE(parts[2].toInt(), 12);
    }
    // The salt travels inside the hash text, so its own column stays null.
    EXPECT_EQ(adminScalar("select salt from kelba.role_password where role = 'KELBA_USER'"), "<null>");
    hostdb::setRolePassword(*admin, "KELBA_USER", "S3NKBD9UMTXGFHACBNE");
    EXPECT_NE(adminScalar("select hash from kelba.role_password where role = 'KELBA_USER'"), stored);
    EXPECT_EQ(errorOf("SET ROLE KELBA_USER IDENTIFIED BY S3NKBD9UMTXGFHACBNE"), "");
}

TEST_F(Services, RolePasswordIsTakenExactlyAsGivenOrRefused)
{
    // The outer spaces belong to the password; the double quotes in SET ROLE preserve them, and
    // the trimmed form must fail.
    hostdb::setRolePassword(*conn, "KELBA_USER", " com espaços ");
    EXPECT_EQ(errorOf("SET ROLE KELBA_USER IDENTIFIED BY \" com espaços \""), "");
    EXPECT_NE(errorOf("SET ROLE KELBA_USER IDENTIFIED BY \"com espaços\"").indexOf("ORA-01979"), -1);

    // Empty, a double quote, a line feed and a carriage return. A double quote inside would close
    // the quoted form that SET ROLE uses.
    for (const char* refused : {"", "aspas\"no meio", "duas\nlinhas", "fim\r"}) {
        try {
            hostdb::setRolePassword(*conn, "KELBA_USER", QString::fromUtf8(refused));
            ADD_FAILURE() << "accepted " << refused;
        } catch (const db::EDatabaseError& e) {
            EXPECT_NE(e.message().indexOf("ORA-00988"), -1) << e.message().toStdString();
        }
    }
    EXPECT_EQ(errorOf("SET ROLE KELBA_USER IDENTIFIED BY \" com espaços \""), "") << "a refused password changes nothing";
}

TEST_F(Services, ReplicationModeAndLanguageSettingsLiveInTheSession)
{
    exec("BEGIN KELBA.SET_NLS_PARAMETERS; END;");
    EXPECT_EQ(sessionValue("nls.date_format"), "DD/MM/YYYY");

    exec("begin kelba.pkg_rpl.enable_replication_mode; end;");
    EXPECT_EQ(sessionValue("kelba.replicacao"), "1");
    // Switching off writes "0" rather than removing the setting.
    exec("begin kelba.pkg_rpl.disable_replication_mode; end;");
    EXPECT_EQ(sessionValue("kelba.replicacao"), "0");
}

TEST_F(Services, SoNumeroKeepsDigitsOnly)
{
    struct Case { const char* sql; const char* expected; };
    // The result is text, so the leading zero of '0101.21.00' survives. With no digit left the
    // result is null, as it is for null input.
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
