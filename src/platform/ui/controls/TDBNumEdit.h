#pragma once
// A data-aware numeric edit. Not focused, it shows the field's value with Decimals decimals and,
// with ShowSeparator, thousands separators. Focused, it accepts only digits, one decimal separator
// (a typed comma or point becomes the locale's) and a minus that toggles the sign; Esc restores
// the field's value. The value goes to the field when the focus leaves; empty text stores Null.
// A value with more than Decimals decimals or outside the field's range is refused with a message
// and stays in the edit.
// Numbers are right-aligned, as their fields are.
#include "ui/controls/TDBControl.h"

#include <QLineEdit>

namespace ui {

class TDBNumEdit : public QLineEdit, public TDBControl {
    Q_OBJECT
public:
    TDBNumEdit(QWidget* parent, const QString& name);

    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals);
    bool ShowSeparator() const { return showSeparator_; }
    void SetShowSeparator(bool show);

    // The number the edit holds; 0 when empty.
    double Value() const;

    TNotifyEvent OnExit;

protected:
    void ApplyReadOnly() override { setReadOnly(ReadOnly()); }
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void load();
    QString format(double value, bool forDisplay) const;
    void changed();

    int decimals_ = 2;
    bool showSeparator_ = true;
};

}  // namespace ui
