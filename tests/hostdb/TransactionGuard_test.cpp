// A save inside a transaction guard: all of it, or nothing when an error leaves the scope first.
#include "HostDbFixture.h"
#include "db/TransactionGuard.h"

#include <stdexcept>

namespace {

using Guard = HostDbFixture;

TEST_F(Guard, AnErrorBeforeCommitLeavesNothingWritten)
{
    const QString insert = QStringLiteral("insert into kelba_mat.estado (uf, nome) values ('SP', 'São Paulo')");
    try {
        db::TransactionGuard transaction(database);
        exec(insert);
        throw std::runtime_error("falhou no meio");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(scalar("select count(*) from kelba_mat.estado"), "0");

    {
        db::TransactionGuard transaction(database);
        exec(insert);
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

}  // namespace
