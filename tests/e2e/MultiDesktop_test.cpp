// Several desktops on one PostgreSQL database, each a process of its own (desktop_process) running
// the data layer the screens use: concurrent saves, sequence values, row locks and a server that
// goes away. The embedded engine has one desktop per file, so these run on the server only.
#include "TestHostDatabase.h"

#include "db/Statement.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Each test starts desktop processes, steers them over stdin and stdout, and then reads the
// database itself to see which save won. A Desktop hands back one printed line at a time, and go()
// releases the process from a pause, so a test fixes the interleaving by reading a line before it
// sends the next go(). MultiDesktop gives its tests a fresh database with one seeded row. The last
// test uses OwnCluster instead, because it stops the server under a running save.
constexpr double kClassificacao = 900001;   // above anything the sequence hands out here

// One desktop process; its job and the address on its command line, its lines read one by one.
class Desktop {
public:
    Desktop(const QString& address, const QStringList& job)
    {
        process_.setProgram(QStringLiteral(ERP_DESKTOP_PROCESS));
        process_.setArguments(QStringList{address} + job);
        // Stderr goes straight to the test's own output, so stdout carries just the lines that
        // line() and rest() read.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        process_.waitForStarted();
    }
    ~Desktop()
    {
        // End of input releases a process still waiting for a line, as after a failed assertion.
        // One that has not ended after 10 s is killed, and the second wait collects it.
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished();
    }

    // The next line it printed; "<nothing>" when none came in time.
    QString line(int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!process_.canReadLine()) {
            // A process that has ended prints nothing more, so the wait stops at once instead of
            // running to the timeout. Lines it had already written are still returned first, one
            // per call.
            if (process_.state() == QProcess::NotRunning && !process_.canReadLine()) return QStringLiteral("<nothing>");
            if (timer.elapsed() > timeoutMs) return QStringLiteral("<nothing>");
            process_.waitForReadyRead(100);
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

    // Lets it go on from where it waits for a line.
    void go()
    {
        process_.write("\n");
        // No event loop runs in these tests, so the newline would stay in QProcess's buffer
        // without this wait.
        process_.waitForBytesWritten();
    }

    // Every line until it ends, and its exit code.
    QStringList rest()
    {
        process_.closeWriteChannel();
        // The lines are collected after the process has ended, which is also what makes exitCode()
        // meaningful afterwards.
        process_.waitForFinished(60000);
        QStringList lines;
        while (process_.canReadLine()) lines << QString::fromUtf8(process_.readLine()).trimmed();
        return lines;
    }
    int exitCode() const { return process_.exitCode(); }

private:
    QProcess process_;
};

// First column of the first row as text. The query must return a row, which an aggregate does even
// on an empty table.
QString scalar(db::Connection& conn, const QString& sql) { return conn.prepare(sql).query().at(0, 0).toString(); }

void seedClassificacao(db::Connection& conn)
{
    conn.execNative(QStringLiteral("insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, "
                                   "codigo_ncm, descricao, aliquota_ipi, inicio_vigencia) values (%1, %1, '00000000', 'original', 7.5, '2024-01-01')")
                        .arg(kClassificacao));
}

class MultiDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::onServer()) GTEST_SKIP() << "several desktops share a PostgreSQL database only";
        // Built here and not as a plain member, so a skipped run creates no database. GTEST_SKIP
        // returns from SetUp and the test body does not run.
        host.emplace();
        seedClassificacao(*host->conn);
    }

    QString descricao()
    {
        return scalar(*host->conn, QStringLiteral("select descricao from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = %1")
                                       .arg(kClassificacao));
    }

    // As a fixture member it outlives the Desktop objects, which are locals of the test bodies.
    std::optional<TestHostDatabase> host;
};

TEST_F(MultiDesktop, TheSameClassificationSavedFromTwoDesktops)
{
    // QString::number writes a double with six significant digits: 900001 comes out whole, while
    // 9000001 would become 9e+06 and name no row.
    Desktop first(host->target, {"save", QString::number(kClassificacao), "primeiro", "read"});
    Desktop second(host->target, {"save", QString::number(kClassificacao), "segundo", "read"});
    // Both must have read the row before either saves. Otherwise the second could read "primeiro"
    // and there would be no conflict to report.
    ASSERT_EQ(first.line().toStdString(), "read");
    ASSERT_EQ(second.line().toStdString(), "read");
    first.go();
    EXPECT_EQ(first.line().toStdString(), "saved");
    second.go();
    const QString error = second.line();
    EXPECT_TRUE(error.startsWith("error SaveConflict: ORA-20000: O registro foi alterado ou excluído por outro usuário")) << error.toStdString();
    EXPECT_EQ(second.line().toStdString(), "kept segundo pending=1");   // what was typed is still there to save again
    EXPECT_EQ(descricao().toStdString(), "primeiro");
}

TEST_F(MultiDesktop, EightDesktopsInsertingAtOnceTakeEverySequenceValueOnce)
{
    constexpr int desktops = 8, each = 25;
    std::vector<std::unique_ptr<Desktop>> running;
    // All eight are started before the first go(), so that their inserts overlap instead of
    // following each other.
    for (int d = 0; d < desktops; ++d) running.push_back(std::make_unique<Desktop>(host->target, QStringList{"insert", QString::number(each)}));
    for (auto& desktop : running) desktop->go();
    QSet<QString> keys;
    int taken = 0;
    for (auto& desktop : running) {
        const QStringList lines = desktop->rest();
        EXPECT_EQ(desktop->exitCode(), 0) << lines.join('\n').toStdString();
        for (const QString& line : lines) {
            ASSERT_TRUE(line.startsWith("id ")) << line.toStdString();
            // Drops the "id " prefix: "id 57" leaves "57". The set swallows duplicates while taken
            // counts each line, so one repeated value gives 199 keys against 200 taken.
            keys.insert(line.mid(3));
            ++taken;
        }
    }
    EXPECT_EQ(taken, desktops * each);
    EXPECT_EQ(keys.size(), taken) << "a sequence value was handed out twice";
    // The seeded row is called "original", so the pattern leaves it out and 8 * 25 = 200 is
    // expected.
    EXPECT_EQ(scalar(*host->conn, "select count(distinct id_classificacao_fiscal) from kelba_fis.classificacao_fiscal where descricao like 'nova %'"),
              QString::number(desktops * each));
}

TEST_F(MultiDesktop, ARowLockHeldPastTheTimeoutEndsTheWaitClearly)
{
    Desktop holder(host->target, {"lock", QString::number(kClassificacao)});
    ASSERT_EQ(holder.line().toStdString(), "locked");
    // The option decodes to "-c lock_timeout=500", in milliseconds, for this connection alone.
    // With no step named after the text, the saver goes from its read to the save without waiting
    // for go().
    Desktop saver(host->target + "?options=-c%20lock_timeout%3D500", {"save", QString::number(kClassificacao), "esperou"});
    ASSERT_EQ(saver.line().toStdString(), "read");
    QElapsedTimer waited;
    waited.start();
    const QString error = saver.line();
    EXPECT_TRUE(error.startsWith("error LockTimeout: ORA-00054")) << error.toStdString();
    // Below 500 because the saver may already be waiting for the lock when the timer starts.
    EXPECT_GE(waited.elapsed(), 400);
    EXPECT_LT(waited.elapsed(), 3000);   // the address's timeout, not the 5 s one
    EXPECT_EQ(saver.line().toStdString(), "kept esperou pending=1");
    holder.go();
    EXPECT_EQ(holder.line().toStdString(), "released");
    EXPECT_EQ(descricao().toStdString(), "original");
}

// A cluster of this test's own, so that stopping it leaves the shared test server alone.
class OwnCluster {
public:
    OwnCluster()
    {
        // QTemporaryDir gives its folder to the owner alone. The execute bits let another user
        // pass through without listing it.
        QFile::setPermissions(parent_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                               QFileDevice::ExeGroup | QFileDevice::ExeOther);   // the server's user reaches its folder
        dir_ = parent_.filePath(QStringLiteral("pg"));
        // The start's own output is sent to stderr, leaving just the address on stdout. If the
        // start fails, && skips the echo and the address stays empty, which the test asserts
        // against.
        address_ = run(QStringLiteral("pg_cluster_start \"$1\" >&2 && echo \"$ERP_TEST_PG_URI\"")).trimmed();
    }
    // The body runs before the members are destroyed, so the server is down before parent_ deletes
    // its folder.
    ~OwnCluster() { run(QStringLiteral("pg_cluster_stop \"$1\"")); }

    const QString& address() const { return address_; }
    // A fast stop breaks open connections and rolls back their transactions without waiting for
    // clients to leave; -w returns once the server is down.
    void stopServer() { run(QStringLiteral("_pg_cluster_run \"$(_pg_cluster_bin)/pg_ctl\" -D \"$1/data\" -m fast -w stop > /dev/null")); }
    void startServer()
    {
        // Same data folder and same port as before, so address_ stays valid after the restart.
        run(QStringLiteral("_pg_cluster_run \"$(_pg_cluster_bin)/pg_ctl\" -D \"$1/data\" -o \"-p %1\" -l \"$1/log\" -w start > /dev/null")
                .arg(QUrl(address_).port()));
    }

private:
    QString run(const QString& script) const
    {
        QProcess bash;
        bash.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With bash -c the first extra argument is $0, here the cluster script to source, and the
        // next is $1, the cluster's folder. Each call is a new shell, so shell variables do not
        // carry over.
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(". \"$0\" && ") + script,
                                            QStringLiteral(ERP_PGCLUSTER_SCRIPT), dir_});
        bash.waitForFinished(120000);
        return QString::fromUtf8(bash.readAllStandardOutput());
    }

    QTemporaryDir parent_;
    QString dir_;
    QString address_;
};

TEST(MultiDesktopServer, TheServerStoppedInTheMiddleOfASave)
{
    if (!testsupport::onServer()) GTEST_SKIP() << "several desktops share a PostgreSQL database only";
    // Declared before the desktop, so it is destroyed after it.
    OwnCluster cluster;
    ASSERT_TRUE(cluster.address().startsWith("postgresql://")) << "no cluster of the test's own";
    hostdb::install();
    hostdb::upgradePgDatabase(cluster.address());
    // The temporary connection closes at the end of this statement.
    seedClassificacao(*db::openConnection(cluster.address()));

    Desktop desktop(cluster.address(), {"save", QString::number(kClassificacao), "pela metade", "written"});
    ASSERT_EQ(desktop.line().toStdString(), "read");
    ASSERT_EQ(desktop.line().toStdString(), "written");
    // The desktop has reported "written" and waits for go(), so the server goes away with the save
    // begun but not finished.
    cluster.stopServer();
    desktop.go();
    const QString error = desktop.line();
    EXPECT_TRUE(error.startsWith("error ConnectionLost: ORA-03113")) << error.toStdString();
    EXPECT_EQ(desktop.line().toStdString(), "kept pela metade pending=1");

    cluster.startServer();
    const std::unique_ptr<db::Connection> after = db::openConnection(cluster.address());
    // Joins the descriptions of the whole table, so a leftover of the broken save would show,
    // either as "pela metade" or as a second entry after a comma.
    EXPECT_EQ(scalar(*after, "select string_agg(descricao, ',') from kelba_fis.classificacao_fiscal"), "original");
}

}  // namespace
