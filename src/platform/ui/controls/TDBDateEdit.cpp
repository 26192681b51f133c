/*
 * Keeps a date as text in a line edit and exchanges it with the field through link_. Typing,
 * Delete and SetDate() all end in changed(), which marks the link as modified and asks for edit
 * state. Leaving the control hands the focus event and OnExit to the link, whose OnUpdateData
 * callback turns the text into a date or clears the field.
 */
#include "ui/controls/TDBDateEdit.h"

#include "ui/controls/TypedInput.h"
#include "ui/forms/TApplication.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>

namespace ui {

namespace {
const QString dateFormat = QStringLiteral("dd/MM/yyyy");
}

TDBDateEdit::TDBDateEdit(QWidget* parent, const QString& name) : QLineEdit(parent), TDBControl(this)
{
    setObjectName(name);
    // Ten characters are exactly a date with its slashes, such as 31/12/2024.
    setMaxLength(10);
    QAction* drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(drop, &QAction::triggered, this, &TDBDateEdit::ShowCalendar);
    link_.OnDataChange = [this] {
        db::TField* field = link_.Field();
        setText(field && !field->IsNull() ? field->AsDateTime().date().toString(dateFormat) : QString());
    };
    link_.OnUpdateData = [this] {
        db::TField* field = link_.Field();
        const QDate date = TypedDate(this, *field, text());
        if (date.isValid()) field->SetAsDateTime(date.startOfDay());
        else field->Clear();
    };
    // textEdited is not emitted by setText(), so loading a record does not count as a change;
    // SetDate() and Delete must therefore call changed() themselves.
    connect(this, &QLineEdit::textEdited, this, &TDBDateEdit::changed);
}

QDate TDBDateEdit::Date() const
{
    return ReadDate(text());
}

void TDBDateEdit::SetDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(dateFormat) : QString());
    changed();
}

void TDBDateEdit::ShowCalendar()
{
    if (isReadOnly() || !isEnabled()) return;
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setObjectName(objectName() + QStringLiteral("_Calendario"));
        calendar_->setWindowFlags(Qt::Popup);
        connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& date) {
            calendar_->hide();
            SetDate(date);
        });
    }
    // With blank or unreadable text the calendar keeps the selection it had.
    if (Date().isValid()) calendar_->setSelectedDate(Date());
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void TDBDateEdit::changed()
{
    link_.Modified();
    Dispatch([this] { link_.Edit(); });
}

void TDBDateEdit::keyPressEvent(QKeyEvent* event)
{
    // Handled first, so Delete cannot empty a read-only edit, while QLineEdit still handles its
    // own keys.
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        clear();
        changed();
        return;
    }
    // Without a pending change Esc is not consumed here and goes on to QLineEdit.
    if (event->key() == Qt::Key_Escape && link_.IsModified()) {
        link_.Reset();
        return;
    }
    if ((event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier) || event->key() == Qt::Key_F4) {
        ShowCalendar();
        return;
    }
    // Only what a date is written with reaches the text; editing keys and shortcuts keep their meaning.
    const QChar key = KeyChar(event);
    if (!key.isNull() && key.isPrint() && !key.isDigit() && key != u'/') return;
    QLineEdit::keyPressEvent(event);
}

void TDBDateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A read-only control has nothing new for its exit handler to check.
    link_.FocusLost(event, ReadOnly() ? TNotifyEvent() : OnExit);
}

}  // namespace ui
