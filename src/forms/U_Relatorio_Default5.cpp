/*
 * Builds a page header with title and logo and a page footer with the issue moment and page
 * number, all placed once in the constructor. The logo is left for print time: BeforePrint runs
 * two hooks, and both end in the loader shared with the first report base.
 */
#include "U_Relatorio_Default5.h"

#include "host/Traducao.h"

TF_Relatorio_Default5::TF_Relatorio_Default5(QObject* owner, const QString& name) : report::Report(owner, name)
{
    PrintIfEmpty = true;
    // The language is asked here, at construction, so a later change of language does not reach
    // these captions.
    ReportTitle = Traduzido(QStringLiteral("Visualização"), QStringLiteral("Visualización"), QStringLiteral("Preview"));

    QRBand2 = AddBand(report::BandType::PageHeader, QStringLiteral("QRBand2"));
    QRBand2->Height = 56;
    QRLabel1 = QRBand2->Add<report::Label>(QStringLiteral("QRLabel1"));
    QRLabel1->Caption = Traduzido(QStringLiteral("Título do Relatório"), QStringLiteral("Título del Informe"), QStringLiteral("Report Title"));
    QRLabel1->Top = 14;
    QRLabel1->Height = 22;
    QRLabel1->Font = FonteRelatorio(14);
    // The title is placed against the band's right edge, which is why no Left is given.
    QRLabel1->AlignToBand = true;
    QRLabel1->Alignment = Qt::AlignRight;
    QRImage1 = QRBand2->Add<report::Image>(QStringLiteral("QRImage1"));
    QRImage1->Left = 4;
    QRImage1->Top = 2;
    QRImage1->Width = 145;
    QRImage1->Height = 47;
    // The logo is scaled into a box of 145 by 47 that ends at 49, just above the rule at 50.
    QRImage1->Stretch = true;
    QRShape2 = QRBand2->Add<report::Shape>(QStringLiteral("QRShape2"));
    QRShape2->Top = 50;
    QRShape2->Height = 6;
    QRShape2->Width = BandWidth();

    QRBand4 = AddBand(report::BandType::PageFooter, QStringLiteral("QRBand4"));
    QRBand4->Height = 33;
    // Takes the common base of labels and system values, so both share one line and font.
    auto footerText = [this](report::TextPrintable* item, int left) {
        item->Left = left;
        item->Top = 12;
        item->Font = FonteRelatorio(10);
    };
    QRLabel4 = QRBand4->Add<report::Label>(QStringLiteral("QRLabel4"));
    QRLabel4->Caption = QStringLiteral(" KELBA - Sistemas Corporativos");
    footerText(QRLabel4, 0);
    QRLabel5 = QRBand4->Add<report::Label>(QStringLiteral("QRLabel5"));
    QRLabel5->Caption = Traduzido(QStringLiteral("Emissão:"), QStringLiteral("Emisión:"), QStringLiteral("Issued:"));
    // The gap up to 446 leaves this caption 58 pixels in any language.
    footerText(QRLabel5, 388);
    QRSysData1 = QRBand4->Add<report::SysData>(QStringLiteral("QRSysData1"));
    QRSysData1->Data = report::SysData::DateTime;
    footerText(QRSysData1, 446);
    QRLabel6 = QRBand4->Add<report::Label>(QStringLiteral("QRLabel6"));
    QRLabel6->Caption = Traduzido(QStringLiteral("Página:"), QStringLiteral("Página:"), QStringLiteral("Page:"));
    footerText(QRLabel6, 624);
    QRSysData2 = QRBand4->Add<report::SysData>(QStringLiteral("QRSysData2"));
    QRSysData2->Data = report::SysData::PageNumber;
    footerText(QRSysData2, 672);
    ShapeRodape = QRBand4->Add<report::Shape>(QStringLiteral("ShapeRodape"));
    ShapeRodape->Height = 6;
    ShapeRodape->Width = BandWidth();

    BeforePrint = [this] {
        QuickRepBeforePrint();
        QRBand2BeforePrint();
    };
}

void TF_Relatorio_Default5::QuickRepBeforePrint() { CarregaLogotipo(); }
void TF_Relatorio_Default5::QRBand2BeforePrint() { CarregaLogotipo(); }
// Without the leading :: the name would find this member, which takes no argument.
void TF_Relatorio_Default5::CarregaLogotipo() { ::CarregaLogotipo(QRImage1); }
