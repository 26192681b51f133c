/*
 * Lays out the page header and footer that derived reports start from, and offers helpers for
 * fonts, labels, rules and the logo. The base constructor runs first, so derived ones can move or
 * disable its items. The logo is fetched only when BeforePrint runs, so building a report does not
 * wait for it.
 */
#include "U_Relatorio_Default.h"

#include "host/RotinasBanco.h"
#include "host/Traducao.h"

TF_Relatorio_Default::TF_Relatorio_Default(QObject* owner, const QString& name) : report::Report(owner, name)
{
    PrintIfEmpty = false;

    QRBand2 = AddBand(report::BandType::PageHeader, QStringLiteral("QRBand2"));
    QRBand2->Height = 56;
    QRImage1 = QRBand2->Add<report::Image>(QStringLiteral("QRImage1"));
    QRImage1->Left = 2;
    QRImage1->Top = 2;
    QRImage1->Width = 146;
    QRImage1->Height = 47;
    QRImage1->Stretch = true;
    QRLabel1 = QRBand2->Add<report::Label>(QStringLiteral("QRLabel1"));
    // Captions are translated once, while the report is built.
    QRLabel1->Caption = Traduzido(QStringLiteral("Título do Relatório"), QStringLiteral("Título del Informe"), QStringLiteral("Report Title"));
    QRLabel1->Top = 14;
    QRLabel1->Height = 22;
    QRLabel1->Font = FonteRelatorio(14);
    QRLabel1->AlignToBand = true;
    QRLabel1->Alignment = Qt::AlignRight;
    QRShape1 = QRBand2->Add<report::Shape>(QStringLiteral("QRShape1"));
    QRShape1->Top = 50;
    QRShape1->Height = 6;
    QRShape1->Width = BandWidth();

    QRBand4 = AddBand(report::BandType::PageFooter, QStringLiteral("QRBand4"));
    QRBand4->Height = 34;
    QRShape2 = QRBand4->Add<report::Shape>(QStringLiteral("QRShape2"));
    QRShape2->Height = 6;
    QRShape2->Width = BandWidth();
    // Gives the footer texts one line and one font; a top of 12 clears the rule, which is 6 high.
    auto footerText = [this](report::TextPrintable* item, int left) {
        item->Left = left;
        item->Top = 12;
        item->Font = FonteRelatorio(10);
    };
    QRLabel4 = QRBand4->Add<report::Label>(QStringLiteral("QRLabel4"));
    QRLabel4->Caption = QStringLiteral("KELBA - Sistemas Corporativos");
    footerText(QRLabel4, 0);
    QRLabel5 = QRBand4->Add<report::Label>(QStringLiteral("QRLabel5"));
    QRLabel5->Caption = Traduzido(QStringLiteral("Emissão:"), QStringLiteral("Emisión:"), QStringLiteral("Issued:"));
    footerText(QRLabel5, 425);
    QRSysData1 = QRBand4->Add<report::SysData>(QStringLiteral("QRSysData1"));
    QRSysData1->Data = report::SysData::DateTime;
    footerText(QRSysData1, 484);
    QRLabel6 = QRBand4->Add<report::Label>(QStringLiteral("QRLabel6"));
    QRLabel6->Caption = Traduzido(QStringLiteral("Página:"), QStringLiteral("Página:"), QStringLiteral("Page:"));
    footerText(QRLabel6, 632);
    QRSysData2 = QRBand4->Add<report::SysData>(QStringLiteral("QRSysData2"));
    QRSysData2->Data = report::SysData::PageNumber;
    footerText(QRSysData2, 688);
    QRSysData2->AlignToBand = true;
    QRSysData2->Alignment = Qt::AlignRight;

    // A derived report that assigns its own BeforePrint replaces this one and must call
    // CarregaLogotipo itself to keep the logo.
    BeforePrint = [this] { F_Relatorio_DefaultBeforePrint(); };
}

void TF_Relatorio_Default::F_Relatorio_DefaultBeforePrint() { CarregaLogotipo(); }

// The leading :: is needed: without it the name finds this member, which takes no argument.
void TF_Relatorio_Default::CarregaLogotipo() { ::CarregaLogotipo(QRImage1); }

void CarregaLogotipo(report::Image* QRImage1)
{
    // A nonzero Tag means that loading was already tried. A disabled image is left unmarked, so it
    // can still load if enabled before a later call.
    if (!QRImage1->Enabled || QRImage1->Tag != 0) return;
    // Marked before the attempt, so a failed load is not repeated.
    QRImage1->Tag = 1;
    try {
        const std::unique_ptr<QImage> logo = LogotipoEmpresa();
        // No logo gives an empty picture, which replaces any the image held.
        QRImage1->Picture = logo ? *logo : QImage();
    } catch (...) {
        // The header prints without the logo rather than the report failing for it.
    }
}

QFont FonteRelatorio(int points, bool bold)
{
    QFont font = report::Printable::DefaultFont();
    // Converts points to pixels at 96 to the inch. Adding 36, half of 72, rounds to the nearest: 8
    // points give 804 / 72 = 11, 10 give 13 and 14 give 19. The size is thus fixed in pixels, like
    // the positions in the bands.
    font.setPixelSize((points * 96 + 36) / 72);
    font.setBold(bold);
    return font;
}

// Width and alignment stay at the label's defaults; the returned pointer lets the caller change
// them.
report::Label* RotuloRelatorio(report::Band* band, const QString& name, const QString& caption, int left, int top, int points, bool bold)
{
    auto* label = band->Add<report::Label>(name);
    label->Caption = caption;
    label->Left = left;
    label->Top = top;
    label->Font = FonteRelatorio(points, bold);
    return label;
}

// Left is not set, so the rule starts at the shape's default place. It is 4 high, against 6 for
// the rules of the base header and footer.
void LinhaRelatorio(report::Band* band, const QString& name, int top, int width)
{
    auto* shape = band->Add<report::Shape>(name);
    shape->Top = top;
    shape->Height = 4;
    shape->Width = width;
}
