// A save inside a transaction guard: all of it, or nothing when an error or a silent abort leaves the
// scope first; joined to a transaction already open; with the cached updates of the dataset it saves.
#include "HostDbFixture.h"
#include "db/Exceptions.h"
#include "db/TransactionGuard.h"
#include "db/TUpdateSQL.h"

#include <functional>
#include <stdexcept>

namespace {

using Guard = HostDbFixture;

const QString insertSP = QStringLiteral("insert into kelba_mat.estado (uf, nome) values ('SP', 'São Paulo')");
const QString insertRJ = QStringLiteral("insert into kelba_mat.estado (uf, nome) values ('RJ', 'Rio de Janeiro')");

TEST_F(Guard, AnErrorBeforeCommitLeavesNothingWritten)
{
    try {
        db::TransactionGuard transaction(database);
        exec(insertSP);
        throw std::runtime_error("falhou no meio");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(scalar("select count(*) from kelba_mat.estado"), "0");

    {
        db::TransactionGuard transaction(database);
        exec(insertSP);
        transaction.Commit();
    }
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(scalar("select count(*) from kelba_mat.estado"), "1");
}

TEST_F(Guard, ATransactionAlreadyEndedIsLeftAlone)
{
    {
        db::TransactionGuard transaction(*conn);
        exec("insert into kelba_mat.estado (uf, nome) values ('RJ', 'Rio de Janeiro')");
        database.Rollback();
    }   // nothing left to undo, and no error from the guard
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(scalar("select count(*) from kelba_mat.estado"), "0");
}

// Every way of leaving the scope without Commit() rolls back, the forms' silent abort included,
// whether the guard started the transaction or joined one already open (which goes with it).
TEST_F(Guard, EveryWayOutWithoutCommitRollsBack)
{
    const struct {
        const char* way;
        std::function<void()> leave;
    } ways[] = {
        {"an error", [] { throw std::runtime_error("falhou no meio"); }},
        {"a silent abort", [] { throw db::EAbort(); }},
        {"a plain return", [] {}},
    };
    for (const auto& way : ways) {
        for (const bool joined : {false, true}) {
            SCOPED_TRACE(std::string(way.way) + (joined ? ", joined" : ", started"));
            if (joined) {
                database.StartTransaction();
                exec(insertRJ);
            }
            try {
                db::TransactionGuard transaction(database);
                exec(insertSP);
                way.leave();
            } catch (const std::exception&) {
            }
            EXPECT_FALSE(database.InTransaction());
            EXPECT_EQ(scalar("select count(*) from kelba_mat.estado"), "0");
        }
    }
}

// A save started while a transaction is open takes part in it, and its commit ends it: what was
// written before the save is committed with it.
TEST_F(Guard, JoinsTheOpenTransactionAndCommitsIt)
{
    database.StartTransaction();
    exec(insertRJ);
    {
        db::TransactionGuard transaction(database);
        exec(insertSP);
        transaction.Commit();
    }
    EXPECT_FALSE(database.InTransaction());
    const std::unique_ptr<db::Connection> other = host.open();
    EXPECT_EQ(other->prepare(QStringLiteral("select count(*) from kelba_mat.estado")).query().at(0, 0).toInt(), 2);
}

// The dataset saved in the scope: its cache is cleared once committed; after a failure its pending
// updates are discarded, or the caller's own undo runs instead and keeps them.
TEST_F(Guard, TheSavedDatasetsCacheFollowsTheOutcome)
{
    db::TUpdateSQL update;
    update.InsertSQL.SetText("insert into kelba_mat.estado (uf, nome) values (:uf, :nome)");
    db::TQuery estados(nullptr, QStringLiteral("Q_Estado"));
    estados.SQL().SetText(QStringLiteral("select uf, nome from kelba_mat.estado order by uf"));
    estados.CachedUpdates = true;
    estados.UpdateObject = &update;
    estados.Open();
    const auto append = [&](const char* uf, const char* nome) {
        estados.Append();
        estados.FieldByName(QStringLiteral("uf")).SetAsString(QString::fromUtf8(uf));
        estados.FieldByName(QStringLiteral("nome")).SetAsString(QString::fromUtf8(nome));
        estados.Post();
    };

    append("SP", "São Paulo");
    try {
        db::TransactionGuard transaction(estados);
        estados.ApplyUpdates();
        throw db::EAbort();
    } catch (const db::EAbort&) {
    }
    EXPECT_FALSE(estados.UpdatesPending());
    EXPECT_EQ(estados.RecordCount(), 0);
    EXPECT_EQ(scalar("select count(*) from kelba_mat.estado"), "0");

    append("RJ", "Rio de Janeiro");
    bool undone = false;
    try {
        db::TransactionGuard transaction(estados, [&] { undone = true; });
        estados.ApplyUpdates();
        throw std::runtime_error("falhou no meio");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(undone);
    EXPECT_TRUE(estados.UpdatesPending());
    EXPECT_EQ(scalar("select count(*) from kelba_mat.estado"), "0");

    {
        db::TransactionGuard transaction(estados);
        estados.ApplyUpdates();
        transaction.Commit();
    }
    EXPECT_FALSE(estados.UpdatesPending());
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(scalar("select uf from kelba_mat.estado"), "RJ");
}

}  // namespace
