#pragma once
// While it lives, a report shows how many records it has printed in a small window whose cancel
// button stops the printing; the window appears only when printing takes a while.
#include "ui/forms/ProgressWindow.h"

#include <QString>

class QWidget;

namespace report {

class Report;

class Progress {
public:
    Progress(Report& report, QWidget* parent);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool Cancelled() const { return window_.Cancelled(); }

private:
    Report& report_;
    ui::ProgressWindow window_;
};

// A text of the report windows in the screens' language (Portuguese, Spanish, English).
QString Translated(const char* portugues, const char* espanhol, const char* ingles);

}  // namespace report
