#pragma once
// A data-aware date edit (dd/mm/yyyy) with a calendar drop-down. An empty field shows blank;
// Delete empties it. The date goes to the field when the focus leaves.
#include "ui/controls/TDBControl.h"

#include <QDateEdit>

namespace ui {

class TDBDateEdit : public QDateEdit, public TDBControl {
    Q_OBJECT
public:
    TDBDateEdit(QWidget* parent, const QString& name);

    // An invalid date when empty.
    QDate Date() const;
    void SetDate(const QDate& date);

    TNotifyEvent OnExit;

protected:
    void ApplyReadOnly() override { setReadOnly(ReadOnly()); }
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool loading_ = false;
};

}  // namespace ui
