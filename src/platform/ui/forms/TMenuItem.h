#pragma once
// An item of a pop-up menu: caption, shortcut, enabled state and a click handler.
#include "ui/forms/Types.h"

#include <QAction>

namespace ui {

class TPopupMenu;

class TMenuItem : public QAction {
    Q_OBJECT
public:
    // A caption of "-" makes a separator. A shortcut of Enter (with or without modifiers) answers
    // Return as well.
    TMenuItem(TPopupMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortCut = {});

    bool HasShortCut(const QKeySequence& keys) const;

    TNotifyEvent OnClick;
    // Runs OnClick when the item is enabled; errors reach the caller.
    void Click();
};

}  // namespace ui
