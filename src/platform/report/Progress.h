#pragma once
// While it lives, a report shows how many records it has printed in a small window whose cancel
// button stops the printing; the window appears only when printing takes a while.
#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace report {

class Report;

class Progress {
public:
    Progress(Report& report, QWidget* parent);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool Cancelled() const { return cancelled_; }

private:
    Report& report_;
    std::unique_ptr<QProgressDialog> dialog_;
    QElapsedTimer started_;
    bool cancelled_ = false;
};

// A text of the report windows in the screens' language (Portuguese, Spanish, English).
QString Translated(const char* portugues, const char* espanhol, const char* ingles);

}  // namespace report
