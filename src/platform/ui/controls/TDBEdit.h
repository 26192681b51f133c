#pragma once
// A data-aware edit box: shows its field, puts the dataset in edit state when the user types, and
// writes the text to the field when the focus leaves it. Bound to a number, it refuses with a message a
// text that is no number or that the field cannot take, and keeps it for the user to correct.
#include "ui/controls/TDBControl.h"

#include <QLineEdit>

namespace ui {

class TDBEdit : public QLineEdit, public TDBControl {
    Q_OBJECT
public:
    TDBEdit(QWidget* parent, const QString& name);

    // Typed letters become upper case.
    void SetUpperCase(bool upper) { upperCase_ = upper; }

    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

protected:
    void ApplyReadOnly() override { setReadOnly(ReadOnly()); }
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void load();
    bool upperCase_ = false;
};

}  // namespace ui
