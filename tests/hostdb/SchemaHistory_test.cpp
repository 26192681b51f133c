// The one schema history, on the engine the test runs on: a database left at any earlier version,
// or a file made before the version table, is brought to the last version with its rows, and then
// holds exactly what a new database holds.
#include "DatabaseFile.h"
#include "HostDatabase.h"
#include "HostDb.h"
#include "Migrations.h"
#include "Schema.h"
#include "ScratchDatabase.h"
#include "db/Connection.h"
#include "db/sqlite/Connection.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <future>
#include <optional>

namespace {

// An empty database of its own, on the engine the test runs on.
struct Database {
    QTemporaryDir dir;
    std::optional<testsupport::ServerDatabase> server;
    QString target;

    Database()
    {
        hostdb::install();
        if (testsupport::onServer()) {
            server.emplace();
            target = server->address();
        } else {
            target = dir.filePath(QStringLiteral("empresa.db"));
        }
    }
    std::unique_ptr<db::Connection> open() const
    {
        if (server) return db::openConnection(target);
        return db::sqlite::Connection::open(target);
    }
    int version() const { return hostdb::schemaVersion(*open()); }

    // A few rows in tables that every version holds, and how they read back.
    void fill() const
    {
        const auto conn = open();
        for (const char* sql : {
                 "insert into kelba_mat.estado (uf, nome) values ('SP', 'São Paulo')",
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_classificacao, codigo_ncm) "
                 "values (1, 10, '2203.00.00')",
                 "insert into kelba_mat.material (codigo_material, nome, id_classificacao_fiscal) values ('M1', 'Lata', 1)",
             })
            conn->prepare(QString::fromUtf8(sql)).exec();
    }
    QString rows() const
    {
        return open()
            ->prepare(QStringLiteral("select c.codigo_ncm || ' ' || m.nome || ' ' || e.nome from kelba_fis.classificacao_fiscal c, "
                                     "kelba_mat.material m, kelba_mat.estado e where m.id_classificacao_fiscal = c.id_classificacao_fiscal"))
            .query()
            .at(0, 0)
            .toString();
    }

    // Every table, column, key, index, trigger, routine and grant, as the engine writes it out.
    QString schema() const
    {
        if (server) {
            QProcess dump;
            dump.start(QStringLiteral("pg_dump"), {QStringLiteral("--schema-only"), target});
            if (!dump.waitForFinished(60000) || dump.exitCode() != 0)
                return QStringLiteral("pg_dump failed: ") + QString::fromUtf8(dump.readAllStandardError());
            QStringList lines = QString::fromUtf8(dump.readAllStandardOutput()).split(QLatin1Char('\n'));
            // A dump is fenced by a random key of its own.
            lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("\\restrict")) || line.startsWith(QLatin1String("\\unrestrict")); });
            return lines.join(QLatin1Char('\n'));
        }
        auto conn = db::sqlite::Connection::open(target);
        QStringList objects;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(conn->raw(),
                           "SELECT type || ' ' || name || ': ' || coalesce(sql, '') FROM sqlite_master "
                           "UNION ALL SELECT 'sequence ' || name || ': ' || increment_by FROM \"sys.sequence\" ORDER BY 1",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            objects << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return objects.join(QLatin1Char('\n'));
    }
};

QString newDatabaseSchema()
{
    Database latest;
    hostdb::upgradeSchema(*latest.open());
    return latest.schema();
}

TEST(SchemaHistory, EveryServerScriptBelongsToOneMigrationAndTheNumbersFollowEachOther)
{
    QStringList scripts;
    int expected = 1;
    for (const hostdb::Migration& m : hostdb::migrations()) {
        EXPECT_EQ(m.version, expected++) << m.name.toStdString();
        if (m.serverScript)
            scripts << QStringLiteral("%1_%2.sql").arg(m.version, 3, 10, QLatin1Char('0')).arg(m.name);
    }
    EXPECT_EQ(hostdb::latestSchemaVersion(), expected - 1);
    EXPECT_EQ(QDir(QStringLiteral(":/hostdb/postgresql")).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name), scripts);
}

TEST(SchemaHistory, ADatabaseAtEachEarlierVersionUpgradesToTheLastWithItsRows)
{
    const QString expected = newDatabaseSchema();
    for (int version = 1; version < hostdb::latestSchemaVersion(); ++version) {
        SCOPED_TRACE(version);
        Database old;
        EXPECT_EQ(hostdb::upgradeSchema(*old.open(), version), 0);
        ASSERT_EQ(old.version(), version);
        old.fill();

        const hostdb::UpgradeResult r = hostdb::upgradeDatabase(old.target);
        EXPECT_EQ(r.from, version);
        EXPECT_EQ(r.to, hostdb::latestSchemaVersion());
        EXPECT_EQ(old.rows(), "2203.00.00 Lata São Paulo");
        EXPECT_EQ(old.open()->prepare("select count(*) || ' ' || min(version) from kelba.schema_version").query().at(0, 0).toString(),
                  QStringLiteral("%1 1").arg(hostdb::latestSchemaVersion()))
            << "one row per migration";
        EXPECT_EQ(old.schema(), expected);
    }
}

// Such a file knew its version only as PRAGMA user_version 1, 2 or 3; migrations 1, 3 and 8 had made
// it what it was.
TEST(SchemaHistory, AFileMadeBeforeTheVersionTableUpgradesWithItsRows)
{
    if (testsupport::onServer())
        GTEST_SKIP() << "a file's own history";
    const QString expected = newDatabaseSchema();
    const struct {
        int userVersion;
        int migration;
        bool opens;   // only migrations of the server lie beyond it
    } cases[] = {{1, 1, false}, {2, 3, false}, {3, 8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userVersion);
        Database old;
        {
            auto conn = db::sqlite::Connection::open(old.target);
            hostdb::upgradeSchema(*conn, c.migration);
            conn->execNative(QStringLiteral("DROP TABLE \"kelba.schema_version\""));
            conn->execNative(QStringLiteral("PRAGMA user_version = %1").arg(c.userVersion));
        }
        old.fill();
        if (c.opens) {
            EXPECT_NO_THROW(hostdb::openDatabaseFile(old.target));
        } else {
            try {
                hostdb::openDatabaseFile(old.target);
                ADD_FAILURE() << "a file that lacks tables was opened";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("has schema version %1; run \"erp-db upgrade").arg(c.migration)), -1)
                    << e.what();
            }
        }

        const hostdb::UpgradeResult r = hostdb::upgradeDatabaseFile(old.target);
        EXPECT_EQ(r.from, c.migration);
        EXPECT_EQ(r.to, hostdb::latestSchemaVersion());
        EXPECT_EQ(old.rows(), "2203.00.00 Lata São Paulo");
        EXPECT_EQ(old.version(), hostdb::latestSchemaVersion());
        EXPECT_EQ(old.schema(), expected);
    }
}

// Two desktops that upgrade the same old file at once: one does it, the other waits for its write
// lock and then finds nothing left to do.
TEST(SchemaHistory, DesktopsUpgradingAnOldFileAtOnceWaitForEachOther)
{
    if (testsupport::onServer())
        GTEST_SKIP() << "the server's case is PgMigrations.DesktopsStartingTogetherWaitForEachOther";
    Database old;
    {
        auto conn = db::sqlite::Connection::open(old.target);
        hostdb::upgradeSchema(*conn, 1);
        conn->execNative(QStringLiteral("DROP TABLE \"kelba.schema_version\""));
        conn->execNative(QStringLiteral("PRAGMA user_version = 1"));
    }
    auto upgrade = [&] { return hostdb::upgradeDatabaseFile(old.target).to; };
    auto first = std::async(std::launch::async, upgrade);
    auto second = std::async(std::launch::async, upgrade);
    EXPECT_EQ(first.get(), hostdb::latestSchemaVersion());
    EXPECT_EQ(second.get(), hostdb::latestSchemaVersion());
    EXPECT_EQ(old.open()->prepare("select count(*) || ' ' || count(distinct version) from kelba.schema_version").query().at(0, 0).toString(),
              QStringLiteral("%1 %1").arg(hostdb::latestSchemaVersion()));
}

}  // namespace
