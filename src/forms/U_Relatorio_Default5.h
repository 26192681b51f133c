#pragma once
// The second report base: the same page as the first, but printed also when its dataset is empty,
// titled "Visualização", and with the header's logo loaded when the header prints.
#include "U_Relatorio_Default.h"

class TF_Relatorio_Default5 : public report::Report {
    Q_OBJECT
public:
    explicit TF_Relatorio_Default5(QObject* owner, const QString& name = QStringLiteral("F_Relatorio_Default5"));

    report::Band* QRBand2;
    report::Label* QRLabel1;
    report::Image* QRImage1;
    report::Shape* QRShape2;
    report::Band* QRBand4;
    report::Label* QRLabel4;
    report::Label* QRLabel5;
    report::SysData* QRSysData1;
    report::Label* QRLabel6;
    report::SysData* QRSysData2;
    report::Shape* ShapeRodape;

    void CarregaLogotipo();

protected:
    void QuickRepBeforePrint();
    void QRBand2BeforePrint();
};
