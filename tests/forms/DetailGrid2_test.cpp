// The record editor base that descendants may change: saving a new or changed row, view-only
// display and its undoing, the closing question, failed saves and deletes, exit handlers, Enter.
#include "DetailFixture.h"

#include "forms/C_DetailGrid2.h"
#include "host/U_Datamodule_Library.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QPlainTextEdit>

namespace {

// Plays a user working on a record editor built over TF_DetailGrid2 and checks what is left behind
// in the table, the query and the form. Calls such as NovoRegistro and AlteraRegistro return only
// when the form closes, so a test first queues the user's steps with later() and the dialog
// answers with dialogs.Answer(), then makes the call. A later() nested in a step runs once the
// form is waiting again, which is where the outcome of a click that kept it open is checked. After
// the call returns, the tests compare the stored row, the query's state and its pending updates,
// the dialogs asked and the errors reported.
const QString kSaveQuestion = "Dados alterados. Deseja gravar o registro?";
const QString kDeleteQuestion = "Deseja excluir registro?";

class DetailGrid2 : public DetailTest {
protected:
    // The fixture's constructor has already opened the query and connected the source when this
    // member is built, and the form is destroyed before either of them.
    TF_Teste<TF_DetailGrid2> form{&source};
};

TEST_F(DetailGrid2, ANewRowIsSavedInOneTransactionAndClosingAfterwardsAsksNothing)
{
    // Holds the flag of each OnCommit call: the expected {false} means one call, for a save and
    // not a delete.
    QList<bool> commits;
    form.OnCommit = [&](bool deleting) {
        commits << deleting;
        // The handler has to run before the commit, while the transaction that writes the row is
        // still open.
        EXPECT_TRUE(database.InTransaction());
    };
    // Queued before NovoRegistro, since nothing after that call runs until the form has closed.
    later([&] {
        EXPECT_EQ(query.State(), db::TDataSetState::Insert);
        type(form.DBEdit1, "nova");
        form.B_Grava->click();
    });
    form.NovoRegistro(&query);
    // The seed has IDs 1 to 3, so the null ID is filled by BeforePost with nextId, 4.
    EXPECT_EQ(stored(4), "nova");
    EXPECT_EQ(commits, QList<bool>{false});
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(query.State(), db::TDataSetState::Browse);
    EXPECT_FALSE(query.UpdatesPending());
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(DetailGrid2, AChangeIsSavedWithTheTextStillInTheFocusedMemo)
{
    query.SetRecNo(2);
    later([&] {
        type(form.DBEdit1, "alterada");
        type(form.DBMemo1, "observacao digitada");   // the memo keeps the focus
        // click() does not move the keyboard focus, so the memo gets no focus-out event here; the
        // save itself must bring its text into the row.
        form.B_Grava->click();
    });
    form.AlteraRegistro(&query);
    EXPECT_EQ(stored(2), "alterada");
    EXPECT_EQ(scalar("select obs from kelba_fis.teste where id = 2"), "observacao digitada");
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(query.State(), db::TDataSetState::Browse);
}

TEST_F(DetailGrid2, NovoSavesTheRowAndStartsAnotherWithTheShowHandlerRunAgain)
{
    later([&] {
        type(form.DBEdit1, "primeira");
        form.B_Novo->click();
        later([&] {
            EXPECT_EQ(query.State(), db::TDataSetState::Insert);
            // One run of the handler for the display and one for the row that B_Novo started, on a
            // form that stayed open.
            EXPECT_EQ(form.shows, 2);
            form.B_Sair->click();   // nothing typed in the second row: nothing to ask
        });
    });
    form.NovoRegistro(&query);
    EXPECT_EQ(stored(4), "primeira");
    // Three seeded rows and the first new one; the untouched second row must leave nothing in the
    // table.
    EXPECT_EQ(rows(), 4);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(query.State(), db::TDataSetState::Browse);
}

TEST_F(DetailGrid2, ARowThatCannotEnterInsertStateIsNeitherShownNorLeftPending)
{
    // Fails after the query has begun the insert, so NovoRegistro has to undo that state as well
    // as pass the exception on.
    query.AfterInsert = [](db::TQuery&) { throw db::EDatabaseError("Sequence KELBA_FIS.SQ_TESTE não existe!"); };
    EXPECT_THROW(form.NovoRegistro(&query), db::EDatabaseError);
    EXPECT_EQ(query.State(), db::TDataSetState::Browse);
    EXPECT_EQ(form.shows, 0);
    // Still the three seeded rows: the half-made one was dropped from the query too.
    EXPECT_EQ(query.RecordCount(), 3);
}

TEST_F(DetailGrid2, ViewOnlyLeavesOnlyExitUntilTheNextNewRow)
{
    // Only updating is denied, so AlteraRegistro shows the row view-only while NovoRegistro
    // further down still has full use of the form.
    deny(hostdb::Action::Update);
    form.Adiciona1->setEnabled(false);   // the descendant's own choice, which the restore keeps
    // Listed in the order of Components(). Adiciona1 is missing because it was disabled just
    // above, and must still be missing after the restore.
    const QStringList everything{"B_Novo", "B_Grava", "B_Sair", "Novo1", "Grava1", "N1", "Sair1", "Modifica1", "Exclui1"};
    ASSERT_EQ(form.enabledCommands(), everything);
    later([&] {
        EXPECT_EQ(form.enabledCommands(), QStringList({"B_Sair", "Sair1"}));
        EXPECT_TRUE(form.DBGrid1->ReadOnly());
        type(form.DBEdit1, "alterada");
        // Tries the save from the keyboard, past the disabled button; row 1 must still hold "um"
        // afterwards.
        QTest::keyClick(form.DBEdit1, Qt::Key_S, Qt::ControlModifier);
        form.B_Sair->click();
    });
    form.AlteraRegistro(&query);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(stored(1), "um");
    EXPECT_EQ(current("DESCRICAO"), "um");
    EXPECT_EQ(query.State(), db::TDataSetState::Browse);
    EXPECT_FALSE(query.UpdatesPending());
    EXPECT_EQ(form.shows, 1);

    // The second display uses the same form object, so what the view-only one switched off has to
    // be on again by the time the user can act.
    later([&] {
        EXPECT_EQ(form.enabledCommands(), everything);
        EXPECT_FALSE(form.DBGrid1->ReadOnly());
        form.B_Sair->click();
    });
    form.NovoRegistro(&query);
    EXPECT_EQ(form.shows, 2);   // the show handler set aside is back
    // Zero again: the table of recorded commands was emptied by the restore, ready for another
    // view-only display.
    EXPECT_EQ(form.SavedObjectsCount, 0);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(rows(), 3);
}

TEST_F(DetailGrid2, AFormWithMoreCommandsThanTheTableHoldsIsRefusedViewOnlyBeforeAnythingChanges)
{
    // One more than fits: 8 base commands, the grid and 504 buttons make 513 entries, and the last
    // place is 512.
    for (int i = 0; i < 504; ++i) new ui::TSpeedButton(form.ClientArea(), QString("B_Extra%1").arg(i));
    deny(hostdb::Action::Update);
    // Caught by hand rather than with EXPECT_THROW because the message is checked too.
    try {
        form.AlteraRegistro(&query);
        ADD_FAILURE() << "shown view-only without room to record its commands";
    } catch (const db::EDatabaseError& e) {
        EXPECT_NE(e.message().indexOf("não pode ser aberta somente para consulta"), -1) << e.message().toStdString();
    }
    // Still enabled and nothing counted: the refusal comes before the first command is switched
    // off, so there is no half-disabled form to repair.
    EXPECT_TRUE(form.B_Grava->isEnabled());
    EXPECT_EQ(form.SavedObjectsCount, 0);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(query.State(), db::TDataSetState::Browse);
}

TEST_F(DetailGrid2, TheLastRecordableCommandStillFits)
{
    // The base's 8, the grid and 503 more: entries 1 to 512.
    for (int i = 0; i < 503; ++i) new ui::TSpeedButton(form.ClientArea(), QString("B_Extra%1").arg(i));
    // The base's 8 are its ten buttons and menu items less B_Sair and Sair1, which stay enabled.
    deny(hostdb::Action::Update);
    later([&] {
        EXPECT_EQ(form.enabledCommands(), QStringList({"B_Sair", "Sair1"}));
        form.B_Sair->click();
    });
    form.AlteraRegistro(&query);
    // Entries are numbered from 1, so after entry 512 the counter stands at 513. It is read after
    // the form has closed, which shows that closing alone does not restore the commands.
    EXPECT_EQ(form.SavedObjectsCount, 513);
}

TEST_F(DetailGrid2, ClosingWithChangesAsksAndCancelKeepsTheFormWithTheValues)
{
    // Answers are used in the order they are queued: Cancel for the first attempt to close, No for
    // the second.
    dialogs.Answer(ui::mrCancel);
    dialogs.Answer(ui::mrNo);
    later([&] {
        type(form.DBEdit1, "alterada");   // still in the focused edit when closing
        form.B_Sair->click();
        later([&] {
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(form.DBEdit1->text(), "alterada");
            // Asking has already moved the text from the edit to the query's row, and Cancel must
            // not take it back from either.
            EXPECT_EQ(current("DESCRICAO"), "alterada");
            // Leaves by the menu item this time, which must ask the same question as the button.
            form.Sair1->trigger();
        });
    });
    form.AlteraRegistro(&query);
    // An assertion, because the next line reads the first dialog by index.
    ASSERT_EQ(dialogs.texts(), QStringList({kSaveQuestion, kSaveQuestion}));
    EXPECT_EQ(dialogs.shown()[0].buttons, ui::mbYesNoCancel);
    EXPECT_EQ(stored(1), "um");
    // No gives the query its old value back as well, not just the table.
    EXPECT_EQ(current("DESCRICAO"), "um");
    EXPECT_FALSE(query.UpdatesPending());
}

// A user who may insert but not update: closing a new row with something typed in it still asks,
// and Yes saves it; a row he may only view is never asked about.
TEST_F(DetailGrid2, AnInsertOnlyUserIsAskedBeforeANewRowIsDropped)
{
    deny(hostdb::Action::Update);
    dialogs.Answer(ui::mrYes);
    later([&] {
        type(form.DBEdit1, "nova");
        form.B_Sair->click();
    });
    form.NovoRegistro(&query);
    EXPECT_EQ(dialogs.texts(), QStringList{kSaveQuestion});
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(stored(4), "nova");

    later([&] {
        type(form.DBEdit1, "olhada");
        form.B_Sair->click();
    });
    form.AlteraRegistro(&query);
    // The count includes the question of the first half, so 1 means that closing the view-only row
    // added none, even after typing in it.
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_F(DetailGrid2, ClosingWithChangesSavesOnYesAndDiscardsOnNo)
{
    struct Case {
        int answer;
        QString stored;
    };
    // No comes first because it leaves row 1 as "um"; the Yes pass then starts from the same value
    // and really changes it.
    for (const Case& c : {Case{ui::mrNo, "um"}, Case{ui::mrYes, "alterada"}}) {
        SCOPED_TRACE(c.answer);
        dialogs.Answer(c.answer);
        later([&] {
            type(form.DBEdit1, "alterada");
            form.B_Sair->click();
        });
        form.AlteraRegistro(&query);
        EXPECT_EQ(stored(1), c.stored);
        EXPECT_EQ(current("DESCRICAO"), c.stored);
        EXPECT_EQ(query.State(), db::TDataSetState::Browse);
        EXPECT_FALSE(query.UpdatesPending());
        EXPECT_FALSE(database.InTransaction());
    }
    EXPECT_EQ(dialogs.texts(), QStringList({kSaveQuestion, kSaveQuestion}));
}

TEST_F(DetailGrid2, ASaveTheDatabaseRefusesLeavesTheRowInEditWithTheTypedValues)
{
    struct Case {
        const char* mode;
        int id;
    };
    // The new row goes first and takes ID 4, the first value of nextId; the second case edits a
    // seeded row in the same table and form.
    for (const Case& c : {Case{"new", 4}, Case{"change", 2}}) {
        SCOPED_TRACE(c.mode);
        errors.clear();
        later([&] {
            // The table's CHECK on DESCRICAO refuses this value, so the failure comes from the
            // database and not from the form.
            type(form.DBEdit1, "RECUSADA");
            form.B_Grava->click();
            later([&] {
                EXPECT_EQ(errors.size(), 1);
                EXPECT_TRUE(form.isVisible());
                // Holds for both cases: a new row that was refused is also in Edit afterwards, no
                // longer in Insert.
                EXPECT_EQ(query.State(), db::TDataSetState::Edit);
                EXPECT_EQ(current("DESCRICAO"), "RECUSADA");
                EXPECT_EQ(form.DBEdit1->text(), "RECUSADA");
                EXPECT_FALSE(database.InTransaction());
                // scalar() gives "<no row>" when nothing matches, so the refused new row is absent
                // and row 2 is unchanged.
                EXPECT_EQ(stored(c.id), c.id == 4 ? "<no row>" : "dois");
                // The second try must save the same row. Its ID is no longer null, so BeforePost
                // draws no other key and the row is still found under 4.
                type(form.DBEdit1, "aceita");
                form.B_Grava->click();
            });
        });
        if (c.id == 4) form.NovoRegistro(&query);
        else {
            ASSERT_TRUE(query.Locate({"ID"}, {2}));
            form.AlteraRegistro(&query);
        }
        EXPECT_EQ(stored(c.id), "aceita");
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(rows(), 4);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(DetailGrid2, AFailingSaveOnClosingKeepsTheFormOpenAndReportsTheError)
{
    // Yes leads to the save that fails; No, on the second attempt to close, drops the refused
    // value.
    dialogs.Answer(ui::mrYes);
    dialogs.Answer(ui::mrNo);
    later([&] {
        type(form.DBEdit1, "RECUSADA");
        form.B_Sair->click();
        later([&] {
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(errors.size(), 1);
            EXPECT_EQ(current("DESCRICAO"), "RECUSADA");
            // The failed save must have ended its transaction, or the next one would start inside
            // it.
            EXPECT_FALSE(database.InTransaction());
            form.B_Sair->click();
        });
    });
    form.AlteraRegistro(&query);
    EXPECT_EQ(dialogs.texts(), QStringList({kSaveQuestion, kSaveQuestion}));
    EXPECT_EQ(stored(1), "um");
    EXPECT_EQ(current("DESCRICAO"), "um");
}

TEST_F(DetailGrid2, AnExitHandlerThatAbortsStopsTheSaveAndRunsOncePerSave)
{
    int exits = 0;
    // Stands for a descendant's lookup check: "X" is rejected with a message and ui::Abort(),
    // which must stop the save without reaching the error handler.
    form.DBEdit1->OnExit = [&](QObject* sender) {
        ++exits;
        EXPECT_EQ(sender, form.DBEdit1);
        if (form.DBEdit1->text() == "X") {
            ui::MessageDlg("Código não encontrado!", ui::mtError, ui::mbOK);
            ui::Abort();
        }
    };
    later([&] {
        type(form.DBEdit1, "X");
        form.B_Grava->click();
        later([&] {
            EXPECT_EQ(exits, 1);
            EXPECT_TRUE(form.isVisible());
            // The rejected control has the focus, so the user can correct it at once.
            EXPECT_EQ(form.ActiveControl(), form.DBEdit1);
            EXPECT_EQ(stored(1), "um");
            type(form.DBEdit1, "achado");
            form.B_Grava->click();
        });
    });
    form.AlteraRegistro(&query);
    // Lets events still queued be delivered before counting, so that a late second run of the
    // handler would show up.
    QCoreApplication::processEvents();
    // One run for each of the two clicks on B_Grava.
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(dialogs.texts(), QStringList{"Código não encontrado!"});
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(stored(1), "achado");
}

TEST_F(DetailGrid2, ExcluiRegistroDeletesOnYesOnlyAndKeepsARowTheDatabaseRefuses)
{
    // Ends as a single true: the answer No and the save path add nothing to it.
    QList<bool> commits;
    form.OnCommit = [&](bool deleting) { commits << deleting; };
    dialogs.Answer(ui::mrNo);
    form.ExcluiRegistro(&query);
    EXPECT_EQ(stored(1), "um");

    dialogs.Answer(ui::mrYes);
    form.ExcluiRegistro(&query);
    EXPECT_EQ(stored(1), "<no row>");
    EXPECT_EQ(commits, QList<bool>{true});
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_FALSE(query.UpdatesPending());
    ASSERT_EQ(dialogs.texts(), QStringList({kDeleteQuestion, kDeleteQuestion}));
    EXPECT_EQ(dialogs.shown()[0].buttons, ui::mbYesNo);

    // Row 3 is the one the fixture makes the database refuse to delete.
    ASSERT_TRUE(query.Locate({"ID"}, {3}));
    dialogs.Answer(ui::mrYes);
    ui::Dispatch([&] { form.ExcluiRegistro(&query); });   // as a button of the owning form does
    ASSERT_EQ(errors.size(), 1);
    EXPECT_NE(errors[0].indexOf("ORA-02292"), -1);
    EXPECT_EQ(stored(3), "três");
    // Two rows were left after deleting row 1, and the refused row 3 must be back among them.
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_TRUE(query.Locate({"ID"}, {3}));
    EXPECT_FALSE(query.UpdatesPending());
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(DetailGrid2, ConsultaRegistroShowsWithoutSavingCommandsAndGivesThemBack)
{
    later([&] {
        // Only the two save and two new-row commands go off; unlike the view forced by a denied
        // update, Modifica1 and Exclui1 stay on.
        EXPECT_EQ(form.enabledCommands(), QStringList({"B_Sair", "N1", "Sair1", "Adiciona1", "Modifica1", "Exclui1"}));
        EXPECT_EQ(query.State(), db::TDataSetState::Browse);
        form.B_Sair->click();
    });
    form.ConsultaRegistro(&query);
    // Given back by the time the call returns, without waiting for a new row.
    EXPECT_TRUE(form.B_Novo->isEnabled() && form.B_Grava->isEnabled() && form.Novo1->isEnabled() && form.Grava1->isEnabled());
}

TEST_F(DetailGrid2, EnterMovesToTheNextControlAndColumnButMakesANewLineInAMemo)
{
    later([&] {
        form.DBEdit1->setFocus();
        QTest::keyClick(form.DBEdit1, Qt::Key_Return);
        EXPECT_EQ(form.ActiveControl(), form.DBMemo1);
        type(form.DBMemo1, "a");
        QTest::keyClick(form.DBMemo1, Qt::Key_Return);
        EXPECT_EQ(form.ActiveControl(), form.DBMemo1);
        EXPECT_EQ(form.DBMemo1->toPlainText(), "a\n");

        form.DBGrid1->setFocus();
        // Starts in the middle of columns 0 to 2, so two presses cover both a plain step, 1 to 2,
        // and the wrap, 2 to 0.
        form.DBGrid1->SetSelectedIndex(1);
        QList<int> columns;
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(form.DBGrid1, Qt::Key_Return);
            columns << form.DBGrid1->SelectedIndex();
        }
        EXPECT_EQ(columns, QList<int>({2, 0}));   // three columns: from the last back to the first
        EXPECT_EQ(form.ActiveControl(), form.DBGrid1);
        form.B_Sair->click();
    });
    // The "a" typed in the memo changed the row, so closing asks. The answer is in time because
    // the queued step runs only inside AlteraRegistro.
    dialogs.Answer(ui::mrNo);
    form.AlteraRegistro(&query);
}

TEST_F(DetailGrid2, TheTranslatorFollowsTheSessionLanguage)
{
    TDataModule_Library module(nullptr);
    // The global is set only while the form is constructed, which is when the form has to find the
    // module. The module is declared first, so it outlives the form.
    DataModule_Library = &module;
    TF_Teste<TF_DetailGrid2> translated(&source);
    DataModule_Library = nullptr;
    ASSERT_NE(translated.siLang_F_DetailGrid2, nullptr);
    struct Case {
        int language;
        QStringList captions;
        QString hint;
        QString question;
    };
    // Language 1 comes last, so its texts have to replace translated ones rather than merely be
    // the initial ones.
    for (const Case& c : {Case{2, {"&Nuevo", "&Graba", "&Salir", "&Añade", "&Modifica", "&Borra"}, "Graba y cierra la pantalla",
                               "Desea gravar el registro?"},
                          Case{3, {"&New", "&Save", "E&xit", "&Adds", "&Change", "&Delete"}, "Saves and closes the screen",
                               "Do you save record?"},
                          Case{1, {"&Novo", "&Grava", "&Sair", "&Adiciona", "&Modifica", "&Exclui"}, "Grava e fecha a tela",
                               kSaveQuestion}}) {
        SCOPED_TRACE(c.language);
        module.siLangDispatcher_Main->SetActiveLanguage(c.language);
        EXPECT_EQ(QStringList({translated.B_Novo->text(), translated.B_Grava->text(), translated.B_Sair->text(),
                               translated.Adiciona1->text(), translated.Modifica1->text(), translated.Exclui1->text()}),
                  c.captions);
        EXPECT_EQ(translated.Grava1->text(), translated.B_Grava->text());
        EXPECT_EQ(translated.B_Grava->toolTip(), c.hint);
        // No keeps row 1 at "um", so typing "alterada" is a real change in each pass and the
        // question is asked again.
        dialogs.Answer(ui::mrNo);
        later([&] {
            type(translated.DBEdit1, "alterada");
            translated.B_Sair->click();
        });
        // The dialog list keeps growing over the passes; mid(asked) leaves just the question of
        // this one.
        const qsizetype asked = dialogs.texts().size();
        translated.AlteraRegistro(&query);
        EXPECT_EQ(dialogs.texts().mid(asked), QStringList{c.question});
    }
}

}  // namespace
