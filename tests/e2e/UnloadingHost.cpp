// A host that does what the ERP does with one screen of the plug-in and then ends: loads it, hands
// it the connection, opens the list modally, walks to the screen named on the command line and back,
// calls LibExit, unloads the plug-in and returns from main. Whatever the plug-in left behind runs (or
// crashes) while the QApplication and the connection go. It links none of our libraries but the
// host's own, as the demo host: the plug-in's go with it.
// Usage: unloading_host PLUGIN DATABASE SCREEN
#include "HostDatabase.h"
#include "HostDb.h"
#include "db/Connection.h"
#include "db/Statement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// One step: once `window` is the window the user works in, do `action` in it. A screen that has
// nothing to show says so and closes itself (`mayCloseItself`): its step is passed over once the
// next step's window is back, however fast the message came.
struct Step {
    QString window;
    std::function<void(QWidget&)> action;
    bool mayCloseItself = false;
};

// Clicks a button of the window; a screen locks its commands while it works, and the user waits for
// the button to come back before clicking it.
struct Click {
    QString name;
    void operator()(QWidget& window) const
    {
        auto* b = window.findChild<QAbstractButton*>(name);
        if (!b) {
            std::fprintf(stderr, "no button %s in %s\n", qPrintable(name), qPrintable(window.objectName()));
            std::exit(4);
        }
        if (!b->isEnabled()) {
            QTimer::singleShot(20, &window, [self = *this, w = &window] { self(*w); });
            return;
        }
        b->click();
    }
};

std::function<void(QWidget&)> click(const char* button) { return Click{QString::fromLatin1(button)}; }

// The window's close box.
void closeBox(QWidget& window) { window.close(); }

// Types `text` into the edit `name`, as the user would before saving.
std::function<void(QWidget&)> type(const char* name, const char* text)
{
    return [name = QString::fromLatin1(name), text = QString::fromUtf8(text)](QWidget& window) {
        auto* edit = window.findChild<QLineEdit*>(name);
        if (!edit) {
            std::fprintf(stderr, "no edit %s in %s\n", qPrintable(name), qPrintable(window.objectName()));
            std::exit(4);
        }
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
    };
}

const QString kList = QStringLiteral("F_Classificacao_Fiscal");
const QString kEditor = QStringLiteral("F_Classificacao_Fiscal_Detalhe");

// Every screen the list reaches, each opened and left as a user would; the search dialogs and the
// accounting window on the way.
const std::map<QString, std::vector<Step>>& screens()
{
    static const std::map<QString, std::vector<Step>> all{
        {"lista", {{kList, click("B_Sair")}}},
        {"fcp",
         {{kList, click("B_FundoCombatePobreza")},
          {"F_ClassificacaoFiscalDetalheGeracaoFCP", click("b_UF")},
          {"F_PesquisaGlobal2", closeBox},
          {"F_ClassificacaoFiscalDetalheGeracaoFCP", click("B_Sair")},
          {kList, click("B_Sair")}}},
        {"cest", {{kList, click("btnCEST")}, {"F_Classificacao_Fiscal_CEST", click("SpeedButton1"), true}, {kList, click("B_Sair")}}},
        {"ncm", {{kList, click("btnNCM")}, {"F_Classificacao_Fiscal_Atualiza_NCM", click("SpeedButton1"), true}, {kList, click("B_Sair")}}},
        {"novo", {{kList, click("B_Novo")}, {kEditor, click("b_situacaoIpi")}, {"F_PesquisaGlobal2", closeBox}, {kEditor, click("B_Sair")},
                  {kList, click("B_Sair")}}},
        {"editor",
         {{kList, click("B_Altera")},
          {kEditor, click("btnIncluirFundoCombatePobreza")},
          {"F_ClassificacaoFiscalDetalheFCP", click("b_UF")},
          {"F_PesquisaGlobal2", closeBox},
          {"F_ClassificacaoFiscalDetalheFCP", click("B_Sair")},
          {kEditor, closeBox},
          {kList, click("B_Sair")}}},
        // The demo's accounting check refuses an IPI rate of 99: the error window lists the
        // inconsistencies in the accounting window.
        {"contabil",
         {{kList, click("B_Altera")},
          {kEditor, type("DBNumEdit1", "99")},
          {kEditor, click("B_Grava")},
          {"F_ProcessarContabilizacaoInconsistencia", click("B_Sair")},
          {kEditor, click("B_Sair")},
          {kList, click("B_Sair")}}},
        {"imprime", {{kList, click("B_Print")}, {"QPrintPreviewDialog", closeBox}, {kList, click("B_Sair")}}},
        {"filtro", {{kList, click("B_Filtro")}, {"F_FiltroGlobal", closeBox}, {kList, click("B_Sair")}}},
    };
    return all;
}

// Drives the modal windows: runs the next step once its window (by name, or by class for Qt's own
// dialogs) is the active modal one, and answers the plug-in's questions: Yes/No with Yes (leave
// anyway), Yes/No/Cancel with No (discard), else OK.
class Driver : public QObject {
public:
    explicit Driver(std::vector<Step> steps) : steps_(std::move(steps))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start(20);
    }
    bool finished() const { return next_ == steps_.size(); }
    bool failed() const { return failed_; }

private:
    void tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            std::fprintf(stderr, "message: %s\n", qPrintable(box->text()));
            // The plug-in's dialogs carry buttons of their own, known by their roles.
            QAbstractButton* answer = nullptr;
            bool cancel = false;
            for (QAbstractButton* b : box->buttons()) cancel = cancel || box->buttonRole(b) == QMessageBox::RejectRole;
            for (QAbstractButton* b : box->buttons()) {
                const QMessageBox::ButtonRole role = box->buttonRole(b);
                if (role == (cancel ? QMessageBox::NoRole : QMessageBox::YesRole) || (!answer && role == QMessageBox::AcceptRole)) answer = b;
            }
            QTimer::singleShot(0, box, [box, answer] { answer ? answer->click() : void(box->close()); });
            return;
        }
        if (modal->objectName() == QLatin1String("F_Erro")) {
            // An error the walk did not expect: said, and the host ends with a failure.
            if (auto* memo = modal->findChild<QWidget*>(QStringLiteral("Memo1"))) std::fprintf(stderr, "error: %s\n", qPrintable(memo->property("plainText").toString()));
            failed_ = true;
            QTimer::singleShot(0, modal, [modal] { click("SpeedButton1")(*modal); });
            return;
        }
        if (finished()) return;
        const auto is = [modal](const QString& window) {
            return modal->objectName() == window || QLatin1String(modal->metaObject()->className()) == window;
        };
        if (steps_[next_].mayCloseItself && next_ + 1 < steps_.size() && is(steps_[next_ + 1].window)) ++next_;
        if (!is(steps_[next_].window)) return;
        // Queued, so that this tick ends first: a timer does not fire again while its handler runs,
        // and a step may open a modal window of its own.
        QTimer::singleShot(0, modal, [action = steps_[next_++].action, modal] { action(*modal); });
    }
    std::vector<Step> steps_;
    size_t next_ = 0;
    bool failed_ = false;
    QTimer timer_;
};

void exec(db::Connection& conn, const QString& sql, const QVariantMap& binds = {})
{
    db::Statement st = conn.prepare(sql);
    for (auto it = binds.begin(); it != binds.end(); ++it) st.bind(it.key(), it.value());
    st.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || !screens().count(QString::fromLatin1(argv[3]))) return 2;
    QApplication app(argc, argv);
    hostdb::install();
    int status = 0;
    {
        const std::unique_ptr<db::Connection> conn = hostdb::openDatabase(QString::fromLocal8Bit(argv[2]));
        exec(*conn, QStringLiteral("BEGIN kelba.pkg_kelba.set_empresa(1); END;"));
        exec(*conn, QStringLiteral("BEGIN kelba.pkg_kelba.set_usuario('ADMIN'); END;"));
        exec(*conn, QStringLiteral("BEGIN kelba.pkg_kelba.set_tela('F_CLASSIFICACAO_FISCAL'); END;"));
        void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        if (!plugin) {
            std::fprintf(stderr, "%s\n", dlerror());
            return 3;
        }
        auto DBSync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(plugin, "DBSync"));
        auto Ex_F_Classificacao_Fiscal = reinterpret_cast<void (*)(void*, unsigned char)>(dlsym(plugin, "Ex_F_Classificacao_Fiscal"));
        auto LibExit = reinterpret_cast<void (*)()>(dlsym(plugin, "LibExit"));
        Driver driver(screens().at(QString::fromLatin1(argv[3])));
        DBSync(nullptr, conn.get(), nullptr);
        Ex_F_Classificacao_Fiscal(nullptr, 1);
        if (!driver.finished()) {
            std::fprintf(stderr, "the list closed before the screen was walked\n");
            status = 5;
        }
        if (driver.failed()) status = 6;
        LibExit();
        dlclose(plugin);
    }
    return status;
}
