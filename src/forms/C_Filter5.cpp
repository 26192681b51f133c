/*
 * Lays out a small dialog with a toolbar of two buttons, one ending it with mrOk and the other
 * with mrCancel, above an area left for a descendant's controls. Both buttons end in closeWith.
 * The Return key goes through FormKeyPress, which steps to the next grid column or to the next
 * control and leaves the dialog open.
 */
#include "C_Filter5.h"

#include "host/U_Datamodule_Library.h"
#include "resources/Glyphs.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/forms/TToolBar.h"
#include "ui/forms/TToolBarPanel.h"
#include "ui/grid/TDBGrid.h"
#include "ui/languages/TsiLang.h"

#include <QVBoxLayout>

TFilter5::TFilter5(QObject* owner, const QString& name) : ui::TForm(owner, name)
{
    setWindowTitle(QStringLiteral("Filter5"));
    resize(405, 187);
    KeyPreview = true;

    clientArea_ = ui::LayOutUnderToolBar(this, Panel_ToolBar);

    ToolBar1 = Panel_ToolBar->ToolBar();
    ToolBar1->SetButtonSize(QSize(76, 25));
    SpeedButton2 = ToolBar1->AddSpeedButton(QStringLiteral("SpeedButton2"), QStringLiteral("&OK"), QString());
    SpeedButton1 = ToolBar1->AddSpeedButton(QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"), QString());
    SpeedButton2->OnClick = [this](QObject* sender) { SpeedButton2Click(sender); };
    SpeedButton1->OnClick = [this](QObject* sender) { SpeedButton1Click(sender); };

    OnKeyPress = [this](QObject* sender, QChar& key) { FormKeyPress(sender, key); };

    siLang_Filter5 = new ui::TsiLang(this, QStringLiteral("siLang_Filter5"),
                                     DataModule_Library ? DataModule_Library->siLangDispatcher_Main : nullptr,
                                     {{"SpeedButton2", ui::TsiLang::Caption, {"&OK", "&OK", "&OK"}},
                                      {"SpeedButton1", ui::TsiLang::Caption, {"&Cancela", "&Cancela", "&Cancel"}}});
    Glyphs::Apply(this);
}

// The focus is taken away first and the result set second, for a cancel as well as for an OK, so
// leaving the control still happens while the dialog is open.
void TFilter5::closeWith(int result)
{
    SetActiveControl(nullptr);
    SetModalResult(result);
}

void TFilter5::SpeedButton2Click(QObject*) { closeWith(ui::mrOk); }
void TFilter5::SpeedButton1Click(QObject*) { closeWith(ui::mrCancel); }

void TFilter5::FormKeyPress(QObject*, QChar& Key)
{
    if (Key != u'\r') return;
    Key = QChar();
    QWidget* control = ActiveControl();
    if (auto* grid = qobject_cast<ui::TDBGrid*>(control)) {
        const int columns = int(grid->Columns().size());
        // The step wraps round: with 3 columns, index 2 goes to (2 + 1) % 3 = 0. The test on
        // columns keeps an empty grid from dividing by zero.
        if (columns > 0) grid->SetSelectedIndex((grid->SelectedIndex() + 1) % columns);
        return;
    }
    try {
        SelectNext(control, true);
    } catch (const std::exception&) {
        // Staying on the control is all a failed move means here.
    }
}
