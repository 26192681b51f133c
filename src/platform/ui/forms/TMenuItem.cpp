#include "ui/forms/TMenuItem.h"

#include "ui/forms/TApplication.h"
#include "ui/forms/TPopupMenu.h"

namespace ui {

TMenuItem::TMenuItem(TPopupMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortCut)
    : QAction(caption, menu)
{
    setObjectName(name);
    setSeparator(caption == QLatin1String("-"));
    // Shown in the menu only: the form resolves menu shortcuts itself, control by control.
    setShortcut(shortCut);
    setShortcutContext(Qt::WidgetShortcut);
    menu->addAction(this);
    connect(this, &QAction::triggered, this, [this] { Dispatch([this] { Click(); }); });
}

void TMenuItem::Click()
{
    if (isEnabled() && OnClick) OnClick(this);
}

}  // namespace ui
