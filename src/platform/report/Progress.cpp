/*
 * Connects a report's record callback to a progress window for the lifetime of a Progress object.
 */
#include "report/Progress.h"

#include "report/Report.h"
#include "ui/languages/Translated.h"

namespace report {

QString Translated(const char* portugues, const char* espanhol, const char* ingles)
{
    return ui::Translated(portugues, espanhol, ingles);
}

Progress::Progress(Report& report, QWidget* parent)
    : report_(report),
      window_(parent, QStringLiteral("ProgressoRelatorio"),
              report.ReportTitle.isEmpty() ? Translated("Impressão", "Impresión", "Printing") : report.ReportTitle,
              Translated("Imprimindo registro %1...", "Imprimiendo registro %1...", "Printing record %1..."))
{
    // A false from Advance makes Report::Print stop after the current record.
    report_.OnRecord = [this](int records) { return window_.Advance(records); };
}

// The callback captures this object, so it must not outlive it.
Progress::~Progress() { report_.OnRecord = nullptr; }

}  // namespace report
