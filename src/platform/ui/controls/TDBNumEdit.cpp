/*
 * Edits a number as locale text and passes it to the bound field through the link. Loading formats
 * the value in one of two ways, with group separators for display or without them for editing,
 * depending on the focus. Typed characters are filtered in keyPressEvent, and changed() then marks
 * the link as modified. That mark decides whether a change of focus may reload the text or must
 * leave what the user typed.
 */
#include "ui/controls/TDBNumEdit.h"

#include "ui/controls/TypedInput.h"
#include "ui/forms/TApplication.h"

#include <algorithm>
#include <QLocale>

namespace ui {

TDBNumEdit::TDBNumEdit(QWidget* parent, const QString& name) : QLineEdit(parent), TDBControl(this)
{
    setObjectName(name);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    link_.OnDataChange = [this] { load(); };
    link_.OnUpdateData = [this] {
        db::TField* field = link_.Field();
        if (text().trimmed().isEmpty()) {
            field->Clear();
            return;
        }
        // A text that is no number, or one the field cannot take, is refused as typed: never written as 0 or rounded.
        QLocale locale;
        bool ok = false;
        // Group separators go first, so "1,234.50" in an English locale reads as 1234.5. A failed
        // reading is passed on as no value, which TypedNumber refuses.
        const double value = locale.toDouble(QString(text().trimmed()).remove(locale.groupSeparator()), &ok);
        field->SetAsFloat(TypedNumber(this, *field, text(), ok ? std::optional<double>(value) : std::nullopt, decimals_));
    };
    connect(this, &QLineEdit::textEdited, this, [this] { changed(); });
}

void TDBNumEdit::SetDecimals(int decimals)
{
    decimals_ = decimals;
    load();
}

void TDBNumEdit::SetShowSeparator(bool show)
{
    showSeparator_ = show;
    load();
}

double TDBNumEdit::Value() const
{
    QLocale locale;
    QString t = text().trimmed();
    t.remove(locale.groupSeparator());
    // A lone minus is a number still being typed and counts as 0.
    if (t.isEmpty() || t == locale.negativeSign()) return 0;
    return locale.toDouble(t);
}

QString TDBNumEdit::format(double value, bool forDisplay) const
{
    QLocale locale;
    // With two decimals in an English locale, 1234.5 becomes "1,234.50" for display and "1234.50"
    // for editing.
    if (!forDisplay || !showSeparator_) locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals_);
}

void TDBNumEdit::load()
{
    db::TField* field = link_.Field();
    // Null shows as empty text, which keeps it apart from a stored zero.
    if (!field || field->IsNull()) setText(QString());
    else setText(format(field->AsFloat(), !hasFocus()));
    if (field) setAlignment((field->DataType() == db::TFieldType::String ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
}

void TDBNumEdit::changed()
{
    link_.Modified();
    Dispatch([this] { link_.Edit(); });
}

void TDBNumEdit::keyPressEvent(QKeyEvent* event)
{
    // Read-only: moving and selecting only.
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        link_.Reset();
        // With all the text selected, the next digit typed replaces the restored value.
        selectAll();
        return;
    }
    const QChar key = KeyChar(event);
    // Editing keys (arrows, Delete, Backspace, Enter, shortcuts) keep their usual meaning.
    if (key.isNull() || key == QChar('\b') || key == QChar('\r')) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString decimalPoint = QLocale().decimalPoint();
    if (key.isDigit()) {
        insert(QString(key));
    } else if ((key == QChar(',') || key == QChar('.')) && decimals_ > 0) {
        QString rest = text();
        // The selection is about to be replaced, so a separator inside it does not count: with
        // ".5" selected in "12.5" a new one is accepted.
        if (hasSelectedText()) rest.remove(selectionStart(), selectedText().size());
        if (rest.contains(decimalPoint)) return;
        insert(decimalPoint);
    } else if (key == QChar('-')) {
        // The sign toggles wherever the cursor is. setText moves the cursor to the end, so it is
        // put back beside the same digit: position 2 in "150" becomes 3 in "-150".
        const int at = cursorPosition();
        if (text().startsWith(QChar('-'))) {
            setText(text().mid(1));
            setCursorPosition(std::max(0, at - 1));
        } else {
            setText(QChar('-') + text());
            setCursorPosition(at + 1);
        }
    } else {
        return;   // anything else is not part of a number
    }
    // setText does not emit textEdited, so the sign toggle depends on this call to mark the
    // change.
    changed();
}

void TDBNumEdit::focusInEvent(QFocusEvent* event)
{
    // A pending text, such as one whose write was refused, must not be overwritten when the focus
    // returns.
    if (!link_.IsModified()) load();
    QLineEdit::focusInEvent(event);
}

void TDBNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A read-only control has nothing new for its exit handler to check.
    link_.FocusLost(event, ReadOnly() ? TNotifyEvent() : OnExit);
    if (!link_.IsModified() && !hasFocus()) load();
}

}  // namespace ui
