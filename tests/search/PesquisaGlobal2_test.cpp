// The lookup dialog driven as a user does: type, Enter or F3, click titles, pick a row, Esc.
#include "SearchTest.h"

#include "forms/ListStatusLine.h"
#include "host/U_Datamodule_Library.h"
#include "search/C_PesquisaGlobal2.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QComboBox>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

// The quoted aliases become the column names the dialog lists, filters and sorts by, so the
// expected clauses below name "Descrição" with its accents and not DESCRICAO.
const QString kSql = "SELECT /*PRG #1501*/ CODIGO \"Código\", DESCRICAO \"Descrição\"\r\n  FROM KELBA_FIS.PESQUISA";

// The dialog is a member, so a test that opens it twice reuses the same object, and anything left
// over from the first use would show in the second.
struct PesquisaGlobal2 : SearchTest {
    TF_PesquisaGlobal2 dialog{nullptr};

    // Field and operator numbers count from 1: the result comes from column 1 (the code), the
    // search starts on column 2 (the description), and operator 1 is the combo's entry 0,
    // "Contendo".
    QVariant open(pgStyle style = pgWordSearch) { return dialog.Open(kSql, 1, 2, 1, style); }
    QStringList lines() const { return dialog.Query->SQL().Lines(); }
    void typeAndSearch(const QString& text)
    {
        // Focus decides what Enter does. In the text box it searches, in the grid it accepts the
        // current row, so the box must have the focus before the key is sent.
        dialog.Word_Search->setFocus();
        dialog.Word_Search->setText(text);
        key(dialog, Qt::Key_Return);
    }
};

TEST_F(PesquisaGlobal2, OpensOnTheWrappedStatementWithTheDefaultsPreselected)
{
    // The steps given to whileOpen run inside open(), so what they see is kept in locals and
    // compared after it returns.
    QStringList opened;
    whileOpen(dialog, [&] {
        opened = lines();
        EXPECT_EQ(dialog.windowTitle(), "Pesquisa ");
        EXPECT_EQ(dialog.ComboBox1->currentText(), "Descrição");
        EXPECT_EQ(dialog.ComboBox2->currentText(), "Contendo");
        EXPECT_EQ(dialog.focusWidget(), dialog.Word_Search);
        EXPECT_EQ(listed(dialog.Query), "10,20,30,40,50");
        key(dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(open().isNull());
    // The caller's statement stays one entry although it holds a line break. The WHERE marker is
    // therefore entry 3, and a search's clause becomes entry 4.
    EXPECT_EQ(opened, (QStringList{"SELECT * FROM (", kSql, ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
    EXPECT_FALSE(dialog.Query->Active());
}

TEST_F(PesquisaGlobal2, EnterSearchesThenAcceptsTheRowInTheGrid)
{
    whileOpen(dialog, [&] {
        typeAndSearch("VENDA");
        EXPECT_EQ(dialog.focusWidget(), dialog.DBGrid1);
        EXPECT_EQ(listed(dialog.Query), "10,20");
        // Moves off the first match, so that a result of 20 shows the current row was taken and
        // not simply the first one.
        dialog.Query->Next();
        key(dialog, Qt::Key_Return);
    });
    const QVariant chosen = open();
    EXPECT_EQ(chosen.toDouble(), 20);
}

TEST_F(PesquisaGlobal2, TwoSearchesLeaveOneWhereLineAndKeepTheOrdering)
{
    QStringList afterOrder, afterSearches;
    QString orderedList, searchedList;
    whileOpen(dialog, [&] {
        clickTitle(dialog.DBGrid1, "Descrição");
        afterOrder = lines();
        dialog.Word_Search->setFocus();
        dialog.Word_Search->setText("d");
        // F3 searches from the text box like Enter. Its clause for "d" must be gone after the next
        // search, which leaves only '%Ç%'.
        key(dialog, Qt::Key_F3);
        typeAndSearch("ç");
        afterSearches = lines();
        searchedList = listed(dialog.Query);
        clickTitle(dialog.DBGrid1, "Código");   // ordering again keeps the filter
        orderedList = listed(dialog.Query);
        key(dialog, Qt::Key_Escape);
    });
    open();
    // mid(3) skips the opening line, the caller's statement and the closing bracket, leaving only
    // the markers and what was inserted after them.
    EXPECT_EQ(afterOrder.mid(3), (QStringList{"/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"Descrição\""}));
    EXPECT_EQ(afterSearches.mid(3), (QStringList{"/* Clausula WHERE */", "WHERE Upper(\"Descrição\") LIKE '%Ç%' ",
                                                 "/* Clausula ORDER BY */", "ORDER BY \"Descrição\""}));
    // Description order puts 30 before 20. Sorting by code then turns the same two rows round
    // without bringing the others back.
    EXPECT_EQ(searchedList, "30,20");
    EXPECT_EQ(orderedList, "20,30");
}

TEST_F(PesquisaGlobal2, TypedTextIsOnlyEverAValue)
{
    struct Case {
        QString text;
        const char* found;
    };
    // Quotes, comment signs, parameter marks and the dialog's own marker must all be matched as
    // plain text. The percent sign alone keeps its LIKE meaning and finds every row with a
    // description, so 50, whose description is null, stays out.
    const Case cases[] = {{"d'água", "40"}, {"'", "40"}, {"' OR 1=1 --", ""}, {"?", ""}, {":CODIGO", ""}, {"$1 @x", ""},
                          {"/* Clausula WHERE */", ""}, {"%", "10,20,30,40"}};
    for (const Case& c : cases) {
        QString found;
        whileOpen(dialog, [&] {
            dialog.RadioIdentico->setChecked(true);   // the text reaches the statement as typed
            typeAndSearch(c.text);
            found = listed(dialog.Query);
            typeAndSearch("");   // after a marker's text inside the value, the next search still replaces it
            // Counts only lines that begin with WHERE, so the marker comment, which holds the same
            // word, is not counted.
            EXPECT_EQ(lines().filter(QRegularExpression("^WHERE ")).size(), 1) << c.text.toStdString();
            key(dialog, Qt::Key_Escape);
        });
        open();
        EXPECT_EQ(found, c.found) << c.text.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// An equals search for empty text does not find row 50 either, as its null description equals
// nothing. Contains becomes LIKE '%%', which matches any description that is not null.
TEST_F(PesquisaGlobal2, EqualsAnEmptyValueFindsNothingAndContainsFindsEveryValue)
{
    QString equalsEmpty, containsEmpty;
    whileOpen(dialog, [&] {
        dialog.ComboBox2->setCurrentIndex(3);   // "="
        typeAndSearch("");
        equalsEmpty = listed(dialog.Query);
        dialog.ComboBox2->setCurrentIndex(0);
        typeAndSearch("");
        containsEmpty = listed(dialog.Query);
        key(dialog, Qt::Key_Escape);
    });
    open();
    EXPECT_EQ(equalsEmpty, "");
    EXPECT_EQ(containsEmpty, "10,20,30,40");
}

TEST_F(PesquisaGlobal2, CaseModesAndOperatorsReachTheStatement)
{
    QString lower, exact, starts;
    whileOpen(dialog, [&] {
        dialog.RadioMinuscula->setChecked(true);
        typeAndSearch("VENDA");
        // Entry 4 is the clause line, right after the WHERE marker. Lower case is applied to both
        // the column and the typed text, so "VENDA" arrives as '%venda%'.
        lower = lines()[4];
        dialog.RadioIdentico->setChecked(true);
        // Entry 1 is "starts with": the percent sign goes only after the text.
        dialog.ComboBox2->setCurrentIndex(1);
        typeAndSearch("Venda");
        exact = lines()[4];
        starts = listed(dialog.Query);
        key(dialog, Qt::Key_Escape);
    });
    open();
    EXPECT_EQ(lower, "WHERE Lower(\"Descrição\") LIKE '%venda%' ");
    EXPECT_EQ(exact, "WHERE \"Descrição\" LIKE 'Venda%' ");
    EXPECT_EQ(starts, "10");
}

TEST_F(PesquisaGlobal2, DoubleClickAcceptsAndOkOnAnEmptyListGivesNull)
{
    // Rows count from 0 here, so row 2 is the third one, code 30.
    whileOpen(dialog, [&] { doubleClickRow(dialog.DBGrid1, 2); });
    EXPECT_EQ(open().toDouble(), 30);

    whileOpen(dialog, [&] {
        typeAndSearch("nada assim");
        dialog.B_OK->click();
    });
    // The previous opening returned 30, so null also shows that no earlier choice is carried over.
    EXPECT_TRUE(open().isNull());
}

TEST_F(PesquisaGlobal2, SingleStyleHasNoSearchButStillOrders)
{
    QString ordered;
    QStringList before, afterF3;
    whileOpen(dialog, [&] {
        EXPECT_FALSE(dialog.Panel1->isVisible());
        EXPECT_FALSE(dialog.B_Pesquisa->isVisible());
        EXPECT_EQ(dialog.focusWidget(), dialog.DBGrid1);
        before = lines();
        // Without a search panel F3 must leave the statement untouched; the lines before and after
        // are compared below.
        key(dialog, Qt::Key_F3);
        afterF3 = lines();
        clickTitle(dialog.DBGrid1, "Descrição");
        ordered = listed(dialog.Query);
        key(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(open(pgSingle).toDouble(), 30);   // the first row in description order
    EXPECT_EQ(afterF3, before);
    // Row 50 comes last because its null description sorts after all the others.
    EXPECT_EQ(ordered, "30,20,40,10,50");
}

TEST_F(PesquisaGlobal2, ARejectedSearchReachesTheHandlerAndTheDialogStaysUsable)
{
    whileOpen(dialog, [&] {
        // Adds a field the statement does not have, so that the database refuses the search while
        // the dialog is open.
        dialog.ComboBox1->addItem("NAO_EXISTE");
        dialog.ComboBox1->setCurrentIndex(dialog.ComboBox1->count() - 1);
        typeAndSearch("x");
        EXPECT_EQ(errors.size(), 1);
        // A null override cursor means that no wait cursor was left behind by the failed search.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(dialog.isVisible());
        dialog.B_OK->click();   // nothing listed: nothing chosen
    });
    EXPECT_TRUE(open().isNull());

    whileOpen(dialog, [&] { ADD_FAILURE() << "shown on a statement the database refused"; });
    // When the first statement fails, the exception goes to the caller of Open and the dialog
    // never appears, whereas a failed search goes to the error handler.
    EXPECT_THROW(dialog.Open("SELECT nada FROM kelba_fis.nao_existe", 1, 1, 1, pgWordSearch), db::EDatabaseError);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PesquisaGlobal2, TextsFollowTheLanguageWhileTheOperatorKeepsItsMeaning)
{
    // The dialog was built before this module existed, so the translated texts have to be applied
    // when it opens.
    TDataModule_Library module(nullptr);
    DataModule_Library = &module;
    module.siLangDispatcher_Main->SetActiveLanguage(3);
    QString shown, caption, button;
    whileOpen(dialog, [&] {
        shown = dialog.ComboBox2->currentText();
        caption = dialog.windowTitle();
        button = dialog.B_Pesquisa->text();
        typeAndSearch("venda");
        key(dialog, Qt::Key_Return);
    });
    const QVariant chosen = open();
    // The global must be cleared before the local module is destroyed, or it would point to a dead
    // object.
    DataModule_Library = nullptr;
    EXPECT_EQ(shown, "Contains");
    EXPECT_EQ(caption, "Search ");
    EXPECT_EQ(button, "&Search");
    EXPECT_EQ(chosen.toDouble(), 10);
}

// The row the user picks comes back, however he picks it; the same dialog picks again each time.
TEST_F(PesquisaGlobal2, ThePickedRowComesBackHoweverItIsPicked)
{
    for (Pick pick : kPicks) {
        // Two different rows in turn make a result left from the previous opening visible: row 2
        // gives 30, then row 1 gives 20.
        for (int row : {2, 1}) {
            SCOPED_TRACE(testing::Message() << pickName(pick) << " row " << row);
            whileOpen(dialog, [&] { pickRow(dialog.DBGrid1, dialog.B_OK, row, pick); });
            EXPECT_EQ(open().toDouble(), (row + 1) * 10);
        }
    }
}



TEST_F(PesquisaGlobal2, TheListCountsItsRowsMarksASearchShowsItsOrderAndFindsWhatIsTyped)
{
    whileOpen(dialog, [&] {
        // Pending events are run before the count under the grid is read, here and again after the
        // search.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.StatusLine->Contagem->text(), "5 registros");
        EXPECT_TRUE(dialog.StatusLine->MarcaFiltro->isHidden());
        // -1 means no column carries the sort arrow; columns count from 0, so "Descrição" is 1.
        EXPECT_EQ(dialog.DBGrid1->SortColumn(), -1);
        clickTitle(dialog.DBGrid1, "Descrição");
        EXPECT_EQ(dialog.DBGrid1->SortColumn(), 1);
        dialog.DBGrid1->setFocus();
        QTest::keyClicks(dialog.DBGrid1, "re");
        // Typing in the grid moves to the row whose description begins with "re" and filters
        // nothing; field 0 is its code.
        EXPECT_EQ(dialog.Query->Fields(0).AsInteger(), 40);
        typeAndSearch("VENDA");
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.StatusLine->Contagem->text(), "2 registros");
        EXPECT_FALSE(dialog.StatusLine->MarcaFiltro->isHidden());
        EXPECT_EQ(dialog.DBGrid1->SortColumn(), 1);   // the search keeps the ordering
        key(dialog, Qt::Key_Escape);
    });
    open();
}

// A caller's value is bound, not pasted: it selects the rows of the first list, of every search and
// ordering after it and of the count under the grid, and never appears in the statement's text.
TEST_F(PesquisaGlobal2, TheCallersValuesStayBoundThroughSearchesAndOrdering)
{
    // The condition ends up inside the wrapped statement, so the dialog's own WHERE clause is
    // added outside it and the two do not collide.
    const QString sql = kSql + "\r\n WHERE CODIGO >= :minimo";
    QStringList shown;
    QString counted;
    whileOpen(dialog, [&] {
        QCoreApplication::processEvents();
        shown << listed(dialog.Query);
        counted = dialog.StatusLine->Contagem->text();
        typeAndSearch("VENDA");
        shown << listed(dialog.Query);
        clickTitle(dialog.DBGrid1, "Descrição");
        shown << listed(dialog.Query);
        // The digits 20 occur nowhere in the statement or the search text, so finding them would
        // mean the bound value had been written in.
        EXPECT_FALSE(dialog.Query->SQL().Text().contains("20"));
        key(dialog, Qt::Key_Escape);
    });
    dialog.Open(sql, {{"minimo", 20}}, 1, 2, 1, pgWordSearch);
    // Without the bound value "VENDA" finds 10 and 20; here 10 stays out of the search and of the
    // ordering after it.
    EXPECT_EQ(shown, (QStringList{"20,30,40,50", "20", "20"}));
    EXPECT_EQ(counted, "4 registros");
}

}  // namespace
