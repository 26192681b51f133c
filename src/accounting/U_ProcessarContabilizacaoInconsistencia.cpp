/*
 * Shows the rows of kelba_fis.inconsistencia_contabilizacao in a grid and prints them as a report,
 * both fed by the one query Q_Inconsistencia. The constructor builds the button, query, grid,
 * report and translations in that order and opens the query last, when everything that reads it is
 * in place. The report's layout is fixed at construction, while its company and period texts are
 * copied in just before printing. MostraInconsistenciasContabeis is the way in: it builds the
 * form, and shows it only if the query has rows.
 */
#include "accounting/U_ProcessarContabilizacaoInconsistencia.h"

#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "forms/U_Relatorio_Default.h"
#include "host/RotinasBanco.h"
#include "host/Traducao.h"
#include "host/U_Datamodule_Library.h"
#include "report/Printer.h"
#include "report/Shape.h"
#include "report/Texts.h"
#include "resources/Glyphs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TToolBar.h"
#include "ui/grid/ExportAction.h"
#include "ui/grid/TcxGridDBTableView.h"
#include "ui/languages/TsiLang.h"

#include <QLocale>
#include <QVBoxLayout>

namespace {

// The report's columns: title, field, left edge, width, alignment; the last one wraps its text.
struct ColunaRelatorio {
    // In the order Portuguese, Spanish, English, which texto() relies on when it passes them to
    // Traduzido.
    const char* titulo[3];
    // Names the field to print and also ends the names of the report components: DATA gives
    // ppLabelDATA for the heading and ppDBDATA for the value.
    const char* campo;
    int esquerda;
    int largura;
    Qt::Alignment alinhamento;
};
// One table drives both the headings and the detail values, so they stay lined up. Positions are
// set by hand: each left edge must clear the previous column's end, as in 68 + 112 = 180 before
// CHAVE at 184. The last column ends at 396 + 348 = 744; nothing adapts these numbers to the width
// of the band.
const ColunaRelatorio kColunas[] = {
    {{"Empresa", "Empresa", "Company"}, "CODIGO_EMPRESA", 0, 60, Qt::AlignRight},
    {{"Data", "Fecha", "Date"}, "DATA", 68, 112, Qt::AlignLeft},
    {{"Chave", "Clave", "Key"}, "CHAVE", 184, 60, Qt::AlignRight},
    {{"Espécie", "Especie", "Kind"}, "ESPECIE", 252, 50, Qt::AlignLeft},
    {{"Documento", "Documento", "Document"}, "DOCUMENTO", 308, 80, Qt::AlignLeft},
    {{"Descrição", "Descripción", "Description"}, "DESCRICAO_ERRO", 396, 348, Qt::AlignLeft},
};

// Taking a reference to an array of exactly three makes a title with another number of languages
// fail to compile. The texts are read as UTF-8 because the titles contain accents.
QString texto(const char* const (&t)[3])
{
    return Traduzido(QString::fromUtf8(t[0]), QString::fromUtf8(t[1]), QString::fromUtf8(t[2]));
}

}  // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QObject* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_ProcessarContabilizacaoInconsistencia"))
{
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(760, 420);

    B_Imprime = ToolBar1->AddButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    B_Imprime->OnClick = [this](QObject* sender) { B_ImprimeClick(sender); };

    Q_Inconsistencia = new db::TQuery(this, QStringLiteral("Q_Inconsistencia"));
    // i.* brings the full descricao_erro for the report, and descricao is its first 250 characters
    // for the grid: an error of 300 characters is cut in the grid and whole in the report's field.
    // Dropping either one would leave the grid or the report without its column.
    Q_Inconsistencia->SQL().SetText(QStringLiteral("select i.*,\n"
                                                   "       substr(i.descricao_erro, 1, 250) descricao\n"
                                                   "  from kelba_fis.inconsistencia_contabilizacao i\n"
                                                   " order by i.data,\n"
                                                   "          i.especie"));
    DS_Inconsistencia = new db::TDataSource(this, QStringLiteral("DS_Inconsistencia"));
    DS_Inconsistencia->SetDataSet(Q_Inconsistencia);

    cxGrid1 = new QWidget(ClientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto* gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    cxGrid1DBTableView1 = new ui::TcxGridDBTableView(cxGrid1, QStringLiteral("cxGrid1DBTableView1"));
    ui::AddExportAction(cxGrid1DBTableView1);
    gridLayout->addWidget(cxGrid1DBTableView1);
    // Relies on the base form having given ClientArea() a layout already; without one this would
    // dereference null.
    ClientArea()->layout()->addWidget(cxGrid1);
    // These names must match the fields of the query, and each is used again in the translation
    // list below as cxGrid1DBTableView1 plus the field name.
    cxGrid1DBTableView1->SetColumns({{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 64},
                                     {QStringLiteral("DATA"), QStringLiteral("Data"), 130},
                                     {QStringLiteral("CHAVE"), QStringLiteral("Chave"), 70},
                                     {QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 60},
                                     {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 90},
                                     {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 420}});
    cxGrid1DBTableView1->SetFooterSummary({{QStringLiteral("CODIGO_EMPRESA"), ui::TcxSummaryKind::Count, QStringLiteral("Total:,0")}});
    cxGrid1DBTableView1->SetDataSource(DS_Inconsistencia);

    // Must come after Q_Inconsistencia is created, as the report and its detail fields keep a
    // pointer to it.
    criaRelatorio();

    // Entries find their target by object name, so renaming the button, the view or a column means
    // changing its entry too. The Portuguese texts repeat those given above and should be changed
    // together with them. The report is not in this list: it takes its language from Traduzido
    // while it is built. Without DataModule_Library the object gets no dispatcher.
    siLang_F_ProcessarContabilizacaoInconsistencia = new ui::TsiLang(
        this, QStringLiteral("siLang_F_ProcessarContabilizacaoInconsistencia"),
        DataModule_Library ? DataModule_Library->siLangDispatcher_Main : nullptr,
        {{objectName(), ui::TsiLang::Caption, {"Inconsistências Contábeis", "Inconsistencias Contables", "Accounting Inconsistencies"}},
         {"B_Imprime", ui::TsiLang::Caption, {"&Imprime", "&Imprime", "&Print"}},
         {"B_Imprime", ui::TsiLang::Hint, {"Imprimir o relatório", "Imprimir el informe", "Print the report"}},
         {"cxGrid1DBTableView1.CODIGO_EMPRESA", ui::TsiLang::Caption, {"Empresa", "Empresa", "Company"}},
         {"cxGrid1DBTableView1.DATA", ui::TsiLang::Caption, {"Data", "Fecha", "Date"}},
         {"cxGrid1DBTableView1.CHAVE", ui::TsiLang::Caption, {"Chave", "Clave", "Key"}},
         {"cxGrid1DBTableView1.ESPECIE", ui::TsiLang::Caption, {"Espécie", "Especie", "Kind"}},
         {"cxGrid1DBTableView1.DOCUMENTO", ui::TsiLang::Caption, {"Documento", "Documento", "Document"}},
         {"cxGrid1DBTableView1.DESCRICAO", ui::TsiLang::Caption, {"Descrição", "Descripción", "Description"}}});

    // Set after criaRelatorio without harm, since the labels are created empty and take these
    // strings only when printing begins.
    sEmpresaContabil = NomeDaEmpresa(EmpresaAtual().toDouble());
    const QString inicio = QLocale().toString(DataHoraServidor().date(), QLocale::ShortFormat);
    const QString fim = QLocale().toString(DataHoraServidor().date(), QLocale::ShortFormat);
    sPeriodoContabil = inicio + QStringLiteral(" a ") + fim;

    Q_Inconsistencia->Open();
    Glyphs::Apply(this);
}

void TF_ProcessarContabilizacaoInconsistencia::criaRelatorio()
{
    Relatorio = new report::Report(this, QStringLiteral("Relatorio"));
    Relatorio->ReportTitle = Traduzido(QStringLiteral("Relação Inconsistências Contabilização"),
                                       QStringLiteral("Relación de Inconsistencias de Contabilización"),
                                       QStringLiteral("Accounting Posting Inconsistencies"));
    Relatorio->Margins = QMarginsF(6.35, 6.35, 6.35, 19.05);
    Relatorio->DataSet = Q_Inconsistencia;
    Relatorio->BeforePrint = [this] { RelatorioBeforePrint(); };
    // Only the separator lines use this width; the columns have their own from kColunas.
    const int largura = Relatorio->BandWidth();

    report::Band* cabecalho = Relatorio->AddBand(report::BandType::PageHeader, QStringLiteral("ppHeaderBand1"));
    // The heading is stacked by hand within 104: title from 2 to 28, line at 30, company at 38,
    // period at 56, line at 74, column titles at 80, line at 98. A taller item means moving all
    // that follows it.
    cabecalho->Height = 104;
    report::Label* titulo = RotuloRelatorio(cabecalho, QStringLiteral("ppLabelTitulo"), Relatorio->ReportTitle, 0, 2, 14, true);
    titulo->Height = 26;
    titulo->AlignToBand = true;
    titulo->Alignment = Qt::AlignRight;
    LinhaRelatorio(cabecalho, QStringLiteral("ppLine1"), 30, largura);
    RotuloRelatorio(cabecalho, QStringLiteral("ppLabelEmpresa"), Traduzido(QStringLiteral("Empresa:"), QStringLiteral("Empresa:"), QStringLiteral("Company:")), 0, 38, 10, true);
    // Kept in a member, like pplbPeriodo, because RelatorioBeforePrint fills it later.
    pplbEmpresa = RotuloRelatorio(cabecalho, QStringLiteral("pplbEmpresa"), QString(), 70, 38, 10);
    RotuloRelatorio(cabecalho, QStringLiteral("ppLabelPeriodo"), Traduzido(QStringLiteral("Período:"), QStringLiteral("Período:"), QStringLiteral("Period:")), 0, 56, 10, true);
    pplbPeriodo = RotuloRelatorio(cabecalho, QStringLiteral("pplbPeriodo"), QString(), 70, 56, 10);
    LinhaRelatorio(cabecalho, QStringLiteral("ppLine2"), 74, largura);
    for (const ColunaRelatorio& coluna : kColunas) {
        report::Label* label = RotuloRelatorio(cabecalho, QStringLiteral("ppLabel") + QString::fromLatin1(coluna.campo), texto(coluna.titulo),
                                      coluna.esquerda, 80, 9, true);
        // The label must keep the column's width: alignment works inside that width, and a label
        // shrunk to its text would not line up a right-aligned title with its numbers.
        label->AutoSize = false;
        label->Width = coluna.largura;
        label->Alignment = coluna.alinhamento;
    }
    LinhaRelatorio(cabecalho, QStringLiteral("ppLine3"), 98, largura);

    report::Band* detalhe = Relatorio->AddBand(report::BandType::Detail, QStringLiteral("ppDetailBand1"));
    // Each value starts at 2 and is 15 high, so it ends at 17, inside the band's 18.
    detalhe->Height = 18;
    for (const ColunaRelatorio& coluna : kColunas) {
        auto* valor = detalhe->Add<report::DataText>(QStringLiteral("ppDB") + QString::fromLatin1(coluna.campo));
        valor->DataSet = Q_Inconsistencia;
        valor->DataField = QString::fromLatin1(coluna.campo);
        valor->AutoSize = false;
        valor->Left = coluna.esquerda;
        valor->Top = 2;
        valor->Width = coluna.largura;
        valor->Height = 15;
        valor->Alignment = coluna.alinhamento;
        valor->Font = FonteRelatorio(8);
        // Only the error text wraps; the other values keep to a single line in their column.
        valor->WordWrap = valor->DataField == QLatin1String("DESCRICAO_ERRO");
    }

    report::Band* rodape = Relatorio->AddBand(report::BandType::PageFooter, QStringLiteral("ppFooterBand1"));
    rodape->Height = 34;
    RotuloRelatorio(rodape, QStringLiteral("ppLabelSistema"), QStringLiteral("Kelba - Sistemas Corporativos - RB"), 0, 12, 9);
    LinhaRelatorio(rodape, QStringLiteral("ppLine4"), 2, largura);
    RotuloRelatorio(rodape, QStringLiteral("ppLabelEmissao"), Traduzido(QStringLiteral("Emissão:"), QStringLiteral("Emisión:"), QStringLiteral("Issued:")), 400, 12, 9);
    auto* emissao = rodape->Add<report::SysData>(QStringLiteral("ppSystemVariable1"));
    emissao->Data = report::SysData::DateTime;
    // The print time starts right of its label at 400, and the page number at 684 likewise follows
    // the label at 640; a longer translation of either label has to fit in that gap.
    emissao->Left = 456;
    emissao->Top = 12;
    emissao->Font = FonteRelatorio(9);
    RotuloRelatorio(rodape, QStringLiteral("ppLabelPagina"), Traduzido(QStringLiteral("Pag.:"), QStringLiteral("Pág.:"), QStringLiteral("Page:")), 640, 12, 9);
    auto* pagina = rodape->Add<report::SysData>(QStringLiteral("ppSystemVariable2"));
    pagina->Data = report::SysData::PageNumber;
    pagina->Left = 684;
    pagina->Top = 12;
    pagina->Font = FonteRelatorio(9);
}

// Runs through the report's BeforePrint hook, so a change to either string after construction
// still reaches the next printout.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    pplbEmpresa->Caption = sEmpresaContabil;
    pplbPeriodo->Caption = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) { report::PrintOnPrinter(*Relatorio, this); }

bool MostraInconsistenciasContabeis()
{
    TF_ProcessarContabilizacaoInconsistencia form(&ui::Application());
    // The constructor has already opened the query, so it is closed first to make Open read the
    // table again.
    form.Q_Inconsistencia->Close();
    form.Q_Inconsistencia->Open();
    // Leaves before ShowModal, so the user sees no empty window; the form is a local and is
    // destroyed on return.
    if (form.Q_Inconsistencia->IsEmpty()) return false;
    form.ShowModal();
    // Reached once the user closes the window; it says that there were rows, not what the user did
    // with them.
    return true;
}
