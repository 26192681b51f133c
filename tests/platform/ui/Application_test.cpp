// The event dispatcher: the silent abort ends a handler quietly, every other error reaches the
// application's exception handler, and clicks made by code let errors reach their caller.
#include "UiFixture.h"

#include "ui/forms/TCursorGuard.h"
#include "ui/languages/StandardDialogsLanguage.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TSpeedButton.h"

#include "db/Exceptions.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace {

// Each test starts with a handler that appends the text of every error it receives to handled, so
// a test can compare both what arrived and in what order with a plain list. GoogleTest builds a
// new fixture for each test, so a test may replace OnException in its body and the next one still
// starts with the collecting handler.
class Dispatcher : public UiTest {
protected:
    Dispatcher()
    {
        ui::Application().OnException = [this](const std::exception& e) { handled << ui::ExceptionMessage(e); };
    }
    QStringList handled;
};

TEST_F(Dispatcher, AbortIsSilentAndOtherErrorsReachTheHandlerWithTheirText)
{
    ui::Dispatch([] { ui::Abort(); });
    ui::Dispatch([] { throw db::EDatabaseError(QStringLiteral("ORA-00001: restrição exclusiva violada")); });
    ui::Dispatch([] { throw std::runtime_error("falhou"); });
    // An int is no std::exception and carries no text, yet the handler takes a std::exception; the
    // dispatcher has to supply one, which is where "Erro desconhecido" comes from.
    ui::Dispatch([] { throw 42; });
    EXPECT_EQ(handled, QStringList({"ORA-00001: restrição exclusiva violada", "falhou", "Erro desconhecido"}));
    // An error given to a handler is not shown as well; the dialog is only the fallback when no
    // handler is set.
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Dispatcher, WithoutAHandlerAnErrorIsShownInAnErrorDialog)
{
    ui::Application().OnException = nullptr;
    ui::Dispatch([] { throw std::runtime_error("sem tratador"); });
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "sem tratador");
    EXPECT_EQ(dialogs.shown()[0].type, ui::mtError);
    EXPECT_EQ(dialogs.shown()[0].buttons, ui::mbOK);
}

TEST_F(Dispatcher, AFailingHandlerIsReportedPlainlyAndAnAbortingOneSilently)
{
    // The handler's own error takes the place of the one it was given: "conexão perdida" is shown
    // and "original" is not.
    ui::Application().OnException = [](const std::exception&) { throw std::runtime_error("conexão perdida"); };
    ui::Dispatch([] { throw std::runtime_error("original"); });
    ui::Application().OnException = [](const std::exception&) { ui::Abort(); };
    ui::Dispatch([] { throw std::runtime_error("outro"); });
    // One text for two dispatches: the handler that aborts adds neither its own message nor
    // "outro".
    EXPECT_EQ(dialogs.texts(), QStringList{"conexão perdida"});
}

TEST_F(Dispatcher, AClickByTheUserIsGuardedButAClickByCodeLetsTheErrorThrough)
{
    ui::TForm form(nullptr, "F_Teste");
    auto* button = new ui::TSpeedButton(&form, "B_Grava", "&Grava", "Grava e fecha a tela");
    button->OnClick = [](QObject*) { throw std::runtime_error("gravação recusada"); };
    ui::TPopupMenu menu(&form, "PopupMenu1");
    ui::TMenuItem* item = menu.Add("Grava1", "&Grava");
    // The menu handler clicks the button by code, so the button's error has to pass through this
    // nested Click() to reach whoever started the menu item.
    item->OnClick = [button](QObject*) { button->Click(); };

    // The lower-case click() and trigger() are Qt's own and stand for the user; Click() with a
    // capital is the call made by code.
    button->click();   // as from the mouse
    item->trigger();   // as from the menu
    // One entry for each user action. In the second, the error crosses the nested Click() and is
    // reported once, at the outer level.
    EXPECT_EQ(handled, QStringList({"gravação recusada", "gravação recusada"}));
    EXPECT_THROW(item->Click(), std::runtime_error);
}

TEST_F(Dispatcher, AButtonClickedByCodeRunsEvenWhenDisabledButADisabledMenuItemDoesNot)
{
    ui::TForm form(nullptr, "F_Teste");
    auto* button = new ui::TSpeedButton(&form, "B_Print", "&Imprime");
    ui::TPopupMenu menu(&form, "PopupMenu1");
    ui::TMenuItem* item = menu.Add("Imprime1", "&Imprime");
    int clicks = 0;
    // A wrong sender would add 100, so a total of 1 proves both a single run and the right sender.
    button->OnClick = [&](QObject* sender) { clicks += sender == button ? 1 : 100; };
    item->OnClick = [&](QObject*) { button->Click(); };
    button->setEnabled(false);
    // Only the button is disabled here; the item still runs its handler, and that handler's
    // Click() gets through to the button.
    item->Click();
    EXPECT_EQ(clicks, 1);
    item->setEnabled(false);
    item->Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Dispatcher, TheHourglassIsRestoredAlsoWhenTheWorkFails)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        ui::TCursorGuard hourglass;
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Unwinding destroys the guard before the catch block is entered, so the cursor must
        // already be back when the check below runs.
        throw std::runtime_error("falha no meio");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace

namespace {

// The labels and buttons Qt draws itself in a standard dialog.
QStringList standardTexts()
{
    QFileDialog dialog;
    // The labels and the button box exist as child widgets only in Qt's own dialog; with a native
    // one findChild would have nothing to return.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    for (const char* name : {"lookInLabel", "fileTypeLabel"}) texts << dialog.findChild<QLabel*>(name)->text();
    texts << dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text();
    return texts;
}

TEST(StandardDialogs, SpeakTheScreensLanguage)
{
    ui::Application();
    // Read before a language is set, so these are Qt's own texts; they serve as the expected
    // result for languages 3 and 0.
    const QStringList english = standardTexts();
    // The order matters: language 1 comes back after 3 to show that translations can be put in
    // again once removed, and 0 comes last so that the run ends with Qt's own texts.
    const struct {
        int language;
        QStringList texts;
    } cases[] = {{1, {"Procurar em:", "Arquivos do tipo:", "Cancelar"}},
                 {2, {"Ver en:", "Ficheros de tipo:", "Cancelar"}},
                 {3, english},
                 {1, {"Procurar em:", "Arquivos do tipo:", "Cancelar"}},
                 {0, english}};
    for (const auto& c : cases) {
        ui::SetStandardDialogsLanguage(c.language);
        EXPECT_EQ(standardTexts(), c.texts) << c.language;
    }
}

}  // namespace
