#pragma once
// The report on the screen: a maximised preview zoomed to the page's width, from which the user prints
// or saves the report as a PDF file.
class QWidget;

namespace report {

class Report;

// Shows the preview modally; returns when the user closes it.
void Preview(Report& report, QWidget* parent = nullptr);

}  // namespace report
