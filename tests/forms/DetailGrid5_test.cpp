// The record editor base with fixed steps, where it differs: the exit handler runs before the
// save and before the closing question, a delete confirmed by the caller, the view mode giving
// each command its own state back, and ordering by a clicked grid title.
#include "DetailFixture.h"

#include "forms/C_DetailGrid5.h"
#include "host/U_Datamodule_Library.h"
#include "ui/forms/TToolButton.h"
#include "ui/languages/TsiLangDispatcher.h"

namespace {

// Checks the editor base TF_DetailGrid5 with the same kind of scripted user: steps queued with
// later() run while a call such as AlteraRegistro keeps the form open, and queued answers serve
// the dialogs. Deleting and ordering by title are called directly, as they need no display.
// Results are read from the table, the query and the list of errors that reached the application's
// handler.
const QString kSaveQuestion = "Dados alterados. Deseja gravar o registro?";

class DetailGrid5 : public DetailTest {
protected:
    // Built after the fixture has opened the query, and destroyed before the source it points to.
    TF_Teste<TF_DetailGrid5> form{&source};
};

TEST_F(DetailGrid5, ExcluiRegistroAsksOnlyWhenToldAndOtherwiseTakesTheCallersAnswer)
{
    struct Case {
        bool pergunta;
        // Counts only when pergunta is false, where mrYes alone deletes: mrOk is refused like
        // mrNo. In the last two cases the user's answer wins over the opposite value given here.
        int retorno;
        int answer;    // of the user, when asked
        bool deleted;
    };
    const Case cases[] = {{false, ui::mrYes, 0, true}, {false, ui::mrNo, 0, false}, {false, ui::mrOk, 0, false},
                          {true, ui::mrYes, ui::mrNo, false}, {true, ui::mrNo, ui::mrYes, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pergunta << " " << c.retorno << " " << c.answer);
        // Queued only when a question will come; an unused answer would be left for the question
        // of a later case.
        if (c.pergunta) dialogs.Answer(c.answer);
        ASSERT_TRUE(query.Locate({"ID"}, {2}));
        const qsizetype asked = dialogs.texts().size();
        form.ExcluiRegistro(&query, c.pergunta, c.retorno);
        EXPECT_EQ(stored(2), c.deleted ? "<no row>" : "dois");
        EXPECT_EQ(dialogs.texts().mid(asked), c.pergunta ? QStringList{"Deseja excluir registro?"} : QStringList{});
        // Each case needs row 2, so a deleted one is put back directly in the table, behind the
        // query's back.
        if (c.deleted) exec("insert into kelba_fis.teste (id, descricao) values (2, 'dois')");
        // Reading the table again brings the restored row into the query, or the next Locate would
        // fail.
        query.Close();
        query.Open();
    }
}

TEST_F(DetailGrid5, ARefusedDeleteKeepsTheRowAndReachesTheHandler)
{
    ASSERT_TRUE(query.Locate({"ID"}, {3}));
    // ui::Dispatch takes the exception that ExcluiRegistro lets through and hands it to
    // OnException, which fills errors. With pergunta false, no answer has to be queued.
    ui::Dispatch([&] { form.ExcluiRegistro(&query, false, ui::mrYes); });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_NE(errors[0].indexOf("ORA-02292"), -1);
    EXPECT_EQ(stored(3), "três");
    // The row was taken out only in the query's cache; after the refusal it has to be found there
    // again.
    EXPECT_TRUE(query.Locate({"ID"}, {3}));
    EXPECT_FALSE(query.UpdatesPending());
    EXPECT_FALSE(database.InTransaction());
}

TEST_F(DetailGrid5, SavingTakesTheFocusOffAnyControlSoThatItsTextIsSaved)
{
    later([&] {
        type(form.DBEdit1, "nova");
        type(form.DBMemo1, "observacao");   // keeps the focus
        // click() leaves the focus in the memo, so the save has to take it away itself for the
        // text to reach the row.
        form.B_Grava->click();
    });
    form.NovoRegistro(&query);
    EXPECT_EQ(stored(4), "nova");
    EXPECT_EQ(scalar("select obs from kelba_fis.teste where id = 4"), "observacao");
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(query.State(), db::TDataSetState::Browse);
}

TEST_F(DetailGrid5, ASaveTheDatabaseRefusesLeavesTheRowInEditWithTheTypedValues)
{
    later([&] {
        type(form.DBEdit1, "RECUSADA");
        form.B_Grava->click();
        later([&] {
            EXPECT_EQ(errors.size(), 1);
            EXPECT_TRUE(form.isVisible());
            // The row stays open for correction although the transaction has already been ended.
            EXPECT_EQ(query.State(), db::TDataSetState::Edit);
            EXPECT_EQ(current("DESCRICAO"), "RECUSADA");
            EXPECT_FALSE(database.InTransaction());
            form.B_Sair->click();
        });
    });
    // A single answer is enough: the refused save reports an error and asks nothing, and only the
    // closing that follows asks.
    dialogs.Answer(ui::mrNo);
    form.AlteraRegistro(&query);
    EXPECT_EQ(dialogs.texts(), QStringList{kSaveQuestion});
    EXPECT_EQ(stored(1), "um");
    EXPECT_EQ(current("DESCRICAO"), "um");
}

TEST_F(DetailGrid5, ClosingRunsTheExitHandlerFirstAndItsAbortKeepsTheFormOpen)
{
    int exits = 0;
    // Rejects "X" as a descendant's lookup would, ending the close with ui::Abort().
    form.DBEdit1->OnExit = [&](QObject*) {
        ++exits;
        if (form.DBEdit1->text() == "X") {
            ui::MessageDlg("Código não encontrado!", ui::mtError, ui::mbOK);
            ui::Abort();
        }
    };
    later([&] {
        type(form.DBEdit1, "X");
        form.B_Sair->click();
        later([&] {
            EXPECT_TRUE(form.isVisible());
            // The first attempt ran the handler once and stopped there, before the closing
            // question.
            EXPECT_EQ(exits, 1);
            type(form.DBEdit1, "achado");
            form.B_Sair->click();
        });
    });
    dialogs.Answer(ui::mrYes);
    form.AlteraRegistro(&query);
    EXPECT_EQ(exits, 2);
    // The order matters: the handler's message belongs to the first attempt, and the question
    // appears only in the second, once the handler has let the text pass.
    EXPECT_EQ(dialogs.texts(), QStringList({"Código não encontrado!", kSaveQuestion}));
    EXPECT_EQ(stored(1), "achado");
}

TEST_F(DetailGrid5, ConsultaRegistroGivesEachCommandItsOwnStateBack)
{
    // Switched off beforehand, so that a restore that simply enabled the commands would be caught
    // below.
    form.B_Novo->setEnabled(false);
    form.Novo1->setEnabled(false);
    later([&] {
        EXPECT_FALSE(form.B_Grava->isEnabled() || form.Grava1->isEnabled());
        form.B_Sair->click();
    });
    form.ConsultaRegistro(&query);
    // Still off, while B_Grava and Grava1, which were on before the display, are on again.
    EXPECT_FALSE(form.B_Novo->isEnabled());
    EXPECT_FALSE(form.Novo1->isEnabled());
    EXPECT_TRUE(form.B_Grava->isEnabled());
    EXPECT_TRUE(form.Grava1->isEnabled());
}

TEST_F(DetailGrid5, ATitleClickOrdersTheGridsQueryReplacingTheLastOrdering)
{
    // The fixture's query has only the first two lines; the two marker lines are added by the
    // first click and must not be added again by the next.
    const QStringList base{"select ID, DESCRICAO, OBS", "  from kelba_fis.teste", "/* Clausula WHERE */", "/* Clausula ORDER BY */"};
    form.CliqueTitulo(form.DBGrid1, ui::TColumn{"DESCRICAO", "Descrição"});
    EXPECT_EQ(query.SQL().Lines(), base + QStringList{"ORDER BY \"DESCRICAO\""});
    EXPECT_TRUE(query.Active());
    // Ordered by description the rows are "dois", "três", "um", so the query was reopened and
    // stands on the first.
    EXPECT_EQ(current("DESCRICAO"), "dois");

    form.CliqueTitulo(form.DBGrid1, ui::TColumn{"ID", "Código"});
    EXPECT_EQ(query.SQL().Lines(), base + QStringList{"ORDER BY \"ID\""});
    EXPECT_EQ(current("ID"), "1");

    // A name is always one quoted name, whatever it holds.
    EXPECT_THROW(form.CliqueTitulo(form.DBGrid1, ui::TColumn{"ID\" DESC, \"X", "x"}), db::EDatabaseError);
    // Each quote inside the name is doubled, so ID" DESC, "X stays one identifier and cannot add a
    // second sort key. The text remains in the query although opening it failed.
    EXPECT_EQ(query.SQL().Lines(), base + QStringList{"ORDER BY \"ID\"\" DESC, \"\"X\""});
}

TEST_F(DetailGrid5, TheTranslatorCarriesThisBasesHintsAndQuestion)
{
    TDataModule_Library module(nullptr);
    // Needed only during construction, when the form has to find the module; the module itself
    // must live on, as the language is switched through it afterwards.
    DataModule_Library = &module;
    TF_Teste<TF_DetailGrid5> translated(&source);
    DataModule_Library = nullptr;
    ASSERT_NE(translated.siLang_F_DetailGrid5, nullptr);
    ASSERT_NE(translated.Template_Separator1, nullptr);
    ASSERT_NE(translated.Template_Separator2, nullptr);
    module.siLangDispatcher_Main->SetActiveLanguage(2);
    EXPECT_EQ(QStringList({translated.B_Novo->text(), translated.B_Grava->text(), translated.B_Sair->text()}),
              QStringList({"&Nuevo", "&Graba", "&Salir"}));
    EXPECT_EQ(QStringList({translated.B_Novo->toolTip(), translated.B_Grava->toolTip(), translated.B_Sair->toolTip()}),
              QStringList({"Grabar e insertar un registro", "Grabar y cerrar la pantalla", "Cerrar la ventana"}));
    dialogs.Answer(ui::mrNo);
    // mrNone plays no part because the form is told to ask; the queued No keeps the row.
    translated.ExcluiRegistro(&query, true, ui::mrNone);
    EXPECT_EQ(dialogs.texts(), QStringList{"Desea borrar el registro?"});
    // Going back to language 1 must replace the translated hint too.
    module.siLangDispatcher_Main->SetActiveLanguage(1);
    EXPECT_EQ(translated.B_Sair->toolTip(), "Fechar a janela");
}

}  // namespace
