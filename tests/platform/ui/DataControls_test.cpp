// Data-aware controls: they show the current record, put the dataset in edit when the user types,
// write to the field when the focus leaves (or at once for choices), and follow the dataset.
#include "DataFixture.h"

#include "ui/controls/TDBCheckBox.h"
#include "ui/controls/TDBDateEdit.h"
#include "ui/controls/TDBEdit.h"
#include "ui/controls/TDBLookupComboBox.h"
#include "ui/controls/TDBMemo.h"
#include "ui/controls/TDBRadioGroup.h"
#include "ui/controls/TDBText.h"

#include <QRadioButton>

namespace {

using DataControls = DataTest;

TEST_F(DataControls, AnEditShowsItsFieldEntersEditWhenTypedInAndWritesWhenLeft)
{
    auto* edit = add(new ui::TDBEdit(&form, "DBEdit2"));
    edit->SetDataSource(&ds);
    edit->SetDataField("CODIGO");
    EXPECT_EQ(edit->text(), "0101");
    // Focus and key events need an active window, so the form is activated before the edit gets
    // the focus.
    activate(&form);
    edit->setFocus();
    // With the old text selected the typed one replaces it; otherwise the result would depend on
    // where the caret stood.
    edit->selectAll();
    QTest::keyClicks(edit, "0102");
    EXPECT_EQ(q.State(), db::TDataSetState::Edit);
    EXPECT_EQ(edit->text(), "0102");                     // entering edit did not reload the text
    EXPECT_EQ(q.FieldByName("CODIGO").AsString(), "0101");   // not written while typing
    leave();
    EXPECT_EQ(q.FieldByName("CODIGO").AsString(), "0102");
    // The value must survive the post and a scroll away and back: Next shows record 2 with "0202",
    // and Prior returns to the posted "0102".
    q.Post();
    q.Next();
    EXPECT_EQ(edit->text(), "0202");
    q.Prior();
    EXPECT_EQ(edit->text(), "0102");
}

TEST_F(DataControls, EscDropsTheTypedTextAndClearingTheFocusWritesIt)
{
    auto* edit = add(new ui::TDBEdit(&form, "DBEdit2"));
    edit->SetDataSource(&ds);
    edit->SetDataField("CODIGO");
    activate(&form);
    edit->setFocus();
    QTest::keyClicks(edit, "9");
    // Esc brings the field's text back into the edit, so the "9" is gone before the next key is
    // typed.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "0101");
    QTest::keyClicks(edit, "7");
    form.SetActiveControl(nullptr);   // what a save does before posting
    // Compared with the edit's own text because the place of the "7" depends on the caret and
    // selection: "7" and "01017" would both do. The next check makes sure that the typed character
    // is there at all.
    EXPECT_EQ(q.FieldByName("CODIGO").AsString(), edit->text());
    EXPECT_TRUE(edit->text().endsWith("7"));
}

// The exit handler of a lookup: a code it does not know gets a message, the focus back and a
// silent abort. Putting the focus back must settle, not bounce between the two edits.
TEST_F(DataControls, AnExitHandlerThatPutsTheFocusBackRunsOnceAfterTheFocusSettled)
{
    auto* edit = add(new ui::TDBEdit(&form, "dbEdtSituacaoTrib"));
    edit->SetDataSource(&ds);
    edit->SetDataField("CODIGO");
    int exits = 0;
    QWidget* focusDuringExit = nullptr;
    // The handler records who has the focus before it does anything else. Finding the neutral edit
    // there proves that the handler runs after the focus has moved, which is what lets its
    // setFocus() last.
    edit->OnExit = [&](QObject* sender) {
        ++exits;
        focusDuringExit = QApplication::focusWidget();
        ui::MessageDlg("Situação Tributária não cadastrada!", ui::mtError, ui::mbOK);
        static_cast<QWidget*>(sender)->setFocus();
        // Ends the handler without a second message; the list of dialogs below holds only the one
        // shown above.
        ui::Abort();
    };
    activate(&form);
    edit->setFocus();
    QTest::keyClicks(edit, "X");
    leave();
    // leave() has already run the queued handlers once. The extra rounds give a bouncing focus
    // time to show itself as a second exit or a second message.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(focusDuringExit, other);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(dialogs.texts(), QStringList{"Situação Tributária não cadastrada!"});
}

TEST_F(DataControls, AnEditCanFilterKeysAndReactToF3)
{
    auto* edit = add(new ui::TDBEdit(&form, "DBEdit3"));
    edit->SetDataSource(&ds);
    edit->SetDataField("CODIGO");
    int searches = 0;
    // The key comes by reference, and setting it to a null QChar drops the character. From
    // "01a.0-1" the 'a' and the '-' are dropped, which leaves "01.01".
    edit->OnKeyPress = [](QObject*, QChar& key) {
        if (!key.isDigit() && key != '.' && key != '\b' && key != '\r') key = QChar();
    };
    // Here the key is a Qt key code, not a character, so a function key such as F3, which types
    // nothing, can be caught.
    edit->OnKeyDown = [&](QObject*, int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F3) ++searches;
    };
    activate(&form);
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, "01a.0-1");
    QTest::keyClick(edit, Qt::Key_F3);
    EXPECT_EQ(edit->text(), "01.01");
    EXPECT_EQ(searches, 1);
}

TEST_F(DataControls, AMemoWritesItsLinesWhenLeftAndATextShowsTheDisplayFormat)
{
    auto* memo = add(new ui::TDBMemo(&form, "DBMemo1"));
    memo->SetDataSource(&ds);
    memo->SetDataField("DESCRICAO");
    auto* text = add(new ui::TDBText(&form, "DBText1"));
    text->SetDataSource(&ds);
    text->SetDataField("ALIQUOTA");
    // The fixture has already opened the query, so a format set in AfterOpen takes effect only
    // after the close and reopen below.
    q.AfterOpen = [](db::TQuery& query) { query.FieldByName("ALIQUOTA").SetDisplayFormat("#,##0.00"); };
    q.Close();
    q.Open();
    // The stored 1234.5 gets a point for thousands, a comma for decimals and two places, although
    // the format string is written with the separators the other way round.
    EXPECT_EQ(text->text(), "1.234,50");
    EXPECT_EQ(memo->toPlainText(), "Cavalos");
    activate(&form);
    memo->setFocus();
    // The caret goes to the end so that Return and "vivos" follow "Cavalos"; the field then holds
    // both lines with a single line feed between them.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "vivos");
    EXPECT_EQ(q.State(), db::TDataSetState::Edit);
    leave();
    EXPECT_EQ(q.FieldByName("DESCRICAO").AsString(), "Cavalos\nvivos");
}

TEST_F(DataControls, ACheckBoxWritesOneOrZeroAtOnceThenRunsItsClick)
{
    auto* check = add(new ui::TDBCheckBox(&form, "CkB_PossuiExcecaoDIFAL", "Possui exceção"));
    check->SetDataSource(&ds);
    check->SetDataField("ATIVO");
    QString seenInClick;
    // Reads the field from inside the handler: finding "0" there proves that the value is written
    // before OnClick runs, so a handler may rely on the field.
    check->OnClick = [&](QObject*) { seenInClick = q.FieldByName("ATIVO").AsString(); };
    EXPECT_TRUE(check->isChecked());
    check->click();
    EXPECT_EQ(q.State(), db::TDataSetState::Edit);
    EXPECT_EQ(q.FieldByName("ATIVO").AsString(), "0");
    EXPECT_EQ(seenInClick, "0");
    check->click();
    EXPECT_EQ(q.FieldByName("ATIVO").AsString(), "1");
    // Drops the edit before moving on; record 2 holds '0', so the box must come up unchecked.
    q.Cancel();
    q.Next();
    EXPECT_FALSE(check->isChecked());
}

TEST_F(DataControls, ARadioGroupSelectsByValueAndWritesTheChosenValue)
{
    auto* group = add(new ui::TDBRadioGroup(&form, "cxDBRadioGroup1", "Tipo Tributação"));
    // Captions and values pair up by position: the record's TIPO of 2 selects index 1, "Isento".
    group->SetItems({"Tributado", "Isento", "Outros"}, {"1", "2", "3"}, 3);
    group->SetDataSource(&ds);
    group->SetDataField("TIPO");
    int changes = 0;
    group->OnChange = [&](QObject*) { ++changes; };
    EXPECT_EQ(group->ItemIndex(), 1);
    // The third button stands for the value 3, which must reach the field without the focus
    // leaving the group.
    group->findChildren<QRadioButton*>()[2]->click();
    EXPECT_EQ(q.FieldByName("TIPO").AsInteger(), 3);
    EXPECT_EQ(changes, 1);
    // The cancel brings TIPO back to 2 and the selection to index 1, and this must not count as a
    // change: the counter is still 1 at the end.
    q.Cancel();
    EXPECT_EQ(group->ItemIndex(), 1);
    q.Next();   // no type: no item
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_EQ(changes, 1);   // loading records is not a change by the user
}

TEST_F(DataControls, ADateEditShowsTheDateAndDeleteEmptiesTheField)
{
    auto* date = add(new ui::TDBDateEdit(&form, "DBDT_InicioVigencia"));
    date->SetDataSource(&ds);
    date->SetDataField("INICIO");
    EXPECT_EQ(date->Date(), QDate(2024, 3, 1));
    EXPECT_EQ(date->text(), "01/03/2024");
    activate(&form);
    date->setFocus();
    // A single Delete empties the whole date, not one character of it.
    QTest::keyClick(date, Qt::Key_Delete);
    EXPECT_EQ(date->text().trimmed(), "");
    leave();
    // An emptied date is written as Null, not as some default date.
    EXPECT_TRUE(q.FieldByName("INICIO").IsNull());
    // Brings the stored date back, so the second half starts again from a record not being edited.
    q.Cancel();
    date->setFocus();
    date->SetDate(QDate(2025, 1, 31));   // the calendar's choice
    leave();
    EXPECT_EQ(q.FieldByName("INICIO").AsDateTime().date(), QDate(2025, 1, 31));
}

TEST_F(DataControls, ALookupComboListsTheRowsOfItsListAndWritesTheChosenKey)
{
    db::TQuery units(nullptr, "Q_Utrib");
    units.SQL().Add("select '' unidade from dual union all select 'KG' from dual union all select 'PARES' from dual");
    db::TDataSource unitsSource(nullptr, "DS_Utrib");
    unitsSource.SetDataSet(&units);
    auto* combo = add(new ui::TDBLookupComboBox(&form, "Combo_Utrib"));
    combo->SetDataSource(&ds);
    combo->SetDataField("UNIDADE");
    combo->SetListSource(&unitsSource, "UNIDADE", "UNIDADE");
    // The list's dataset is still closed, so there is nothing to list. Opening it fills the combo
    // and selects the current record's "KG" with no further call to the combo.
    EXPECT_EQ(combo->count(), 0);
    units.Open();
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "KG");
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so the
    // test emits it itself to have the key written.
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(q.FieldByName("UNIDADE").AsString(), "PARES");
    // Drops the "PARES" edit before scrolling to record 2, whose unit is Null.
    q.Cancel();
    q.Next();
    EXPECT_EQ(combo->currentIndex(), 0);   // no unit: the empty entry
}

}  // namespace
