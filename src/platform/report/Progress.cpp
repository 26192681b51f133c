#include "report/Progress.h"

#include "report/Report.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace report {

namespace {
// Records between two looks at the window: often enough for the cancel button to answer at once,
// seldom enough to cost nothing next to the printing.
constexpr int kStep = 200;
constexpr int kShowAfterMs = 500;
}

QString Translated(const char* portugues, const char* espanhol, const char* ingles)
{
    switch (ui::TsiLangDispatcher::StandardLanguage()) {
    case 2: return QString::fromUtf8(espanhol);
    case 3: return QString::fromUtf8(ingles);
    default: return QString::fromUtf8(portugues);
    }
}

Progress::Progress(Report& report, QWidget* parent) : report_(report)
{
    dialog_ = std::make_unique<QProgressDialog>(parent);
    dialog_->setObjectName(QStringLiteral("ProgressoRelatorio"));
    dialog_->setWindowTitle(report.ReportTitle.isEmpty() ? Translated("Impressão", "Impresión", "Printing") : report.ReportTitle);
    dialog_->setCancelButtonText(Translated("&Cancela", "&Cancela", "&Cancel"));
    dialog_->setRange(0, 0);   // the number of records is not known until the last is read
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->hide();   // a busy bar never reaches its own showing time: shown below after a while
    started_.start();
    report_.OnRecord = [this](int records) {
        if (records % kStep != 0) return true;
        dialog_->setLabelText(Translated("Imprimindo registro %1...", "Imprimiendo registro %1...", "Printing record %1...")
                                  .arg(QLocale().toString(records)));
        if (!dialog_->isVisible() && started_.elapsed() >= kShowAfterMs) dialog_->show();
        QCoreApplication::processEvents();
        cancelled_ = cancelled_ || dialog_->wasCanceled();
        return !cancelled_;
    };
}

Progress::~Progress() { report_.OnRecord = nullptr; }

}  // namespace report
