/*
 * Lays out the base dialog: toolbar panel, a one-pixel white line in its toolbar, and the client
 * area for descendants. All of it happens in the constructor, so a descendant's constructor finds
 * the toolbar ready and can change its sizes.
 */
#include "C_Global_Form5.h"

#include "host/U_Datamodule_Library.h"
#include "resources/Glyphs.h"
#include "ui/forms/TToolBar.h"
#include "ui/forms/TToolBarPanel.h"
#include "ui/languages/TsiLang.h"

#include <QLayout>
#include <QVBoxLayout>

TF_Global_Form5::TF_Global_Form5(QObject* owner, const QString& name) : ui::TForm(owner, name)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    resize(398, 210);
    setSizeGripEnabled(false);

    // Has to come first: it sets Panel_ToolBar, which the next lines use.
    clientArea_ = ui::LayOutUnderToolBar(this, Panel_ToolBar);

    ToolBar1 = Panel_ToolBar->ToolBar();
    ToolBar1->SetButtonSize(QSize(70, 26));
    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedWidth(1);
    Panel_Separator_1->setAutoFillBackground(true);
    Panel_Separator_1->setStyleSheet(QStringLiteral("background: white;"));
    ToolBar1->layout()->addWidget(Panel_Separator_1);

    // The caption is keyed by objectName(), so the entry also matches a descendant that passes its
    // own name.
    siLang_F_Global_Form5 = new ui::TsiLang(
        this, QStringLiteral("siLang_F_Global_Form5"), DataModule_Library ? DataModule_Library->siLangDispatcher_Main : nullptr,
        {{objectName(), ui::TsiLang::Caption, {"<Inserir um Título>", "<Insertar un Título>", "<Insert a Title>"}}});
    Glyphs::Apply(this);
}
