// Hostile and tricky statements run through a real database file: what the translation makes of
// them must select what the host database would.
#include "TestDatabase.h"

#include "db/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Runs statements in the host's dialect through the real translation and engine, and judges them
// by the rows they select rather than by the translated text. The four seeded rows are chosen so
// that a wrong reading changes the answer: two codes start with 0101, and two rows have a null
// CEST. Each test walks a table of statements with their expected results.
class DialectOnDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.seed("CREATE TABLE \"kelba_fis.classificacao_fiscal\"(id NUMBER PRIMARY KEY,"
               " codigo_ncm VARCHAR2(10), codigo_cest VARCHAR2(7))");
        t.seed("INSERT INTO \"kelba_fis.classificacao_fiscal\" VALUES (1, '01012100', '0100100'),"
               " (2, '01019000', NULL), (3, '02011000', '0100100'), (4, '02022000', NULL)");
        t.seed("CREATE TABLE \"kelba_fis.cest\"(codigo_cest VARCHAR2(7), descricao VARCHAR2(40))");
        t.seed("INSERT INTO \"kelba_fis.cest\" VALUES ('0100100', 'Carnes')");
    }
    TestDatabase t;
};

TEST_F(DialectOnDatabase, ACommentNeverSwallowsTheRestOfTheStatement)
{
    // Losing the filter after the first comment would count 4 rows instead of 2, and an inner join
    // would count 1. The second statement counts descriptions, which only row 1 has among the two
    // 0101 codes, and ends in a comment with no line break. The third has a comment between two
    // decode arguments; rows 2 and 4 add up to 2.
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"select count(*) from kelba_fis.classificacao_fiscal c, kelba_fis.cest x\n"
         "where c.codigo_cest = x.codigo_cest(+) -- outer\n"
         "and c.codigo_ncm like '0101%'",
         "2"},
        {"select count(x.descricao) from kelba_fis.classificacao_fiscal c, kelba_fis.cest x\n"
         "where c.codigo_cest = x.codigo_cest(+) -- outer\n"
         "and c.codigo_ncm like '0101%' -- only live animals",
         "1"},
        {"select sum(decode(c.codigo_cest, null -- no cest\n, 1, 0)) from kelba_fis.classificacao_fiscal c", "2"},
    };
    for (const auto& c : cases) {
        // Catching inside the loop reports a refused statement with its text and lets the
        // remaining cases run.
        try {
            EXPECT_EQ(t.scalar(QString::fromUtf8(c.sql)).toStdString(), c.expected) << c.sql;
        } catch (const db::EDatabaseError& e) {
            ADD_FAILURE() << c.sql << ": " << e.message().toStdString();
        }
    }
}

// Rows 1 and 3 have a CEST, rows 2 and 4 have none.
TEST_F(DialectOnDatabase, NullsSortAsInTheHostDatabase)
{
    // Joins the first column in fetch order, so the result shows the sorting itself.
    auto firstColumn = [](const QString& sql) {
        db::TQuery q;
        q.SQL().Add(sql);
        q.Open();
        QStringList values;
        for (; !q.Eof(); q.Next()) values << q.Fields(0).AsString();
        return values.join(',').toStdString();
    };
    // The host puts nulls last when ascending and first when descending, unless the statement says
    // otherwise. Ascending therefore gives 1,3,2,4 and descending 2,4,1,3. The rule must also hold
    // for a sort by column position, by an expression, inside a window, after union all or minus,
    // and on an outer-joined column. The row_number case lists ranks in id order: ids 1 and 3 rank
    // 1 and 2, ids 2 and 4 rank 3 and 4, which reads 1,3,2,4.
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"select id from kelba_fis.classificacao_fiscal order by codigo_cest, id", "1,3,2,4"},
        {"select id from kelba_fis.classificacao_fiscal order by codigo_cest asc, id", "1,3,2,4"},
        {"select id from kelba_fis.classificacao_fiscal order by codigo_cest desc, id", "2,4,1,3"},
        {"select id from kelba_fis.classificacao_fiscal order by codigo_cest nulls first, id", "2,4,1,3"},
        {"select id from kelba_fis.classificacao_fiscal order by codigo_cest desc nulls last, id", "1,3,2,4"},
        {"select id, codigo_cest from kelba_fis.classificacao_fiscal order by 2 desc, 1 desc", "4,2,3,1"},
        {"select id from kelba_fis.classificacao_fiscal order by decode(codigo_cest, null, null, substr(codigo_cest, 1, 3)) desc, id",
         "2,4,1,3"},
        {"select row_number() over (order by codigo_cest, id) from kelba_fis.classificacao_fiscal order by id", "1,3,2,4"},
        {"select id, codigo_cest from kelba_fis.classificacao_fiscal where id <= 2"
         " union all select id, codigo_cest from kelba_fis.classificacao_fiscal where id > 2 order by 2, 1",
         "1,3,2,4"},
        {"select id, codigo_cest from kelba_fis.classificacao_fiscal"
         " minus select id, codigo_cest from kelba_fis.classificacao_fiscal where id = 3 order by 2 desc, 1",
         "2,4,1"},
        {"select c.id from kelba_fis.classificacao_fiscal c, kelba_fis.cest x where c.codigo_cest = x.codigo_cest(+)"
         " order by x.descricao desc, c.id",
         "2,4,1,3"},
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(firstColumn(QString::fromUtf8(c.sql)), c.expected) << c.sql;
        } catch (const db::EDatabaseError& e) {
            ADD_FAILURE() << c.sql << ": " << e.message().toStdString();
        }
    }
}

}  // namespace
