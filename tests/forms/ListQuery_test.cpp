// The list's statement as one value: what it renders to, what it reads back from lines a caller
// wrote, and what the rendered statement finds in the database.
#include "PluginFixture.h"

#include "db/TQuery.h"
#include "forms/ListQuery.h"

#include <functional>

namespace {

namespace sb = StatementBuilder;
using Direction = sb::ListOrder::Direction;

const QString kMarker = "/* Clausula ORDER BY */";
const QString kMain = "select ID, NOME from kelba_fis.lista where GRUPO = :GRUPO\r\n";

QString describe(const std::vector<sb::BoundValue>& parameters)
{
    QStringList out;
    for (const sb::BoundValue& p : parameters) out << p.name + "=" + p.value.toString();
    return out.join(',');
}

// Each way a screen changes the value, and the lines and parameters it renders to. The criterion
// is the user's text as the grammar took it: it goes inside the parentheses as written, its own
// literals (quotes doubled, % kept for LIKE) included; the list's parameters travel bound.
TEST(ListQuery, EachValueRendersItsLinesAndParameters)
{
    const std::vector<sb::BoundValue> grupo{{"GRUPO", db::TFieldType::Integer, 7}};
    const struct {
        const char* what;
        std::function<sb::ListQuery()> value;
        QStringList lines;
        const char* parameters;
    } cases[] = {
        {"filter only", [&] { return sb::ListQuery::Filtered(kMain, {" \"ID\" > 2", ""}, "", grupo); },
         {"SELECT * FROM ( select ID, NOME from kelba_fis.lista where GRUPO = :GRUPO", ") X where ( \"ID\" > 2)"}, "GRUPO=7"},
        {"extra condition only", [&] { return sb::ListQuery::Filtered(kMain, {"  ", "ID <> 9"}, "", grupo); },
         {"SELECT * FROM ( select ID, NOME from kelba_fis.lista where GRUPO = :GRUPO", ") X where (ID <> 9)"}, "GRUPO=7"},
        {"order only, from the filter", [&] { return sb::ListQuery::Filtered(kMain, {"", ""}, "ID,\"NOME\" desc", grupo); },
         {"SELECT * FROM ( select ID, NOME from kelba_fis.lista where GRUPO = :GRUPO", ") X", kMarker, " order by ID,\"NOME\" desc"}, "GRUPO=7"},
        {"order only, by a title",
         [&] {
             sb::ListQuery list = sb::ListQuery::Parse({"select ID, NOME", "  from kelba_fis.lista"});
             list.OrderByColumn("NOME", Direction::Ascending);
             return list;
         },
         {"SELECT * FROM (select ID, NOME", "  from kelba_fis.lista", ") X", kMarker, "ORDER BY \"NOME\" ASC /* ORDER ASC */"}, ""},
        {"all three", [&] { return sb::ListQuery::Filtered(kMain, {"\"ID\" > 2", "ID <> 9"}, "\"NOME\" desc", grupo); },
         {"SELECT * FROM ( select ID, NOME from kelba_fis.lista where GRUPO = :GRUPO", ") X where (\"ID\" > 2) AND (ID <> 9)", kMarker,
          " order by \"NOME\" desc"},
         "GRUPO=7"},
        {"cleared", [&] { return sb::ListQuery::Filtered(kMain, {"", " "}, "", grupo); },
         {"SELECT * FROM ( select ID, NOME from kelba_fis.lista where GRUPO = :GRUPO", ") X"}, "GRUPO=7"},
        {"quotes and percent signs",
         [&] { return sb::ListQuery::Filtered(kMain, {" \"NOME\" like '%O''Brien 50%'", "NOME <> '100%'"}, "", grupo); },
         {"SELECT * FROM ( select ID, NOME from kelba_fis.lista where GRUPO = :GRUPO",
          ") X where ( \"NOME\" like '%O''Brien 50%') AND (NOME <> '100%')"},
         "GRUPO=7"},
        {"a criterion over lines",
         [&] { return sb::ListQuery::Filtered(kMain, {"\"ID\" = 1\nOR \"ID\" = 2", ""}, "", {}); },
         {"SELECT * FROM ( select ID, NOME from kelba_fis.lista where GRUPO = :GRUPO", ") X where (\"ID\" = 1", "OR \"ID\" = 2)"}, ""},
        {"a title after a filter without ordering wraps it once more",
         [&] {
             sb::ListQuery list = sb::ListQuery::Filtered(kMain, {"\"ID\" > 2", ""}, "", grupo);
             list.OrderByColumn("ID", Direction::Descending);
             return list;
         },
         {"SELECT * FROM (SELECT * FROM ( select ID, NOME from kelba_fis.lista where GRUPO = :GRUPO", ") X where (\"ID\" > 2)", ") X",
          kMarker, "ORDER BY \"ID\" DESC /* ORDER DESC */"},
         "GRUPO=7"},
        {"a title after a filter's ordering takes its place",
         [&] {
             sb::ListQuery list = sb::ListQuery::Filtered(kMain, {"\"ID\" > 2", ""}, "NOME", grupo);
             list.OrderByColumn("A\"B", Direction::Unmarked);
             return list;
         },
         {"SELECT * FROM ( select ID, NOME from kelba_fis.lista where GRUPO = :GRUPO", ") X where (\"ID\" > 2)", kMarker,
          "ORDER BY \"A\"\"B\""},
         "GRUPO=7"},
    };
    for (const auto& c : cases) {
        const sb::RenderedStatement rendered = sb::Render(c.value());
        EXPECT_EQ(rendered.Lines(), c.lines) << c.what << "\n" << rendered.Lines().join('\n').toStdString();
        EXPECT_EQ(describe(rendered.parameters), c.parameters) << c.what;
        EXPECT_EQ(rendered.Text(), c.lines.join("\r\n") + "\r\n") << c.what;
    }
}

// The proof shows the database takes the statement and reads nothing: a condition no row meets,
// with or without the filter's own, and the ordering kept.
TEST(ListQuery, TheProofAddsAConditionNoRowMeets)
{
    const struct {
        const char* criterion;
        const char* extra;
        const char* where;
    } cases[] = {
        {"", "", ") X where 1 = 0"},
        {"\"ID\" > 2", "", ") X where (\"ID\" > 2) and 1 = 0"},
        {"", "ID <> 9", ") X where (ID <> 9) and 1 = 0"},
    };
    for (const auto& c : cases) {
        const sb::RenderedStatement proof = sb::Render(sb::ListQuery::Filtered(kMain, {c.criterion, c.extra}, "NOME"), sb::Rendering::Proof);
        EXPECT_EQ(proof.Lines(), (QStringList{"SELECT * FROM ( select ID, NOME from kelba_fis.lista where GRUPO = :GRUPO", c.where, kMarker,
                                              " order by NOME"}))
            << c.criterion << c.extra;
    }
}

// Lines a caller wrote come back as they were; the parts are found by their last marker lines, a
// WHERE marker only before the ORDER BY marker, and a title's own line is known again as its column.
TEST(ListQuery, LinesReadIntoAValueRenderAsTheyWere)
{
    const QString where = "/* Clausula WHERE */";
    const struct {
        QStringList lines;
        bool search;
        bool ordered;
        const char* column;   // the column a title ordered by, if it did
        Direction direction;
    } cases[] = {
        {{"select a", "  from t"}, false, false, nullptr, Direction::Unmarked},
        {{}, false, false, nullptr, Direction::Unmarked},
        {{"SELECT * FROM (select a", ") X", kMarker, "ORDER BY \"A\" ASC /* ORDER ASC */"}, false, true, "A", Direction::Ascending},
        {{"SELECT * FROM (select a", ") X", kMarker, "ORDER BY \"A\"\"B\" DESC /* ORDER DESC */"}, false, true, "A\"B", Direction::Descending},
        {{"SELECT * FROM (", "select a", ")", where, "WHERE 1", kMarker, "ORDER BY \"A\""}, true, true, "A", Direction::Unmarked},
        {{"SELECT * FROM (", "select a", ")", where, kMarker}, true, true, nullptr, Direction::Unmarked},
        {{"SELECT * FROM ( x) X where (a = 1)", kMarker, " order by \"A\" desc"}, false, true, nullptr, Direction::Unmarked},
        {{"x", kMarker, "ORDER BY \"A\" ASC /* ORDER ASC */ , B"}, false, true, nullptr, Direction::Unmarked},
        {{"x", kMarker, "ORDER BY \"A\"", "  , B"}, false, true, nullptr, Direction::Unmarked},
        {{"x where a = '" + kMarker + "'", where}, false, false, nullptr, Direction::Unmarked},
        {{"x", kMarker, where, "WHERE 1"}, false, true, nullptr, Direction::Unmarked},
    };
    for (const auto& c : cases) {
        const std::string shown = c.lines.join('|').toStdString();
        const sb::ListQuery read = sb::ListQuery::Parse(c.lines);
        EXPECT_EQ(sb::Render(read).Lines(), c.lines) << shown;
        EXPECT_EQ(read.search.has_value(), c.search) << shown;
        ASSERT_EQ(read.order.has_value(), c.ordered) << shown;
        if (!c.ordered) continue;
        EXPECT_EQ(read.order->byColumn, c.column != nullptr) << shown;
        if (!c.column) continue;
        EXPECT_EQ(read.order->field, c.column) << shown;
        EXPECT_EQ(read.order->direction, c.direction) << shown;
    }
    // Blanks around a marker line are allowed; it is written back without them.
    const sb::ListQuery blanks = sb::ListQuery::Parse({"x", "  " + kMarker + " ", "ORDER BY \"A\""});
    ASSERT_TRUE(blanks.order && blanks.order->byColumn);
    EXPECT_EQ(sb::Render(blanks).Lines(), (QStringList{"x", kMarker, "ORDER BY \"A\""}));
}

// A title click wraps a statement that nothing ordered yet, once, and alternates the direction of
// the column it ordered ascending.
TEST(ListQuery, TitleClicksWrapOnceAndAlternate)
{
    QStringList lines{"select a, b", "  from t"};
    const auto click = [&lines](const QString& field) {
        sb::ListQuery list = sb::ListQuery::Parse(lines);
        list.OrderByColumn(field, list.NextDirection(field));
        lines = sb::Render(list).Lines();
        return lines.last();
    };
    EXPECT_EQ(click("A"), "ORDER BY \"A\" ASC /* ORDER ASC */");
    EXPECT_EQ(click("A"), "ORDER BY \"A\" DESC /* ORDER DESC */");
    EXPECT_EQ(click("A"), "ORDER BY \"A\" ASC /* ORDER ASC */");
    EXPECT_EQ(click("B"), "ORDER BY \"B\" ASC /* ORDER ASC */");
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM (select a, b", "  from t", ") X", kMarker, "ORDER BY \"B\" ASC /* ORDER ASC */"}));

    // An empty statement still wraps into one that reads as a sub-select.
    sb::ListQuery empty;
    empty.OrderByColumn("A", Direction::Unmarked);
    EXPECT_EQ(sb::Render(empty).Lines(), (QStringList{"SELECT * FROM (", ") X", kMarker, "ORDER BY \"A\""}));
}

// What the rendered value finds, with its parameter bound and the user's quotes and percent signs
// read as the literals they are.
class ListQueryDb : public PluginTest {
protected:
    ListQueryDb()
    {
        seed("CREATE TABLE \"kelba_fis.lista\"(ID NUMBER PRIMARY KEY, NOME VARCHAR2(40), GRUPO NUMBER)");
        seed("INSERT INTO \"kelba_fis.lista\" VALUES (1, 'O''Brien 50%', 7), (2, 'O''Brien 500', 7), (3, 'Ana', 7), (4, 'Bia', 7),"
             " (5, 'O''Brien 50%', 8)");
    }
    QString ids(const sb::ListQuery& value, sb::Rendering rendering = sb::Rendering::Reading)
    {
        db::TQuery q;
        q.ReadOnlyScope = kMain;
        sb::SetStatement(q, sb::Render(value, rendering));
        q.Open();
        QStringList found;
        for (q.First(); !q.Eof(); q.Next()) found << q.FieldByName("ID").AsString();
        return found.join(',');
    }
};

TEST_F(ListQueryDb, TheListsParameterStaysBoundAndTheUsersLiteralsReadAsTyped)
{
    const auto grupo = [](int value) { return std::vector<sb::BoundValue>{{"GRUPO", db::TFieldType::Integer, value}}; };
    // The doubled quote is one quote; the percent signs match any text, "50%" and "500" alike.
    sb::ListQuery list = sb::ListQuery::Filtered(kMain, {"\"NOME\" like '%''Brien 50%'", ""}, "\"ID\" desc", grupo(7));
    EXPECT_EQ(ids(list), "2,1");
    EXPECT_EQ(ids(list, sb::Rendering::Proof), "");
    list.OrderByColumn("ID", Direction::Ascending);
    EXPECT_EQ(ids(list), "1,2");
    list.parameters = grupo(8);
    EXPECT_EQ(ids(list), "5");
}

}  // namespace
