// The library's entry points and its start-up at load. Exactly three functions are exported.
#include "accounting/U_ProcessarContabilizacaoInconsistencia.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_Erro.h"
#include "db/LocalClock.h"
#include "db/TDatabase.h"
#include "fiscal/U_Classificacao_Fiscal.h"
#include "host/RotinasBanco.h"
#include "search/C_PesquisaGlobal.h"
#include "search/C_PesquisaGlobal2.h"
#include "search/C_PesquisaGlobal5.h"
#include "search/C_PesquisaGlobal5Report.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QLocale>
#include <QNetworkAccessManager>

#include <dlfcn.h>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Qt Network ties objects of its own to the life of the host's QApplication, which calls them when
// it goes. The library brings Qt Network into a host that may not use it, and the unload would take
// it away before the QApplication ends: it stays loaded until the process ends.
void keepQtNetworkLoaded()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<const void*>(&QNetworkAccessManager::staticMetaObject), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Runs when the library is loaded, before any entry point.
__attribute__((constructor)) void startUp()
{
    keepQtNetworkLoaded();
    ui::TApplication& application = ui::Application();
    // Dates as dd/mm/yyyy, decimal comma: the library reads and writes values the Brazilian way.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The dialogs are made now, by name, in the application's order; their controls wait for their
    // first use, so that the list the user asked for comes first.
    F_PesquisaGlobal = new TF_PesquisaGlobal(&application, ui::TBuild::OnFirstUse);
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2(&application, ui::TBuild::OnFirstUse);
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5(&application, ui::TBuild::OnFirstUse);
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report(&application, ui::TBuild::OnFirstUse);
    auto* erro = new TF_Erro(&application, ui::TBuild::OnFirstUse);
    erro->MostraInconsistenciasContabeis = &MostraInconsistenciasContabeis;
    F_Erro = erro;
    DataModule_Library = new TDataModule_Library(&application);
    // The host's QApplication may take it at its end when the library is never unloaded.
    QObject::connect(DataModule_Library, &QObject::destroyed, [] { DataModule_Library = nullptr; });
}

// Runs when the library is unloaded: forms still open go with the application object.
__attribute__((destructor)) void shutDown() { ui::TApplication::Release(); }

// Frees a library-wide instance: the reference is emptied first, then the object goes.
template <typename T>
void release(T*& reference)
{
    T* object = reference;
    reference = nullptr;
    delete object;
}

// A dialog that was never used goes without being built.
template <typename Form>
void release(ui::OnDemandForm<Form>& reference)
{
    QObject* object = reference.Object();
    reference = nullptr;
    delete object;
}

}  // namespace

EXPORT void DBSync(void*, void* DatabaseHandle, void*)
{
    ui::Application().OnException = [](const std::exception& E) { F_Erro->Translate(nullptr, E); };
    db::TDatabase* database = DataModule_Library->Database1;
    database->Close();
    auto* handle = static_cast<db::DbHandle>(DatabaseHandle);
    database->SetHandle(handle);
    const QString parameters = DataModule_Library->LeParametrosSessao();
    database->SetHandle(nullptr);
    database->Params().SetText(parameters);
    database->SetHandle(handle);
    bool ok = false;
    const int language = database->Params().Values(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(ok ? language : 1);
}

EXPORT void Ex_F_Classificacao_Fiscal(void*, unsigned char Modal)
{
    auto* form = new TF_Classificacao_Fiscal(&ui::Application());
    F_Classificacao_Fiscal = form;
    if (!Modal) {
        form->Show();
        return;
    }
    struct Release {
        TF_Classificacao_Fiscal* form;
        ~Release() { delete form; }
    } release{form};
    // The two clocks may differ by three hours (0.125 day) at most, both ends included.
    const double server = db::DateTimeToDays(DataHoraServidor());
    const double local = db::DateTimeToDays(db::LocalNow());
    if (server - 0.125 > local || server + 0.125 < local) {
        ui::MessageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."), ui::mtWarning, ui::mbOK);
        return;
    }
    form->ShowModal();
}

EXPORT void LibExit()
{
    release(F_PesquisaGlobal);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
    release(F_PesquisaGlobal5Report);
    release(F_Erro);
    release(DataModule_Library);
}
