#pragma once
// The application object: one per process. It wraps the process's QApplication (creating one only
// when the host has none), owns the library's global forms and routes every error that escapes an
// event handler to one exception handler.
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QApplication;

namespace ui {

class TApplication : public QObject {
    Q_OBJECT
public:
    // The one instance; created on first use.
    static TApplication& Instance();
    // Destroys the instance and everything it owns, then the QApplication if it made one. Runs by
    // itself when the host's QApplication is destroyed first.
    static void Release();

    // Installed by the error window; when empty, errors are shown in a plain error dialog.
    std::function<void(const std::exception& E)> OnException;

    // Shows an error through OnException. The silent abort is ignored; a refused input is shown as a
    // warning of its own (EInputRefused); a failure of the handler
    // itself is shown in a plain error dialog.
    void HandleException(const std::exception& E);
    // Lets the window repaint and react during a long loop.
    void ProcessMessages();

private:
    TApplication();
    ~TApplication() override;
    std::unique_ptr<QApplication> ownApp_;
};

inline TApplication& Application() { return TApplication::Instance(); }

// Runs an event handler for a widget signal or event: the silent abort ends it quietly, any other
// error goes to the application's exception handler. Nothing escapes into Qt.
void Dispatch(const std::function<void()>& handler);

// Ends the current action silently.
[[noreturn]] void Abort();

// The text of an error as the user and the error window see it.
QString ExceptionMessage(const std::exception& E);

}  // namespace ui
