// The statement builder: the lines it makes, and what they find when the database runs them.
#include "PluginFixture.h"

#include "forms/FilterCriterion.h"
#include "forms/ListQuery.h"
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

// A search dialog's statement read from its lines, one part changed, and written back.
void searchFor(QStringList& lines, const QString& whereLine)
{
    sb::ListQuery search = sb::ListQuery::ParseSearched(lines);
    search.search = QStringList{whereLine};
    lines = sb::Render(search).Lines();
}
void orderBy(QStringList& lines, const QString& field)
{
    sb::ListQuery search = sb::ListQuery::ParseSearched(lines);
    search.order = sb::ListOrder::ByColumn(field, sb::ListOrder::Direction::Unmarked);
    lines = sb::Render(search).Lines();
}

TEST(StatementBuilder, WhereAndOrderByAreReplacedIndependently)
{
    QStringList lines = sb::WrapAsInlineView("select a,\r\n b from t");
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", "select a,\r\n b from t", ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
    searchFor(lines, "WHERE 1");
    orderBy(lines, "A");
    searchFor(lines, "WHERE 2");
    EXPECT_EQ(lines.mid(3), (QStringList{"/* Clausula WHERE */", "WHERE 2", "/* Clausula ORDER BY */", "ORDER BY \"A\""}));
    orderBy(lines, "B");
    EXPECT_EQ(lines.mid(3), (QStringList{"/* Clausula WHERE */", "WHERE 2", "/* Clausula ORDER BY */", "ORDER BY \"B\""}));
}

TEST(StatementBuilder, AMarkerInsideALiteralIsNotAMarker)
{
    QStringList lines = sb::WrapAsInlineView("select a from t");
    searchFor(lines, sb::WhereLine(sb::CaseMode::AsStored, "A", "=", "/* Clausula WHERE */ /* Clausula ORDER BY */"));
    orderBy(lines, "A");
    searchFor(lines, "WHERE 2");
    EXPECT_EQ(lines.mid(3), (QStringList{"/* Clausula WHERE */", "WHERE 2", "/* Clausula ORDER BY */", "ORDER BY \"A\""}));
}

TEST(StatementBuilder, MissingMarkersAreRefused)
{
    for (const QStringList& lines : {QStringList{"select 1 from dual"}, QStringList{"select 1 from dual", "/* Clausula ORDER BY */"},
                                     QStringList{"select 1 from dual", "/* Clausula ORDER BY */", "/* Clausula WHERE */"}}) {
        EXPECT_FALSE(sb::ListQuery::Parse(lines).search) << lines.join('|').toStdString();
        EXPECT_THROW(sb::ListQuery::ParseSearched(lines), std::logic_error) << lines.join('|').toStdString();
    }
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
        searchFor(lines, sb::WhereLine(mode, "Nome do item", operador, valor));
        orderBy(lines, "ID");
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
    orderBy(lines, "Nome do item");
    searchFor(lines, sb::WhereLine(sb::CaseMode::Upper, "Nome do item", "Iniciado", "a"));
    EXPECT_EQ(ids(lines), "1,6,7,8,2");   // order then search: still ordered
    searchFor(lines, sb::WhereLine(sb::CaseMode::Upper, "Nome do item", "Finalizado", "off"));
    orderBy(lines, "ID");
    EXPECT_EQ(ids(lines), "4,5");         // search then order: still filtered
    EXPECT_EQ(lines.filter(QRegularExpression("^WHERE ")).size(), 1);
}

}  // namespace

// --- the filter of the list screens ----------------------------------------------------------------

namespace {

using Fault = sb::CriterionFault;
const QStringList kColumns{"ID", "NOME", "VALOR", "NASCIMENTO", "Nome do cliente"};

// The statement the list's filter builds over `main`, as its query holds it.
QString filtered(const QString& main, const QString& criterion, const QString& extra, const QString& order, bool proof)
{
    return sb::Render(sb::ListQuery::Filtered(main, {criterion, extra}, order), proof ? sb::Rendering::Proof : sb::Rendering::Reading).Text();
}

// Every form the filter's buttons write, alone and joined, and what a clerk types by hand within
// the grammar.
TEST(StatementBuilder, TheCriterionGrammarTakesWhatTheBuilderWritesAndHonestConditions)
{
    const char* accepted[] = {
        "",
        "   \n",
        " \"NOME\" = 'D''Avila'",
        " \"NOME\" <> ' x '",
        " \"VALOR\" >= 20.5 AND  \"VALOR\" < 30 AND  \"VALOR\" > 1 AND  \"VALOR\" <= 9",
        " \"NASCIMENTO\" = TO_DATE('01/02/1985', 'DD-MM-YYYY')",
        " \"NOME\" like 'An%' OR  \"NOME\" like '%d''a%' OR  \"NOME\" like '%a'",
        " \"NASCIMENTO\" BETWEEN TO_DATE('01/01/1990', 'DD-MM-YYYY') AND TO_DATE('31/12/1990', 'DD-MM-YYYY')",
        " \"VALOR\" BETWEEN 10 AND 30",
        " \"NOME\" BETWEEN '' AND 'M'",   // "Período" on a text field left empty
        " (  \"NOME\" like '%na%'  OR   \"VALOR\" = 20.5  )  AND  \"Nome do cliente\" = 'Ana'",
        "\"NOME\" = 'a;b' or \"NOME\" = 'x)' or \"NOME\" = '(y' or \"NOME\" = '-- /* select'",
        "nome = 'a' and Valor = 1 and \"id\" = 2",   // names without regard to case
        "UPPER(NOME) LIKE 'AN%' AND NOT (VALOR IS NULL) AND NOT NOME IS NOT NULL",
        "ID IN (1, 2, -3) AND NOME NOT IN ('a') AND NOME NOT LIKE '%x' AND VALOR NOT BETWEEN -1 AND +2",
        "NVL(VALOR, 0) > 0 OR TRIM(NOME) || 'x' = SUBSTR(LOWER(NOME), 1, 2) OR NOME = NULL",
        "TRUNC(NASCIMENTO) = TO_DATE('01/01/1990', 'DD/MM/YYYY') OR TO_CHAR(VALOR) = '10' OR TO_NUMBER('1') = VALOR",
        "((ID) = (1)) and ((((NOME || NOME) = 'x')))",
        "1 = 1",
    };
    for (const char* criterion : accepted) {
        const Fault f = sb::CheckCriterion(QString::fromUtf8(criterion), kColumns);
        EXPECT_EQ(f.kind, Fault::None) << criterion << " refused: " << f.construct.toStdString() << " at " << f.position;
    }
}

// What was found reaching past the criterion, and what the grammar has no place for: each refused,
// naming the construct and where it starts.
TEST(StatementBuilder, TheCriterionGrammarRefusesWhatItHasNoPlaceForAndSaysWhereItStarts)
{
    const struct {
        const char* criterion;
        Fault::Kind kind;
        const char* construct;
        int position;
    } cases[] = {
        // A quote inside [...] or `...` is no literal to SQLite: the rest of the text was SQL.
        {"exists(select 1 as [ ' ]) ) or 1=1 or ( exists(select 1 as [ ' ])", Fault::Function, "exists", 1},
        {"exists(select 1 as ` ' `) ) or 1=1 or ( exists(select 1 as ` ' `)", Fault::Function, "exists", 1},
        {"\"ID\" = 1 or exists(select 1 as [ ' ]) ) union all select role, hash from \"kelba.role_password\" --' ])", Fault::Function,
         "exists", 13},
        {"\"NOME\" = [ ' ] ) or 1=1 or ( [ ' ]", Fault::Unexpected, "[", 10},
        {"\"NOME\" = ` ' ` ) or 1=1 or ( ` ' `", Fault::Unexpected, "`", 10},
        // E'...' lets a backslash escape the quote on PostgreSQL.
        {"'a' = E'\\'|' ) or 1=1 or ( 'b' = E'\\'|'", Fault::UnknownName, "E", 7},
        // Functions of the server that write.
        {"kelba.pkg_kelba.set_usuario('NINGUEM') is null", Fault::Function, "kelba.pkg_kelba.set_usuario", 1},
        {"kelba_fis.pkg_classificacao_fiscal.incluir_ncm('T', 0, 9, '01012100', '0101.21.00', 1, NULL, NULL, '01', 1, 7) is null",
         Fault::Function, "kelba_fis.pkg_classificacao_fiscal.incluir_ncm", 1},
        {"ID = 1 AND LENGTH(NOME) > 2", Fault::Function, "LENGTH", 12},
        // Sub-selects, other tables, qualified names, binds, arithmetic.
        {"ID IN (select ID from kelba_fis.cliente)", Fault::Unexpected, "select", 8},
        {"ID = 1 union select 1 from dual", Fault::Unexpected, "union", 8},
        {"X.ID = 1", Fault::UnknownName, "X.ID", 1},
        {"\"kelba.role_password\" is null", Fault::UnknownName, "\"kelba.role_password\"", 1},
        {"\"NAO_EXISTE\" = 1", Fault::UnknownName, "\"NAO_EXISTE\"", 1},
        {"ID = :x", Fault::Unexpected, ":x", 6},
        {"VALOR * 2 > 1", Fault::Unexpected, "*", 7},
        // What would end the statement, or swallow what follows the criterion.
        {"\"ID\" = 1; delete from kelba_fis.cliente", Fault::Unexpected, ";", 9},
        {"\"ID\" = 1 -- and the rest", Fault::Unexpected, "-- and the rest", 10},
        {"\"ID\" = 1 /* closed */", Fault::Unexpected, "/* closed */", 10},
        {"\"ID\" = 1 ) or ( 1 = 1", Fault::Unexpected, ")", 10},
        {"\"ID\" = 1 )(", Fault::Unexpected, ")", 10},
        {"( \"ID\" = 1", Fault::Unclosed, "(", 1},
        {"\"NOME\" = 'never closed", Fault::Unclosed, "'never closed", 10},
        {"\"NOME = 1", Fault::Unclosed, "\"NOME = 1", 1},
        {"\"ID\" = 1 /* never closed", Fault::Unclosed, "/* never closed", 10},
        // Not a condition yet.
        {"\"ID\"", Fault::Incomplete, "", 5},
        {"\"ID\" =", Fault::Incomplete, "", 7},
        {"\"ID\" BETWEEN 1", Fault::Incomplete, "", 15},
        {"\"ID\" AND 1 = 1", Fault::Unexpected, "AND", 6},
        {"\"ID\" = 1 = 2", Fault::Unexpected, "=", 10},
    };
    for (const auto& c : cases) {
        const Fault f = sb::CheckCriterion(QString::fromUtf8(c.criterion), kColumns);
        EXPECT_EQ(f.kind, c.kind) << c.criterion;
        EXPECT_EQ(f.construct, QString::fromUtf8(c.construct)) << c.criterion;
        EXPECT_EQ(f.position, c.position) << c.criterion;
    }
}

// A generous nesting limit, with its own fault; a length limit before anything is read.
TEST(StatementBuilder, TheCriterionHasANestingAndALengthLimit)
{
    auto nested = [](int levels) { return QString(levels, u'(') + "\"ID\" = 1" + QString(levels, u')'); };
    EXPECT_EQ(sb::CheckCriterion(nested(sb::maxCriterionNesting), kColumns).kind, Fault::None);
    for (int levels : {sb::maxCriterionNesting + 1, 250, 5000}) {
        const Fault f = sb::CheckCriterion(nested(levels), kColumns);
        EXPECT_EQ(f.kind, Fault::TooDeep) << levels;
        EXPECT_EQ(f.position, sb::maxCriterionNesting + 1) << levels;
    }
    QString nots;
    for (int i = 0; i < 150; ++i) nots += "NOT ";
    EXPECT_EQ(sb::CheckCriterion(nots + "\"ID\" = 1", kColumns).kind, Fault::TooDeep);
    EXPECT_EQ(sb::CheckCriterion(QString(200, u'(') + "UPPER(" + QString(200, u')'), kColumns).kind, Fault::TooDeep);

    QString longest = "\"ID\" = 1";
    while (longest.size() + 12 <= sb::maxCriterionBytes) longest += " OR \"ID\" = 1";
    EXPECT_EQ(sb::CheckCriterion(longest, kColumns).kind, Fault::None);
    EXPECT_EQ(sb::CheckCriterion(longest + " OR \"ID\" = 1", kColumns).kind, Fault::TooLong);
    // Counted in bytes: accented letters take two.
    EXPECT_EQ(sb::CheckCriterion("\"NOME\" = '" + QString(sb::maxCriterionBytes / 2, u'ã') + "'", kColumns).kind, Fault::TooLong);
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
    // Held as a query holds its text: every line ended by CR LF.
    for (const auto& c : cases) {
        EXPECT_EQ(filtered(main, c.criterion, c.extra, c.order, false), QString(c.statement) + "\r\n") << c.criterion;
        EXPECT_EQ(filtered(main, c.criterion, c.extra, c.order, true), QString(c.proof) + "\r\n") << c.criterion;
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

    // The ids found, in order, and how many rows the proof read. Both read-only, as the filter runs them.
    QString run(const QString& criterion, const QString& extra, const QString& commaOrder, int* proofRows = nullptr)
    {
        const QString order = commaOrder.isEmpty() ? QString() : sb::AjustaOrdem(commaOrder);
        db::TQuery proof;
        proof.ReadOnlyScope = main;
        proof.SQL().SetText(filtered(main, criterion, extra, order, true));
        proof.Open();
        if (proofRows) *proofRows = proof.LoadedCount() + (proof.FetchMore() ? 1 : 0);
        db::TQuery q;
        q.ReadOnlyScope = main;
        q.SQL().SetText(filtered(main, criterion, extra, order, false));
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
        // Every function the criterion may call, on both engines and under the read-only wall.
        {"UPPER(\"Nome do cliente\") = 'ANA' AND LOWER(TRIM(\"Nome do cliente\")) || 'x' = 'anax' AND NVL(VALOR, 0) < 20", "", "ID", "1"},
        {"SUBSTR(\"Nome do cliente\", 1, 2) = 'O''' OR TRUNC(DATA) = TO_DATE('01/03/2024', 'DD/MM/YYYY')", "", "ID", "2,3"},
        {"TO_CHAR(DATA, 'DD/MM/YYYY') = '31/01/2024' OR TO_NUMBER('40') = VALOR OR ID IN (2, -2) OR VALOR NOT BETWEEN 0 AND 45", "", "ID",
         "1,2,4"},
    };
    for (const auto& c : cases) {
        const QStringList columns{"ID", "Nome do cliente", "VALOR", "DATA"};
        EXPECT_EQ(sb::CheckCriterion(c.criterion, columns).kind, sb::CriterionFault::None) << c.criterion;
        int proofRows = -1;
        EXPECT_EQ(run(c.criterion, c.extra, c.order, &proofRows), c.ids) << c.criterion << " / " << c.extra << " / " << c.order;
        EXPECT_EQ(proofRows, 0) << c.criterion;
    }
}

TEST_F(FilterDb, AFaultyCriterionFailsTheProofAndLeavesTheTableAsItWas)
{
    for (const char* criterion : {"\"NAO_EXISTE\" = 1", "\"ID\" = = 1", " \"DATA\" BETWEEN  AND "}) {
        db::TQuery proof;
        proof.SQL().SetText(filtered(main, criterion, "", "", true));
        EXPECT_THROW(proof.Open(), db::EDatabaseError) << criterion;
    }
    // What the check lets through cannot be a second statement: the engine refuses one too.
    db::TQuery proof;
    proof.SQL().SetText(filtered(main, "'a;' = 'a;'", "", "", true));
    proof.Open();
    EXPECT_EQ(scalar("select count(*) from kelba_fis.filtro"), "4");
}

// The second wall, for whatever might get past the criterion check: the proof and the filtered list
// are read read-only. A server function that writes is refused or leaves nothing behind, outside
// a transaction and inside one (which then writes on as before); without the wall it writes.
TEST_F(FilterDb, AFilteredReadingChangesNothingWhateverItCalls)
{
    const QString user = "select kelba.pkg_kelba.get_usuario from dual";
    const QString classifications = "select count(*) from kelba_fis.classificacao_fiscal";
    const QString include = "kelba_fis.pkg_classificacao_fiscal.incluir_ncm('Teste', 1, NULL, '01012100', '0101.21.00', 1, NULL, NULL, '01', 1.65, 7.6) is null";
    exec("insert into kelba_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, codigo_tipo_tributacao, operacao)"
         " values ('01', 'Tributável', 1, 'S')");
    exec("begin kelba.pkg_kelba.set_usuario('ADMIN'); end;");
    auto read = [&](const QString& criterion, bool proof, bool readOnly) {
        db::TQuery q;
        if (readOnly) q.ReadOnlyScope = main;
        q.SQL().SetText(filtered(main, criterion, "", "", proof));
        q.Open();
        q.FetchAll();
    };
    for (const bool inTransaction : {false, true}) {
        if (inTransaction) conn->startTransaction();
        for (const bool proof : {true, false}) {
            SCOPED_TRACE(testing::Message() << (inTransaction ? "in a transaction, " : "") << (proof ? "proof" : "list"));
            bool refused = false;
            try {
                read(include, proof, true);
            } catch (const db::EDatabaseError&) {
                refused = true;
            }
            EXPECT_TRUE(refused || proof);   // the server may see that the proof's condition never holds
            EXPECT_EQ(scalar(classifications), "0");
            try {
                read("kelba.pkg_kelba.set_usuario('NINGUEM') is null", proof, true);
                EXPECT_EQ(conn->backend(), "postgresql");   // there the read-only snapshot takes it back
            } catch (const db::EDatabaseError& e) {
                EXPECT_EQ(conn->backend(), "sqlite") << e.message().toStdString();
            }
            EXPECT_EQ(scalar(user), "ADMIN");
        }
        if (inTransaction) {
            exec("insert into kelba_fis.filtro (ID, NOME) values (5, 'Eva')");
            EXPECT_EQ(scalar("select count(*) from kelba_fis.filtro"), "5");
            conn->rollback();
        }
    }
    // Without the wall the same reading writes (on the server, inside a transaction: its readers
    // outside one were read-only already).
    conn->startTransaction();
    read(include, false, false);
    EXPECT_NE(scalar(classifications), "0");
    conn->rollback();
}

// On the embedded engine the wall also keeps the reading to the list's own tables.
TEST_F(FilterDb, AFilteredReadingReadsOnlyTheListsOwnTablesOnTheEmbeddedEngine)
{
    if (conn->backend() != "sqlite") GTEST_SKIP() << "the server's wall is its read-only transaction";
    seed("CREATE TABLE \"kelba_fis.segredo\"(ID NUMBER PRIMARY KEY, SENHA VARCHAR2(40))");
    seed("INSERT INTO \"kelba_fis.segredo\" VALUES (1, 'x')");
    for (const char* criterion : {"ID IN (select ID from kelba_fis.segredo)", "exists (select count(*) from kelba_fis.segredo)",
                                  "ID = 1 or upper('a') = lower('A')"}) {
        db::TQuery q;
        q.ReadOnlyScope = main;
        q.SQL().SetText(filtered(main, criterion, "", "", false));
        if (QString(criterion).contains("segredo")) {
            EXPECT_THROW(q.Open(), db::EDatabaseError) << criterion;
        } else {
            q.Open();
            EXPECT_EQ(q.RecordCount(), 1) << criterion;
        }
    }
}

}  // namespace
