#pragma once
// A pop-up menu attached to controls: it opens on a right click and its items' shortcuts work
// while the focus is in one of those controls (or inside them).
#include <QKeySequence>
#include <QMenu>

namespace ui {

class TMenuItem;

class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    TPopupMenu(QWidget* owner, const QString& name);

    TMenuItem* Add(const QString& name, const QString& caption, const QKeySequence& shortCut = {});
    TMenuItem* AddSeparator(const QString& name);
    void Attach(QWidget* control);
    // Opens the menu with `extra` (a control's commands of its own) after its items, for this
    // opening only.
    void PopupWith(const QPoint& global, const QList<QAction*>& extra);

    // The enabled item whose shortcut is `keys`, or null.
    TMenuItem* FindShortCut(const QKeySequence& keys) const;
    // The menu attached to a control, or null.
    static TPopupMenu* Of(const QWidget* control);
};

}  // namespace ui
