#include "ui/forms/TCursorGuard.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

// Without a GUI application (a database-only tool) there is no cursor to change.
TCursorGuard::TCursorGuard(Qt::CursorShape shape) : set_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
{
    if (set_) QGuiApplication::setOverrideCursor(QCursor(shape));
}

TCursorGuard::~TCursorGuard()
{
    if (set_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace ui
