// Hostile and tricky statements run through a real database file: what the translation makes of
// them must select what the host database would.
#include "TestDatabase.h"

#include "db/Exceptions.h"

#include <gtest/gtest.h>

namespace {

class DialectOnDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.connection->execNative("CREATE TABLE \"kelba_fis.classificacao_fiscal\"(id NUMBER PRIMARY KEY,"
                                 " codigo_ncm VARCHAR2(10), codigo_cest VARCHAR2(7))");
        t.connection->execNative("INSERT INTO \"kelba_fis.classificacao_fiscal\" VALUES (1, '01012100', '0100100'),"
                                 " (2, '01019000', NULL), (3, '02011000', '0100100'), (4, '02022000', NULL)");
        t.connection->execNative("CREATE TABLE \"kelba_fis.cest\"(codigo_cest VARCHAR2(7), descricao VARCHAR2(40))");
        t.connection->execNative("INSERT INTO \"kelba_fis.cest\" VALUES ('0100100', 'Carnes')");
    }
    TestDatabase t;
};

TEST_F(DialectOnDatabase, ACommentNeverSwallowsTheRestOfTheStatement)
{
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
        try {
            EXPECT_EQ(t.scalar(QString::fromUtf8(c.sql)).toStdString(), c.expected) << c.sql;
        } catch (const db::EDatabaseError& e) {
            ADD_FAILURE() << c.sql << ": " << e.message().toStdString();
        }
    }
}

}  // namespace
