/*
 * Ties one menu to the controls it serves: Attach leaves a guarded pointer to the menu in a
 * dynamic property of the control, and Of reads it back, so a caller that holds only the control
 * can reach the menu and ask FindShortCut for a key's item. Right clicks open it through popup,
 * which returns at once instead of waiting for a choice.
 */
#include "ui/forms/TPopupMenu.h"

#include "ui/forms/TMenuItem.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>

namespace ui {

namespace {
const char* const attachedMenu = "ui_popupMenu";
}

TPopupMenu::TPopupMenu(QWidget* owner, const QString& name) : QMenu(owner)
{
    setObjectName(name);
}

TMenuItem* TPopupMenu::Add(const QString& name, const QString& caption, const QKeySequence& shortCut)
{
    return new TMenuItem(this, name, caption, shortCut);
}

TMenuItem* TPopupMenu::AddSeparator(const QString& name)
{
    return new TMenuItem(this, name, QStringLiteral("-"));
}

void TPopupMenu::Attach(QWidget* control)
{
    // The QPointer turns null when the menu is destroyed, so Of then gives null and not a dangling
    // address.
    control->setProperty(attachedMenu, QVariant::fromValue(QPointer<QObject>(this)));
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, this, [this, control](const QPoint& pos) {
        // A scroll area reports positions in its viewport.
        auto* area = qobject_cast<QAbstractScrollArea*>(control);
        popup((area ? area->viewport() : control)->mapToGlobal(pos));
    });
}

void TPopupMenu::PopupWith(const QPoint& global, const QList<QAction*>& extra)
{
    // The separator belongs to this opening and is the first in the list, the only action deleted
    // afterwards; the extra ones are just taken out.
    QList<QAction*> added{addSeparator()};
    addActions(extra);
    added += extra;
    // Taken out once the menu has closed and its chosen command has run.
    connect(this, &QMenu::aboutToHide, this, [this, added] {
        QTimer::singleShot(0, this, [this, added] {
            for (QAction* action : added) removeAction(action);
            delete added.first();
        });
    }, Qt::SingleShotConnection);
    popup(global);
}

TMenuItem* TPopupMenu::FindShortCut(const QKeySequence& keys) const
{
    // Actions of another class, such as a plain separator, are passed over; the first match in
    // menu order wins.
    for (QAction* action : actions()) {
        auto* item = qobject_cast<TMenuItem*>(action);
        if (item && item->isEnabled() && item->HasShortCut(keys)) return item;
    }
    return nullptr;
}

TPopupMenu* TPopupMenu::Of(const QWidget* control)
{
    return qobject_cast<TPopupMenu*>(control->property(attachedMenu).value<QPointer<QObject>>().data());
}

}  // namespace ui
