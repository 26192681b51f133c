#pragma once
// While it lives, a long walk over records shows how many it has done in a small window whose
// cancel button stops it; the window appears only when the walk takes a while.
#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace ui {

class ProgressWindow {
public:
    // `label` holds %1 where the number of records goes.
    ProgressWindow(QWidget* parent, const QString& name, const QString& title, const QString& label);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Called for every record done: every few records the window shows the count and the screen
    // repaints. False once the user cancelled.
    bool Advance(int records);
    bool Cancelled() const { return cancelled_; }

private:
    std::unique_ptr<QProgressDialog> dialog_;
    QString label_;
    QElapsedTimer started_;
    bool cancelled_ = false;
};

}  // namespace ui
