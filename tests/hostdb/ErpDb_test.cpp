// The erp-db program as an administrator runs it.
#include "DatabaseFile.h"
#include "ScratchDatabase.h"
#include "db/sqlite/Connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace {

// One finished run of erp-db, both streams decoded as UTF-8. The tests expect code 0 for success,
// 1 for a command that was understood but failed, and 2 for wrong usage.
struct Outcome {
    int code;
    QString out;
    QString err;
};

// `unprivileged`: as a user without the root's right to write to any file.
Outcome erpDb(const QStringList& args, const QByteArray& input = {}, bool unprivileged = false)
{
    // Started without an environment of its own, the child inherits this process's, so a variable
    // set here with qputenv reaches erp-db.
    QProcess p;
    // File permissions do not hold root back, so a test of a read-only file needs another user.
    // Run by an ordinary user, the tests are bound by permissions already and the flag changes
    // nothing.
    if (unprivileged && geteuid() == 0)
        p.setChildProcessModifier([] {
            // The group goes first: once setuid has given up root, setgid would be refused. This
            // runs in the forked child before the program starts, so a failure leaves through
            // _exit, which skips the exit handlers and buffered output copied from the test
            // process.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(127);
        });
    p.start(QStringLiteral(ERP_DB_PROGRAM), args);
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    // The end of input is sent even when there is none to write, so a command that reads its
    // password from stdin gets an end of file instead of waiting for more.
    p.closeWriteChannel();
    // QProcess goes on collecting both output streams while it waits, so a child that prints much
    // does not block on a full pipe.
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QByteArray contents(const QString& path)
{
    // A file that cannot be opened gives a marker text, which keeps it apart from a file that is
    // there but has no content.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Each test gets a fresh fixture, hence a folder of its own that is removed afterwards. `file` is
// only a path: nothing exists there until the test runs create. `dir` must stay declared before
// `file`, whose initialiser uses it.
struct ErpDb : ::testing::Test {
    QTemporaryDir dir;
    QString file = dir.filePath("empresa.db");
};

TEST_F(ErpDb, SqlPrintsRowsWithHeaderOrTheCountOfRowsChanged)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    EXPECT_EQ(erpDb({"sql", file, "insert into kelba_mat.estado (uf, nome) values ('SP', 'São Paulo')"}).out,
              "1 row(s) affected\n");
    // Columns are separated by tabs and rows by line breaks, under one header line. The comparison
    // is made in upper case, so it does not depend on the case in which an engine returns the
    // aliases, and \"São Paulo\" is expected as \"SÃO PAULO\".
    const Outcome r = erpDb({"sql", file, "select uf \"UF\", nome, 1 um from kelba_mat.estado"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toUpper(), QString::fromUtf8("UF\tNOME\tUM\nSP\tSÃO PAULO\t1\n"));

    // A statement the engine refuses exits with 1, not with the 2 of a usage error, and stderr
    // must name the table that was not found.
    const Outcome bad = erpDb({"sql", file, "select * from kelba_fis.nao_existe"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.indexOf("nao_existe"), -1) << bad.err.toStdString();
}

// Opening reads only: a failed command leaves any file byte for byte as it was.
// The history of a classification written through erp-db sql can be neither deleted nor changed
// that way; history purge deletes the rows before its date and leaves one row saying so.
TEST_F(ErpDb, HistoryPurgeIsTheOneWayToDeleteHistoryRows)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    ASSERT_EQ(erpDb({"sql", file, "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, "
                                  "codigo_ncm) values (1, 10, '0101')"}).code,
              0);
    // The one insert above gives values to three columns and leaves three history rows with acao
    // 'I'. This is the 3 that the purge message and the row it leaves behind repeat below.
    EXPECT_EQ(erpDb({"sql", file, "select count(*) n from kelba_fis.classificacao_fiscal_hist where acao = 'I'"}).out, "n\n3\n");
    for (const char* sql : {"delete from kelba_fis.classificacao_fiscal_hist", "update kelba_fis.classificacao_fiscal_hist set usuario = 'X'"}) {
        const Outcome refused = erpDb({"sql", file, sql});
        EXPECT_EQ(refused.code, 1) << sql;
        EXPECT_TRUE(refused.err.contains("ORA-20030: O histórico de alterações da Classificação Fiscal não pode ser alterado nem excluído."))
            << refused.err.toStdString();
    }
    // The date has to be written year first: the same command with a day-first date, or with none,
    // is a usage error. Both run before the real purge, which still finds all 3 rows and so shows
    // that these two deleted nothing.
    EXPECT_EQ(erpDb({"history", "purge", file, "31/12/2099"}).code, 2);
    EXPECT_EQ(erpDb({"history", "purge", file}).code, 2);
    EXPECT_TRUE(erpDb({"--help"}).out.contains("history purge DATABASE BEFORE-DATE"));

    // The purge records who ran it. The name is given in lower case here and expected as ANA in
    // the row it leaves.
    qputenv("USER", "ana");
    // The date lies after the rows just written, so all three come before it and are purged.
    const Outcome purged = erpDb({"history", "purge", file, "2100-01-01"});
    EXPECT_EQ(purged.code, 0) << purged.err.toStdString();
    EXPECT_EQ(purged.out, file + ": 3 history row(s) before 2100-01-01 purged\n");
    // There is no where clause, so the expected text is the whole table: the three 'I' rows are
    // gone, and a single 'D' row tells how many were purged, up to which date, by whom and with
    // which program.
    EXPECT_EQ(erpDb({"sql", file, "select tabela, valor_antigo, acao, usuario, programa from kelba_fis.classificacao_fiscal_hist"}).out,
              "TABELA\tVALOR_ANTIGO\tACAO\tUSUARIO\tPROGRAMA\n"
              "CLASSIFICACAO_FISCAL_HIST\t3 alterações anteriores a 2100-01-01 expurgadas\tD\tANA\tERP-DB HISTORY PURGE\n");
}

TEST_F(ErpDb, OpeningWritesNothingToTheFile)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    // A genuine SQLite file that is not a company database. It is built through the engine
    // directly, since erp-db create would give it the company schema.
    const QString other = dir.filePath("notas.db");
    QFile(other).open(QIODevice::WriteOnly);
    db::sqlite::Connection::open(other, db::sqlite::Connection::Options{QString(), 5000, false})->execNative("CREATE TABLE notas(x)");
    struct Case {
        const char* name;
        QByteArray content;   // empty: keep what is there
        int exitCode;
    };
    // The same harmless query runs on four files, and only the one made by erp-db create may
    // answer it. The others must be refused with 1 and still keep their content.
    for (const Case& c : {Case{"empresa.db", {}, 0}, Case{"notas.db", {}, 1}, Case{"vazio.db", "", 1},
                          Case{"texto.db", "not a database\n", 1}}) {
        const QString path = dir.filePath(c.name);
        // Whether the file exists decides, not its content: empresa.db and notas.db were made
        // above and are left alone, while the other two are written here. `f` closes at the end of
        // this block, so its data is on disk before the content is read for comparison.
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
    // Comparing the whole listing also catches a journal, -wal or -shm file left beside a
    // database. entryList sorts by name, which gives the expected order.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).join(' '), "empresa.db notas.db texto.db vazio.db");
}

TEST_F(ErpDb, ReadsGoOnWhileAnotherDesktopHoldsTheWriteLock)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    auto writer = hostdb::openDatabaseFile(file);
    // The transaction stays open while erp-db runs as a second process, so its read has to succeed
    // beside it. Nothing is written through this connection, and the rollback at the end gives the
    // lock back.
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
    // Created with the test's own rights, before any permission is taken away; the unprivileged
    // runs below only use what is already there.
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    const QByteArray before = contents(file);
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // Read, write and search for owner, group and others. When the tests run as root, the child is
    // a different user from the folder's owner, so the bits for others are the ones that count.
    const auto everything = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
                            QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(file, readOnly));
    // The engine keeps a shared-memory file beside the database while it reads: the folder stays writable.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), everything));
    // Reading must work on a file the user may not write: opening it may not demand write access.
    const Outcome read = erpDb({"sql", file, "select count(*) n from dual"}, {}, true);
    EXPECT_EQ(read.code, 0) << read.err.toStdString();
    EXPECT_EQ(read.out.toUpper(), "N\n1\n");
    // Opening succeeds here as well, and it is the insert that fails. Two spellings are accepted
    // because the wording of the refusal is not the point, only that it gives read-only as the
    // reason.
    const Outcome save = erpDb({"sql", file, "insert into kelba_mat.estado (uf, nome) values ('SP', 'SP')"}, {}, true);
    EXPECT_EQ(save.code, 1);
    EXPECT_TRUE(save.err.contains("readonly") || save.err.contains("read-only")) << save.err.toStdString();
    EXPECT_EQ(contents(file), before);

    // With the folder read-only too, and no shared-memory file left, it cannot be read: the message says why.
    QFile::remove(file + "-shm");
    QFile::remove(file + "-wal");
    // Read and search without write: the database can still be found and opened, but no new file
    // can be created beside it.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const Outcome folder = erpDb({"sql", file, "select count(*) n from dual"}, {}, true);
    EXPECT_EQ(folder.code, 1);
    EXPECT_TRUE(folder.err.contains("read-only")) << folder.err.toStdString();
    EXPECT_EQ(contents(file), before);
    // Deleting a file needs write permission on its folder, so the rights are given back before
    // the fixture removes the temporary folder.
    QFile::setPermissions(dir.path(), everything);
}

TEST_F(ErpDb, PasswordComesFromStdinOrAFileNeverFromTheCommandLine)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    // Arguments can be seen by other users in the process list, so a password given there is
    // rejected as wrong usage rather than accepted.
    EXPECT_EQ(erpDb({"password", file, "KELBA_USER", "--password", "X"}).code, 2);
    EXPECT_EQ(erpDb({"password", file, "KELBA_USER"}, "S3GRED0\n").code, 0);
    // SET ROLE succeeds with the bare word, which shows that the line break ending the input did
    // not become part of the password.
    EXPECT_EQ(erpDb({"sql", file, "SET ROLE KELBA_USER IDENTIFIED BY S3GRED0"}).code, 0);
    // ORA-01979 is Oracle's code for a wrong role password. The same statement with OUTRA has to
    // succeed at the end of this test, once the password has been changed from the file.
    const Outcome wrong = erpDb({"sql", file, "SET ROLE KELBA_USER IDENTIFIED BY OUTRA"});
    EXPECT_EQ(wrong.code, 1);
    EXPECT_NE(wrong.err.indexOf("ORA-01979"), -1) << wrong.err.toStdString();

    QFile secret(dir.filePath("senha.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("OUTRA\n");
    // Closing writes the buffered password out; erp-db is another process and would otherwise find
    // the file without it.
    secret.close();
    EXPECT_EQ(erpDb({"password", file, "KELBA_USER", "--password-file", secret.fileName()}).code, 0);
    EXPECT_EQ(erpDb({"sql", file, "SET ROLE KELBA_USER IDENTIFIED BY OUTRA"}).code, 0);
}

TEST_F(ErpDb, DenyAndGrantReachThePermissionFunctions)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    // The flags record denials: deny sets one to 1 and grant sets it back to 0. The user is typed
    // as ana and looked up below as ANA.
    EXPECT_EQ(erpDb({"deny", file, "ana", "F_CLASSIFICACAO_FISCAL", "insert", "delete"}).code, 0);
    EXPECT_EQ(erpDb({"grant", file, "ana", "F_CLASSIFICACAO_FISCAL", "delete"}).code, 0);
    // The 9 stands in for null, so a flag never set can be told from one set to 0. Insert denied
    // gives 1, update untouched gives 9, delete denied and then granted gives 0: together \"190\".
    const Outcome r = erpDb({"sql", file, "select nvl(no_insert, 9) || nvl(no_update, 9) || nvl(no_delete, 9) flags "
                                      "from kelba.permissao where usuario = 'ANA'"});
    // section from the first line break on drops the header and keeps the row with its own line
    // break, so the column's name does not matter.
    EXPECT_EQ(r.out.section('\n', 1), "190\n") << "denied insert, update never set, delete granted again";
    // A right that is not known is refused as wrong usage.
    EXPECT_EQ(erpDb({"deny", file, "ana", "F_X", "everything"}).code, 2);
}

TEST_F(ErpDb, CreateRefusesAnExistingFileAndAKilledCreateLeavesNone)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    const Outcome again = erpDb({"create", file});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.indexOf("already exists"), -1);

    // Run by hand instead of through erpDb, which waits for the program to end; here it has to be
    // stopped halfway.
    const QString demo = dir.filePath("demo.db");
    QProcess p;
    p.start(QStringLiteral(ERP_DB_PROGRAM), {"create", "--demo", demo});
    QByteArray seen;
    // Output comes in pieces that may split the word, so they are gathered and the whole is
    // searched. The loop ends once the word has come, or when no more output arrives, either
    // because 30 seconds passed or because the program ended.
    while (!seen.contains("classifications") && p.waitForReadyRead(30000))
        seen += p.readAllStandardOutput();
    ASSERT_TRUE(seen.contains("classifications")) << seen.toStdString();
    // On Unix this is SIGKILL, which a program cannot catch, so erp-db gets no chance to tidy up.
    // The demo must therefore be built under a temporary name and take its final one only when
    // complete.
    p.kill();
    p.waitForFinished();
    EXPECT_FALSE(QFile::exists(demo));

    // The next create of that name removes what the killed one left, and nothing else.
    const QStringList others{"demo.db.creating-notas.txt", "outra.db.creating-AbC123", "demo.db.creating-AbC12"};
    // Each name misses the pattern of a leftover, demo.db.creating- and six characters, in one
    // way: nine characters after the dash, another database's name, or five characters. A looser
    // pattern in the cleanup would delete one of them.
    for (const QString& name : others)
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    // Six question marks match exactly six characters. Without a real leftover at this point, the
    // check after the next create would pass without proving that anything was removed.
    ASSERT_FALSE(QDir(dir.path()).entryList({"demo.db.creating-??????"}, QDir::Files).isEmpty());
    ASSERT_EQ(erpDb({"create", demo}).code, 0);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.removeAll("empresa.db");
    left.removeAll("demo.db");
    // Both lists are sorted, so only the names count. What remains must be the three bystanders,
    // with the killed run's file gone.
    left.sort();
    QStringList expected = others;
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(ErpDb, MessagesShowAPathWithPercentSignsAsItIs)
{
    // QString::arg takes %1 and %2 as places to fill. A message built in steps would break on such
    // a path: putting \"b%1.db\" into \"%1 has schema version %2\" and then filling in 0 gives
    // \"b0.db has schema version %2\".
    const QString odd = dir.filePath("a%1b%2.db");
    const Outcome created = erpDb({"create", odd});
    EXPECT_EQ(created.code, 0) << created.err.toStdString();
    EXPECT_TRUE(created.out.startsWith("created " + odd + " (schema version ")) << created.out.toStdString();
    const Outcome upgraded = erpDb({"upgrade", odd});
    EXPECT_TRUE(upgraded.out.startsWith(odd + " is already at schema version ")) << upgraded.out.toStdString();

    // The message for a file with no schema names the path twice, once as its subject and once
    // inside the command to run, and both must come out unchanged.
    const QString empty = dir.filePath("b%1.db");
    QFile(empty).open(QIODevice::WriteOnly);
    const Outcome old = erpDb({"sql", empty, "select 1 from dual"});
    EXPECT_NE(old.err.indexOf(empty + " has schema version 0; run \"erp-db upgrade " + empty + "\" first"), -1)
        << old.err.toStdString();
}

TEST_F(ErpDb, PasswordIsTakenAsGivenLessOneFinalLineBreakForARoleThatExists)
{
    ASSERT_EQ(erpDb({"create", file}).code, 0);
    // One password as the bytes sent to stdin, with the form in which the role must accept it
    // afterwards.
    struct Case {
        QByteArray input;
        const char* typedAs;   // how SET ROLE then gives it; none: refused
    };
    // One final break is taken off, whether \\n or \\r\\n, and it may be missing. Spaces at either
    // end belong to the password, hence the quotes in SET ROLE. Any break still left is refused:
    // \"FIM\\n\\n\" loses one and still ends in another, and \"DUAS\\nLINHAS\\n\" keeps the one in
    // the middle.
    for (const Case& c : {Case{" com espaços \n", "\" com espaços \""}, Case{"CRLF\r\n", "CRLF"}, Case{"SEM_FIM", "SEM_FIM"},
                          Case{"DUAS\nLINHAS\n", nullptr}, Case{"FIM\n\n", nullptr}}) {
        const Outcome r = erpDb({"password", file, "KELBA_USER"}, c.input);
        if (c.typedAs) {
            EXPECT_EQ(r.code, 0) << c.input.toStdString() << r.err.toStdString();
            // Setting the password is not proof enough: taking the role shows that what was stored
            // is exactly the expected text.
            const Outcome role = erpDb({"sql", file, QStringLiteral("SET ROLE KELBA_USER IDENTIFIED BY %1").arg(c.typedAs)});
            EXPECT_EQ(role.code, 0) << c.input.toStdString() << role.err.toStdString();
        } else {
            EXPECT_EQ(r.code, 1) << c.input.toStdString();
            EXPECT_NE(r.err.indexOf("line break"), -1) << r.err.toStdString();
        }
    }
    // ORA-01919 is Oracle's code for a role that does not exist. The password itself is acceptable
    // here, so the refusal comes from the role's name.
    const Outcome unknown = erpDb({"password", file, "NAO_EXISTE"}, "S3GRED0\n");
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.indexOf("ORA-01919"), -1) << unknown.err.toStdString();
}

// --- a database on a PostgreSQL server ------------------------------------------------------

// An empty database on the test server, as the administrator makes it with createdb.
struct ErpDbOnServer : ErpDb {
    // Optional, so that no database is made before SetUp knows there is a server. It is destroyed
    // with the fixture, so each test works on a database of its own.
    std::optional<testsupport::ServerDatabase> server;
    QString address;
    QString password;

    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so the bodies can
        // rely on `address` and `password` being set.
        if (testsupport::serverAddress().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server to test on: ./test starts one and sets ERP_TEST_PG_URI";
        server.emplace();
        address = server->address();
        password = QUrl(address).password();
    }
    // What every message shows for the database: the address less the password.
    QString shown() const { return QUrl(address).toDisplayString(QUrl::RemovePassword); }
    // Runs erpDb and searches both streams for the password, so tests that go through here check
    // for it on every command. The address must carry a password: any text contains an empty one
    // and the check would fail. A failure is recorded without stopping the test.
    Outcome run(const QStringList& args, const QByteArray& input = {})
    {
        const Outcome r = erpDb(args, input);
        EXPECT_FALSE(r.out.contains(password) || r.err.contains(password)) << "the password was printed";
        return r;
    }
};

TEST_F(ErpDbOnServer, EveryCommandWorksOnAServerAddressAndNeverPrintsItsPassword)
{
    const Outcome created = run({"create", address});
    ASSERT_EQ(created.code, 0) << created.err.toStdString();
    EXPECT_TRUE(created.out.startsWith("created " + shown() + " (schema version ")) << created.out.toStdString();

    // On a server the database itself exists beforehand, so create looks for company tables inside
    // it; for a file it is the file's existence that counts.
    const Outcome again = run({"create", address});
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains(shown() + " already holds a company database")) << again.err.toStdString();

    const Outcome upgraded = run({"upgrade", address});
    EXPECT_EQ(upgraded.code, 0) << upgraded.err.toStdString();
    EXPECT_TRUE(upgraded.out.startsWith(shown() + " is already at schema version ")) << upgraded.out.toStdString();

    // The same statements and expected output as in the test on a file: moving to a server must
    // not change what the administrator sees.
    EXPECT_EQ(run({"sql", address, "insert into kelba_mat.estado (uf, nome) values ('SP', 'São Paulo')"}).out, "1 row(s) affected\n");
    EXPECT_EQ(run({"sql", address, "select uf \"UF\", nome, 1 um from kelba_mat.estado"}).out.toUpper(),
              QString::fromUtf8("UF\tNOME\tUM\nSP\tSÃO PAULO\t1\n"));

    EXPECT_EQ(run({"password", address, "KELBA_USER"}, "S3GRED0\n").code, 0);
    EXPECT_EQ(run({"sql", address, "SET ROLE KELBA_USER IDENTIFIED BY S3GRED0"}).code, 0);
    const Outcome wrongRole = run({"sql", address, "SET ROLE KELBA_USER IDENTIFIED BY OUTRA"});
    EXPECT_EQ(wrongRole.code, 1);
    EXPECT_NE(wrongRole.err.indexOf("ORA-01979"), -1) << wrongRole.err.toStdString();

    EXPECT_EQ(run({"deny", address, "ana", "F_CLASSIFICACAO_FISCAL", "insert", "delete"}).code, 0);
    EXPECT_EQ(run({"grant", address, "ana", "F_CLASSIFICACAO_FISCAL", "delete"}).code, 0);
    EXPECT_EQ(run({"sql", address, "select nvl(no_insert, 9) || nvl(no_update, 9) || nvl(no_delete, 9) flags "
                                   "from kelba.permissao where usuario = 'ANA'"})
                  .out.section('\n', 1),
              "190\n");

    QFile tabela(dir.filePath("ncm.csv"));
    ASSERT_TRUE(tabela.open(QIODevice::WriteOnly));
    // A small table in the import's layout: title, validity line, column names, then one row,
    // separated by semicolons. The validity date 01/03/2024 is read day first and comes back in
    // the import's message as 2024-03-01.
    tabela.write("Tabela NCM;;;;;;\n(Vigente em 01/03/2024);;;;;;\n"
                 "Código;Descrição;Data Início;Data Fim;Ato Legal Início;Número;Ano\n"
                 "0105.11.10;Reprodutoras;01/04/2022;31/12/9999;Res Camex;272;2021\n");
    tabela.close();
    const Outcome imported = run({"ncm", "import", address, tabela.fileName()});
    EXPECT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(shown() + ": added 1, changed 0, left alone 0 (updated 2024-03-01 00:00:00)"))
        << imported.out.toStdString();
    // The code is stored without its dots: 0105.11.10 in the table is found as 01051110.
    EXPECT_EQ(run({"sql", address, "select descricao from kelba_fis.ncm_ws where ncm = '01051110'"}).out.section('\n', 1),
              "Reprodutoras\n");
}

TEST_F(ErpDbOnServer, AWrongPasswordOrABareDatabaseIsRefusedWithoutShowingThePassword)
{
    QUrl wrong(address);
    wrong.setPassword(QStringLiteral("senha-errada-7731"));
    // Called directly instead of through run(), which searches for the right password; the one
    // that must not appear here is the wrong one. QUrl::toString keeps the password in the
    // address, unlike toDisplayString.
    const Outcome refused = erpDb({"sql", wrong.toString(), "select 1 from dual"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_FALSE(refused.err.contains("senha-errada-7731")) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("password")) << refused.err.toStdString();

    // No create has run in this test, so the login succeeds and the database is found without
    // company tables. The message suggests the next command with the address already stripped of
    // its password.
    const Outcome bare = run({"sql", address, "select 1 from dual"});
    EXPECT_EQ(bare.code, 1);
    EXPECT_TRUE(bare.err.contains(shown() + " holds no company database; run \"erp-db create " + shown() + "\" first"))
        << bare.err.toStdString();
}

// libpq also takes the password from the address's parameters, or from a password keyword of an
// address written as keywords and values (which erp-db refuses): neither is ever printed.
TEST_F(ErpDbOnServer, APasswordWrittenInTheParametersOrAsAKeywordIsNeverPrinted)
{
    // The password moves from the user part of the address to its query. Messages are still
    // expected to begin with shown(), which was built from the ordinary address, so the parameter
    // has to be left out of them.
    QUrl url(address);
    url.setPassword({});
    url.setQuery(QStringLiteral("password=") + password);
    const QString inParameters = url.toString();
    const Outcome created = run({"create", inParameters});
    ASSERT_EQ(created.code, 0) << created.err.toStdString();
    EXPECT_TRUE(created.out.startsWith("created " + shown() + " (schema version ")) << created.out.toStdString();
    const Outcome upgraded = run({"upgrade", inParameters});
    EXPECT_TRUE(upgraded.out.startsWith(shown() + " is already at schema version ")) << upgraded.out.toStdString();

    // The URL's path begins with a slash that is not part of the database's name, so mid(1) drops
    // it: \"/erp\" becomes \"erp\".
    const QString keywords = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
                                 .arg(url.host(), QString::number(url.port()), url.userName(), password, url.path().mid(1));
    for (const char* command : {"create", "upgrade", "sql"}) {
        QStringList args{command, keywords};
        // Without a statement, sql would stop with a usage error before it looked at the address,
        // and the code would be 2 instead of 1.
        if (QLatin1String(command) == QLatin1String("sql")) args << "select 1 from dual";
        const Outcome refused = run(args);
        EXPECT_EQ(refused.code, 1) << command;
        EXPECT_TRUE(refused.err.contains(shown() + " is written as keywords and values")) << command << ": " << refused.err.toStdString();
    }
    // QDir() is the current folder. Text that is not recognised as a server address could be taken
    // for a relative path, and create would then leave a database there under a name starting with
    // \"host=\".
    EXPECT_TRUE(QDir().entryList({"host=*"}).isEmpty()) << "an address taken for a file's name";
}

// The demo on the server is the file's demo: every table it fills holds as many rows on both.
TEST_F(ErpDbOnServer, CreateDemoFillsTheServerWithTheFileSRows)
{
    const Outcome onFile = erpDb({"create", "--demo", file});
    ASSERT_EQ(onFile.code, 0) << onFile.err.toStdString();
    const Outcome onServer = run({"create", "--demo", address});
    ASSERT_EQ(onServer.code, 0) << onServer.err.toStdString();

    // The list of tables comes from create's own output, where a line such as \"kelba_mat.estado:
    // 3 row(s)\" becomes a count of kelba_mat.estado labelled with its name. A table added to the
    // demo is thus compared without a change here.
    QStringList counts;
    for (const QString& line : onFile.out.split('\n'))
        if (line.endsWith(" row(s)") && line.contains(": "))
            counts << QStringLiteral("select '%1' t, count(*) n from %1").arg(line.section(": ", 0, 0));
    // Guards the comparison: if the wording of those lines changed, few or no tables would be
    // picked up and the test would compare next to nothing.
    ASSERT_GT(counts.size(), 5) << onFile.out.toStdString();
    // A union has no order of its own, so the rows are sorted by table name; otherwise the two
    // outputs could differ in order alone.
    const QString sql = counts.join(" union all ") + " order by 1";
    const Outcome fromFile = erpDb({"sql", file, sql});
    EXPECT_EQ(fromFile.code, 0) << fromFile.err.toStdString();
    EXPECT_EQ(run({"sql", address, sql}).out, fromFile.out);
}

TEST_F(ErpDb, UsageErrorsExitWithTwoAndHelpExplainsEveryCommand)
{
    EXPECT_EQ(erpDb({}).code, 2);
    EXPECT_EQ(erpDb({"frobnicate"}).code, 2);
    EXPECT_EQ(erpDb({"sql", file}).code, 2);
    const Outcome help = erpDb({"--help"});
    EXPECT_EQ(help.code, 0);
    // The two spaces before the name and the one after it look for the command as an entry in the
    // help's list, not as a word inside a sentence.
    for (const char* command : {"create", "upgrade", "sql", "password", "grant", "deny"})
        EXPECT_NE(help.out.indexOf(QStringLiteral("  %1 ").arg(QLatin1String(command))), -1) << command;
    EXPECT_NE(help.out.indexOf("postgresql://"), -1);
}

}  // namespace
