/*
 * Builds a resizable tool window on top of TF_Global_Form5, with an exit button and a pop-up menu
 * entry bound to Esc. Both ways out end in B_SairClick, since Sair1Click clicks the button instead
 * of closing the form itself. FormKeyPress takes Enter over for moving between controls.
 */
#include "C_Form5.h"

#include "host/U_Datamodule_Library.h"
#include "resources/Glyphs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TToolBar.h"
#include "ui/grid/TDBGrid.h"
#include "ui/languages/TsiLang.h"

#include <QPlainTextEdit>

TF_Single_Form5::TF_Single_Form5(QObject* owner, const QString& name) : TF_Global_Form5(owner, name)
{
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    KeyPreview = true;

    ToolBar1->SetButtonSize(QSize(65, 26));
    B_Sair = ToolBar1->AddButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    B_Sair->OnClick = [this](QObject* sender) { B_SairClick(sender); };

    PopupMenu3 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    Sair1->OnClick = [this](QObject* sender) { Sair1Click(sender); };
    SetPopupMenu(PopupMenu3);

    OnKeyPress = [this](QObject* sender, QChar& key) { FormKeyPress(sender, key); };

    siLang_F_Single_Form5 = new ui::TsiLang(
        this, QStringLiteral("siLang_F_Single_Form5"), DataModule_Library ? DataModule_Library->siLangDispatcher_Main : nullptr,
        {{"B_Sair", ui::TsiLang::Caption, {"&Sair", "&Salir", "E&xit"}},
         {"B_Sair", ui::TsiLang::Hint, {"Fechar a tela", "Cerrar la pantalla", "Close the screen"}},
         {"Sair1", ui::TsiLang::Caption, {"&Sair", "&Salir", "E&xit"}}});
    // The base constructor made this call before B_Sair and Sair1 existed, so it is repeated once
    // they do.
    Glyphs::Apply(this);
    ui::Application().ProcessMessages();
}

void TF_Single_Form5::B_SairClick(QObject*) { Close(); }

void TF_Single_Form5::Sair1Click(QObject*) { B_Sair->Click(); }

void TF_Single_Form5::FormKeyPress(QObject*, QChar& Key)
{
    if (Key != u'\r') return;
    QWidget* control = ActiveControl();
    if (qobject_cast<QPlainTextEdit*>(control)) return;   // a new line in a memo
    // Emptying the key marks Enter as used up, so that the control does not act on it as well.
    Key = QChar();
    if (auto* grid = qobject_cast<ui::TDBGrid*>(control)) {
        const int columns = int(grid->Columns().size());
        // Wraps from the last column to the first: with 3 columns, index 2 gives (2 + 1) % 3 = 0.
        // The test keeps a grid without columns from dividing by zero.
        if (columns > 0) grid->SetSelectedIndex((grid->SelectedIndex() + 1) % columns);
        return;
    }
    SelectNext(control, true);
}
