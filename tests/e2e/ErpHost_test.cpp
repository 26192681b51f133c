// The demo host program as a user runs it: on a small company database of the test's engine, with
// and without a display.
#include "HostDb.h"
#include "ScratchDatabase.h"
#include "ServerLogin.h"
#include "TestHostDatabase.h"
#include "db/Statement.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;
};

HostRun runHost(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ERP_HOST_PROGRAM), args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, QStringLiteral("timed out")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    return env;
}

const QString kRolePassword = QStringLiteral("SENHA29CARACTERESMAIUSCULAS01");

// The installation's settings file with the role password `password`.
QString writeSettings(const QTemporaryDir& dir, const QString& password)
{
    const QString path = dir.filePath(QStringLiteral("classificacao_fiscal.ini"));
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("database/role_password"), password);
    return path;
}

class ErpHost : public ::testing::Test {
protected:
    ErpHost()
    {
        // On a server the host takes the role with the installation's password before anything else.
        if (testsupport::onServer()) hostdb::setRolePassword(*host.conn, QStringLiteral("KELBA_USER"), kRolePassword);
    }
    // Without a display, with the installation's settings.
    QProcessEnvironment hostEnvironment(const QString& rolePassword = kRolePassword) const
    {
        QProcessEnvironment env = withoutDisplay();
        env.insert(QStringLiteral("ERP_SETTINGS"), writeSettings(dir, rolePassword));
        return env;
    }

    QTemporaryDir dir;
    TestHostDatabase host;
    QString database = host.target;
};

TEST_F(ErpHost, WithoutADisplaySaysHowToGetOneAndFails)
{
    const HostRun r = runHost({QStringLiteral("--database"), database}, withoutDisplay());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("xvfb-run ./run"))) << r.err.toStdString();
}

TEST_F(ErpHost, ScreenshotDrawsTheListWindowWithoutADisplay)
{
    const QString png = dir.filePath(QStringLiteral("list.png"));
    const HostRun r = runHost({QStringLiteral("--database"), database, QStringLiteral("--screenshot"), png}, hostEnvironment());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(png);
    EXPECT_EQ(image.size(), QSize(882, 411)) << "the list window's client area";

    // The session rows were written for the plug-in, which read and deleted them (the test's login
    // on the server is a superuser: it sees every session's rows).
    EXPECT_EQ(host.conn->prepare(QStringLiteral("select count(*) from kelba.kelba_session")).query().at(0, 0).toInt(), 0);
}

// The server engine and libpq come into the process only for a server database: on a file the
// host starts without them. The system's loader lists what it loads when LD_DEBUG asks it to.
TEST_F(ErpHost, TheServerClientIsLoadedOnlyForAServerDatabase)
{
    QProcessEnvironment env = hostEnvironment();
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const HostRun r = runHost({QStringLiteral("--database"), database, QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("x.png"))}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(r.err.contains(QStringLiteral("file=libQt6Widgets.so"))) << "the loader listed nothing";
    for (const char* library : {"liberp_db_postgresql.so", "file=libpq.so"})
        EXPECT_EQ(r.err.contains(QLatin1String(library)), testsupport::onServer()) << library;
}

TEST_F(ErpHost, AMistypedDatabaseIsAnErrorNotANewDemo)
{
    if (testsupport::onServer()) {
        QUrl missing(database);
        missing.setPath(QStringLiteral("/empressa"));
        const HostRun r = runHost({QStringLiteral("--database"), missing.toString(), QStringLiteral("--screenshot"), dir.filePath("x.png")},
                                  withoutDisplay());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("empressa"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(missing.password())) << "the password was shown";
        return;
    }
    const QString missing = dir.filePath(QStringLiteral("empressa.db"));
    const HostRun r = runHost({QStringLiteral("--database"), missing, QStringLiteral("--screenshot"), dir.filePath("x.png")},
                              withoutDisplay());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(missing + QStringLiteral(" does not exist"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

// libpq reads an address written as keywords and values, password included; taken for a file's
// name it was echoed whole.
TEST_F(ErpHost, AnAddressWrittenAsKeywordsIsRefusedWithoutItsPassword)
{
    if (!testsupport::onServer()) GTEST_SKIP() << "needs a server to name";
    const QUrl url(database);
    const QString keywords = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
                                 .arg(url.host(), QString::number(url.port()), url.userName(), url.password(), url.path().mid(1));
    const HostRun r = runHost({QStringLiteral("--database"), keywords, QStringLiteral("--screenshot"), dir.filePath("x.png")},
                              hostEnvironment());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral(" is written as keywords and values"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(url.password())) << "the password was shown";
}

// A server database the administrator made but never filled is refused with the command that fills it.
TEST_F(ErpHost, AServerDatabaseWithoutTheSchemaSaysHowToCreateIt)
{
    if (!testsupport::onServer()) GTEST_SKIP() << "a file without the schema is covered by the file tests of erp-db";
    testsupport::ServerDatabase bare;
    const QString shown = QUrl(bare.address()).toDisplayString(QUrl::RemovePassword);
    const HostRun r = runHost({QStringLiteral("--database"), bare.address(), QStringLiteral("--screenshot"), dir.filePath("x.png")},
                              withoutDisplay());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(shown + QStringLiteral(" holds no company database; run \"erp-db create ") + shown))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QUrl(bare.address()).password())) << "the password was shown";
}

// The administrator's recipe: an ordinary login, member of kelba_user, its password in PGPASSWORD,
// the role password in the installation's settings. Whatever the login inherits, the screen opens
// with the right role password only.
TEST_F(ErpHost, AnOrdinaryLoginOpensTheScreenWithTheRightRolePasswordOnly)
{
    if (!testsupport::onServer()) GTEST_SKIP() << "a file has no logins";
    using Rights = testsupport::ServerLogin::Rights;
    struct Case {
        Rights rights;
        QString rolePassword;
        bool opens;
    };
    for (const Case& c : {Case{Rights::OnlyThroughTheRole, kRolePassword, true}, Case{Rights::OnlyThroughTheRole, "ERRADA", false},
                          Case{Rights::Inherited, kRolePassword, true}, Case{Rights::Inherited, "ERRADA", false},
                          Case{Rights::Inherited, "", false}}) {
        const std::string what = std::string(c.rights == Rights::Inherited ? "INHERIT" : "NOINHERIT") + " login, role password \"" +
                                 c.rolePassword.toStdString() + "\"";
        const testsupport::ServerLogin login(c.rights);
        QProcessEnvironment env = hostEnvironment(c.rolePassword);
        env.insert(QStringLiteral("PGPASSWORD"), login.password());
        const QString png = dir.filePath(QStringLiteral("login.png"));
        QFile::remove(png);
        const HostRun r = runHost({QStringLiteral("--database"), login.on(database), QStringLiteral("--screenshot"), png}, env);
        if (c.opens) {
            EXPECT_EQ(r.exitCode, 0) << what << ": " << r.err.toStdString();
            EXPECT_EQ(QImage(png).size(), QSize(882, 411)) << what;
        } else {
            EXPECT_EQ(r.exitCode, 1) << what;
            EXPECT_TRUE(r.err.contains(QStringLiteral("ORA-01979: missing or invalid password for role 'KELBA_USER'"))) << what << ": "
                                                                                                                    << r.err.toStdString();
            EXPECT_FALSE(QFile::exists(png)) << what;
        }
        EXPECT_FALSE(r.err.contains(login.password())) << what;
    }
}

TEST_F(ErpHost, AScreenshotThatCannotBeWrittenSaysWhy)
{
    const QString png = dir.filePath(QStringLiteral("sem-pasta/list.png"));
    const HostRun r = runHost({QStringLiteral("--database"), database, QStringLiteral("--screenshot"), png}, hostEnvironment());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot write the picture to ") + png + QStringLiteral(": "))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("no window"))) << r.err.toStdString();
}

TEST_F(ErpHost, AHostThatNeverUnloadsThePluginEndsCleanly)
{
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ERP_CARELESS_HOST_PROGRAM), {QStringLiteral(ERP_PLUGIN_PATH), database});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// A host that calls LibExit, unloads the plug-in and ends, after the user went to one screen: nothing
// the plug-in (or a library that came with it) left connected to what outlives it may run after the
// unload. Each screen in a process of its own: what one leaves behind differs from another's.
class UnloadingHost : public ErpHost, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnloadingHost, EndsCleanlyAfterTheScreen)
{
    // The classification the editor changes; the accounting check refuses its IPI rate of 99. The
    // fiscal service is down: the NCM screen's synchronisation tries to reach it and is refused.
    host.conn->prepare(QStringLiteral("insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao,"
                                      " codigo_ncm, codigo_tipo_tributacao) values (1, 'Cavalos', 10, '0101.21.00', 1)"))
        .exec();
    host.conn->prepare(QStringLiteral("insert into kelba.config_kelba (id_config, url_base_webservice_fiscal) values (1, 'http://127.0.0.1:1')"))
        .exec();
    QProcessEnvironment env = withoutDisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ERP_UNLOADING_HOST_PROGRAM), {QStringLiteral(ERP_PLUGIN_PATH), database, QString::fromLatin1(GetParam())});
    ASSERT_TRUE(p.waitForFinished(120000)) << "the walk got stuck:\n" << p.readAllStandardError().toStdString();
    const std::string err = p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "crashed at exit (signal " << p.exitCode() << ")\n" << err;
    EXPECT_EQ(p.exitCode(), 0) << err;
}

INSTANTIATE_TEST_SUITE_P(Screens, UnloadingHost,
                         ::testing::Values("lista", "fcp", "cest", "ncm", "novo", "editor", "contabil", "filtro", "imprime"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(ErpHost, WrongCommandLinesAreRefusedWithExitStatus2)
{
    for (const QStringList& args : {QStringList{"--language", "4"}, QStringList{"--user"}, QStringList{"--bogus"}}) {
        const HostRun r = runHost(args, withoutDisplay());
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("--help"))) << r.err.toStdString();
    }
}

}  // namespace
