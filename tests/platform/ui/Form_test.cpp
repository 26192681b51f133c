// Forms: modal display and its result, the close question, key preview moving the focus, menu
// shortcuts resolved control by control, and the components a form owns with their class names.
#include "UiFixture.h"

#include "ui/controls/TDBEdit.h"
#include "ui/grid/TDBGrid.h"
#include "ui/forms/OnDemandForm.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/forms/TToolBar.h"
#include "ui/forms/TToolBarPanel.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A form class of its own reports its own class name.
class TF_Teste : public ui::TForm {
    Q_OBJECT
public:
    // The constructor passes the literal F_Teste to TForm, so each instance carries the same
    // object name whatever its owner. Tests that need to tell two of them apart compare pointers,
    // not names.
    explicit TF_Teste(QObject* owner) : TForm(owner, "F_Teste")
    {
        auto* panel = new ui::TToolBarPanel(this);
        B_Novo = panel->ToolBar()->AddButton("B_Novo", "&Novo", "Cria um novo registro");
        B_Sair = panel->ToolBar()->AddButton("B_Sair", "&Sair", "Fechar a tela");
        auto* body = new QWidget(this);
        Edit1 = new QLineEdit(body);
        Edit1->setObjectName("Edit1");
        Edit2 = new QLineEdit(body);
        Edit2->setObjectName("Edit2");
        Memo1 = new QPlainTextEdit(body);
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->addWidget(Edit1);
        bodyLayout->addWidget(Edit2);
        bodyLayout->addWidget(Memo1);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        layout->addWidget(body);

        // The popup menu is attached to the form itself, not to one control, which lets the
        // shortcuts of Novo1 and Sair1 answer while the focus is in a field of the form. Replacing
        // the menu means calling SetPopupMenu again.
        PopupMenu1 = new ui::TPopupMenu(this, "PopupMenu1");
        Novo1 = PopupMenu1->Add("Novo1", "&Novo", Qt::Key_Insert);
        Sair1 = PopupMenu1->Add("Sair1", "&Sair", Qt::ALT | Qt::Key_F4);
        SetPopupMenu(PopupMenu1);
        B_Sair->OnClick = [this](QObject*) { Close(); };
        // The menu item goes through the button instead of calling Close itself, so Alt+F4, the
        // menu and the button share one path.
        Sair1->OnClick = [this](QObject*) { B_Sair->Click(); };

        // Enter moves to the next control, except in a memo.
        KeyPreview = true;
        // The key arrives by reference, and setting it to a null QChar marks it as consumed. A key
        // other than '\r', or one sent by a memo, returns untouched and does its normal work,
        // which is how the memo still gets its line break.
        OnKeyPress = [this](QObject* sender, QChar& key) {
            if (key != QChar('\r') || qobject_cast<QPlainTextEdit*>(sender)) return;
            key = QChar();
            // The move starts from the focused control and follows the order in which the
            // constructor creates the fields: Edit1, then Edit2, then Memo1. The focus test relies
            // on that order.
            SelectNext(ActiveControl());
        };
    }
    ui::TToolButton* B_Novo;
    ui::TToolButton* B_Sair;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPlainTextEdit* Memo1;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Novo1;
    ui::TMenuItem* Sair1;
};

using Forms = UiTest;

TEST_F(Forms, ShowModalRunsShowAndActivateAndReturnsTheResultSetByAHandler)
{
    TF_Teste form(nullptr);
    QStringList steps;
    form.OnShow = [&](QObject*) { steps << "show"; };
    form.OnActivate = [&](QObject*) { steps << "activate"; };
    form.OnClose = [&](QObject*, ui::TCloseAction&) { steps << "close"; };
    form.B_Novo->OnClick = [&](QObject*) {
        form.SetModalResult(ui::mrOk);
        steps << "click";   // the handler finishes before the form closes
    };
    // ShowModal does not return until the form closes, so the click has to be queued beforehand.
    // The zero timer fires inside the modal event loop; a click written after the ShowModal call
    // would not be reached.
    QTimer::singleShot(0, [&] { form.B_Novo->click(); });
    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    EXPECT_EQ(steps, QStringList({"show", "activate", "click", "close"}));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Forms, CloseActionNoneKeepsAModalFormOpenAndAFailingCloseIsReported)
{
    TF_Teste form(nullptr);
    int attempts = 0;
    // The three attempts take different ways out: the first answers caNone, the second throws, and
    // the third leaves the action as it came and closes. ShowModal therefore returns only after
    // the counter reaches 3.
    form.OnClose = [&](QObject*, ui::TCloseAction& action) {
        ++attempts;
        if (attempts == 1) action = ui::TCloseAction::caNone;
        if (attempts == 2) throw std::runtime_error("não foi possível gravar");
    };
    // Each further attempt is queued from inside the one before, so it starts from the event loop
    // once the earlier click has been fully handled. The attempts also use three routes: the
    // button, the menu item and a direct Close.
    QTimer::singleShot(0, [&] {
        form.B_Sair->click();
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(form.isVisible());
            form.Sair1->trigger();
            QTimer::singleShot(0, [&] { form.Close(); });
        });
    });
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
    EXPECT_EQ(attempts, 3);
    // The message of the second attempt ends up in a dialog and does not escape through ShowModal,
    // which still returns mrCancel when the third attempt closes the form.
    EXPECT_EQ(dialogs.texts(), QStringList{"não foi possível gravar"});
}

TEST_F(Forms, AFailingShowHandlerReachesTheCallerAndNothingIsShown)
{
    TF_Teste form(nullptr);
    // An error in the show handler takes another path than one in the close handler: it is thrown
    // on to whoever called Show or ShowModal, with no dialog in between. Both calls are tried
    // because each has to leave the form hidden.
    form.OnShow = [](QObject*) { throw db::EDatabaseError("ORA-00942: tabela não existe"); };
    EXPECT_THROW(form.ShowModal(), db::EDatabaseError);
    EXPECT_FALSE(form.isVisible());
    EXPECT_THROW(form.Show(), db::EDatabaseError);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Forms, ClosingAModelessFormHidesItAndCaFreeReleasesIt)
{
    // QPointer becomes null when its object is destroyed, so the test can ask whether the form
    // still exists without touching freed memory.
    QPointer<TF_Teste> form = new TF_Teste(nullptr);
    form->Show();
    form->Close();
    // A plain Close with no handler only hides the form. This is an ASSERT because the following
    // lines dereference the pointer.
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->isVisible());
    form->OnClose = [](QObject*, ui::TCloseAction& action) { action = ui::TCloseAction::caFree; };
    form->Show();
    form->Close();
    // A deferred deletion waits for an event loop, and this test runs none after Close. Sending
    // the DeferredDelete events by hand, for all receivers, carries out the release before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
}

TEST_F(Forms, AFormOwnedByAnObjectGoesWithItAndAnOwnedFormStaysAboveItsOwner)
{
    // The owner is a plain QObject and not a widget, so the form cannot be its child widget, yet
    // deleting the owner must still delete the form.
    auto* owner = new QObject;
    QPointer<TF_Teste> form = new TF_Teste(owner);
    TF_Teste* sub = new TF_Teste(form.data());
    EXPECT_EQ(sub->parentWidget(), form.data());
    // Having a parent widget would normally embed the sub-form in the owner's area. It has to
    // remain a window of its own, and the parent link is what keeps it above its owner. It is
    // destroyed along with the form, so nothing deletes it here.
    EXPECT_TRUE(sub->isWindow());
    delete owner;
    EXPECT_FALSE(form);
}

TEST_F(Forms, EnterMovesTheFocusToTheNextControlButStaysInAMemo)
{
    TF_Teste form(nullptr);
    // Qt gives keyboard focus only within an active window, so the form is activated before
    // setFocus and the simulated keys.
    activate(&form);
    form.Edit1->setFocus();
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    EXPECT_EQ(form.ActiveControl(), form.Edit2);
    QTest::keyClick(form.Edit2, Qt::Key_Enter);   // the keypad's Enter too
    EXPECT_EQ(form.ActiveControl(), form.Memo1);
    QTest::keyClick(form.Memo1, Qt::Key_Return);
    EXPECT_EQ(form.ActiveControl(), form.Memo1);
    // Exactly one line break proves two things: the memo received its own Enter, and the earlier
    // Enter that moved the focus from Edit2 was consumed and did not also land in the memo.
    EXPECT_EQ(form.Memo1->toPlainText(), "\n");
}

TEST_F(Forms, MenuShortcutsClickTheirItemsFromAnyControl)
{
    TF_Teste form(nullptr);
    struct Case {
        const char* name;
        QKeyCombination keys;
    } cases[] = {
        {"Novo1", Qt::Key_Insert},
        {"Altera1", Qt::ALT | Qt::Key_Return},
        {"Exclui1", Qt::CTRL | Qt::Key_Delete},
        {"Filtro1", Qt::CTRL | Qt::Key_F},
        {"Imprime1", Qt::CTRL | Qt::Key_P},
        {"Fechar1", Qt::Key_Return},
    };
    QStringList clicked;
    for (const Case& c : cases) {
        // Novo1 already exists from the form's constructor and is reused, since adding it again
        // would give two items the same name and key. Wrapping the literal in QString makes this a
        // comparison of text, not of addresses.
        ui::TMenuItem* item = c.name == QString("Novo1") ? form.Novo1 : form.PopupMenu1->Add(c.name, c.name, c.keys);
        item->OnClick = [&clicked](QObject* sender) { clicked << sender->objectName(); };
    }
    // Fechar1 is bound to plain Return, which the form's own OnKeyPress would also take to move
    // the focus. With the preview off, the menu alone answers that key and Edit1 keeps the focus
    // for the whole loop.
    form.KeyPreview = false;
    activate(&form);
    form.Edit1->setFocus();
    for (const Case& c : cases) QTest::keyClick(form.Edit1, c.keys.key(), c.keys.keyboardModifiers());
    EXPECT_EQ(clicked, QStringList({"Novo1", "Altera1", "Exclui1", "Filtro1", "Imprime1", "Fechar1"}));
    EXPECT_TRUE(form.Edit1->text().isEmpty());   // the keys never reached the edit

    // A disabled item lets its key through to the control.
    form.Novo1->setEnabled(false);
    qobject_cast<ui::TMenuItem*>(form.FindComponent("Filtro1"))->setEnabled(false);
    QTest::keyClick(form.Edit1, Qt::Key_F, Qt::ControlModifier);
    // The six clicks of the loop are still the total, so Ctrl+F did not reach the disabled
    // Filtro1.
    EXPECT_EQ(clicked.size(), 6);
}

TEST_F(Forms, AltF4ThroughTheMenuClosesTheModalForm)
{
    TF_Teste form(nullptr);
    // The key is sent to Edit1, not to the menu, so the whole chain is covered: the form's menu
    // finds Sair1, which clicks B_Sair, which calls Close. No modal result was set on the way,
    // hence mrCancel.
    QTimer::singleShot(0, [&] { QTest::keyClick(form.Edit1, Qt::Key_F4, Qt::AltModifier); });
    EXPECT_EQ(form.ShowModal(), ui::mrCancel);
}

TEST_F(Forms, TheMenuOfTheFocusedControlWinsOverTheFormsForTheSameKey)
{
    TF_Teste form(nullptr);
    auto* grid = new ui::TDBGrid(&form, "grdVariacoes");
    form.layout()->addWidget(grid);
    ui::TPopupMenu gridMenu(&form, "PopupMenu2");
    ui::TMenuItem* adiciona = gridMenu.Add("Adiciona1", "&Adiciona", Qt::Key_Insert);
    // Both menus now bind Insert, one attached to the grid and the other to the form. The lookup
    // starts at the focused control, so the grid's item answers while the grid has the focus and
    // Novo1 answers from Edit1.
    gridMenu.Attach(grid);
    QStringList clicked;
    adiciona->OnClick = form.Novo1->OnClick = [&](QObject* sender) { clicked << sender->objectName(); };
    activate(&form);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    form.Edit1->setFocus();
    QTest::keyClick(form.Edit1, Qt::Key_Insert);
    EXPECT_EQ(clicked, QStringList({"Adiciona1", "Novo1"}));
}

TEST_F(Forms, ComponentsAreFoundByExactClassNameWithoutEnteringOwnedForms)
{
    TF_Teste form(nullptr);
    // The button and the edit are placed in the inner body widget, not directly in the form, so
    // finding them requires the search to go down through plain widgets.
    auto* search = new ui::TSpeedButton(form.Edit1->parentWidget(), "btnCest", "...");
    auto* edit = new ui::TDBEdit(form.Edit1->parentWidget(), "DBEdit1");
    auto* grid = new ui::TDBGrid(&form, "DBGrid1");
    TF_Teste* sub = new TF_Teste(&form);   // its buttons are its own

    EXPECT_EQ(ui::ClassName(&form), "TF_Teste");
    EXPECT_EQ(ui::ClassName(sub), "TF_Teste");
    EXPECT_EQ(ui::ClassName(search), "TSpeedButton");
    EXPECT_EQ(ui::ClassName(form.B_Novo), "TToolButton");   // a descendant reports its own name
    EXPECT_EQ(ui::ClassName(form.Novo1), "TMenuItem");
    EXPECT_EQ(ui::ClassName(edit), "TDBEdit");
    EXPECT_EQ(ui::ClassName(grid), "TDBGrid");

    QStringList byClass;
    for (QObject* c : form.Components()) {
        const QString cls = ui::ClassName(c);
        if (cls == "TSpeedButton" || cls == "TMenuItem" || cls == "TDBGrid" || cls == "TF_Teste")
            byClass << cls + ":" + c->objectName();
    }
    // The order follows the object tree, not the time of creation: btnCest is made after the menu
    // items but sits in the body widget, which the constructor creates before the popup menu. The
    // sub-form is listed once and its own menu items are not, otherwise Novo1 and Sair1 would
    // appear twice.
    EXPECT_EQ(byClass, QStringList({"TSpeedButton:btnCest", "TMenuItem:Novo1", "TMenuItem:Sair1", "TDBGrid:DBGrid1",
                                    "TF_Teste:F_Teste"}));
    EXPECT_EQ(form.FindComponent("Novo1"), form.Novo1);
    EXPECT_EQ(sub->FindComponent("Novo1"), sub->Novo1);
}

// A dialog and a descendant of it that build their controls on first use, as the library's dialogs
// made at load do: the base's controls come first, and each build runs once.
class TF_Base : public ui::TForm {
    Q_OBJECT
public:
    TF_Base(QObject* owner, ui::TBuild when) : TForm(owner, "F_Base")
    {
        // With TBuild::Now the block runs inside this constructor; with OnFirstUse it is kept for
        // later. Whatever touches the controls belongs in the block, because before it runs the
        // pointers are still null.
        Build(when, [this] {
            builds << "base";
            Edit1 = new QLineEdit(this);
            Edit1->setObjectName("Edit1");
            // The handler looks at the pointers when the form is shown, not when it is assigned.
            // It records "both" only if the derived block has run too, although the base installs
            // it before Edit2 exists.
            OnShow = [this](QObject*) { shownWith = Edit1 && Edit2 ? "both" : "missing"; };
        });
    }
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QStringList builds;
    QString shownWith;
};

class TF_Derived : public TF_Base {
    Q_OBJECT
public:
    TF_Derived(QObject* owner, ui::TBuild when) : TF_Base(owner, when)
    {
        Build(when, [this] {
            // The text records whether Edit1 was there already, so a wrong build order would show
            // up as "derived after nothing".
            builds << QString("derived after %1").arg(Edit1 ? "base" : "nothing");
            Edit2 = new QLineEdit(this);
            Edit2->setObjectName("Edit2");
        });
    }
};

TEST_F(Forms, AFormMadeToBuildOnFirstUseBuildsOnceAtItsFirstAccessOrShow)
{
    TF_Derived now(nullptr, ui::TBuild::Now);
    EXPECT_EQ(now.builds, QStringList({"base", "derived after base"}));

    auto* waiting = new TF_Derived(nullptr, ui::TBuild::OnFirstUse);
    // The name is set by the TForm constructor, outside the build blocks, so a waiting form can be
    // identified before it has any control.
    EXPECT_EQ(waiting->objectName(), "F_Base");
    EXPECT_TRUE(waiting->findChildren<QWidget*>().isEmpty());
    EXPECT_TRUE(waiting->builds.isEmpty());

    ui::OnDemandForm<TF_Derived> reference;
    reference = waiting;
    EXPECT_EQ(reference.Object(), waiting);
    EXPECT_TRUE(waiting->builds.isEmpty()) << "keeping the reference builds nothing";
    // Going through the arrow is what triggers the build. Both blocks run before the member is
    // read; otherwise Edit2 would still be null here.
    EXPECT_EQ(reference->Edit2->objectName(), "Edit2");   // the access builds, whole
    EXPECT_EQ(waiting->builds, QStringList({"base", "derived after base"}));
    EXPECT_EQ(static_cast<TF_Derived*>(reference)->Edit1, waiting->Edit1);
    waiting->Show();
    EXPECT_EQ(waiting->shownWith, "both");
    // One entry comes from the base block and one from the derived block. A second build on Show
    // would make it four.
    EXPECT_EQ(waiting->builds.size(), 2) << "built once";

    delete waiting;
    EXPECT_EQ(reference.Object(), nullptr) << "the reference empties itself when its form goes";
}

TEST_F(Forms, ShowingOrSearchingAFormThatWaitsBuildsItFirst)
{
    TF_Derived shown(nullptr, ui::TBuild::OnFirstUse);
    shown.Show();
    EXPECT_EQ(shown.shownWith, "both") << "the show handler sees every control";
    shown.hide();

    TF_Derived searched(nullptr, ui::TBuild::OnFirstUse);
    EXPECT_EQ(searched.FindComponent("Edit2"), searched.Edit2);
    // Two null pointers would also pass the comparison above, so this check is what shows that the
    // search built the control.
    EXPECT_NE(searched.Edit2, nullptr);
}

}  // namespace

#include "Form_test.moc"
