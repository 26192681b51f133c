#include "ui/forms/ProgressWindow.h"

#include "ui/languages/Translated.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProgressDialog>

namespace ui {

namespace {
// Records between two looks at the window: often enough for the cancel button to answer at once,
// seldom enough to cost nothing next to the work.
constexpr int kStep = 200;
constexpr int kShowAfterMs = 500;
}

ProgressWindow::ProgressWindow(QWidget* parent, const QString& name, const QString& title, const QString& label)
    : dialog_(std::make_unique<QProgressDialog>(parent)), label_(label)
{
    dialog_->setObjectName(name);
    dialog_->setWindowTitle(title);
    dialog_->setCancelButtonText(Translated("&Cancela", "&Cancela", "&Cancel"));
    dialog_->setRange(0, 0);   // the number of records is not known until the last is read
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->hide();   // a busy bar never reaches its own showing time: shown below after a while
    started_.start();
}

ProgressWindow::~ProgressWindow() = default;

bool ProgressWindow::Advance(int records)
{
    if (records % kStep != 0) return !cancelled_;
    dialog_->setLabelText(label_.arg(QLocale().toString(records)));
    if (!dialog_->isVisible() && started_.elapsed() >= kShowAfterMs) dialog_->show();
    QCoreApplication::processEvents();
    cancelled_ = cancelled_ || dialog_->wasCanceled();
    return !cancelled_;
}

}  // namespace ui
