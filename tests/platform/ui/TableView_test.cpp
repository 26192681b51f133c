// The grid suite's table view: its footer counts the rows of the whole result without reading
// them, in its format, under its column and only there, and follows rows added and removed; the
// banded view hides the columns of a hidden band.
#include "DataFixture.h"

#include "ui/grid/TcxGridDBTableView.h"

#include <QHeaderView>
#include <QTest>

namespace {

class TableView : public DataTest {
protected:
    TableView()
    {
        view = add(new ui::TcxGridDBTableView(&form, "cxGrid1DBTableView1"));
        view->SetColumns({{"ID", "Empresa"}, {"CODIGO", "Código"}, {"DESCRICAO", "Descrição", 300}});
        view->SetFooterSummary({{"ID", ui::TcxSummaryKind::Count, "Total:,0"}});
        view->SetDataSource(&ds);
        form.resize(600, 300);
        activate(&form);
    }
    ui::TcxGridDBTableView* view;
};

TEST_F(TableView, TheFooterCountsTheWholeResultUnderItsColumnWithoutReadingIt)
{
    EXPECT_EQ(view->FooterText(0), "Total:2");
    EXPECT_EQ(view->FooterText(1), "");
    EXPECT_EQ(view->FooterText(2), "");

    t.seed("INSERT INTO \"t\"(id, codigo) WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n"
           " WHERE i < 12345) SELECT i, printf('%08d', i) FROM n");
    q.Close();
    q.Open();
    QCoreApplication::processEvents();
    EXPECT_FALSE(q.AllFetched());
    EXPECT_EQ(view->FooterText(0), "Total:12.345");   // thousands separated the Brazilian way

    q.Close();
    q.SQL().SetText("select * from t where id > :minimo order by id");
    q.ParamByName("minimo").SetAsFloat(12000);
    q.Open();
    EXPECT_EQ(view->FooterText(0), "Total:345");   // the query's own parameters count too
}

TEST_F(TableView, TheFooterFollowsRowsAddedAndRemovedAndSitsUnderTheRows)
{
    q.Append();
    q.FieldByName("ID").SetAsFloat(3);
    q.Post();
    EXPECT_EQ(view->FooterText(0), "Total:3");
    q.First();
    q.Delete();
    q.Delete();
    EXPECT_EQ(view->FooterText(0), "Total:1");

    QWidget* footer = view->findChild<QWidget*>("Footer");
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isVisible());
    EXPECT_GE(footer->geometry().top(), view->viewport()->geometry().bottom());
}

TEST_F(TableView, ABandedViewHidesTheColumnsOfAHiddenBand)
{
    auto* banded = add(new ui::TcxGridDBBandedTableView(&form, "cxGrid1DBBandedTableView1"));
    banded->SetColumns({{"ID", "Empresa"}, {"CODIGO", "Código"}, {"DESCRICAO", "Descrição", 300}});
    banded->SetDataSource(&ds);
    banded->SetBands({{"Chave"}, {"Textos", false}}, {0, 0, 1});
    EXPECT_FALSE(banded->isColumnHidden(0));
    EXPECT_FALSE(banded->isColumnHidden(1));
    EXPECT_TRUE(banded->isColumnHidden(2));
    // The bands' captions stand over the columns' titles, which still answer a click.
    EXPECT_GT(banded->horizontalHeader()->height(), view->horizontalHeader()->height());
    QString clicked;
    banded->OnTitleClick = [&](const ui::TColumn& column) { clicked = column.FieldName; };
    QHeaderView* titles = banded->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(1) + 5, titles->height() - 5));
    EXPECT_EQ(clicked, "CODIGO");
}

}  // namespace
