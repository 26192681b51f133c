#pragma once
// A data-aware multi-line text: Enter makes a new line; the text goes to the field when the focus
// leaves.
#include "ui/controls/TDBControl.h"

#include <QPlainTextEdit>

namespace ui {

class TDBMemo : public QPlainTextEdit, public TDBControl {
    Q_OBJECT
public:
    TDBMemo(QWidget* parent, const QString& name);

    TNotifyEvent OnExit;

protected:
    void ApplyReadOnly() override { setReadOnly(ReadOnly()); }
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool loading_ = false;
};

}  // namespace ui
