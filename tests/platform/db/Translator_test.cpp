// The Oracle-to-SQLite translation, one row per construct.
#include "db/Exceptions.h"
#include "db/dialect/Translator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <limits>

using namespace db::dialect;

namespace {

// Feeds Oracle statements to the translator with its default renderer and compares the SQLite text
// and the ordered list of binds, without opening a database. The catalogue here answers which
// dotted names are functions and which are table functions; names it does not know lead to the
// refusals tested further down. Single statements go through a parameterised test, while blocks
// and outer joins are checked on their own. The last tests guard the limits: nesting is refused
// past 200 levels, accepted at 200, and a wide join must translate in about linear time.
Catalog testCatalog()
{
    // Names are in lower case and compared exactly, so a match for KELBA.PKG_KELBA.SET_EMPRESA
    // also shows that the translator lowered the name before asking. The list is copied into the
    // lambda, which outlives this function.
    const QStringList functions{"kelba.pkg_kelba.get_empresa", "kelba.pkg_kelba.set_empresa", "kelba.so_numero",
                                "kelba.set_nls_parameters", "kelba.pkg_kelba.get_no_insert"};
    return {[functions](const QString& n) { return functions.contains(n); },
            [](const QString& n) { return n == QLatin1String("kelba_fis.pkg_cest_ncm_permitido.ppl_cest_divergente"); }};
}

// Writes the binds as one line that a row can hold, in the order of their markers: ":x, :OLD_C"
// means that ?1 takes x and ?2 takes OLD_C. Sequence binds read "next" and the name, and literals
// are quoted. No binds give an empty text.
QString kinds(const std::vector<BindSource>& binds)
{
    QStringList out;
    for (const BindSource& b : binds) {
        switch (b.kind) {
        case BindSource::Param: out << ":" + b.name; break;
        case BindSource::Sysdate: out << "sysdate"; break;
        case BindSource::NextValue: out << "next " + b.name; break;
        case BindSource::Literal: out << "'" + b.literal.toString() + "'"; break;
        }
    }
    return out.join(", ");
}

struct Row {
    const char* oracle;
    const char* sqlite;
    const char* binds;
};

// Inside this namespace the fixture's name hides the translator's own Translation type, so the
// results below are held with auto.
class Translation : public ::testing::TestWithParam<Row> {};

TEST_P(Translation, Construct)
{
    const Row& row = GetParam();
    const auto tr = translate(QString::fromUtf8(row.oracle), testCatalog());
    // These two are assertions because the lines after them read the first step as a single plain
    // statement.
    ASSERT_FALSE(tr.isBlock);
    ASSERT_EQ(tr.steps.size(), 1u);
    EXPECT_EQ(tr.steps[0].sql.sql.toStdString(), row.sqlite);
    EXPECT_EQ(kinds(tr.steps[0].sql.binds).toStdString(), row.binds);
}

// A parameter used twice keeps one marker here: a = :x and b = :x both become ?1. A number
// compared with a column is cast because SQLite then applies numeric affinity to the other side,
// so the text '01' equals 1; a bare literal has no affinity. Decode uses IS, which is true for two
// nulls where = is not. SQLite binds || tighter than +, so 1+2||'a' must be rendered with (1 + 2)
// as one argument to keep Oracle's 3a. Line comments are replaced by a blank, so text after them
// stays separate.
INSTANTIATE_TEST_SUITE_P(
    Constructs, Translation,
    ::testing::Values(
        Row{"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT ?1 \"Data\" FROM DUAL", "sysdate"},
        Row{"select trunc(sysdate) from dual", "select trunc(?1) from dual", "sysdate"},
        Row{"select TO_DATE('01-02-2024', 'DD-MM-YYYY') d from dual", "select TO_DATE('01-02-2024', 'DD-MM-YYYY') d from dual", ""},
        Row{"SELECT KELBA_FIS.SQ_CLASSIFICACAO_FISCAL.NEXTVAL SEQUENCIAL FROM DUAL", "SELECT ?1 SEQUENCIAL FROM DUAL",
            "next kelba_fis.sq_classificacao_fiscal"},
        Row{"select sq_local.nextval from dual", "select ?1 from dual", "next sq_local"},
        Row{"SELECT NVL(a, 0) FROM t", "SELECT coalesce(a, 0) FROM t", ""},
        Row{"select decode(x, 1, 'um', null, 'nada', 'outro') from t",
            "select CASE WHEN (x) IS (1) THEN 'um' WHEN (x) IS (null) THEN 'nada' ELSE 'outro' END from t", ""},
        Row{"select decode(x, 1, 'um') from t", "select CASE WHEN (x) IS (1) THEN 'um' END from t", ""},
        Row{"select SUBSTR(C.DESCRICAO, 1, 255) from KELBA_FIS.CLASSIFICACAO_FISCAL C",
            "select SUBSTR(C.DESCRICAO, 1, 255) from \"kelba_fis.classificacao_fiscal\" C", ""},
        Row{"select 'a' || b from t", "select ora_concat('a', b) from t", ""},
        Row{"select 1+2||'a' x from dual", "select ora_concat((1 + 2), 'a') x from dual", ""},
        Row{"select 'x'||2*3 from dual", "select ora_concat('x', 2 * 3) from dual", ""},
        Row{"select -1 || 'a' || nome apelido from t", "select ora_concat(ora_concat(-1, 'a'), nome) apelido from t", ""},
        Row{"select KELBA.PKG_KELBA.Get_Empresa EMPRESA from dual", "select \"kelba.pkg_kelba.get_empresa\"() EMPRESA from dual", ""},
        Row{"select kelba.so_numero(c.codigo_ncm) from t c", "select \"kelba.so_numero\"(c.codigo_ncm) from t c", ""},
        Row{"SELECT LOGOTIPO FROM KELBA_FIS.EMPRESA WHERE CODIGO_EMPRESA = KELBA.PKG_KELBA.GET_EMPRESA",
            "SELECT LOGOTIPO FROM \"kelba_fis.empresa\" WHERE CODIGO_EMPRESA = \"kelba.pkg_kelba.get_empresa\"()", ""},
        Row{"select c.* from table(kelba_fis.pkg_cest_ncm_permitido.ppl_cest_divergente(:p_codigo_ncm, :p_listar_todos)) c",
            "select c.* from \"kelba_fis.pkg_cest_ncm_permitido.ppl_cest_divergente\"(?1, ?2) c", ":p_codigo_ncm, :p_listar_todos"},
        Row{"delete kelba.kelba_session where name like '*BDE*%'",
            "delete FROM \"kelba.kelba_session\" where name like '*BDE*%'", ""},
        Row{"DELETE FROM t WHERE a = :1", "DELETE FROM t WHERE a = ?1", ":1"},
        Row{"insert into kelba_fis.t (a, b) values (:a, :b)", "insert into \"kelba_fis.t\" (a, b) values (?1, ?2)", ":a, :b"},
        Row{"update t set a = :x where b = :x and c = :OLD_C", "update t set a = ?1 where b = ?1 and c = ?2", ":x, :OLD_C"},
        Row{"select * from t where a = ''", "select * from t where a = NULL", ""},
        Row{"select '' || 'it''s' from dual", "select ora_concat(NULL, 'it''s') from dual", ""},
        Row{"select /*PRG #1500*/ a from t -- fim", "select /*PRG #1500*/ a from t  ", ""},
        Row{"select decode(x, 1 -- um\n, 'um', 'outro') from t", "select CASE WHEN (x) IS (1) THEN 'um' ELSE 'outro' END from t", ""},
        Row{"select * from c, x where c.cest = x.cest(+) -- externa\nand c.ncm like '0101%'",
            "select * FROM c LEFT JOIN x ON c.cest = x.cest WHERE c.ncm like '0101%'", ""},
        Row{"select a -- x || y\n from t /* fim -- */", "select a  \n from t /* fim -- */", ""},
        Row{"select '?', v$sessao, \"a$@\" /* ? @x */ from t -- $x", "select '?', v$sessao, \"a$@\" /* ? @x */ from t  ", ""},
        Row{"select 'a || b', \"A||B\" from t", "select 'a || b', \"A||B\" from t", ""},
        Row{"select a from t minus select a from u", "select a from t EXCEPT select a from u", ""},
        Row{"SELECT NVL(kelba.pkg_kelba.get_NO_INSERT,0) NO_INSERT from DUAL",
            "SELECT coalesce(\"kelba.pkg_kelba.get_no_insert\"(),0) NO_INSERT from DUAL", ""},
        Row{"select case when a = 1 then 'x' || a else 'y' end from t",
            "select case when a = CAST(1 AS NUMERIC) then ora_concat('x', a) else 'y' end from t", ""},
        Row{"SET ROLE KELBA_USER IDENTIFIED BY segredo", "SELECT \"sys.set_role\"(?1, ?2)", "'KELBA_USER', 'SEGREDO'"},
        Row{"select * from t;", "select * from t", ""},
        Row{"select 1 from t where cst = 1 and 2 <> b and c = 1 + d and e in (1, 2)",
            "select 1 from t where cst = CAST(1 AS NUMERIC) and CAST(2 AS NUMERIC) <> b and c = 1 + d and e in (1, 2)", ""},
        Row{"update kelba_fis.classificacao_fiscal cc set cc.codigo_cest = :p_cest where cc.id_classificacao_fiscal = :p_id",
            "update \"kelba_fis.classificacao_fiscal\" AS cc set codigo_cest = ?1 where cc.id_classificacao_fiscal = ?2",
            ":p_cest, :p_id"},
        Row{"update kelba_ven.produto p set p.id = (select max(p.id) from t) where p.x = 1",
            "update \"kelba_ven.produto\" AS p set id = (select max(p.id) from t) where p.x = CAST(1 AS NUMERIC)", ""},
        // NULLs sort as in the host database: last ascending, first descending.
        Row{"select a from t order by a", "select a from t order by a NULLS LAST", ""},
        Row{"select a, b from t order by 2 desc, a asc, b desc nulls last, nvl(a, 0) nulls first, decode(a, 1, 2, 3) desc",
            "select a, b from t order by 2 desc NULLS FIRST, a asc NULLS LAST, b desc nulls last, coalesce(a, 0) nulls first,"
            " CASE WHEN (a) IS (1) THEN 2 ELSE 3 END desc NULLS FIRST", ""},
        Row{"select * from (select a from t order by a desc) where b in (select b from u order by substr(b, 1, 2)) /* fim */",
            "select * from (select a from t order by a desc NULLS FIRST) where b in (select b from u order by substr(b, 1, 2) NULLS LAST) /* fim */",
            ""},
        Row{"select row_number() over (partition by a order by b desc, c rows between unbounded preceding and current row) from t",
            "select row_number() over(partition by a order by b desc NULLS FIRST, c NULLS LAST rows between unbounded preceding and current row) from t",
            ""},
        Row{"select a from t minus select a from u order by 1 desc", "select a from t EXCEPT select a from u order by 1 desc NULLS FIRST", ""},
        Row{"select a from t order by a || b limit 3", "select a from t order by ora_concat(a, b) NULLS LAST limit 3", ""}));

TEST(TranslationBlock, RunsStatementByStatementWithBinds)
{
    const auto tr = translate("BEGIN KELBA.PKG_KELBA.SET_EMPRESA(:empresa); KELBA.SET_NLS_PARAMETERS; "
                              "IF :x IS NOT NULL THEN DELETE kelba.t WHERE a = :x; ELSE NULL; END IF; COMMIT; END;",
                              testCatalog());
    ASSERT_TRUE(tr.isBlock);
    // Each name is listed once, in order of first use, although :x stands in both the condition
    // and the DELETE.
    EXPECT_EQ(tr.paramNames, QStringList({"empresa", "x"}));
    // The four steps are two procedure calls, the IF and the COMMIT. The DELETE is not among them:
    // it belongs to the IF step's own branch.
    ASSERT_EQ(tr.steps.size(), 4u);
    // Markers are numbered within each step, so ?1 is empresa here and x in the IF step and in its
    // DELETE.
    EXPECT_EQ(tr.steps[0].sql.sql, "SELECT \"kelba.pkg_kelba.set_empresa\"(?1)");
    EXPECT_EQ(tr.steps[1].sql.sql, "SELECT \"kelba.set_nls_parameters\"()");
    EXPECT_EQ(tr.steps[2].kind, BlockStep::If);
    // The condition becomes a query that yields 1 or 0. A condition that is null falls to ELSE and
    // gives 0, so it counts as false.
    EXPECT_EQ(tr.steps[2].sql.sql, "SELECT CASE WHEN ?1 IS NOT NULL THEN 1 ELSE 0 END");
    ASSERT_EQ(tr.steps[2].then.size(), 1u);
    // Trimmed because blanks around a nested statement carry no meaning.
    EXPECT_EQ(tr.steps[2].then[0].sql.sql.trimmed(), "DELETE FROM \"kelba.t\" WHERE a = ?1");
    EXPECT_EQ(tr.steps[3].kind, BlockStep::Commit);

    // A line comment between the condition and THEN must not reach the SQL, where it would comment
    // out the rest of the CASE written on the same line.
    const auto commented = translate("BEGIN IF :x IS NOT NULL -- preenchido\nTHEN NULL; END IF; END;", testCatalog());
    EXPECT_EQ(commented.steps[0].sql.sql, "SELECT CASE WHEN ?1 IS NOT NULL THEN 1 ELSE 0 END");
}

TEST(TranslationOuterJoins, BecomeLeftJoins)
{
    const auto tr = translate("SELECT CF_CFOP.ID, N.NOME, S.DESCRICAO"
                              " FROM KELBA_FIS.CLASSIFICACAO_FISCAL_CFOP CF_CFOP, KELBA_MAT.NATUREZA_OPERACAO N,"
                              " KELBA_FIS.SITUACAO_TRIBUTARIA_IPI S"
                              " WHERE CF_CFOP.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO(+)"
                              " AND CF_CFOP.CODIGO_SITUACAO_IPI = S.CODIGO_SITUACAO_IPI (+)"
                              " AND CF_CFOP.ID_CLASSIFICACAO_FISCAL = :ID ORDER BY N.NOME",
                              testCatalog());
    // Each condition marked (+) moves to the ON of the table it marks, and the tables are joined
    // in the order of the FROM list. The filter on ID has no mark and stays in WHERE; the same
    // filter on an outer table would there drop the rows without a match.
    EXPECT_EQ(tr.steps[0].sql.sql.toStdString(),
              "SELECT CF_CFOP.ID, N.NOME, S.DESCRICAO FROM \"kelba_fis.classificacao_fiscal_cfop\" CF_CFOP"
              " LEFT JOIN \"kelba_mat.natureza_operacao\" N ON CF_CFOP.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO"
              " LEFT JOIN \"kelba_fis.situacao_tributaria_ipi\" S ON CF_CFOP.CODIGO_SITUACAO_IPI = S.CODIGO_SITUACAO_IPI"
              " WHERE CF_CFOP.ID_CLASSIFICACAO_FISCAL = ?1 ORDER BY N.NOME NULLS LAST");

    // In a sub-select, with a constant condition on the outer table and nothing left in WHERE.
    const auto nested = translate("select * from (select a.x, b.y from a, b where a.x = b.x(+) and b.k(+) = 1) t", testCatalog());
    // b.k(+) = 1 also goes to ON, so rows of a without a matching b survive. Both conditions have
    // moved, so the WHERE keyword has to go as well.
    EXPECT_EQ(nested.steps[0].sql.sql.toStdString(),
              "select * from (select a.x, b.y FROM a LEFT JOIN b ON a.x = b.x AND b.k = CAST(1 AS NUMERIC)) t");
}

TEST(TranslationErrors, AreRefusedWithAClearMessage)
{
    // The messages are fragments, looked for inside the full text. Positions count from 1 in the
    // statement as it was written: the quote in "select 'open" is the eighth character. The last
    // case checks that the position still refers to the original text when the statement has an
    // outer join to rewrite.
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"select 1 from dual; delete from t", "a second statement follows ';'"},
        {"select 'open from dual", "string literal opened at position 8 is never closed"},
        {"select kelba.pkg_nada.fn from dual", "unknown package function kelba.pkg_nada.fn"},
        {"select * from table(kelba_fis.pkg_x.nada(1)) c", "unknown table function kelba_fis.pkg_x.nada"},
        {"BEGIN KELBA.PKG_NADA.PROC; END;", "unknown procedure kelba.pkg_nada.proc"},
        {"select * from a, b where a.x = b.y(+) or a.z = 1", "cannot be used with OR"},
        {"select * from a, b, c where a.x = b.y(+) + c.z(+)", "one table only"},
        {"select * from a join b on a.x = b.y where a.x = b.y(+)", "cannot be mixed with JOIN"},
        {"select b.y(+) from a, b", "only understood in a WHERE clause"},
        {"select (1 from dual", "never closed"},
        {"   ", "the statement is empty"},
        {"select * from t where a = ?", "'?' at position 27 is not a parameter marker"},
        {"select * from t where a = ?1 and b = :b", "'?' at position 27"},
        {"select * from t where a = $a", "'$' at position 27"},
        {"select * from t where a = @a", "'@' at position 27"},
        {"select * from t where a = #a", "'#' at position 27"},
        {"select * from a, b where a.x = b.x(+) and b.y = ?", "'?' at position 49"},
    };
    for (const auto& c : cases) {
        try {
            translate(c.sql, testCatalog());
            // Reached only when nothing was thrown; a translation that succeeds is the failure
            // here.
            ADD_FAILURE() << "accepted: " << c.sql;
        } catch (const db::EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << c.sql << " -> " << e.message().toStdString();
        }
    }
}

// Hostile nesting: every level costs the translation a recursion, so a limit refuses it by name.
QString nested(const char* open, int depth, const char* middle, const char* close)
{
    // Repeats the opening text depth times, then the middle, then the closing text depth times:
    // "(", 2, "1", ")" gives ((1)). An empty closing text leaves the nesting open on purpose.
    return QString::fromLatin1(open).repeated(depth) + QLatin1String(middle) + QString::fromLatin1(close).repeated(depth);
}

TEST(TranslationLimits, DeepNestingIsRefusedByNameWithoutCrashing)
{
    // 201 is the first depth refused, and 12000 would cost deep recursion if the limit were
    // checked too late. The case without closing parentheses must be refused for its depth, not
    // for being unclosed. Parentheses, CASE and IF each name themselves in the message, and the
    // outer join case shows that its rewriting respects the limit too.
    const struct {
        QString sql;
        const char* message;
    } cases[] = {
        {"select " + nested("(", 12000, "1", ")") + " from dual", "parentheses are nested deeper than 200 levels"},
        {"select " + nested("(", 201, "1", ")") + " from dual", "parentheses are nested deeper than 200 levels"},
        {"select " + nested("(", 12000, "", "") + " from dual", "parentheses are nested deeper than 200 levels"},
        {"select * from a, b where a.x = b.x(+) and a.y = " + nested("(", 12000, "1", ")"), "nested deeper than 200"},
        {"select " + nested("case when 1 = 1 then ", 12000, "1", " end") + " from dual", "CASE is nested deeper than 200 levels"},
        {"BEGIN " + nested("IF 1 = 1 THEN ", 12000, "NULL;", " END IF;") + " END;", "IF is nested deeper than 200 levels"},
    };
    for (const auto& c : cases) {
        try {
            translate(c.sql, testCatalog());
            // Only the first 80 characters are shown, as these statements run to tens of
            // thousands.
            ADD_FAILURE() << "accepted: " << c.sql.left(80).toStdString();
        } catch (const db::EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << c.sql.left(80).toStdString() << " -> " << e.message().toStdString();
        }
    }
}

TEST(TranslationLimits, NestingAtTheLimitTranslates)
{
    // With 201 refused above, 200 accepted here fixes the limit exactly. The parentheses come out
    // unchanged.
    const QString parens = nested("(", 200, "1", ")");
    EXPECT_EQ(translate("select " + parens + " from dual", testCatalog()).steps[0].sql.sql, "select " + parens + " from dual");
    // The nested b.z has no (+), so its condition stays in WHERE while the marked one moves to ON.
    // The expected text shows that the parentheses pass through the rewriting intact.
    EXPECT_EQ(translate("select a.x from a, b where a.x = b.x(+) and a.y = " + nested("(", 199, "b.z", ")"), testCatalog())
                  .steps[0].sql.sql,
              "select a.x FROM a LEFT JOIN b ON a.x = b.x WHERE a.y = " + nested("(", 199, "b.z", ")"));
    // The condition is a bare name because a comparison with a number could gain a CAST, and the
    // text could then not be looked for unchanged.
    const QString cases = nested("case when x then ", 200, "1", " end");
    EXPECT_TRUE(translate("select " + cases + " from dual", testCatalog()).steps[0].sql.sql.contains(cases));
    const auto block = translate("BEGIN " + nested("IF 1 = 1 THEN ", 200, "NULL;", " END IF;") + " END;", testCatalog());
    // Points into the block's own steps, so the block must stay alive and unchanged during the
    // walk.
    const BlockStep* step = &block.steps[0];
    // Starts on the first IF and goes down one level per turn, so 199 turns end on the 200th. The
    // assertions come before the step down, since indexing an empty branch would be undefined.
    for (int depth = 1; depth < 200; ++depth) {
        ASSERT_EQ(step->kind, BlockStep::If);
        ASSERT_EQ(step->then.size(), 1u);
        step = &step->then[0];
    }
    EXPECT_EQ(step->kind, BlockStep::If);
}

// Translating a statement sixteen times as wide as another must take about sixteen times as long.
// The fastest of a few runs in processor time is compared, and the bound sits far between linear
// (16) and quadratic (256) growth (long aliases with a common prefix make each comparison of names
// dear), so that a busy machine does not make the test fail: 67 was once seen under a load of 8.
TEST(TranslationLimits, AWideOuterJoinTranslatesInLinearTime)
{
    // Builds one driving table and the given number of outer-joined ones. Each table also adds an
    // unmarked condition with a parenthesised list, so the conditions that stay in WHERE grow
    // along with the joins.
    auto statement = [](int tables) {
        QString from = "select a.x from a";
        QString where = " where a.k = 1";
        for (int i = 0; i < tables; ++i) {
            const QString alias = QStringLiteral("classificacao_fiscal_natureza_operacao_%1").arg(i);
            from += QStringLiteral(", t ") + alias;
            where += QStringLiteral(" and a.x = %1.x(+) and a.y in (1, (2))").arg(alias);
        }
        return from + where;
    };
    // Keeps the smallest of the measured times, because other work on the machine can only add to
    // a run. std::clock counts the processor time of this process rather than elapsed time.
    auto fastest = [&](const QString& sql, int runs) {
        std::clock_t best = std::numeric_limits<std::clock_t>::max();
        for (int r = 0; r < runs; ++r) {
            const std::clock_t start = std::clock();
            translate(sql, testCatalog());
            best = std::min(best, std::clock() - start);
        }
        // At least one tick, because a run too short for the clock would measure zero and the
        // ratio below would divide by it.
        return double(std::max<std::clock_t>(best, 1));
    };
    const double small = fastest(statement(1000), 5);
    // Fewer runs than for the small statement, since each of these costs about sixteen times as
    // much.
    const double large = fastest(statement(16000), 3);
    // If the small statement takes 10 ticks, linear growth gives about 160 and a ratio of 16,
    // while quadratic growth gives 2560 and a ratio of 256, which fails.
    EXPECT_LT(large / small, 100.0) << "16 times the size took " << large / small << " times as long";
}

}  // namespace
