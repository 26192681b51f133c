// The tool window and parameter dialog bases: Enter moving on (differently in a memo), OK handing
// the focused editor's text to its field before closing, Esc closing the tool window, three languages.
#include "PluginFixture.h"

#include "db/TDataSource.h"
#include "forms/C_Filter5.h"
#include "forms/C_Form5.h"
#include "host/U_Datamodule_Library.h"
#include "ui/controls/TDBEdit.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/forms/TToolButton.h"
#include "ui/grid/TDBGrid.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Opens the query once for each test; the windows under test then reach it through the shared data
// source.
class Form5 : public PluginTest {
protected:
    Form5()
    {
        seed("CREATE TABLE \"kelba_fis.teste\"(ID NUMBER PRIMARY KEY, NOME VARCHAR2(20))");
        seed("INSERT INTO \"kelba_fis.teste\" VALUES (1, 'um')");
        query.SQL().SetText("select ID, NOME from kelba_fis.teste");
        source.SetDataSet(&query);
        query.Open();
    }
    // An edit, a memo, another edit and a grid of three columns, in that tab order.
    struct Controls {
        QLineEdit* first;
        QPlainTextEdit* memo;
        QLineEdit* last;
        ui::TDBGrid* grid;
    };
    // Qt's tab order follows the order in which widgets are created, so the order inside these
    // braces is what the Enter tests rely on.
    Controls fill(QWidget* area)
    {
        Controls c{new QLineEdit(area), new QPlainTextEdit(area), new QLineEdit(area), new ui::TDBGrid(area, "DBGrid1")};
        for (QWidget* w : std::initializer_list<QWidget*>{c.first, c.memo, c.last, c.grid}) area->layout()->addWidget(w);
        c.grid->SetDataSource(&source);
        // The table has two fields, so ID appears twice to give the grid a third column to move
        // through.
        c.grid->SetColumns({{"ID", "Id", 60}, {"NOME", "Nome", 80}, {"ID", "Outro", 60}});
        return c;
    }

    // The windows are locals of the test bodies and keep pointers to the source, so these fixture
    // members must outlive them, and they do.
    db::TQuery query{nullptr, "Q_Teste"};
    db::TDataSource source{nullptr, "DS_Teste"};
};

class TF_Ferramenta : public TF_Single_Form5 {
public:
    TF_Ferramenta() : TF_Single_Form5(nullptr, "F_Ferramenta") {}
    using TF_Single_Form5::ClientArea;
};

class TF_Parametros : public TFilter5 {
public:
    TF_Parametros() : TFilter5(nullptr, "F_Parametros") {}
    using TFilter5::ClientArea;
};

TEST_F(Form5, EnterMovesOnAndInAGridAlongItsColumns)
{
    for (bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "TFilter5" : "TF_Single_Form5");
        TF_Ferramenta tool;
        TF_Parametros parameters;
        // Both windows are built on each pass and one is used. The cast gives the two branches a
        // common type, so the reference binds to the window itself.
        ui::TForm& form = dialog ? static_cast<ui::TForm&>(parameters) : tool;
        const Controls c = fill(dialog ? parameters.ClientArea() : tool.ClientArea());
        form.Show();
        form.activateWindow();

        c.first->setFocus();
        QTest::keyClick(c.first, Qt::Key_Return);
        EXPECT_EQ(form.ActiveControl(), c.memo);
        QTest::keyClick(c.memo, Qt::Key_Return);
        // The tool window leaves Enter to a memo (a new line); the dialog moves on from it too.
        EXPECT_EQ(form.ActiveControl(), dialog ? static_cast<QWidget*>(c.last) : c.memo);
        EXPECT_EQ(c.memo->toPlainText(), dialog ? "" : "\n");

        c.grid->setFocus();
        QList<int> columns;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(c.grid, Qt::Key_Return);
            columns << c.grid->SelectedIndex();
        }
        // From column 0, Enter goes to 1, then 2, then back to 0, and the focus stays in the grid
        // instead of moving to another control.
        EXPECT_EQ(columns, (QList<int>{1, 2, 0}));
        EXPECT_EQ(form.ActiveControl(), c.grid);
    }
}

TEST_F(Form5, OkHandsTheTypedTextToItsFieldAndBothButtonsClose)
{
    for (int button : {ui::mrOk, ui::mrCancel}) {
        TF_Parametros form;
        auto* edit = new ui::TDBEdit(form.ClientArea(), "DBEdit1");
        form.ClientArea()->layout()->addWidget(edit);
        edit->SetDataSource(&source);
        edit->SetDataField("NOME");
        // Puts the record in edit state before anything is typed, so that the field can take the
        // editor's text.
        query.Edit();
        form.Show();
        form.activateWindow();
        // Without an active window the editor may not get the focus, and the test depends on the
        // editor still holding it when the button is clicked.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        // Selects the stored "um" so that the typing replaces it instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, "dois");
        (button == ui::mrOk ? form.SpeedButton2 : form.SpeedButton1)->Click();
        EXPECT_EQ(form.ModalResult(), button);
        EXPECT_EQ(query.FieldByName("NOME").AsString(), "dois");   // the caller decides what to keep
        // Drops the edit, so the second pass starts again from "um" and cannot succeed on the text
        // left by the first.
        query.Cancel();
    }
}

TEST_F(Form5, EscClosesTheToolWindow)
{
    TF_Ferramenta form;
    form.Show();
    form.activateWindow();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Form5, TextsInTheUsersLanguage)
{
    TDataModule_Library module(nullptr);
    DataModule_Library = &module;
    // Destroyed before the module because it is declared after it, so the global pointer is
    // cleared while the module still exists, even if the test stops early.
    struct Forget {
        ~Forget() { DataModule_Library = nullptr; }
    } forget;
    const struct {
        int language;
        const char *title, *exit, *hint, *cancel;
    } cases[] = {{1, "<Inserir um Título>", "&Sair", "Fechar a tela", "&Cancela"},
                 {2, "<Insertar un Título>", "&Salir", "Cerrar la pantalla", "&Cancela"},
                 {3, "<Insert a Title>", "E&xit", "Close the screen", "&Cancel"}};
    for (const auto& c : cases) {
        // Set before the two windows are built, since their texts are checked straight after
        // construction, without Show().
        module.siLangDispatcher_Main->SetActiveLanguage(c.language);
        TF_Single_Form5 tool(nullptr);
        EXPECT_EQ(tool.windowTitle(), c.title);
        EXPECT_EQ(tool.B_Sair->text(), c.exit);
        EXPECT_EQ(tool.B_Sair->toolTip(), c.hint);
        TFilter5 dialog(nullptr);
        // The dialog's title and its OK caption are the same in the three languages; only the
        // cancel caption varies, and English alone differs there.
        EXPECT_EQ(dialog.windowTitle(), "Filter5");
        EXPECT_EQ(dialog.SpeedButton2->text(), "&OK");
        EXPECT_EQ(dialog.SpeedButton1->text(), c.cancel);
    }
}

}  // namespace
