// A dataset read forward only: a walk over many rows keeps about one page of them, sees every row
// once and in order, and ends on the last; every way back raises a clear error instead of showing
// rows that are no longer there.
#include "TestDatabase.h"

#include "db/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kRows = 5000;

class ForwardOnly : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.seed("CREATE TABLE \"kelba_fis.item\"(id NUMBER PRIMARY KEY, nome VARCHAR2(40) NOT NULL)");
        t.seed(QStringLiteral("INSERT INTO \"kelba_fis.item\" WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                              " WHERE i < %1) SELECT i, 'item ' || i FROM n")
                   .arg(kRows));
        q.SQL().Add("select id, nome from kelba_fis.item order by id");
        q.Unidirectional = true;
        q.Open();
    }

    TestDatabase t;
    db::TQuery q{nullptr, "Q_Item"};
};

TEST_F(ForwardOnly, AWalkKeepsAboutOnePageAndSeesEveryRowInOrder)
{
    int seen = 0, mostKept = 0;
    bool inOrder = true;
    for (q.First(); !q.Eof(); q.Next()) {
        ++seen;
        inOrder = inOrder && q.FieldByName("ID").AsInteger() == seen && q.RecNo() == seen &&
                  q.FieldByName("NOME").AsString() == QStringLiteral("item %1").arg(seen);
        mostKept = std::max(mostKept, q.LoadedCount());
    }
    EXPECT_EQ(seen, kRows);
    EXPECT_TRUE(inOrder);
    EXPECT_LE(mostKept, 2 * 256);
    // The walk ends on the last row, as any walk does.
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), kRows);
    EXPECT_EQ(q.RecNo(), kRows);

    // A record number ahead is reached by reading on; reopening reads from the start again.
    q.Close();
    q.Open();
    q.SetRecNo(1234);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1234);
    EXPECT_LE(q.LoadedCount(), 2 * 256);
}

TEST_F(ForwardOnly, GoingBackOrChangingRaisesAClearError)
{
    // Within the first page nothing was forgotten yet: First is still possible (a report starts so).
    q.Next();
    q.First();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);
    for (int i = 0; i < 600; ++i) q.Next();
    ASSERT_EQ(q.RecNo(), 601);

    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"Prior", [&] { q.Prior(); }},
        {"Last", [&] { q.Last(); }},
        {"RecordCount", [&] { q.RecordCount(); }},
        {"First", [&] { q.First(); }},
        {"SetRecNo backwards", [&] { q.SetRecNo(10); }},
        {"Locate", [&] { q.Locate({"ID"}, {5}); }},
        {"FetchAll", [&] { q.FetchAll(); }},
        {"Edit", [&] { q.Edit(); }},
        {"Append", [&] { q.Append(); }},
        {"Delete", [&] { q.Delete(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const db::EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains("read forward only")) << e.message().toStdString();
        }
        // Nothing moved: the walk goes on from where it was.
        EXPECT_EQ(q.RecNo(), 601);
        EXPECT_EQ(q.FieldByName("ID").AsInteger(), 601);
        EXPECT_EQ(q.State(), db::TDataSetState::Browse);
    }
    q.Next();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 602);
}

}  // namespace
