#pragma once
// What a detail form changes when it shows a record view-only, remembered so that the next new
// record gets the form back as it was.
#include "ui/forms/Types.h"

#include <QPointer>

#include <array>

struct TSavedObject {
    // Null once the component is gone; a restore then skips it.
    QPointer<QObject> SavedObject;
    QString SavedClass;   // "TSpeedButton", "TMenuItem" or "TDBGrid"
    bool Enabled = false;    // buttons and menu items
    bool ReadOnly = false;   // data grids
    ui::TNotifyEvent OnShow;   // entry 0 only: the form's own show handler, set aside
    // Room for descendants that set further handlers aside; the bases leave them empty.
    ui::TNotifyEvent OnEnter;
    ui::TNotifyEvent OnExit;
    ui::TKeyEvent OnKeyDown;
};

// Entry 0 holds the show handler, entries 1 to 512 the controls.
using TSavedObjects = std::array<TSavedObject, 513>;
