#include "ui/forms/TApplication.h"

#include "ui/forms/Dialogs.h"
#include "ui/forms/EInputRefused.h"
#include "db/Exceptions.h"

#include <QApplication>

namespace ui {

namespace {
TApplication* instance = nullptr;

// QApplication keeps references to these for its whole life.
int argc = 1;
char arg0[] = "erp";
char* argv[] = {arg0, nullptr};

void showPlain(const std::exception& e)
{
    MessageDlg(ExceptionMessage(e), mtError, mbOK);
}
}  // namespace

TApplication::TApplication()
{
    if (!QApplication::instance())
        ownApp_ = std::make_unique<QApplication>(argc, argv);
    else
        // A host may end without unloading the library: its QApplication then takes this object and
        // every form with it first, while widgets can still be destroyed.
        qAddPostRoutine(&TApplication::Release);
    setObjectName(QStringLiteral("Application"));
}

TApplication::~TApplication() = default;

TApplication& TApplication::Instance()
{
    if (!instance) instance = new TApplication;
    return *instance;
}

void TApplication::Release()
{
    // The library may be unloaded before the host's QApplication goes: it must not call back then.
    qRemovePostRoutine(&TApplication::Release);
    if (!instance) return;
    // The owned forms go with the QObject; the QApplication must outlive every widget.
    std::unique_ptr<QApplication> app = std::move(instance->ownApp_);
    delete instance;
    instance = nullptr;
}

void TApplication::HandleException(const std::exception& E)
{
    if (dynamic_cast<const db::EAbort*>(&E)) return;
    // A typing mistake is the user's to correct: no error window, no technical details.
    if (auto* refused = dynamic_cast<const EInputRefused*>(&E)) {
        MessageDlg(refused->message(), mtWarning, mbOK);
        return;
    }
    if (!OnException) {
        showPlain(E);
        return;
    }
    try {
        OnException(E);
    } catch (const db::EAbort&) {
    } catch (const std::exception& second) {
        showPlain(second);
    }
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const db::EAbort&) {
    } catch (const std::exception& e) {
        Application().HandleException(e);
    } catch (...) {
        Application().HandleException(std::runtime_error("Erro desconhecido"));
    }
}

void Abort()
{
    throw db::EAbort();
}

QString ExceptionMessage(const std::exception& E)
{
    if (auto* dbError = dynamic_cast<const db::EDatabaseError*>(&E)) return dbError->message();
    return QString::fromUtf8(E.what());
}

}  // namespace ui
