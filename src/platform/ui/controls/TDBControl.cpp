/*
 * Switches a widget between ignoring the user and normal use, keeping its focus policy in a
 * dynamic property meanwhile.
 */
#include "ui/controls/TDBControl.h"

#include <QVariant>

namespace ui {

void TDBControl::IgnoreUser(QWidget* widget) const
{
    // The focus policy the widget had before it was made read-only.
    static const char* const kept = "TDBControl_focusPolicy";
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, ReadOnly());
    if (ReadOnly()) {
        // Saved only once: a repeated SetReadOnly(true) would otherwise store NoFocus as the
        // policy to restore.
        if (!widget->property(kept).isValid()) widget->setProperty(kept, int(widget->focusPolicy()));
        widget->setFocusPolicy(Qt::NoFocus);
        if (widget->hasFocus()) widget->clearFocus();
    } else if (widget->property(kept).isValid()) {
        widget->setFocusPolicy(Qt::FocusPolicy(widget->property(kept).toInt()));
        widget->setProperty(kept, QVariant());
    }
}

}  // namespace ui
