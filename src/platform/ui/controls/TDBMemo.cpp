/*
 * Joins a multi-line editor to its link: a load replaces the text, typing marks a change and puts
 * the dataset in edit state, and losing the focus writes the text.
 */
#include "ui/controls/TDBMemo.h"

#include "ui/forms/TApplication.h"

namespace ui {

TDBMemo::TDBMemo(QWidget* parent, const QString& name) : QPlainTextEdit(parent), TDBControl(this)
{
    setObjectName(name);
    setTabChangesFocus(true);
    link_.OnDataChange = [this] {
        // setPlainText emits textChanged just as typing does; the flag keeps a load from being
        // marked as the user's change.
        loading_ = true;
        db::TField* field = link_.Field();
        setPlainText(field ? field->AsString() : QString());
        loading_ = false;
    };
    link_.OnUpdateData = [this] { link_.Field()->SetAsString(toPlainText()); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_) return;
        link_.Modified();
        Dispatch([this] { link_.Edit(); });
    });
}

void TDBMemo::keyPressEvent(QKeyEvent* event)
{
    // Without a pending change Esc goes on to the base class.
    if (event->key() == Qt::Key_Escape && link_.IsModified()) {
        link_.Reset();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A read-only control has nothing new for its exit handler to check.
    link_.FocusLost(event, ReadOnly() ? TNotifyEvent() : OnExit);
}

}  // namespace ui
