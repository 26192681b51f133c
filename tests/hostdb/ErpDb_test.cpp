// The erp-db program as an administrator runs it.
#include "DatabaseFile.h"
#include "db/sqlite/Connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct Outcome {
    int code;
    QString out;
    QString err;
};

// `unprivileged`: as a user without the root's right to write to any file.
Outcome erpDb(const QStringList& args, const QByteArray& input = {}, bool unprivileged = false)
{
    QProcess p;
    if (unprivileged && geteuid() == 0)
        p.setChildProcessModifier([] {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(127);
        });
    p.start(QStringLiteral(ERP_DB_PROGRAM), args);
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

struct ErpDb : ::testing::Test {
    QTemporaryDir dir;
    QString file = dir.filePath("empresa.db");
};

TEST_F(ErpDb, SqlPrintsRowsWithHeaderOrTheCountOfRowsChanged)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    EXPECT_EQ(erpDb({"sql", file, "insert into kelba_mat.estado (uf, nome) values ('SP', 'São Paulo')"}).out,
              "1 row(s) affected\n");
    const Outcome r = erpDb({"sql", file, "select uf \"UF\", nome, 1 um from kelba_mat.estado"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toUpper(), QString::fromUtf8("UF\tNOME\tUM\nSP\tSÃO PAULO\t1\n"));

    const Outcome bad = erpDb({"sql", file, "select * from kelba_fis.nao_existe"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.indexOf("nao_existe"), -1) << bad.err.toStdString();
}

// Opening reads only: a failed command leaves any file byte for byte as it was.
TEST_F(ErpDb, OpeningWritesNothingToTheFile)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    const QString other = dir.filePath("notas.db");
    QFile(other).open(QIODevice::WriteOnly);
    db::sqlite::Connection::open(other, db::sqlite::Connection::Options{QString(), 5000, false})->execNative("CREATE TABLE notas(x)");
    struct Case {
        const char* name;
        QByteArray content;   // empty: keep what is there
        int exitCode;
    };
    for (const Case& c : {Case{"empresa.db", {}, 0}, Case{"notas.db", {}, 1}, Case{"vazio.db", "", 1},
                          Case{"texto.db", "not a database\n", 1}}) {
        const QString path = dir.filePath(c.name);
        if (!QFile::exists(path)) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        const QByteArray before = contents(path);
        const Outcome r = erpDb({"sql", path, "select count(*) from dual"});
        EXPECT_EQ(r.code, c.exitCode) << c.name << ": " << r.err.toStdString();
        EXPECT_EQ(contents(path), before) << c.name;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).join(' '), "empresa.db notas.db texto.db vazio.db");
}

TEST_F(ErpDb, ReadsGoOnWhileAnotherDesktopHoldsTheWriteLock)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    auto writer = hostdb::openDatabaseFile(file);
    writer->startTransaction();
    const Outcome r = erpDb({"sql", file, "select count(*) n from dual"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toUpper(), "N\n1\n");
    writer->rollback();
}

TEST_F(ErpDb, AReadOnlyFileOpensForReadingAndASaveSaysWhyItFails)
{
    // As root the program runs as an unprivileged user, who must be able to reach the build folder.
    if (erpDb({"--help"}, {}, true).code != 0)
        GTEST_SKIP() << "an unprivileged user cannot run " << ERP_DB_PROGRAM << " from where it was built";
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    const QByteArray before = contents(file);
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto everything = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
                            QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(file, readOnly));
    // The engine keeps a shared-memory file beside the database while it reads: the folder stays writable.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), everything));
    const Outcome read = erpDb({"sql", file, "select count(*) n from dual"}, {}, true);
    EXPECT_EQ(read.code, 0) << read.err.toStdString();
    EXPECT_EQ(read.out.toUpper(), "N\n1\n");
    const Outcome save = erpDb({"sql", file, "insert into kelba_mat.estado (uf, nome) values ('SP', 'SP')"}, {}, true);
    EXPECT_EQ(save.code, 1);
    EXPECT_TRUE(save.err.contains("readonly") || save.err.contains("read-only")) << save.err.toStdString();
    EXPECT_EQ(contents(file), before);

    // With the folder read-only too, and no shared-memory file left, it cannot be read: the message says why.
    QFile::remove(file + "-shm");
    QFile::remove(file + "-wal");
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const Outcome folder = erpDb({"sql", file, "select count(*) n from dual"}, {}, true);
    EXPECT_EQ(folder.code, 1);
    EXPECT_TRUE(folder.err.contains("read-only")) << folder.err.toStdString();
    EXPECT_EQ(contents(file), before);
    QFile::setPermissions(dir.path(), everything);
}

TEST_F(ErpDb, PasswordComesFromStdinOrAFileNeverFromTheCommandLine)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    EXPECT_EQ(erpDb({"password", file, "KELBA_USER", "--password", "X"}).code, 2);
    EXPECT_EQ(erpDb({"password", file, "KELBA_USER"}, "S3GRED0\n").code, 0);
    EXPECT_EQ(erpDb({"sql", file, "SET ROLE KELBA_USER IDENTIFIED BY S3GRED0"}).code, 0);
    const Outcome wrong = erpDb({"sql", file, "SET ROLE KELBA_USER IDENTIFIED BY OUTRA"});
    EXPECT_EQ(wrong.code, 1);
    EXPECT_NE(wrong.err.indexOf("ORA-01979"), -1) << wrong.err.toStdString();

    QFile secret(dir.filePath("senha.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("OUTRA\n");
    secret.close();
    EXPECT_EQ(erpDb({"password", file, "KELBA_USER", "--password-file", secret.fileName()}).code, 0);
    EXPECT_EQ(erpDb({"sql", file, "SET ROLE KELBA_USER IDENTIFIED BY OUTRA"}).code, 0);
}

TEST_F(ErpDb, DenyAndGrantReachThePermissionFunctions)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    EXPECT_EQ(erpDb({"deny", file, "ana", "F_CLASSIFICACAO_FISCAL", "insert", "delete"}).code, 0);
    EXPECT_EQ(erpDb({"grant", file, "ana", "F_CLASSIFICACAO_FISCAL", "delete"}).code, 0);
    const Outcome r = erpDb({"sql", file, "select nvl(no_insert, 9) || nvl(no_update, 9) || nvl(no_delete, 9) flags "
                                      "from kelba.permissao where usuario = 'ANA'"});
    EXPECT_EQ(r.out.section('\n', 1), "190\n") << "denied insert, update never set, delete granted again";
    EXPECT_EQ(erpDb({"deny", file, "ana", "F_X", "everything"}).code, 2);
}

TEST_F(ErpDb, CreateRefusesAnExistingFileAndAKilledCreateLeavesNone)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    const Outcome again = erpDb({"create", file});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.indexOf("already exists"), -1);

    const QString demo = dir.filePath("demo.db");
    QProcess p;
    p.start(QStringLiteral(ERP_DB_PROGRAM), {"create", "--demo", demo});
    QByteArray seen;
    while (!seen.contains("classifications") && p.waitForReadyRead(30000))
        seen += p.readAllStandardOutput();
    ASSERT_TRUE(seen.contains("classifications")) << seen.toStdString();
    p.kill();
    p.waitForFinished();
    EXPECT_FALSE(QFile::exists(demo));

    // The next create of that name removes what the killed one left, and nothing else.
    const QStringList others{"demo.db.creating-notas.txt", "outra.db.creating-AbC123", "demo.db.creating-AbC12"};
    for (const QString& name : others)
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    ASSERT_FALSE(QDir(dir.path()).entryList({"demo.db.creating-??????"}, QDir::Files).isEmpty());
    ASSERT_EQ(erpDb({"create", demo}).code, 0);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.removeAll("empresa.db");
    left.removeAll("demo.db");
    left.sort();
    QStringList expected = others;
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(ErpDb, MessagesShowAPathWithPercentSignsAsItIs)
{
    const QString odd = dir.filePath("a%1b%2.db");
    const Outcome created = erpDb({"create", odd});
    EXPECT_EQ(created.code, 0) << created.err.toStdString();
    EXPECT_TRUE(created.out.startsWith("created " + odd + " (schema version ")) << created.out.toStdString();
    const Outcome upgraded = erpDb({"upgrade", odd});
    EXPECT_TRUE(upgraded.out.startsWith(odd + " is already at schema version ")) << upgraded.out.toStdString();

    const QString empty = dir.filePath("b%1.db");
    QFile(empty).open(QIODevice::WriteOnly);
    const Outcome old = erpDb({"sql", empty, "select 1 from dual"});
    EXPECT_NE(old.err.indexOf(empty + " has schema version 0; run \"erp-db upgrade " + empty + "\" first"), -1)
        << old.err.toStdString();
}

TEST_F(ErpDb, PasswordIsTakenAsGivenLessOneFinalLineBreakForARoleThatExists)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    struct Case {
        QByteArray input;
        const char* typedAs;   // how SET ROLE then gives it; none: refused
    };
    for (const Case& c : {Case{" com espaços \n", "\" com espaços \""}, Case{"CRLF\r\n", "CRLF"}, Case{"SEM_FIM", "SEM_FIM"},
                          Case{"DUAS\nLINHAS\n", nullptr}, Case{"FIM\n\n", nullptr}}) {
        const Outcome r = erpDb({"password", file, "KELBA_USER"}, c.input);
        if (c.typedAs) {
            EXPECT_EQ(r.code, 0) << c.input.toStdString() << r.err.toStdString();
            const Outcome role = erpDb({"sql", file, QStringLiteral("SET ROLE KELBA_USER IDENTIFIED BY %1").arg(c.typedAs)});
            EXPECT_EQ(role.code, 0) << c.input.toStdString() << role.err.toStdString();
        } else {
            EXPECT_EQ(r.code, 1) << c.input.toStdString();
            EXPECT_NE(r.err.indexOf("line break"), -1) << r.err.toStdString();
        }
    }
    const Outcome unknown = erpDb({"password", file, "NAO_EXISTE"}, "S3GRED0\n");
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.indexOf("ORA-01919"), -1) << unknown.err.toStdString();
}

TEST_F(ErpDb, UsageErrorsExitWithTwoAndHelpExplainsEveryCommand)
{
    EXPECT_EQ(erpDb({}).code, 2);
    EXPECT_EQ(erpDb({"frobnicate"}).code, 2);
    EXPECT_EQ(erpDb({"sql", file}).code, 2);
    const Outcome help = erpDb({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* command : {"create", "upgrade", "sql", "password", "grant", "deny"})
        EXPECT_NE(help.out.indexOf(QStringLiteral("  %1 ").arg(QLatin1String(command))), -1) << command;
}

}  // namespace
