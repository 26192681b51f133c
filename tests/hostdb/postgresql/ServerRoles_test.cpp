// What a desktop's ordinary login reaches on the server by raw SQL, before and after it gives the
// role password, and which session rows it sees.
#include "HostDb.h"
#include "PgMigrations.h"
#include "ServerLogin.h"
#include "TestHostDatabase.h"
#include "db/Exceptions.h"
#include "db/Statement.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"

#include <gtest/gtest.h>

namespace {

using Rights = testsupport::ServerLogin::Rights;

const QString kRolePassword = QStringLiteral("SENHA29CARACTERESMAIUSCULAS01");

// The first column of the first row, or the error's message.
QString outcome(db::Connection& conn, const QString& sql)
{
    try {
        return conn.prepare(sql).query().at(0, 0).toString();
    } catch (const db::EDatabaseError& e) {
        return e.message();
    }
}

class ServerRoles : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::onServer()) GTEST_SKIP() << "a file has no logins or rights";
        hostdb::setRolePassword(*host.conn, QStringLiteral("KELBA_USER"), kRolePassword);
        host.conn->execNative(QStringLiteral("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (1, 'Uma')"));
    }
    std::unique_ptr<db::Connection> connect(const testsupport::ServerLogin& login) const
    {
        return db::openConnection(login.withPassword(host.target));
    }
    // "ok", or the error's message.
    static QString takeRole(db::Connection& conn, const QString& password)
    {
        try {
            db::Statement st = conn.prepare(QStringLiteral("BEGIN kelba.set_role(:papel, :senha); END;"));
            st.bind(QStringLiteral("papel"), QStringLiteral("KELBA_USER"));
            st.bind(QStringLiteral("senha"), password);
            st.exec();
            return QStringLiteral("ok");
        } catch (const db::EDatabaseError& e) {
            return e.message();
        }
    }

    TestHostDatabase host;
};

TEST_F(ServerRoles, TheRolePasswordGivesTheRightsAWrongOneIsRefusedWhateverTheLoginInherits)
{
    const QString table = QStringLiteral("select count(*) from kelba_fis.empresa");
    for (Rights rights : {Rights::OnlyThroughTheRole, Rights::Inherited}) {
        const char* what = rights == Rights::Inherited ? "INHERIT login" : "NOINHERIT login";
        const testsupport::ServerLogin login(rights);
        const auto conn = connect(login);

        // Before the gate: the schema version says what the database is; the tables are the role's.
        EXPECT_EQ(outcome(*conn, QStringLiteral("select max(version) from kelba.schema_version")),
                  QString::number(hostdb::latestSchemaVersion()))
            << what;
        const QString before = outcome(*conn, table);
        if (rights == Rights::OnlyThroughTheRole)
            EXPECT_TRUE(before.contains(QStringLiteral("permission denied"))) << what << ": " << before.toStdString();
        else
            EXPECT_EQ(before, "1") << what << ": its own rights are the login's";

        EXPECT_TRUE(takeRole(*conn, QStringLiteral("ERRADA")).contains(QStringLiteral("ORA-01979: missing or invalid password for role 'KELBA_USER'")))
            << what;
        EXPECT_EQ(outcome(*conn, QStringLiteral("select current_user from dual")), login.name()) << what << ": no role taken";
        EXPECT_EQ(outcome(*conn, table), before) << what;

        EXPECT_EQ(takeRole(*conn, kRolePassword), "ok") << what;
        EXPECT_EQ(outcome(*conn, QStringLiteral("select current_user from dual")), "kelba_user") << what;
        EXPECT_EQ(outcome(*conn, table), "1") << what;
        EXPECT_TRUE(outcome(*conn, QStringLiteral("select hash from kelba.role_password")).contains(QStringLiteral("permission denied")))
            << what << ": the hashes stay out of the role's reach";
    }
}

// A reader of the same desktop (another connection of its login, as the engine opens for lists)
// sees the desktop's session rows; another login naming the same id sees none and writes under
// its own.
TEST_F(ServerRoles, SessionRowsReachOnlyTheDesktopsOwnLogin)
{
    const testsupport::ServerLogin first(Rights::OnlyThroughTheRole);
    const testsupport::ServerLogin second(Rights::OnlyThroughTheRole);
    const auto desktop = connect(first);
    const auto other = connect(second);
    ASSERT_EQ(takeRole(*desktop, kRolePassword), "ok");
    ASSERT_EQ(takeRole(*other, kRolePassword), "ok");
    desktop->prepare(QStringLiteral("insert into kelba.kelba_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 1)")).exec();
    const QString id = outcome(*desktop, QStringLiteral("select current_setting('kelba.sessao') from dual"));
    ASSERT_FALSE(id.isEmpty());

    {
        // The plug-in's read of its session rows, through the engine's reader connection.
        db::TDatabase database;
        database.SetHandle(desktop.get());
        db::TQuery q;
        q.SQL().SetText(QStringLiteral("select c_value from kelba.kelba_session where name like '*BDE*%' order by n_value"));
        q.Open();
        ASSERT_FALSE(q.IsEmpty());
        EXPECT_EQ(q.Fields(0).AsString(), "3");
    }

    other->execNative(QStringLiteral("select set_config('kelba.sessao', '%1', false)").arg(id));
    EXPECT_EQ(outcome(*other, QStringLiteral("select count(*) from kelba.kelba_session")), "0");
    other->prepare(QStringLiteral("insert into kelba.kelba_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)")).exec();
    EXPECT_EQ(outcome(*desktop, QStringLiteral("select count(*) || ':' || max(c_value) from kelba.kelba_session")), "1:3");
    EXPECT_NE(outcome(*other, QStringLiteral("select max(sessao) from kelba.kelba_session")), id);
}

}  // namespace
