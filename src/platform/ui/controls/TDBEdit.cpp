#include "ui/controls/TDBEdit.h"

#include "ui/controls/TypedInput.h"
#include "ui/forms/TApplication.h"

namespace ui {

TDBEdit::TDBEdit(QWidget* parent, const QString& name) : QLineEdit(parent), TDBControl(this)
{
    setObjectName(name);
    link_.OnDataChange = [this] { load(); };
    link_.OnUpdateData = [this] {
        db::TField* field = link_.Field();
        const bool numeric = field->DataType() == db::TFieldType::Float || field->DataType() == db::TFieldType::Integer;
        if (!numeric || text().trimmed().isEmpty()) {
            field->SetAsString(text());
            return;
        }
        // A number takes the decimals its display format shows (none for a whole number), within the field's range.
        const std::optional<int> decimals = field->DataType() == db::TFieldType::Integer ? std::optional<int>(0) : field->DisplayDecimals();
        field->SetAsFloat(TypedNumber(this, *field, text(), db::textToFloat(text()), decimals));
    };
    connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (upperCase_ && typed != typed.toUpper()) {
            const int at = cursorPosition();
            setText(typed.toUpper());
            setCursorPosition(at);
        }
        link_.Modified();
        Dispatch([this] { link_.Edit(); });
    });
}

void TDBEdit::load()
{
    db::TField* field = link_.Field();
    // While the user works in it the edit shows the raw value; otherwise the display text.
    setText(!field ? QString() : hasFocus() ? field->AsString() : field->DisplayText());
}

void TDBEdit::keyPressEvent(QKeyEvent* event)
{
    if (OnKeyDown) {
        int key = event->key();
        Dispatch([&] { OnKeyDown(this, key, event->modifiers()); });
        if (key == 0) return;
    }
    QChar key = KeyChar(event);
    if (OnKeyPress && !key.isNull()) {
        Dispatch([&] { OnKeyPress(this, key); });
        if (key.isNull()) return;
    }
    if (event->key() == Qt::Key_Escape && link_.IsModified()) {
        link_.Reset();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusInEvent(QFocusEvent* event)
{
    if (!link_.IsModified()) load();
    QLineEdit::focusInEvent(event);
}

void TDBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A read-only control has nothing new for its exit handler to check.
    link_.FocusLost(event, ReadOnly() ? TNotifyEvent() : OnExit);
    if (!link_.IsModified() && !hasFocus()) load();
}

}  // namespace ui
