// The migrations applied to a new database on the server ERP_TEST_PG_URI names
// (skipped without one): in order, each once, by one desktop at a time, never over a newer build's.
#include "PgMigrations.h"
#include "Schema.h"
#include "db/Connection.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <future>

namespace {

// Runs the upgrade against a real server, on a database created for one test and dropped after it.
// SetUp derives uri from the server's address, and the tests upgrade that database and compare the
// versions recorded in it with the full list from 1 to the latest. The upgrade returns the version
// it found: 0 for a bare database, the latest when nothing is left to apply.
struct PgMigrations : ::testing::Test {
    QString server = qEnvironmentVariable("ERP_TEST_PG_URI");
    // A fresh UUID keeps runs sharing a server apart; Id128 leaves out braces and hyphens, so the
    // name needs no quoting in SQL.
    QString name = QStringLiteral("erp_migrations_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QString uri;

    void SetUp() override
    {
        if (server.isEmpty())
            GTEST_SKIP() << "ERP_TEST_PG_URI is not set";
        db::openConnection(server)->execNative(QStringLiteral("create database %1").arg(name));
        // Swaps the database name and keeps the settings: "host/main?a=b" becomes "host/", the new
        // name and "?a=b". Cutting at '?' first keeps a slash within the settings from being taken
        // for the separator.
        const QString address = server.section(QLatin1Char('?'), 0, 0);
        const QString settings = server.mid(address.size());
        uri = address.left(address.lastIndexOf(QLatin1Char('/'))) + QLatin1Char('/') + name + settings;
    }
    void TearDown() override
    {
        // An empty uri means the test was skipped or the creation failed, so there is nothing to
        // drop. Force ends sessions still connected, which would otherwise block the drop.
        if (!uri.isEmpty())
            db::openConnection(server)->execNative(QStringLiteral("drop database if exists %1 with (force)").arg(name));
    }

    QString versions()
    {
        const db::ResultSet rs = db::openConnection(uri)
                                     ->prepare(QStringLiteral("select version from kelba.schema_version order by version"))
                                     .query();
        QStringList list;
        for (int r = 0; r < rs.rowCount(); ++r)
            list << rs.at(r, 0).toString();
        return list.join(QLatin1Char(','));
    }
    QString allVersions()
    {
        QStringList list;
        for (int v = 1; v <= hostdb::latestSchemaVersion(); ++v)
            list << QString::number(v);
        return list.join(QLatin1Char(','));
    }
};

TEST_F(PgMigrations, BareDatabaseGetsEveryMigrationOnceAndInOrder)
{
    EXPECT_EQ(hostdb::upgradePgDatabase(uri), 0);
    EXPECT_EQ(versions(), allVersions());
    EXPECT_EQ(hostdb::upgradePgDatabase(uri), hostdb::latestSchemaVersion()) << "nothing left to apply";
    EXPECT_EQ(versions(), allVersions());
}

TEST_F(PgMigrations, DesktopsStartingTogetherWaitForEachOther)
{
    auto upgrade = [this] { return hostdb::upgradePgDatabase(uri); };
    auto first = std::async(std::launch::async, upgrade);
    auto second = std::async(std::launch::async, upgrade);
    // get() rethrows an exception from its thread, so a failed upgrade fails the test.
    const int a = first.get();
    const int b = second.get();
    // Either thread may go first, hence min and max: one finds 0, the other the finished schema.
    EXPECT_EQ(std::min(a, b), 0);
    EXPECT_EQ(std::max(a, b), hostdb::latestSchemaVersion());
    EXPECT_EQ(versions(), allVersions());
}

TEST_F(PgMigrations, DatabaseOfANewerBuildIsRefused)
{
    hostdb::upgradePgDatabase(uri);
    // A row one above the latest version makes the database look like a newer build's.
    db::openConnection(uri)->execNative(
        QStringLiteral("insert into kelba.schema_version (version) values (%1)").arg(hostdb::latestSchemaVersion() + 1));
    try {
        hostdb::upgradePgDatabase(uri);
        FAIL() << "a newer build's database was upgraded";
    } catch (const db::EDatabaseError& e) {
        EXPECT_NE(e.message().indexOf(QStringLiteral("schema version %1").arg(hostdb::latestSchemaVersion() + 1)), -1)
            << e.message().toStdString();
    }
}

}  // namespace
