// The search dialog of the tools: a single match is taken at once, ROWID stays out of sight, an
// initial ordering, and Enter accepts from the panel's other controls.
#include "SearchTest.h"

#include "search/C_PesquisaGlobal5.h"
#include "ui/forms/TSpeedButton.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// ROWID is selected first, so the column numbers given to Open count from it: CODIGO is 2 and
// DESCRICAO 3. listed counts from 0, so there CODIGO is field 1.
const QString kSql = "SELECT ROWID, CODIGO, DESCRICAO FROM KELBA_FIS.PESQUISA";

struct PesquisaGlobal5 : SearchTest {
    TF_PesquisaGlobal5 dialog{nullptr};

    // Returns column 2 (CODIGO, counting ROWID); preselects DESCRICAO and "Contendo".
    QVariant open(const QString& orderField = {}) { return dialog.Open(kSql, 2, 3, 3, pgWordSearch, orderField); }
    void typeAndSearch(const QString& text)
    {
        // The focus must move first, because key sends Return to whichever control holds it, and
        // in a combo box Return accepts the row instead of searching.
        dialog.Word_Search->setFocus();
        dialog.Word_Search->setText(text);
        key(dialog, Qt::Key_Return);
    }
};

TEST_F(PesquisaGlobal5, ASingleMatchIsTakenAtOnce)
{
    // The steps are queued before open() is called, since open() blocks until the dialog closes;
    // the queued timer fires inside it. Only row 40 contains "água", so the steps need no
    // accepting key.
    whileOpen(dialog, [&] { typeAndSearch("água"); });
    EXPECT_EQ(open().toDouble(), 40);
}

TEST_F(PesquisaGlobal5, SeveralMatchesStayOnTheFirstAndNoneLeavesAnEmptyList)
{
    int recNo = -1;
    QString none;
    whileOpen(dialog, [&] {
        typeAndSearch("venda");
        EXPECT_TRUE(dialog.isVisible());
        recNo = dialog.Query->RecNo();
        typeAndSearch("nada assim");
        // An empty string here means an open query without rows; a closed one would give
        // "<closed>".
        none = listed(dialog.Query, 1);
        EXPECT_TRUE(dialog.isVisible());
        key(dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(open().isNull());
    EXPECT_EQ(recNo, 1);
    EXPECT_EQ(none, "");
}

TEST_F(PesquisaGlobal5, RowidIsNeitherShownNorSearchableButCounts)
{
    QStringList fields;
    // Starts true so that the last expectation fails if the steps never run.
    bool rowidVisible = true;
    whileOpen(dialog, [&] {
        for (int i = 0; i < dialog.ComboBox1->count(); ++i) fields << dialog.ComboBox1->itemText(i);
        EXPECT_EQ(dialog.ComboBox1->currentText(), "DESCRICAO");   // position 3 of the full list
        clickTitle(dialog.DBGrid1, "DESCRICAO");                   // hidden again after every opening
        rowidVisible = !dialog.DBGrid1->isColumnHidden(0);
        EXPECT_EQ(dialog.DBGrid1->Columns()[0].FieldName.toUpper(), "ROWID");
        key(dialog, Qt::Key_Return);
    });
    // Return takes the current row, and the title click put "Compra para comercialização" (30)
    // first.
    EXPECT_EQ(open().toDouble(), 30);
    EXPECT_EQ(fields, (QStringList{"CODIGO", "DESCRICAO"}));
    EXPECT_FALSE(rowidVisible);
}

TEST_F(PesquisaGlobal5, OrderFieldOrdersTheFirstListAndATitleClickReplacesIt)
{
    QString first, clicked;
    QStringList lines;
    whileOpen(dialog, [&] {
        first = listed(dialog.Query, 1);
        clickTitle(dialog.DBGrid1, "CODIGO");
        clicked = listed(dialog.Query, 1);
        lines = dialog.Query->SQL().Lines();
        key(dialog, Qt::Key_Escape);
    });
    open(" DESCRICAO ");
    // Compra, Devolução, Remessa, Venda, then row 50, whose null description sorts last.
    EXPECT_EQ(first, "30,20,40,10,50");
    EXPECT_EQ(clicked, "10,20,30,40,50");
    // Past the first four lines only one clause may remain, so the DESCRICAO ordering was replaced
    // and not added to.
    EXPECT_EQ(lines.mid(4), (QStringList{"/* Clausula ORDER BY */", "ORDER BY \"CODIGO\""}));

    whileOpen(dialog, [&] {
        first = listed(dialog.Query, 1);
        key(dialog, Qt::Key_Escape);
    });
    dialog.Open("SELECT ROWID, CODIGO, DESCRICAO FROM KELBA_FIS.PESQUISA ORDER BY CODIGO DESC", 2, 3, 3, pgWordSearch, "");
    EXPECT_EQ(first, "50,40,30,20,10");   // the caller's own order
}

TEST_F(PesquisaGlobal5, TheSearchButtonFollowsTheTextAndEnterOutsideTheEditAccepts)
{
    QString searched;
    whileOpen(dialog, [&] {
        dialog.Word_Search->clear();
        EXPECT_FALSE(dialog.B_Localiza->isEnabled());
        dialog.Word_Search->setFocus();
        QTest::keyClicks(dialog.Word_Search, "c");
        EXPECT_TRUE(dialog.B_Localiza->isEnabled());
        key(dialog, Qt::Key_Backspace);
        EXPECT_FALSE(dialog.B_Localiza->isEnabled());
        dialog.Word_Search->setText("venda");
        key(dialog, Qt::Key_F3);
        // listed walks the whole query but returns to the record it began on, so Next below goes
        // from 10 to 20.
        searched = listed(dialog.Query, 1);
        dialog.Query->Next();
        dialog.ComboBox2->setFocus();
        key(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(open().toDouble(), 20);
    EXPECT_EQ(searched, "10,20");
}

// The row the user picks comes back, however he picks it; the same dialog picks again each time.
TEST_F(PesquisaGlobal5, ThePickedRowComesBackHoweverItIsPicked)
{
    for (Pick pick : kPicks) {
        // Rows count from 0, so row 2 must give (2 + 1) * 10 = 30. Row 0 is left out: a dialog
        // that ignored the pick and returned its first row would fail here.
        for (int row : {2, 1}) {
            SCOPED_TRACE(testing::Message() << pickName(pick) << " row " << row);
            whileOpen(dialog, [&] { pickRow(dialog.DBGrid1, dialog.B_OK, row, pick); });
            EXPECT_EQ(open().toDouble(), (row + 1) * 10);
        }
    }
}

}  // namespace
