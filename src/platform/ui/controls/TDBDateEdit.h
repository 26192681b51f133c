#pragma once
// A data-aware date edit (dd/mm/yyyy) with a calendar drop-down. The user types the date, with or
// without the slashes; it goes to the field, exactly as typed, when the focus leaves. A date that
// does not exist is refused with a message and stays in the edit; blank text stores Null. Delete
// empties the edit; Esc restores the field's date.
#include "ui/controls/TDBControl.h"

#include <QLineEdit>

class QCalendarWidget;

namespace ui {

class TDBDateEdit : public QLineEdit, public TDBControl {
    Q_OBJECT
public:
    TDBDateEdit(QWidget* parent, const QString& name);

    // The date the edit shows; an invalid date when it is blank or not a date.
    QDate Date() const;
    // Puts a date in the edit as the user's choice (what the calendar does): written when the focus leaves.
    void SetDate(const QDate& date);
    // The calendar drop-down, created when first opened.
    QCalendarWidget* Calendar() const { return calendar_; }
    void ShowCalendar();

    TNotifyEvent OnExit;

protected:
    void ApplyReadOnly() override { setReadOnly(ReadOnly()); }
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void changed();

    QCalendarWidget* calendar_ = nullptr;
};

}  // namespace ui
