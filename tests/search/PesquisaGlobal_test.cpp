// The parameterised word search: the pattern from the typed text and the radio buttons, the whole
// row handed back, ordering by titles that alternates and keeps the caller's filter.
#include "SearchTest.h"

#include "search/C_PesquisaGlobal.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/forms/ScriptedDialogs.h"

#include <QLineEdit>
#include <QRadioButton>

namespace {

struct PesquisaGlobal : SearchTest {
    TF_PesquisaGlobal dialog{nullptr};

    PesquisaGlobal()
    {
        // UPPER of a null description is null and matches no pattern, so row 50 is missing from
        // the lists in these tests.
        dialog.Query->SQL().SetLines({"SELECT CODIGO, DESCRICAO FROM KELBA_FIS.PESQUISA", " WHERE UPPER(DESCRICAO) LIKE :WordSearch"});
        // Open returns column 2, DESCRICAO, counted from 1.
        dialog.ResultField = 2;
        dialog.WordSearch = true;
    }
    void typeAndSearch(const QString& text)
    {
        dialog.Word_Search->setFocus();
        dialog.Word_Search->setText(text);
        key(dialog, Qt::Key_Return);
    }
};

TEST_F(PesquisaGlobal, TheRadioButtonsShapeThePatternAndTheWholeRowComesBack)
{
    QString contents, starts, ends, first;
    whileOpen(dialog, [&] {
        first = listed(dialog.Query);
        // Neither description has blanks on both sides of "venda", so finding 10 and 20 shows that
        // the text is trimmed before the pattern is built.
        typeAndSearch(" venda ");
        contents = listed(dialog.Query);
        // "Venda de mercadoria" (10) begins with the word and "Devolução de venda" (20) ends with
        // it, so this button and the next each leave a different single row.
        dialog.RadioButton2->setChecked(true);
        typeAndSearch("venda");
        starts = listed(dialog.Query);
        dialog.RadioButton3->setChecked(true);
        typeAndSearch("venda");
        ends = listed(dialog.Query);
        // A search hands the focus to the grid; were it still in the edit, the Return below would
        // search again rather than accept row 20.
        EXPECT_EQ(dialog.focusWidget(), dialog.DBGrid1);
        key(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Open().toString(), "Devolução de venda");
    EXPECT_EQ(first, "10,20,30,40");   // the empty text admits every description
    EXPECT_EQ(contents, "10,20");
    EXPECT_EQ(starts, "10");
    EXPECT_EQ(ends, "20");
    EXPECT_EQ(dialog.GetResults(1).toDouble(), 20);
    EXPECT_EQ(dialog.GetResults(2).toString(), "Devolução de venda");
    // The row has two columns, numbered from 1; numbers on either side of that range give null.
    for (int outside : {0, 3, -1}) EXPECT_TRUE(dialog.GetResults(outside).isNull()) << outside;
}

TEST_F(PesquisaGlobal, CancelKeepsTheRowLastAcceptedAndEscWorksInTheGridOnly)
{
    whileOpen(dialog, [&] { doubleClickRow(dialog.DBGrid1, 0); });
    EXPECT_EQ(dialog.Open().toString(), "Venda de mercadoria");
    whileOpen(dialog, [&] {
        dialog.Word_Search->setFocus();
        key(dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        dialog.DBGrid1->setFocus();
        key(dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(dialog.Open().isNull());
    // The cancelled Open returns null itself, yet the values stored by the first one, row 10, are
    // still there to read.
    EXPECT_EQ(dialog.GetResults(1).toDouble(), 10);
}

TEST_F(PesquisaGlobal, TitleClicksAlternateAndKeepTheFilter)
{
    QString ascending, descending, again;
    whileOpen(dialog, [&] {
        // All four descriptions contain an "a", so the filter keeps four rows and the orderings
        // below can be told apart.
        typeAndSearch("a");
        clickTitle(dialog.DBGrid1, "DESCRICAO");
        ascending = listed(dialog.Query);
        clickTitle(dialog.DBGrid1, "DESCRICAO");
        descending = listed(dialog.Query);
        clickTitle(dialog.DBGrid1, "CODIGO");
        again = listed(dialog.Query);
        dialog.DBGrid1->setFocus();
        key(dialog, Qt::Key_Escape);
    });
    dialog.Open();
    EXPECT_EQ(ascending, "30,20,40,10");
    EXPECT_EQ(descending, "10,40,20,30");
    EXPECT_EQ(again, "10,20,30,40");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PesquisaGlobal, AnOrderingTheDatabaseRefusesPutsTheStatementBack)
{
    const QStringList before = dialog.Query->SQL().Lines();
    QStringList after;
    QString rows;
    whileOpen(dialog, [&] {
        // The handler is called directly because clickTitle can press only titles the grid has,
        // and no column is named NAO_EXISTE.
        ui::Dispatch([&] { dialog.DBGrid1TitleClick(ui::TColumn{"NAO_EXISTE", "NAO_EXISTE"}); });
        after = dialog.Query->SQL().Lines();
        rows = listed(dialog.Query);
        dialog.DBGrid1->setFocus();
        key(dialog, Qt::Key_Escape);
    });
    dialog.Open();
    EXPECT_EQ(dialogs.texts(), QStringList{"Erro no filtro!"});
    EXPECT_TRUE(errors.isEmpty());   // the dialog said it itself
    EXPECT_EQ(after, before);
    // The old statement must also be open again: a query left closed would list "<closed>".
    EXPECT_EQ(rows, "10,20,30,40");
}

// The row the user picks comes back whole, however he picks it.
TEST_F(PesquisaGlobal, ThePickedRowComesBackHoweverItIsPicked)
{
    for (Pick pick : kPicks) {
        for (int row : {2, 1}) {
            SCOPED_TRACE(testing::Message() << pickName(pick) << " row " << row);
            whileOpen(dialog, [&] { pickRow(dialog.DBGrid1, dialog.B_OK, row, pick); });
            // Row 2 is code 30 and row 1 is code 20. The code is checked as well as the
            // description, so both columns must come from the same picked row.
            EXPECT_EQ(dialog.Open().toString(), row == 2 ? "Compra para comercialização" : "Devolução de venda");
            EXPECT_EQ(dialog.GetResults(1).toDouble(), (row + 1) * 10);
        }
    }
}

}  // namespace
