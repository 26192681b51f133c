#include "ui/forms/TMenuItem.h"

#include "ui/forms/TApplication.h"
#include "ui/forms/TPopupMenu.h"

namespace ui {

namespace {
// Enter and Return are one key to the user: the item shows "Enter" (the platform's text for it,
// where Qt's for Return would read "Return") and answers both.
QList<QKeySequence> shortcutsFor(const QKeySequence& keys)
{
    if (keys.isEmpty()) return {};
    const QKeyCombination combination = keys[0];
    if (keys.count() != 1 || (combination.key() != Qt::Key_Return && combination.key() != Qt::Key_Enter)) return {keys};
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    return {QKeySequence(QKeyCombination(modifiers, Qt::Key_Enter)), QKeySequence(QKeyCombination(modifiers, Qt::Key_Return))};
}
}  // namespace

TMenuItem::TMenuItem(TPopupMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortCut)
    : QAction(menu)
{
    setObjectName(name);
    // A separator is drawn as the platform draws one; a text would show in it.
    if (caption == QLatin1String("-")) setSeparator(true);
    else setText(caption);
    // Shown in the menu only: the form resolves menu shortcuts itself, control by control.
    setShortcuts(shortcutsFor(shortCut));
    setShortcutContext(Qt::WidgetShortcut);
    setShortcutVisibleInContextMenu(true);
    menu->addAction(this);
    connect(this, &QAction::triggered, this, [this] { Dispatch([this] { Click(); }); });
}

bool TMenuItem::HasShortCut(const QKeySequence& keys) const
{
    return !keys.isEmpty() && shortcuts().contains(keys);
}

void TMenuItem::Click()
{
    if (isEnabled() && OnClick) OnClick(this);
}

}  // namespace ui
