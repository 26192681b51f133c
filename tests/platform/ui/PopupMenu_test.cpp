// Pop-up menus: separators and shortcut texts as the platform shows them, Enter and Return as one key.
#include "UiFixture.h"

#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using PopupMenu = UiTest;

TEST_F(PopupMenu, SeparatorsCarryNoTextAndShortcutsReadAsThePlatformWritesThem)
{
    ui::TForm form(nullptr, "F_EntryGrid2");
    ui::TPopupMenu menu(&form, "PopupMenu1");
    // Return and Enter are distinct keys in Qt, with different names of their own, yet both have
    // to read "Enter" here, alone or after "Alt+".
    struct Case {
        const char* name;
        QKeySequence keys;
        const char* shown;
    } cases[] = {
        {"Novo1", QKeySequence(Qt::Key_Insert), "Ins"},
        {"Altera1", QKeySequence(Qt::ALT | Qt::Key_Return), "Alt+Enter"},
        {"Modifica1", QKeySequence(Qt::Key_Return), "Enter"},
        {"OK1", QKeySequence(Qt::Key_Enter), "Enter"},
        {"Exclui1", QKeySequence(Qt::CTRL | Qt::Key_Delete), "Ctrl+Del"},
        {"Filtro1", QKeySequence(Qt::CTRL | Qt::Key_F), "Ctrl+F"},
        {"Sair1", QKeySequence(Qt::ALT | Qt::Key_F4), "Alt+F4"},
        {"Cancela1", QKeySequence(Qt::Key_Escape), "Esc"},
        {"Pesquisar1", QKeySequence(Qt::Key_F3), "F3"},
    };
    for (const Case& c : cases) {
        ui::TMenuItem* item = menu.Add(c.name, c.name, c.keys);
        EXPECT_EQ(item->shortcut().toString(QKeySequence::NativeText), c.shown) << c.name;
        // Qt lets a style or platform hide shortcuts in context menus, so each item has to ask for
        // its own to be shown.
        EXPECT_TRUE(item->isShortcutVisibleInContextMenu()) << c.name;
    }
    ui::TMenuItem* n1 = menu.AddSeparator("N1");
    // A caption of "-" alone makes a separator too, and the dash must not remain as its text.
    ui::TMenuItem* dash = menu.Add("N2", "-");
    for (ui::TMenuItem* separator : {n1, dash}) {
        EXPECT_TRUE(separator->isSeparator());
        EXPECT_TRUE(separator->text().isEmpty()) << separator->objectName().toStdString();
    }
    EXPECT_EQ(menu.Add("Permisses1", "Permissões")->text(), "Permissões");
}

TEST_F(PopupMenu, EnterAndReturnBothTriggerAnItemWhoseShortcutIsEitherOfThem)
{
    ui::TForm form(nullptr, "F_PesquisaGlobal2");
    auto* edit = new QLineEdit(&form);
    (new QVBoxLayout(&form))->addWidget(edit);
    ui::TPopupMenu menu(&form, "PopupMenu1");
    // One item is bound to Enter and the other to Return with Alt, so each is also tried with the
    // key it was not given.
    ui::TMenuItem* ok = menu.Add("OK1", "OK", QKeySequence(Qt::Key_Enter));
    ui::TMenuItem* altera = menu.Add("Altera1", "&Altera", QKeySequence(Qt::ALT | Qt::Key_Return));
    // The menu is not opened in this test; attaching it is what lets its shortcuts work from the
    // focused edit.
    menu.Attach(edit);
    QStringList clicked;
    ok->OnClick = altera->OnClick = [&](QObject* sender) { clicked << sender->objectName(); };
    activate(&form);
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_Return);
    // The keypad's Enter arrives with KeypadModifier set, which has to be ignored when the
    // shortcut is matched.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(edit, Qt::Key_Return, Qt::AltModifier);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier);
    QCoreApplication::processEvents();
    // Comparing the whole list also shows that no key press triggered both items or one item
    // twice.
    EXPECT_EQ(clicked, QStringList({"OK1", "OK1", "Altera1", "Altera1"}));
}

}  // namespace
