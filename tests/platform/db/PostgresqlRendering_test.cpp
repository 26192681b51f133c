// The host's constructs as the PostgreSQL engine gets them, one row per construct.
#include "db/Exceptions.h"
#include "db/dialect/Translator.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

using namespace db::dialect;

namespace {

// Feeds Oracle statements to the translator with the PostgreSQL renderer and compares the SQL text
// that comes out, without a server. The catalogue built here stands in for the schema: the
// translator asks it whether a dotted name is a function or a table function, which decides
// between a call such as kelba.pkg_kelba__get_empresa() and a plain name. Single statements run as
// table rows through one parameterised test; blocks and sequence use have tests of their own. The
// last test runs a folder of statements through both renderers and compares the structure of the
// results instead of their text.
Catalog serverCatalog()
{
    const QStringList functions{"kelba.pkg_kelba.get_empresa", "kelba.pkg_kelba.set_empresa", "kelba.so_numero"};
    // The lambda holds its own copy of the list, because the catalogue is used after this function
    // has returned. The lookup is case-sensitive and the names are in lower case, so
    // KELBA.PKG_KELBA.Get_Empresa is found only if the translator lowers it before asking.
    return {[functions](const QString& n) { return functions.contains(n); },
            [](const QString& n) { return n == QLatin1String("kelba_fis.pkg_cest_ncm_permitido.ppl_cest_divergente"); }};
}

struct Row {
    const char* oracle;
    const char* postgresql;
};

class PostgresqlRendering : public ::testing::TestWithParam<Row> {};

TEST_P(PostgresqlRendering, Construct)
{
    // The third argument names the parameters to be treated as numbers. With "n" in it, cst = :n
    // becomes cst = CAST($1 AS NUMERIC), while :x, which is not listed, stays a bare $1.
    const auto tr = translate(QString::fromUtf8(GetParam().oracle), serverCatalog(), {"n"}, postgresqlRenderer());
    // An assertion rather than an expectation, since the next line indexes the first step.
    ASSERT_EQ(tr.steps.size(), 1u);
    EXPECT_EQ(tr.steps[0].sql.sql.toStdString(), GetParam().postgresql);
}

// Texts are compared exactly, spaces and letter case included. Decode needs IS NOT DISTINCT FROM
// because = against null is never true, so decode(x, null, 'nada', 'outro') would always give
// 'outro'. An empty literal becomes NULL, as Oracle treats it. In 1+2||'a' the sum gets its own
// parentheses, as Oracle reads the two operators from left to right.
INSTANTIATE_TEST_SUITE_P(
    Constructs, PostgresqlRendering,
    ::testing::Values(
        Row{"select c.id from KELBA_FIS.CLASSIFICACAO_FISCAL c", "select c.id from kelba_fis.classificacao_fiscal c"},
        Row{"select KELBA.PKG_KELBA.Get_Empresa e from dual", "select kelba.pkg_kelba__get_empresa() e from dual"},
        Row{"select kelba.so_numero(x) from t", "select kelba.so_numero(x) from t"},
        Row{"select c.* from table(kelba_fis.pkg_cest_ncm_permitido.ppl_cest_divergente(:ncm, :todos)) c",
            "select c.* from kelba_fis.pkg_cest_ncm_permitido__ppl_cest_divergente($1, $2) c"},
        Row{"select KELBA_FIS.SQ_ITEM.NEXTVAL from dual", "select nextval('kelba_fis.sq_item') from dual"},
        // Each place of a parameter gets its own bind: the server gives each place its own type.
        Row{"update t set a = :x where b = :x and c = :OLD_C", "update t set a = $1 where b = $2 and c = $3"},
        Row{"select sysdate, a from t where d < sysdate", "select $1, a from t where d < $2"},
        Row{"select * from t where a = ''", "select * from t where a = NULL"},
        Row{"select 1+2||'a' x from dual", "select erp_oracle.ora_concat((1 + 2), 'a') x from dual"},
        Row{"select decode(x, null, 'nada', 'outro') from t",
            "select CASE WHEN (x) IS NOT DISTINCT FROM (null) THEN 'nada' ELSE 'outro' END from t"},
        Row{"select SUBSTR(a, 0, 2), Trunc(d), to_char(d, 'DD/MM/YYYY'), upper(a) from t",
            "select erp_oracle.substr(a, 0, 2), erp_oracle.trunc(d), erp_oracle.to_char(d, 'DD/MM/YYYY'), upper(a) from t"},
        Row{"select 1 from t where cst = :n and c = 1", "select 1 from t where cst = CAST($1 AS NUMERIC) and c = CAST(1 AS NUMERIC)"},
        Row{"select a from t order by a desc", "select a from t order by a desc NULLS FIRST"},
        Row{"select nvl(a, 0) from t", "select erp_oracle.nvl(a, 0) from t"},
        Row{"SET ROLE KELBA_USER IDENTIFIED BY segredo", "select kelba.set_role($1, $2)"},
        Row{"delete kelba.kelba_session where x = 1", "delete FROM kelba.kelba_session where x = CAST(1 AS NUMERIC)"},
        // A subquery in FROM may go unnamed in Oracle; the server wants a name.
        Row{"SELECT * FROM (\n select a from t\n)\n/* Clausula WHERE */", "SELECT * FROM (\n select a from t\n) AS erp_derived_1\n/* Clausula WHERE */"},
        Row{"select * from (select a from t) join (select b from u) on a = b order by a",
            "select * from (select a from t) AS erp_derived_1 join (select b from u) AS erp_derived_2 on a = b order by a NULLS LAST"},
        Row{"select x.a from (select a from t) x where x.a in (select a from u)",
            "select x.a from (select a from t) x where x.a in (select a from u)"},
        // A quoted column in upper case is Oracle's spelling of an unquoted one; aliases keep theirs.
        Row{"select * from (select uf \"UF\", nome AS \"NOME\", codigo_cest from t) order by \"CODIGO_CEST\" asc, \"UF\", T.\"NOME\"",
            "select * from (select uf \"UF\", nome AS \"NOME\", codigo_cest from t) AS erp_derived_1 order by \"codigo_cest\" asc NULLS LAST, "
            "\"UF\" NULLS LAST, T.\"NOME\" NULLS LAST"},
        Row{"select c.codigo_cest \"Código CEST\", c.\"DESCRICAO\" from t c", "select c.codigo_cest \"Código CEST\", c.\"descricao\" from t c"},
        // ROWID is the row's place; a select list's item keeps the name ROWID, nothing else is named.
        Row{"SELECT ROWID, CODIGO FROM t WHERE ROWID = :r", "SELECT ctid::text AS ROWID, CODIGO FROM t WHERE ctid::text = $1"},
        Row{"select distinct a, c.rowid from t c order by c.rowid", "select distinct a, c.ctid::text AS rowid from t c order by c.ctid::text NULLS LAST"},
        Row{"select nvl(x, rowid), case when a = 1 then 2 end, rowid || 'x' from t",
            "select erp_oracle.nvl(x, ctid::text), case when a = CAST(1 AS NUMERIC) then 2 end, erp_oracle.ora_concat(ctid::text, 'x') from t"},
        Row{"select (select max(b) from u), rowid from t where a in (1, rowid)",
            "select (select max(b) from u), ctid::text AS rowid from t where a in (1, ctid::text)"}));

TEST(PostgresqlRendering, ABlockCallsTheRoutinesByTheirServerNames)
{
    // The block becomes two steps, each a SELECT of its own, and numbering starts again in each:
    // :empresa is $1 in the first and :x is $1 in the second. The condition is rendered as a query
    // giving 1 or 0.
    const auto tr = translate("BEGIN KELBA.PKG_KELBA.SET_EMPRESA(:empresa); IF :x IS NOT NULL THEN NULL; END IF; END;",
                              serverCatalog(), {}, postgresqlRenderer());
    ASSERT_EQ(tr.steps.size(), 2u);
    EXPECT_EQ(tr.steps[0].sql.sql, "SELECT kelba.pkg_kelba__set_empresa($1)");
    EXPECT_EQ(tr.steps[1].sql.sql, "SELECT CASE WHEN $1 IS NOT NULL THEN 1 ELSE 0 END");
}

TEST(PostgresqlRendering, ASequenceTakenInTheStatementMakesItAWriter)
{
    // Here nextval stays inside the SQL, so running the SELECT advances the sequence. The flag is
    // how the caller learns that a statement which looks like a read also writes.
    EXPECT_TRUE(translate("select kelba.sq.nextval from dual", serverCatalog(), {}, postgresqlRenderer()).steps[0].sql.takesSequenceValues);
    EXPECT_FALSE(translate("select 1 from dual", serverCatalog(), {}, postgresqlRenderer()).steps[0].sql.takesSequenceValues);
}

}  // namespace

// Both engines get the same constructs: the fuzzer's corpus is refused by both or translated by both
// into steps with the same parameters (sequence values aside, which only the embedded engine binds).
TEST(PostgresqlRendering, FindsTheSameConstructsAsTheEmbeddedEngine)
{
    // Reduces a translation to text that does not depend on the engine's SQL: the parameter names,
    // then for each step its kind, its binds and the sizes of its two branches. A step of kind 0
    // with no binds and no branches reads "0::0/0".
    auto shape = [](const Translation& t) {
        QStringList out{t.paramNames.join(',')};
        for (const BlockStep& step : t.steps) {
            QStringList binds;
            for (const BindSource& b : step.sql.binds)
                if (b.kind != BindSource::NextValue) binds << QString::number(b.kind) + b.name + b.literal.toString();
            out << QString::number(step.kind) + ':' + binds.join(',') + ':' + QString::number(step.then.size()) + '/' +
                       QString::number(step.otherwise.size());
        }
        return out.join(';');
    };
    const QDir corpus(QStringLiteral(ERP_FUZZ_CORPUS_DIR));
    for (const QString& name : corpus.entryList(QDir::Files, QDir::Name)) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString sql = QString::fromUtf8(file.readAll());
        // Each result stays empty when its translation is refused, so two refusals compare equal
        // and a refusal by one engine alone fails. Another type of exception is not caught and
        // fails the test.
        std::optional<QString> embedded, server;
        try { embedded = shape(translate(sql, serverCatalog())); } catch (const db::EDatabaseError&) {}
        try { server = shape(translate(sql, serverCatalog(), {}, postgresqlRenderer())); } catch (const db::EDatabaseError&) {}
        EXPECT_EQ(embedded, server) << name.toStdString();
    }
}
