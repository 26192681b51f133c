#pragma once
// The report base of the listings: the company logo and the title in the page header; the
// system's name, the moment of printing and the page number in the page footer. A4 portrait, not
// printed when its dataset is empty.
#include "report/Image.h"
#include "report/Report.h"
#include "report/Shape.h"
#include "report/Texts.h"

class TF_Relatorio_Default : public report::Report {
    Q_OBJECT
public:
    explicit TF_Relatorio_Default(QObject* owner, const QString& name = QStringLiteral("F_Relatorio_Default"));

    report::Band* QRBand2;
    report::Image* QRImage1;
    report::Label* QRLabel1;
    report::Shape* QRShape1;
    report::Band* QRBand4;
    report::Shape* QRShape2;
    report::Label* QRLabel4;
    report::Label* QRLabel5;
    report::SysData* QRSysData1;
    report::Label* QRLabel6;
    report::SysData* QRSysData2;

    void CarregaLogotipo();

protected:
    void F_Relatorio_DefaultBeforePrint();
};

// The company logo into the header's image, once per report however often it prints: the image's
// tag remembers it. No logo leaves the image empty; a failure leaves the image as it was.
void CarregaLogotipo(report::Image* QRImage1);

// A text at a pixel size of the report's design given in points (96 per inch).
QFont FonteRelatorio(int points, bool bold = false);

// A label of a report built in code: its caption at (left, top) in FonteRelatorio(points, bold).
report::Label* RotuloRelatorio(report::Band* band, const QString& name, const QString& caption, int left, int top, int points,
                               bool bold = false);
// A rule `width` pixels long at `top` of `band`, as the reports draw between their parts.
void LinhaRelatorio(report::Band* band, const QString& name, int top, int width);
