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

// The keys of a small catalog: T and U keyed by ID, U also by (A, B), V by nothing.
std::vector<QStringList> keysOf(const QString& table)
{
    if (table == QLatin1String("KELBA_FIS.T")) return {{"ID"}};
    if (table == QLatin1String("KELBA_FIS.U")) return {{"ID"}, {"A", "B"}};
    return {};
}

TEST(CountStatement, CountsTheDrivingTableWhenEveryJoinOnlyAddsColumns)
{
    struct Case {
        const char* sql;
        const char* reduced;   // what is counted instead; null: the statement itself is counted
    } cases[] = {
        {"SELECT TMP.* FROM (SELECT C.*, U.NOME, SUBSTR(C.NOME, 1, 5) CURTO FROM KELBA_FIS.V C"
         " LEFT JOIN KELBA_FIS.U U ON U.ID = C.U_ID LEFT JOIN KELBA_FIS.T T ON T.ID = C.T_ID ORDER BY C.ID) TMP",
         "KELBA_FIS.V C"},
        {"select v.*, u.nome from kelba_fis.v v left outer join kelba_fis.u u on v.u_id = u.id and u.nome = 'x'", "kelba_fis.v v"},
        {"select v.id from kelba_fis.v v left join kelba_fis.u u on u.a = v.a and u.b = :b", "kelba_fis.v v"},
        // A table joined to one joined before it.
        {"select v.id from kelba_fis.v v left join kelba_fis.u u on u.id = v.u_id left join kelba_fis.t t on t.id = u.t_id",
         "kelba_fis.v v"},
        // The old outer-join notation, as the engines rewrite it.
        {"select v.id, u.nome from kelba_fis.v v, kelba_fis.u u where u.id(+) = v.u_id", "kelba_fis.v v"},
        // A derived table that cannot be reduced is counted whole, the joins around it left out.
        {"select x.*, t.nome from (select id, t_id from kelba_fis.v where nome = 'a') x left join kelba_fis.t t on t.id = x.t_id",
         "(select id, t_id from kelba_fis.v where nome = 'a') x"},
        // Joins that may add or drop rows.
        {"select v.id from kelba_fis.v v join kelba_fis.t t on t.id = v.t_id", nullptr},
        {"select v.id from kelba_fis.v v inner join kelba_fis.t t on t.id = v.t_id", nullptr},
        {"select v.id from kelba_fis.v v, kelba_fis.t t where t.id = v.t_id", nullptr},
        {"select v.id from kelba_fis.v v left join kelba_fis.v w on w.id = v.id", nullptr},          // V has no key
        {"select v.id from kelba_fis.v v left join kelba_fis.u u on u.a = v.a", nullptr},            // half of a key
        {"select v.id from kelba_fis.v v left join kelba_fis.u u on u.id = v.u_id or u.a = v.a", nullptr},
        {"select v.id from kelba_fis.v v left join kelba_fis.u u on u.id = u.t_id", nullptr},       // not fixed per row
        {"select v.id from kelba_fis.v v left join kelba_fis.u u on u.id = u_id", nullptr},         // whose u_id?
        // Filters and shapes that change the number of rows.
        {"select v.id from kelba_fis.v v left join kelba_fis.t t on t.id = v.t_id where t.nome = 'a'", nullptr},
        {"select * from (select v.*, t.nome tn from kelba_fis.v v left join kelba_fis.t t on t.id = v.t_id) x where x.tn = 'a'",
         nullptr},
        {"select distinct v.grupo from kelba_fis.v v left join kelba_fis.t t on t.id = v.t_id", nullptr},
        {"select v.grupo from kelba_fis.v v left join kelba_fis.t t on t.id = v.t_id group by v.grupo", nullptr},
        {"select count(*) from kelba_fis.v v left join kelba_fis.t t on t.id = v.t_id", nullptr},
        {"select v.id from kelba_fis.v v left join kelba_fis.t t on t.id = v.t_id union select id from kelba_fis.t", nullptr},
        {"select * from (select v.id from kelba_fis.v v order by v.id) where rownum <= 10", nullptr},
        {"select v.id from table(kelba_fis.pkg.linhas(1)) v left join kelba_fis.t t on t.id = v.t_id", nullptr},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        const QString statement = db::dialect::countStatement(sql, keysOf);
        if (c.reduced)
            EXPECT_EQ(statement, QStringLiteral("select count(*) from ") + QString::fromUtf8(c.reduced)) << c.sql;
        else
            EXPECT_TRUE(statement.startsWith(QStringLiteral("select count(1) from (\n"))) << c.sql << "\n" << statement.toStdString();
    }
    // Without the engine's keys nothing is reduced.
    EXPECT_EQ(db::dialect::countStatement(QString::fromUtf8(cases[0].sql)).left(22), QStringLiteral("select count(1) from ("));
}

TEST(CountStatement, ASearchThatMatchesEveryValueCountsTheValuesThere)
{
    struct Case {
        const char* sql;
        const char* expected;   // what is counted
    } cases[] = {
        {"SELECT T.* FROM (SELECT 0 SEL, CODIGO, DESCRICAO FROM X) T WHERE Upper(\"DESCRICAO\") LIKE '%%'",
         "SELECT T.* FROM (SELECT 0 SEL, CODIGO, DESCRICAO FROM X) T WHERE (\"DESCRICAO\") IS NOT NULL"},
        {"select a from t where t.nome like '%' and (grupo = 1 or lower(b || c) like '%')",
         "select a from t where t.nome IS NOT NULL and (grupo = 1 or (b || c) IS NOT NULL)"},
        {"select a from t where exists (select 1 from u where u.a = t.a) and nome like '%'",
         "select a from t where exists (select 1 from u where u.a = t.a) and nome IS NOT NULL"},
        // Where a NULL and a false differ, or the pattern does not match every value: as written.
        {"select a from t where not nome like '%'", nullptr},
        {"select a from t where nome not like '%'", nullptr},
        {"select a from t where not (grupo = 1 or nome like '%')", nullptr},
        {"select a from t where case when nome like '%' then 1 else 0 end = 1", nullptr},
        {"select a from t where nome like '%a%'", nullptr},
        {"select a from t where nome like '%' escape '!'", nullptr},
        {"select a from t where upper(nome) like '%' || :x", nullptr},
        {"select a from t where grupo between 1 and nome like '%'", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::dialect::countStatement(QString::fromUtf8(c.sql)), counted(QString::fromUtf8(c.expected ? c.expected : c.sql))) << c.sql;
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

// On real tables of each engine, with the keys its catalog gives: what is counted instead of the
// statement has exactly the statement's rows, and joins that could change them are counted whole.
TEST(CountStatementOnDatabase, TheDrivingTableIsCountedOnlyWhereItHasTheStatementsRows)
{
    TestDatabase t;
    t.seed("CREATE TABLE \"kelba_fis.grupo\"(id NUMBER PRIMARY KEY, nome VARCHAR2(40))");
    t.seed("CREATE TABLE \"kelba_fis.marca\"(id NUMBER, pais VARCHAR2(2), nome VARCHAR2(40))");
    t.seed("CREATE UNIQUE INDEX marca_id_pais ON \"kelba_fis.marca\"(id, pais)");
    t.seed("CREATE TABLE \"kelba_fis.item\"(id NUMBER PRIMARY KEY, grupo NUMBER, marca NUMBER, nome VARCHAR2(40))");
    t.seed("INSERT INTO \"kelba_fis.grupo\" VALUES (1, 'um'), (2, 'dois')");
    // Brand 1 in two countries: joined on its id alone it doubles the items of that brand.
    t.seed("INSERT INTO \"kelba_fis.marca\" VALUES (1, 'BR', 'a'), (1, 'AR', 'a'), (2, 'BR', 'b')");
    t.seed("INSERT INTO \"kelba_fis.item\" VALUES (1, 1, 1, 'a'), (2, 1, 2, NULL), (3, 2, NULL, 'c'), (4, NULL, 1, 'd'),"
           " (5, 9, 2, 'e')");
    struct Case {
        const char* sql;
        int rows;
        bool reduced;
    } cases[] = {
        {"SELECT TMP.* FROM (SELECT I.*, G.NOME GRUPO_NOME, M.NOME MARCA_NOME FROM KELBA_FIS.ITEM I"
         " LEFT JOIN KELBA_FIS.GRUPO G ON G.ID = I.GRUPO LEFT JOIN KELBA_FIS.MARCA M ON M.ID = I.MARCA AND M.PAIS = 'BR'"
         " ORDER BY I.GRUPO, I.ID) TMP",
         5, true},
        {"select i.id, g.nome from kelba_fis.item i, kelba_fis.grupo g where g.id(+) = i.grupo", 5, true},
        {"select i.id, m.nome from kelba_fis.item i left join kelba_fis.marca m on m.id = i.marca", 7, false},
        {"select i.id, g.nome from kelba_fis.item i join kelba_fis.grupo g on g.id = i.grupo", 3, false},
        {"select i.id from kelba_fis.item i left join kelba_fis.grupo g on g.id = i.grupo where g.nome = 'um'", 2, false},
        {"SELECT T.* FROM (SELECT 0 SEL, ID, NOME FROM KELBA_FIS.ITEM) T WHERE Upper(\"NOME\") LIKE '%%'", 4, false},
    };
    db::Connection& engine = *t.connection;
    const db::dialect::UniqueKeysOf keys = [&](const QString& table) { return engine.uniqueKeys(table); };
    for (const Case& c : cases) {
        const QString statement = db::dialect::countStatement(QString::fromUtf8(c.sql), keys);
        EXPECT_EQ(statement.startsWith(QStringLiteral("select count(*)")), c.reduced) << statement.toStdString();
        db::TQuery count, rows;
        count.SQL().SetText(statement);
        count.Open();
        rows.SQL().SetText(QString::fromUtf8(c.sql));
        rows.Open();
        EXPECT_EQ(count.Fields(0).AsInteger(), c.rows) << c.sql;
        EXPECT_EQ(rows.RecordCount(), c.rows) << c.sql;
    }
}

}  // namespace
