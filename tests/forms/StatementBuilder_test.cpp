// The statement builder: the lines it makes, and what they find when the database runs them.
#include "PluginFixture.h"

#include "forms/StatementBuilder.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

namespace sb = StatementBuilder;

struct PredicadoCase {
    const char* operador;
    const char* valor;
    const char* expected;
};

TEST(StatementBuilder, PredicadoWritesTheValueAsOneTrimmedLiteral)
{
    const PredicadoCase cases[] = {
        {"Contendo", "abc", "LIKE '%abc%' "},
        {"Iniciado", " abc ", "LIKE 'abc%' "},
        {"Finalizado", "abc", "LIKE '%abc' "},
        {"=", "O'Brien", "= 'O''Brien' "},
        {"<>", "", "<> '' "},
        {"<=", "10", "<= '10' "},
        {"Contendo", "a'' or ''1''=''1", "LIKE '%a'''' or ''''1''''=''''1%' "},
        {"Contendo", "50%_x", "LIKE '%50%_x%' "},
    };
    for (const PredicadoCase& c : cases) EXPECT_EQ(sb::Predicado(c.operador, c.valor), c.expected) << c.operador << " " << c.valor;
}

TEST(StatementBuilder, PredicadoRefusesAnOperatorOutsideTheLists)
{
    for (const char* op : {"", "contendo", "= 1 OR 1 =", "LIKE"}) EXPECT_THROW(sb::Predicado(op, "x"), std::invalid_argument) << op;
}

TEST(StatementBuilder, WhereLineQuotesTheColumnAndCasesTheValue)
{
    EXPECT_EQ(sb::WhereLine(sb::CaseMode::Upper, "Descrição", "Iniciado", "ção"), "WHERE Upper(\"Descrição\") LIKE 'ÇÃO%' ");
    EXPECT_EQ(sb::WhereLine(sb::CaseMode::Lower, "A\"B", "=", "XY"), "WHERE Lower(\"A\"\"B\") = 'xy' ");
    EXPECT_EQ(sb::WhereLine(sb::CaseMode::AsStored, "CODIGO", ">", "Ab"), "WHERE \"CODIGO\" > 'Ab' ");
}

TEST(StatementBuilder, WhereAndOrderByAreReplacedIndependently)
{
    QStringList lines = sb::WrapAsInlineView("select a,\r\n b from t");
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", "select a,\r\n b from t", ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
    sb::ReplaceWhere(lines, "WHERE 1");
    sb::ReplaceOrderBy(lines, "ORDER BY \"A\"");
    sb::ReplaceWhere(lines, "WHERE 2");
    EXPECT_EQ(lines.mid(3), (QStringList{"/* Clausula WHERE */", "WHERE 2", "/* Clausula ORDER BY */", "ORDER BY \"A\""}));
    sb::ReplaceOrderBy(lines, "ORDER BY \"B\"");
    EXPECT_EQ(lines.mid(3), (QStringList{"/* Clausula WHERE */", "WHERE 2", "/* Clausula ORDER BY */", "ORDER BY \"B\""}));
}

TEST(StatementBuilder, AMarkerInsideALiteralIsNotAMarker)
{
    QStringList lines = sb::WrapAsInlineView("select a from t");
    sb::ReplaceWhere(lines, sb::WhereLine(sb::CaseMode::AsStored, "A", "=", "/* Clausula WHERE */ /* Clausula ORDER BY */"));
    sb::ReplaceOrderBy(lines, "ORDER BY \"A\"");
    sb::ReplaceWhere(lines, "WHERE 2");
    EXPECT_EQ(lines.mid(3), (QStringList{"/* Clausula WHERE */", "WHERE 2", "/* Clausula ORDER BY */", "ORDER BY \"A\""}));
}

TEST(StatementBuilder, MissingMarkersAreRefused)
{
    QStringList lines{"select 1 from dual"};
    EXPECT_EQ(sb::LastMarkerLine(lines, sb::WhereMarker), -1);
    EXPECT_THROW(sb::ReplaceWhere(lines, "WHERE 1"), std::logic_error);
    EXPECT_THROW(sb::ReplaceOrderBy(lines, "ORDER BY 1"), std::logic_error);
}

// --- against the database ------------------------------------------------------------------------

class StatementBuilderDb : public PluginTest {
protected:
    StatementBuilderDb()
    {
        seed("CREATE TABLE \"kelba_fis.busca\"(ID NUMBER PRIMARY KEY, NOME VARCHAR2(40))");
        seed("INSERT INTO \"kelba_fis.busca\" VALUES (1, 'Ação'), (2, 'ação básica'), (3, 'O''Brien'), (4, '50% off'),"
             " (5, '500 off'), (6, 'a--b'), (7, 'a_b'), (8, 'axb'), (9, 'custa ? :x $1 @y'), (10, NULL), (11, 'Final')");
    }

    // The ids the search finds, in the statement's order.
    QString ids(const QStringList& lines)
    {
        db::TQuery q;
        q.SQL().SetLines(lines);
        q.Open();
        QStringList found;
        for (q.First(); !q.Eof(); q.Next()) found << q.FieldByName("ID").AsString();
        return found.join(',');
    }
    QStringList search(sb::CaseMode mode, const char* operador, const QString& valor)
    {
        QStringList lines = sb::WrapAsInlineView("select id \"ID\", nome \"Nome do item\" from kelba_fis.busca");
        sb::ReplaceWhere(lines, sb::WhereLine(mode, "Nome do item", operador, valor));
        sb::ReplaceOrderBy(lines, "ORDER BY " + sb::QuotedName("ID"));
        return lines;
    }
};

struct SearchCase {
    sb::CaseMode mode;
    const char* operador;
    const char* valor;
    const char* ids;
};

TEST_F(StatementBuilderDb, EachOperatorAndCaseModeFindsWhatItSays)
{
    const SearchCase cases[] = {
        {sb::CaseMode::Upper, "Contendo", "ação", "1,2"},
        {sb::CaseMode::Lower, "Contendo", "AÇÃO", "1,2"},
        {sb::CaseMode::AsStored, "Contendo", "ação", "2"},
        {sb::CaseMode::Upper, "Iniciado", "a", "1,2,6,7,8"},
        {sb::CaseMode::Upper, "Finalizado", "OFF", "4,5"},
        {sb::CaseMode::AsStored, "=", "Final", "11"},
        {sb::CaseMode::AsStored, "<", "B", "1,4,5"},
        {sb::CaseMode::AsStored, ">=", "a_b", "2,7,8,9"},
        {sb::CaseMode::AsStored, "<>", "Final", "1,2,3,4,5,6,7,8,9"},
        {sb::CaseMode::Upper, "=", "", ""},                          // an empty text is null: nothing equals it
        {sb::CaseMode::Upper, "Contendo", "", "1,2,3,4,5,6,7,8,9,11"},   // every row whose column is not null
        {sb::CaseMode::AsStored, "Contendo", "O'Brien", "3"},
        {sb::CaseMode::AsStored, "Contendo", "'", "3"},
        {sb::CaseMode::AsStored, "Contendo", "--", "6"},
        {sb::CaseMode::AsStored, "Iniciado", "50%", "4,5"},          // % keeps its LIKE meaning
        {sb::CaseMode::AsStored, "=", "a_b", "7"},
        {sb::CaseMode::AsStored, "Contendo", "a_b", "7,8"},           // so does _
        {sb::CaseMode::AsStored, "Contendo", "?", "9"},
        {sb::CaseMode::AsStored, "Contendo", ":x", "9"},
        {sb::CaseMode::AsStored, "Contendo", "$1", "9"},
        {sb::CaseMode::AsStored, "Contendo", "@y", "9"},
        {sb::CaseMode::AsStored, "Contendo", "' or 1=1 --", ""},
        {sb::CaseMode::AsStored, "=", "x'; delete from kelba_fis.busca; --", ""},
    };
    for (const SearchCase& c : cases) {
        const QStringList lines = search(c.mode, c.operador, c.valor);
        try {
            EXPECT_EQ(ids(lines), c.ids) << c.operador << " [" << c.valor << "]\n" << lines.join('\n').toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.operador << " [" << c.valor << "]: " << ui::ExceptionMessage(e).toStdString();
        }
    }
    EXPECT_EQ(scalar("select count(*) from kelba_fis.busca"), "11");
}

TEST_F(StatementBuilderDb, SearchAndOrderingKeepEachOther)
{
    QStringList lines = sb::WrapAsInlineView("select id \"ID\", nome \"Nome do item\" from kelba_fis.busca");
    sb::ReplaceOrderBy(lines, "ORDER BY \"Nome do item\"");
    sb::ReplaceWhere(lines, sb::WhereLine(sb::CaseMode::Upper, "Nome do item", "Iniciado", "a"));
    EXPECT_EQ(ids(lines), "1,6,7,8,2");   // order then search: still ordered
    sb::ReplaceWhere(lines, sb::WhereLine(sb::CaseMode::Upper, "Nome do item", "Finalizado", "off"));
    sb::ReplaceOrderBy(lines, "ORDER BY \"ID\"");
    EXPECT_EQ(ids(lines), "4,5");         // search then order: still filtered
    EXPECT_EQ(lines.filter(QRegularExpression("^WHERE ")).size(), 1);
}

}  // namespace

// --- the filter of the list screens ----------------------------------------------------------------

namespace {

struct CriterionCase {
    const char* criterion;
    sb::CriterionFault fault;
};

TEST(StatementBuilder, ACriterionMustStayOneConditionInsideItsParentheses)
{
    using F = sb::CriterionFault;
    const CriterionCase cases[] = {
        {"", F::None},
        {" \"CODIGO\" = 1 AND ( \"NOME\" like 'a%' OR \"NOME\" like 'b%' ) ", F::None},
        {"\"NOME\" = 'a;b' or \"NOME\" = 'x)' or \"NOME\" = '(y'", F::None},   // inside literals nothing counts
        {"\"A;B\" = 1 and \"C(\" = 2 and \"D--\" = 3", F::None},              // nor inside quoted names
        {"\"NOME\" = 'it''s (' and \"ID\" > 0", F::None},                    // a doubled quote stays inside
        {"\"NOME\" = '/* x */' or \"NOME\" = '-- y'", F::None},
        {"1=1; delete from kelba_fis.filtro", F::Semicolon},
        {"1=1;", F::Semicolon},
        {"(\"ID\" = 1", F::Parentheses},
        {"\"ID\" = 1) or (1 = 1", F::Parentheses},                           // would take the extra condition out
        {"\"ID\" = 1 )(", F::Parentheses},
        {"\"ID\" = 1 --", F::Comment},
        {"\"ID\" = 1 -- and the rest\n or \"ID\" = 2", F::Comment},
        {"\"ID\" = 1 /* closed */", F::Comment},
        {"\"ID\" = 1 /* never closed", F::Unclosed},
        {"\"NOME\" = 'never closed", F::Unclosed},
        {"\"NOME = 1", F::Unclosed},
    };
    for (const CriterionCase& c : cases) EXPECT_EQ(sb::CheckCriterion(c.criterion), c.fault) << c.criterion;
}

TEST(StatementBuilder, TheFilteredStatementAndItsProof)
{
    const QString main = "select ID from t\r\n";
    const struct {
        const char* criterion;
        const char* extra;
        const char* order;
        const char* statement;
        const char* proof;
    } cases[] = {
        {"", " ", "", "SELECT * FROM ( select ID from t\r\n) X", "SELECT * FROM ( select ID from t\r\n) X where 1 = 0"},
        {"  ", "ID < 3", "", "SELECT * FROM ( select ID from t\r\n) X where (ID < 3)",
         "SELECT * FROM ( select ID from t\r\n) X where (ID < 3) and 1 = 0"},
        {" \"ID\" = 1 OR \"ID\" = 2", "", "", "SELECT * FROM ( select ID from t\r\n) X where ( \"ID\" = 1 OR \"ID\" = 2)",
         "SELECT * FROM ( select ID from t\r\n) X where ( \"ID\" = 1 OR \"ID\" = 2) and 1 = 0"},
        {"a = 1 OR a = 2", "b = 3", "\"NOME\" desc",
         "SELECT * FROM ( select ID from t\r\n) X where (a = 1 OR a = 2) AND (b = 3)\r\n/* Clausula ORDER BY */\r\n order by \"NOME\" desc",
         "SELECT * FROM ( select ID from t\r\n) X where (a = 1 OR a = 2) AND (b = 3) and 1 = 0\r\n/* Clausula ORDER BY */\r\n order by \"NOME\" desc"},
    };
    for (const auto& c : cases) {
        const QString combination = sb::Combination(c.criterion, c.extra);
        EXPECT_EQ(sb::FilteredStatement(main, combination, c.order, false), c.statement) << c.criterion;
        EXPECT_EQ(sb::FilteredStatement(main, combination, c.order, true), c.proof) << c.criterion;
    }
}

TEST(StatementBuilder, AjustaOrdemQuotesTheNameAloneBeforeDesc)
{
    const struct {
        const char* commaText;
        const char* orderBy;
    } cases[] = {
        {"CODIGO", "CODIGO"},
        {"CODIGO,\"NOME desc\"", "CODIGO,\"NOME\" desc"},
        {"\"NOME DESC\",\"Nome do item desc\",\"Nome do item\"", "\"NOME\" DESC,\"Nome do item\" desc,\"Nome do item\""},
        {"\"A\"\"B desc\"", "\"A\"\"B\" desc"},
        {"DESCRICAO", "DESCRICAO"},
    };
    for (const auto& c : cases) EXPECT_EQ(sb::AjustaOrdem(c.commaText), c.orderBy) << c.commaText;
}

// The filter run against the database: what each statement finds, and what its proof reads.
class FilterDb : public PluginTest {
protected:
    FilterDb()
    {
        seed("CREATE TABLE \"kelba_fis.filtro\"(ID NUMBER PRIMARY KEY, NOME VARCHAR2(40), VALOR NUMBER(10,2), DATA DATE)");
        seed("INSERT INTO \"kelba_fis.filtro\" VALUES (1, 'Ana', 10, '2024-01-31 00:00:00'), (2, 'O''Brien', 20.5, '2024-02-29 00:00:00'),"
             " (3, 'Bia', 30, '2024-03-01 00:00:00'), (4, 'Ana', 40, NULL)");
    }
    const QString main = "select ID, NOME \"Nome do cliente\", VALOR, DATA from kelba_fis.filtro\r\n";

    // The ids found, in order, and how many rows the proof read.
    QString run(const QString& criterion, const QString& extra, const QString& commaOrder, int* proofRows = nullptr)
    {
        const QString combination = sb::Combination(criterion, extra);
        const QString order = commaOrder.isEmpty() ? QString() : sb::AjustaOrdem(commaOrder);
        db::TQuery proof;
        proof.SQL().SetText(sb::FilteredStatement(main, combination, order, true));
        proof.Open();
        if (proofRows) *proofRows = proof.LoadedCount() + (proof.FetchMore() ? 1 : 0);
        db::TQuery q;
        q.SQL().SetText(sb::FilteredStatement(main, combination, order, false));
        q.Open();
        QStringList ids;
        for (q.First(); !q.Eof(); q.Next()) ids << q.FieldByName("ID").AsString();
        return ids.join(',');
    }
};

TEST_F(FilterDb, EachFilterFindsWhatItSaysAndItsProofReadsNothing)
{
    const struct {
        const char* criterion;
        const char* extra;
        const char* order;
        const char* ids;
    } cases[] = {
        {"", "", "", "1,2,3,4"},
        {"", "ID > 2", "", "3,4"},                                              // the extra condition alone
        {" \"Nome do cliente\" = 'Ana'", "ID > 1", "", "4"},
        {" \"Nome do cliente\" = 'O''Brien'", "", "", "2"},                     // a typed quote, doubled
        {" \"VALOR\" >= 20.5", "", "", "2,3,4"},                                 // a number as typed
        {" \"DATA\" = TO_DATE('29/02/2024', 'DD-MM-YYYY')", "", "", "2"},
        {" \"DATA\" BETWEEN TO_DATE('31/01/2024', 'DD-MM-YYYY') AND TO_DATE('29/02/2024', 'DD-MM-YYYY')", "", "", "1,2"},
        {" \"Nome do cliente\" like 'A%' OR \"ID\" = 3", "", "\"Nome do cliente desc\",ID", "3,1,4"},
        {"", "", "\"Nome do cliente\",\"ID desc\"", "4,1,3,2"},
        {" \"Nome do cliente\" like '%a'", "", "ID", "1,3,4"},
    };
    for (const auto& c : cases) {
        int proofRows = -1;
        EXPECT_EQ(run(c.criterion, c.extra, c.order, &proofRows), c.ids) << c.criterion << " / " << c.extra << " / " << c.order;
        EXPECT_EQ(proofRows, 0) << c.criterion;
    }
}

TEST_F(FilterDb, AFaultyCriterionFailsTheProofAndLeavesTheTableAsItWas)
{
    for (const char* criterion : {"\"NAO_EXISTE\" = 1", "\"ID\" = = 1", " \"DATA\" BETWEEN  AND "}) {
        db::TQuery proof;
        proof.SQL().SetText(sb::FilteredStatement(main, sb::Combination(criterion, ""), "", true));
        EXPECT_THROW(proof.Open(), db::EDatabaseError) << criterion;
    }
    // What the check lets through cannot be a second statement: the engine refuses one too.
    db::TQuery proof;
    proof.SQL().SetText(sb::FilteredStatement(main, sb::Combination("'a;' = 'a;'", ""), "", true));
    proof.Open();
    EXPECT_EQ(scalar("select count(*) from kelba_fis.filtro"), "4");
}

}  // namespace
