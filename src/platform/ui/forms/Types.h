#pragma once
// Small shared vocabulary of the user-interface layer: modal results, event signatures, class names.
#include <QChar>
#include <QKeyEvent>
#include <QObject>
#include <QString>

#include <functional>

namespace ui {

// Results of a modal form or dialog, with the numbers the host's run time uses (6 is Yes).
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

enum class TCloseAction { caNone, caHide, caFree };

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TCloseEvent = std::function<void(QObject* Sender, TCloseAction& Action)>;
// Setting Key to a null QChar discards the key.
using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;
// Key is a Qt::Key; setting it to 0 discards the key.
using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;

// The character a key press delivers as a key-press event: Enter is '\r', Esc '\x1b', Backspace
// '\b'; null when the key types nothing (arrows, function keys).
inline QChar KeyChar(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar('\r');
    case Qt::Key_Escape: return QChar(0x1b);
    case Qt::Key_Backspace: return QChar('\b');
    default: break;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return {};
    const QString text = e->text();
    return text.size() == 1 && text[0].isPrint() ? text[0] : QChar();
}

// The class name a component reports ("TSpeedButton", "TF_Classificacao_Fiscal"): its most derived
// class that declares Q_OBJECT, without namespace.
inline QString ClassName(const QObject* component)
{
    const QString name = QString::fromLatin1(component->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

}  // namespace ui
