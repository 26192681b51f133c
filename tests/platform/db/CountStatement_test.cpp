// Counting a statement's rows leaves out the sorting the count does not need, and only that: where
// the order decides which rows there are, the statement is counted as written. Either way the count
// is the number of rows the statement yields, on each engine.
#include "TestDatabase.h"

#include "db/dialect/CountStatement.h"

#include <gtest/gtest.h>

namespace {

QString counted(const QString& sql) { return QStringLiteral("select count(1) from (\n%1\n)").arg(sql); }

TEST(CountStatement, LeavesOutTheSortsThatCannotChangeTheRows)
{
    struct Case {
        const char* sql;
        const char* expected;   // what is counted
    } cases[] = {
        {"select a from t order by a", "select a from t "},
        {"select * from (select a from t order by a, (b)) x", "select * from (select a from t ) x"},
        {"select a from t where b in (select b from u order by b) order by 1 desc",
         "select a from t where b in (select b from u ) "},
        {"select a from t order by (select max(b) from u order by b)", "select a from t "},
        {"select 'order by a' from t -- order by b\n", "select 'order by a' from t -- order by b\n"},
        // The order decides which rows there are: counted as written.
        {"select * from (select a from t order by a) where rownum <= 10",
         "select * from (select a from t order by a) where rownum <= 10"},
        {"select a from t order by a limit 5", "select a from t order by a limit 5"},
        {"select a from t order by a fetch first 5 rows only", "select a from t order by a fetch first 5 rows only"},
        {"select a, row_number() over (order by a) from t order by a",
         "select a, row_number() over (order by a) from t order by a"},
        {"select listagg(a, ',') within group (order by a) from t", "select listagg(a, ',') within group (order by a) from t"},
        {"select a from t order by a for update", "select a from t order by a for update"},
        {"select a from t order by 'unterminated", "select a from t order by 'unterminated"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::dialect::countStatement(QString::fromUtf8(c.sql)), counted(QString::fromUtf8(c.expected))) << c.sql;
}

TEST(CountStatementOnDatabase, CountsWhatTheStatementYields)
{
    TestDatabase t;
    t.seed("CREATE TABLE \"kelba_fis.item\"(id NUMBER PRIMARY KEY, grupo NUMBER, nome VARCHAR2(40))");
    t.seed("INSERT INTO \"kelba_fis.item\" VALUES (1, 1, 'a'), (2, 1, NULL), (3, 2, 'c'), (4, NULL, 'd'), (5, 2, 'e')");
    struct Case {
        const char* sql;
        int rows;
    } cases[] = {
        {"SELECT TMP.* FROM (SELECT I.*, SUBSTR(I.NOME, 1, 1) INICIAL FROM KELBA_FIS.ITEM I"
         " LEFT JOIN KELBA_FIS.ITEM G ON G.ID = I.GRUPO ORDER BY I.GRUPO, I.ID) TMP",
         5},
        {"select id from kelba_fis.item where grupo = 2 order by nome desc", 2},
        {"select distinct grupo from (select grupo from kelba_fis.item order by id desc) order by 1", 3},
        {"select grupo from kelba_fis.item group by grupo order by grupo", 3},
    };
    for (const Case& c : cases) {
        db::TQuery q;
        q.SQL().SetText(db::dialect::countStatement(QString::fromUtf8(c.sql)));
        q.Open();
        EXPECT_EQ(q.Fields(0).AsInteger(), c.rows) << c.sql;
    }
}

}  // namespace
