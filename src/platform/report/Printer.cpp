/*
 * Prints a report on the printer chosen in a dialog, which opens with the report's own page
 * layout.
 */
#include "report/Printer.h"

#include "report/Progress.h"
#include "report/Report.h"

#include <QPrintDialog>
#include <QPrinter>

namespace report {

int PrintOnPrinter(Report& report, QWidget* parent)
{
    QPrinter printer;
    printer.setPageLayout(report.PageLayout());
    printer.setDocName(report.ReportTitle);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("Impressao"));
    dialog.setWindowTitle(Translated("Imprimir", "Imprimir", "Print"));
    if (dialog.exec() != QDialog::Accepted) return 0;
    // Must be alive during Print: it receives the record counts and can stop the run.
    Progress progress(report, parent);
    return report.Print(printer);
}

}  // namespace report
