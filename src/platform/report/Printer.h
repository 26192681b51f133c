#pragma once
// Printing a report straight to a printer the user picks.
class QWidget;

namespace report {

class Report;

// Asks for the printer (a PDF file when the machine has none) and prints; returns the pages printed,
// 0 when the user gave up.
// Raises when the printer cannot be printed on.
int PrintOnPrinter(Report& report, QWidget* parent = nullptr);

}  // namespace report
