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
        conn->execNative("CREATE TABLE \"kelba_fis.busca\"(ID NUMBER PRIMARY KEY, NOME VARCHAR2(40))");
        conn->execNative("INSERT INTO \"kelba_fis.busca\" VALUES (1, 'Ação'), (2, 'ação básica'), (3, 'O''Brien'), (4, '50% off'),"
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
