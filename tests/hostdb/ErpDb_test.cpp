// The erp-db program as an administrator runs it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int code;
    QString out;
    QString err;
};

Outcome erpDb(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(QStringLiteral(ERP_DB_PROGRAM), args);
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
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
