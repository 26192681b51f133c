#pragma once
// A flat button with a bold navy caption ("&" marks the accelerator) and a hint. It takes no focus
// when clicked, so the edit being typed in keeps it.
#include "ui/forms/Types.h"

#include <QToolButton>

namespace ui {

class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    TSpeedButton(QWidget* parent, const QString& name, const QString& caption = {}, const QString& hint = {});

    TNotifyEvent OnClick;
    // Runs OnClick even when the button is disabled, as a click made by code does; errors reach
    // the caller.
    void Click();
};

}  // namespace ui
