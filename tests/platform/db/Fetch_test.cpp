// Rows read as they are needed: a large result opens with one page read; navigation, Locate,
// RecordCount and Last read on and agree with the table; saves that commit or roll back while the
// result is half read leave it readable; another desktop writes while it is half read.
#include "TestDatabase.h"

#include "db/Exceptions.h"
#include "db/TUpdateSQL.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

constexpr int kRows = 20000;

class Fetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.seed("CREATE TABLE \"kelba_fis.item\"(id NUMBER PRIMARY KEY, nome VARCHAR2(40) NOT NULL)");
        t.seed("INSERT INTO \"kelba_fis.item\" WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
               " WHERE i < 20000) SELECT i, 'item ' || i FROM n");
        upd.InsertSQL.SetText("insert into kelba_fis.item (id, nome) values (:id, :nome)");
        upd.ModifySQL.SetText("update kelba_fis.item set nome = :nome where id = :OLD_ID");
        q.SQL().Add("select id, nome from kelba_fis.item order by id");
        q.CachedUpdates = true;
        q.UpdateObject = &upd;
        q.Open();
    }

    int count() { return t.scalar("select count(*) from kelba_fis.item").toInt(); }

    void save() { t.save(q); }

    TestDatabase t;
    db::TUpdateSQL upd;
    db::TQuery q{nullptr, "Q_Item"};
};

TEST_F(Fetch, OpensWithOnePageReadAndReadsOnAsNavigationNeeds)
{
    EXPECT_FALSE(q.AllFetched());
    EXPECT_LT(q.LoadedCount(), 1000);
    const int page = q.LoadedCount();
    q.SetRecNo(page);
    for (int i = 0; i < 3; ++i) q.Next();   // past the page: reads the next one
    EXPECT_EQ(q.RecNo(), page + 3);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), page + 3);
    EXPECT_LT(q.LoadedCount(), 3 * page);

    q.SetRecNo(5000);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 5000);
    EXPECT_FALSE(q.AllFetched());
}

TEST_F(Fetch, LastLocateAndRecordCountAgreeWithTheTable)
{
    ASSERT_TRUE(q.Locate({"ID"}, {kRows}));
    EXPECT_EQ(q.RecNo(), kRows);
    EXPECT_FALSE(q.Locate({"ID"}, {kRows + 1}));
    EXPECT_EQ(q.RecNo(), kRows);   // a failed search stays put

    q.Close();
    q.Open();
    q.Last();
    EXPECT_TRUE(q.AllFetched());
    EXPECT_EQ(q.RecNo(), count());
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "item 20000");
    EXPECT_TRUE(q.Eof());

    q.Close();
    q.Open();
    EXPECT_EQ(q.RecordCount(), count());
    q.Next();
    EXPECT_EQ(q.RecNo(), 2);   // counting does not move
}

TEST_F(Fetch, ASaveThatCommitsWhileHalfReadThenReadingOnToTheEnd)
{
    q.Insert();
    q.FieldByName("ID").SetAsInteger(kRows + 1);
    q.FieldByName("NOME").SetAsString("novo");
    q.Post();
    ASSERT_TRUE(q.Locate({"ID"}, {1}));
    q.Edit();
    q.FieldByName("NOME").SetAsString("primeiro");
    q.Post();
    save();
    EXPECT_EQ(count(), kRows + 1);

    q.Last();
    // The result reads on from the table as it was when it opened; the new record is the one posted.
    EXPECT_EQ(q.RecordCount(), kRows + 1);
    ASSERT_TRUE(q.Locate({"ID"}, {kRows + 1}));
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "novo");
    EXPECT_EQ(t.scalar("select nome from kelba_fis.item where id = 1"), "primeiro");
}

TEST_F(Fetch, ASaveThatFailsAndRollsBackWhileHalfReadThenReadingOnToTheEnd)
{
    q.Insert();
    q.FieldByName("ID").SetAsInteger(7);   // taken: the insert fails and the save rolls back
    q.FieldByName("NOME").SetAsString("repetido");
    q.Post();
    EXPECT_THROW(save(), db::EDatabaseError);
    EXPECT_FALSE(t.database.InTransaction());
    EXPECT_TRUE(q.UpdatesPending());   // the user's record is kept to be corrected

    q.CancelUpdates();
    q.Last();
    EXPECT_EQ(q.RecordCount(), kRows);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), kRows);
}

TEST_F(Fetch, InsideATransactionAResultIsReadWholeAndSeesTheTransactionsOwnChanges)
{
    t.database.StartTransaction();
    t.seed("INSERT INTO \"kelba_fis.item\" VALUES (0, 'zero')");
    db::TQuery inside;
    inside.SQL().Add("select id from kelba_fis.item order by id");
    inside.Open();
    EXPECT_TRUE(inside.AllFetched());
    EXPECT_EQ(inside.FieldByName("ID").AsInteger(), 0);
    t.database.Rollback();
    inside.Last();   // a rollback does not cut it short
    EXPECT_EQ(inside.RecNo(), kRows + 1);
}

TEST_F(Fetch, AnotherDesktopWritesAndSeesItsWritesWhileTheResultIsHalfRead)
{
    std::unique_ptr<db::Connection> other = t.open();
    if (t.sqlite()) {
        db::sqlite::Connection::Options impatient;
        impatient.busyTimeoutMs = 0;   // would fail at once if anything of ours held the write lock
        other = db::sqlite::Connection::open(t.path, impatient);
    }
    other->startTransaction();
    other->prepare("delete kelba_fis.item where id > 10000").exec();
    other->commit();

    // This desktop's other reads see the committed change at once, and its own saves go through.
    EXPECT_EQ(count(), 10000);
    t.database.StartTransaction();
    t.seed("UPDATE \"kelba_fis.item\" SET nome = 'mudou' WHERE id = 1");
    t.database.Commit();
    EXPECT_FALSE(q.AllFetched());
    // The half-read result goes on reading the table as it was when it opened.
    EXPECT_EQ(q.RecordCount(), kRows);
}

TEST_F(Fetch, TheEndOfARelaxedRunDoesNotWaitForAResultBeingRead)
{
    ASSERT_FALSE(q.AllFetched());
    t.connection->setRelaxedDurability(true);
    for (int i = 1; i <= 3; ++i) {
        t.database.StartTransaction();
        t.seed(QStringLiteral("UPDATE \"kelba_fis.item\" SET nome = 'lote' WHERE id = %1").arg(i));
        t.database.Commit();
    }
    QElapsedTimer clock;
    clock.start();
    t.connection->durabilityBarrier();
    EXPECT_LT(clock.elapsed(), 2000);   // a wait for the reader would last the whole busy timeout (5 s)
    EXPECT_EQ(t.scalar("select count(*) from kelba_fis.item where nome = 'lote'"), "3");
    EXPECT_EQ(q.RecordCount(), kRows);
}

}  // namespace

// A result kept until the program ends (a dataset owned by a global) gives its memory back after
// every other static is gone; the process must still end cleanly.
TEST(ResultMemory, AResultHeldUntilTheProgramEndsIsReleasedCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");   // a fresh process, where nothing has read rows yet
    EXPECT_EXIT(
        {
            static db::ResultSet held;   // made before the first chunk of rows, so released after it
            const QByteArray text(1000, 'x');
            db::CellValue value;
            value.type = db::CellValue::Text;
            value.data = text.constData();
            value.length = quint32(text.size());
            for (int i = 0; i < 5000; ++i) held.appendRow(&value, 1);
            {
                db::ResultSet another;   // returns its chunks to the shared pool
                another.appendRow(&value, 1);
            }
            std::exit(held.rowCount() == 5000 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
