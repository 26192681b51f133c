#include "ui/controls/TDBDateEdit.h"

#include "ui/forms/TApplication.h"

namespace ui {

namespace {
// The empty date: the edit's minimum, shown as a blank.
const QDate emptyDate(1899, 12, 30);
}

TDBDateEdit::TDBDateEdit(QWidget* parent, const QString& name) : QDateEdit(parent), TDBControl(this)
{
    setObjectName(name);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setMinimumDate(emptyDate);
    setSpecialValueText(QStringLiteral(" "));
    SetDate({});
    link_.OnDataChange = [this] {
        db::TField* field = link_.Field();
        loading_ = true;
        SetDate(field && !field->IsNull() ? field->AsDateTime().date() : QDate());
        loading_ = false;
    };
    link_.OnUpdateData = [this] {
        if (Date().isValid()) link_.Field()->SetAsDateTime(Date().startOfDay());
        else link_.Field()->Clear();
    };
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (loading_) return;
        link_.Modified();
        Dispatch([this] { link_.Edit(); });
    });
}

QDate TDBDateEdit::Date() const
{
    return date() == emptyDate ? QDate() : date();
}

void TDBDateEdit::SetDate(const QDate& value)
{
    setDate(value.isValid() ? value : emptyDate);
}

void TDBDateEdit::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        SetDate({});
        return;
    }
    if (event->key() == Qt::Key_Escape && link_.IsModified()) {
        link_.Reset();
        return;
    }
    // Typing into a blank edit starts from today rather than from the empty date's year.
    if (!Date().isValid() && !event->text().isEmpty() && event->text()[0].isDigit()) setDate(QDate::currentDate());
    QDateEdit::keyPressEvent(event);
}

void TDBDateEdit::focusOutEvent(QFocusEvent* event)
{
    QDateEdit::focusOutEvent(event);
    // A read-only control has nothing new for its exit handler to check.
    link_.FocusLost(event, ReadOnly() ? TNotifyEvent() : OnExit);
}

}  // namespace ui
