/*
 * Shows recorded changes in a grid and prints the same rows, both fed by the one query. The
 * constructor builds buttons, query, filter fields, grid and report, then translates them,
 * restores the grid's saved settings and makes the first read. Filtra rebuilds the statement from
 * the filter fields and reopens the query; the grid follows through its data source and the report
 * through its DataSet. The classification given at opening stays fixed for the window's life,
 * while period, user and column can change between reads.
 */
#include "history/U_Historico_Alteracoes.h"

#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "forms/ListSettings.h"
#include "forms/U_Relatorio_Default.h"
#include "host/Traducao.h"
#include "host/U_Datamodule_Library.h"
#include "host/UsuarioDaSessao.h"
#include "report/Printer.h"
#include "report/Report.h"
#include "report/Shape.h"
#include "report/Texts.h"
#include "resources/Glyphs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TToolBar.h"
#include "ui/forms/TToolButton.h"
#include "ui/grid/TDBGrid.h"
#include "ui/languages/TsiLang.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

// A date edit at its minimum shows nothing: no bound on that side of the period.
const QDate kSemData(1900, 1, 1);

// The report's columns: title, field, left edge, width, alignment.
struct ColunaRelatorio {
    // Portuguese, Spanish and English, in the order Traduzido takes them.
    const char* titulo[3];
    // Also ends the names of the column's label and value, as in ppLabelTABELA and ppDBTABELA, so
    // it must not repeat.
    const char* campo;
    int esquerda;
    int largura;
    Qt::Alignment alinhamento;
};
// Each column ends before the next begins: the first covers 0 to 112 and the second starts at 116,
// up to the last, which ends at 1014 + 36 = 1050. Widening one means moving those to its right.
// PROGRAMA and MAQUINA appear in the grid only.
const ColunaRelatorio kColunas[] = {
    {{"Data/Hora", "Fecha/Hora", "Date/Time"}, "DATA_HORA", 0, 112, Qt::AlignLeft},
    {{"Usuário", "Usuario", "User"}, "USUARIO", 116, 86, Qt::AlignLeft},
    {{"Classificação", "Clasificación", "Classification"}, "CODIGO_CLASSIFICACAO", 206, 70, Qt::AlignRight},
    {{"Tabela", "Tabla", "Table"}, "TABELA", 282, 170, Qt::AlignLeft},
    {{"Chave", "Clave", "Key"}, "CHAVE", 456, 50, Qt::AlignRight},
    {{"Coluna", "Columna", "Column"}, "COLUNA", 512, 170, Qt::AlignLeft},
    {{"Valor Anterior", "Valor Anterior", "Old Value"}, "VALOR_ANTIGO", 686, 160, Qt::AlignLeft},
    {{"Valor Novo", "Valor Nuevo", "New Value"}, "VALOR_NOVO", 850, 160, Qt::AlignLeft},
    {{"Ação", "Acción", "Action"}, "ACAO", 1014, 36, Qt::AlignCenter},
};

// Taking the array by reference fixes its length at three, so a title lacking room for a language
// does not compile.
QString texto(const char* const (&t)[3])
{
    return Traduzido(QString::fromUtf8(t[0]), QString::fromUtf8(t[1]), QString::fromUtf8(t[2]));
}

QDateEdit* campoData(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setMinimumDate(kSemData);
    // Qt shows this text in place of the minimum date. It is a blank because an empty text would
    // switch the feature off and show 01/01/1900.
    edit->setSpecialValueText(QStringLiteral(" "));
    // Starts the field without a bound; Qt's own starting date, 1 January 2000, would count as a
    // filter.
    edit->setDate(kSemData);
    return edit;
}

// The object name is the key by which the table in traduz finds the label.
QLabel* rotulo(QWidget* parent, const QString& name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

// The order of the steps matters: the report and the grid need the query, traduz needs the labels
// and columns it names, and Filtra needs the filter fields. The user is read once, so that the
// grid's settings are restored and saved under the same name.
TF_Historico_Alteracoes::TF_Historico_Alteracoes(QObject* owner, const QVariant& idClassificacao, const QString& classificacao)
    : TF_Single_Form5(owner, QStringLiteral("F_Historico_Alteracoes")),
      idClassificacao_(idClassificacao),
      classificacao_(classificacao),
      usuario_(UsuarioDaSessao())
{
    setWindowTitle(QStringLiteral("Histórico de Alterações"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1000, 560);

    B_Filtro = ToolBar1->AddButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), QStringLiteral("Mostra as alterações do período, usuário e coluna informados"));
    B_Filtro->OnClick = [this](QObject* sender) { B_FiltroClick(sender); };
    B_Imprime = ToolBar1->AddButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprime as alterações mostradas"));
    B_Imprime->OnClick = [this](QObject* sender) { B_ImprimeClick(sender); };

    Q_Historico = new db::TQuery(this, QStringLiteral("Q_Historico"));
    Q_Historico->DatabaseName = QStringLiteral("Data_Base");
    DS_Historico = new db::TDataSource(this, QStringLiteral("DS_Historico"));
    DS_Historico->SetDataSet(Q_Historico);

    // Adds its panel to the client area's layout ahead of the grid. That layout must already
    // exist, as nothing here creates it.
    criaFiltros();
    DBGrid1 = new ui::TDBGrid(ClientArea(), QStringLiteral("DBGrid1"));
    ClientArea()->layout()->addWidget(DBGrid1);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Historico);
    // The field names must match the columns selected in Filtra and the "DBGrid1." entries in
    // traduz, which also supplies the captions in the other languages.
    DBGrid1->SetColumns({{"DATA_HORA", QStringLiteral("Data/Hora"), 124},
                         {"USUARIO", QStringLiteral("Usuário"), 90},
                         {"CODIGO_CLASSIFICACAO", QStringLiteral("Classificação"), 80},
                         {"TABELA", QStringLiteral("Tabela"), 170},
                         {"CHAVE", QStringLiteral("Chave"), 60},
                         {"COLUNA", QStringLiteral("Coluna"), 170},
                         {"VALOR_ANTIGO", QStringLiteral("Valor Anterior"), 150},
                         {"VALOR_NOVO", QStringLiteral("Valor Novo"), 150},
                         {"ACAO", QStringLiteral("Ação"), 40, Qt::AlignCenter, Qt::AlignCenter},
                         {"PROGRAMA", QStringLiteral("Programa"), 150},
                         {"MAQUINA", QStringLiteral("Máquina"), 150}});

    criaRelatorio();
    traduz();
    // Comes after SetColumns, since the saved settings need columns to apply to.
    ListSettings::Restore(this, DBGrid1, usuario_);
    Glyphs::Apply(this);
    // The first read runs with empty filters, so only the classification, if given, limits it. If
    // opening the query throws, construction fails and no window appears.
    Filtra();
}

// Closes the query while the grid and data source still exist; the base class destroys the child
// objects only afterwards.
TF_Historico_Alteracoes::~TF_Historico_Alteracoes() { Q_Historico->Close(); }

void TF_Historico_Alteracoes::criaFiltros()
{
    auto* filtros = new QWidget(ClientArea());
    filtros->setObjectName(QStringLiteral("pnlFiltros"));
    auto* coluna = new QVBoxLayout(filtros);
    coluna->setContentsMargins(4, 4, 4, 4);
    // Stays empty until traduz fills it from mostra.
    lblMostra = rotulo(filtros, QStringLiteral("lblMostra"), QString());
    // Works on a copy of the label's font, so that only the weight changes and family and size
    // stay.
    QFont negrito = lblMostra->font();
    negrito.setBold(true);
    lblMostra->setFont(negrito);
    coluna->addWidget(lblMostra);

    auto* linha = new QHBoxLayout();
    coluna->addLayout(linha);
    lblPeriodo = rotulo(filtros, QStringLiteral("lblPeriodo"), QStringLiteral("Período:"));
    edtDataInicial = campoData(filtros, QStringLiteral("edtDataInicial"));
    lblAte = rotulo(filtros, QStringLiteral("lblAte"), QStringLiteral("a"));
    edtDataFinal = campoData(filtros, QStringLiteral("edtDataFinal"));
    lblUsuario = rotulo(filtros, QStringLiteral("lblUsuario"), QStringLiteral("Usuário:"));
    edtUsuario = new QLineEdit(filtros);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    lblColuna = rotulo(filtros, QStringLiteral("lblColuna"), QStringLiteral("Coluna:"));
    edtColuna = new QLineEdit(filtros);
    edtColuna->setObjectName(QStringLiteral("edtColuna"));
    // The element type is spelled out because the pointers have different types, from which the
    // loop could not deduce one.
    for (QWidget* w : std::initializer_list<QWidget*>{lblPeriodo, edtDataInicial, lblAte, edtDataFinal, lblUsuario, edtUsuario, lblColuna, edtColuna})
        linha->addWidget(w);
    // Takes up the spare width, keeping the fields together on the left.
    linha->addStretch(1);
    // Enter in a filter field reads again, as the filter button does.
    for (QLineEdit* edit : {edtUsuario, edtColuna})
        connect(edit, &QLineEdit::returnPressed, this, [this] { Filtra(); });
    ClientArea()->layout()->addWidget(filtros);
}

// Gives the line shown above the filters and the one printed under the report's title. It tells
// only which classification is covered, not the period, user or column in force.
QString TF_Historico_Alteracoes::mostra() const
{
    // The same test, reversed, decides the condition in Filtra; both must agree, or the line would
    // describe other rows than those read.
    if (idClassificacao_.isNull() || !idClassificacao_.isValid())
        return Traduzido(QStringLiteral("Alterações de todas as Classificações Fiscais, as mais recentes primeiro"),
                         QStringLiteral("Cambios de todas las Clasificaciones Fiscales, los más recientes primero"),
                         QStringLiteral("Changes of every tax classification, newest first"));
    // The name goes in after the language is chosen, so each translation may put %1 where its
    // grammar wants it.
    return Traduzido(QStringLiteral("Alterações da Classificação Fiscal %1, as mais recentes primeiro"),
                     QStringLiteral("Cambios de la Clasificación Fiscal %1, los más recientes primero"),
                     QStringLiteral("Changes of tax classification %1, newest first"))
        .arg(classificacao_);
}

// Goes through the filters twice: first to collect conditions, then to bind a value for each one.
// Both passes must use the same tests, or a parameter would be bound that the statement lacks, or
// left without a value. With only " ana " typed as user, the condition is upper(h.usuario) =
// :usuario and the bound value is ANA.
void TF_Historico_Alteracoes::Filtra()
{
    // The statement holds fixed texts only: what the user typed is bound.
    QStringList condicoes;
    if (!idClassificacao_.isNull() && idClassificacao_.isValid())
        condicoes << QStringLiteral("h.id_classificacao_fiscal = :id_classificacao_fiscal");
    // A field still at the minimum date means no bound, hence the strict comparison.
    if (edtDataInicial->date() > kSemData)
        condicoes << QStringLiteral("h.data_hora >= :data_inicial");
    if (edtDataFinal->date() > kSemData)
        condicoes << QStringLiteral("h.data_hora < :data_final");
    if (!edtUsuario->text().trimmed().isEmpty())
        condicoes << QStringLiteral("upper(h.usuario) = :usuario");
    // Unlike the user, the stored column name is compared as it stands while the typed text is put
    // in capitals, so matches are names stored in capitals.
    if (!edtColuna->text().trimmed().isEmpty())
        condicoes << QStringLiteral("h.coluna = :coluna");

    // The old result is closed before the statement changes; on the first call nothing has been
    // opened yet.
    Q_Historico->Close();
    // Without conditions the where line is simply empty. With two it becomes, for example, "where
    // h.data_hora >= :data_inicial and h.coluna = :coluna". Old and new values are cut to 250
    // characters, on screen and on paper alike. The identifier in the order by settles the order
    // of changes recorded at the same moment.
    Q_Historico->SQL().SetLines(
        {"select h.data_hora, h.usuario, h.codigo_classificacao, h.tabela, h.chave, h.coluna,",
         "       substr(h.valor_antigo, 1, 250) valor_antigo, substr(h.valor_novo, 1, 250) valor_novo,",
         "       h.acao, h.programa, h.maquina, h.id_classificacao_fiscal, h.id_historico",
         "  from kelba_fis.classificacao_fiscal_hist h",
         condicoes.isEmpty() ? QString() : QStringLiteral(" where ") + condicoes.join(QStringLiteral("\n   and ")),
         " order by h.data_hora desc, h.id_historico desc"});
    // Looks for the condition's own text, which must therefore stay identical to the one added
    // above.
    if (condicoes.contains(QStringLiteral("h.id_classificacao_fiscal = :id_classificacao_fiscal")))
        Q_Historico->ParamByName(QStringLiteral("id_classificacao_fiscal")).SetAsFloat(idClassificacao_.toDouble());
    if (edtDataInicial->date() > kSemData)
        Q_Historico->ParamByName(QStringLiteral("data_inicial")).SetAsDateTime(edtDataInicial->date().startOfDay());
    // The bound is the start of the following day, compared with "less than", so the whole last
    // day counts: 31/03 binds 01/04 at 00:00 and a change at 23:59:59 on the 31st is still read.
    if (edtDataFinal->date() > kSemData)
        Q_Historico->ParamByName(QStringLiteral("data_final")).SetAsDateTime(edtDataFinal->date().addDays(1).startOfDay());
    if (!edtUsuario->text().trimmed().isEmpty())
        Q_Historico->ParamByName(QStringLiteral("usuario")).SetAsString(edtUsuario->text().trimmed().toUpper());
    if (!edtColuna->text().trimmed().isEmpty())
        Q_Historico->ParamByName(QStringLiteral("coluna")).SetAsString(edtColuna->text().trimmed().toUpper());
    Q_Historico->Open();
}

// The date fields have no Enter connection of their own, so a new period takes effect through this
// button or Enter in a text field.
void TF_Historico_Alteracoes::B_FiltroClick(QObject*) { Filtra(); }

// Builds the report once, with the window. Its titles and captions keep the language of that
// moment, except the line set in BeforePrint.
void TF_Historico_Alteracoes::criaRelatorio()
{
    Relatorio = new report::Report(this, QStringLiteral("Relatorio"));
    Relatorio->ReportTitle = Traduzido(QStringLiteral("Histórico de Alterações"), QStringLiteral("Historial de Cambios"),
                                       QStringLiteral("Change History"));
    Relatorio->Orientation = QPageLayout::Landscape;
    // The order is left, top, right, bottom, so the larger margin is the bottom one.
    Relatorio->Margins = QMarginsF(6.35, 6.35, 6.35, 19.05);
    // Shares the grid's query, so the print shows what the last Filtra read, even if the filter
    // fields have been edited since.
    Relatorio->DataSet = Q_Historico;
    // Runs at print time, when pplbMostra, created further down, exists; the line thus follows the
    // current language.
    Relatorio->BeforePrint = [this] { pplbMostra->Caption = mostra(); };
    // Read after orientation and margins are set, since the usable width depends on them.
    const int largura = Relatorio->BandWidth();

    report::Band* cabecalho = Relatorio->AddBand(report::BandType::PageHeader, QStringLiteral("ppHeaderBand1"));
    cabecalho->Height = 86;
    report::Label* titulo = RotuloRelatorio(cabecalho, QStringLiteral("ppLabelTitulo"), Relatorio->ReportTitle, 0, 2, 14, true);
    titulo->Height = 26;
    titulo->AlignToBand = true;
    titulo->Alignment = Qt::AlignRight;
    LinhaRelatorio(cabecalho, QStringLiteral("ppLine1"), 30, largura);
    pplbMostra = RotuloRelatorio(cabecalho, QStringLiteral("pplbMostra"), QString(), 0, 38, 10);
    LinhaRelatorio(cabecalho, QStringLiteral("ppLine2"), 56, largura);
    for (const ColunaRelatorio& coluna : kColunas) {
        report::Label* label = RotuloRelatorio(cabecalho, QStringLiteral("ppLabel") + QString::fromLatin1(coluna.campo), texto(coluna.titulo),
                                               coluna.esquerda, 62, 9, true);
        // With a fixed width the alignment has a box to work in, and the title lines up with the
        // values, which use the same edges.
        label->AutoSize = false;
        label->Width = coluna.largura;
        label->Alignment = coluna.alinhamento;
    }
    LinhaRelatorio(cabecalho, QStringLiteral("ppLine3"), 80, largura);

    report::Band* detalhe = Relatorio->AddBand(report::BandType::Detail, QStringLiteral("ppDetailBand1"));
    // Each value starts at 2 and is 15 high, ending at 17 within the 18 of the row.
    detalhe->Height = 18;
    for (const ColunaRelatorio& coluna : kColunas) {
        auto* valor = detalhe->Add<report::DataText>(QStringLiteral("ppDB") + QString::fromLatin1(coluna.campo));
        valor->DataSet = Q_Historico;
        valor->DataField = QString::fromLatin1(coluna.campo);
        valor->AutoSize = false;
        valor->Left = coluna.esquerda;
        valor->Top = 2;
        valor->Width = coluna.largura;
        valor->Height = 15;
        valor->Alignment = coluna.alinhamento;
        // Eight points at 96 per inch are about 10.7 pixels, which fit the height of 15.
        valor->Font = FonteRelatorio(8);
    }

    report::Band* rodape = Relatorio->AddBand(report::BandType::PageFooter, QStringLiteral("ppFooterBand1"));
    rodape->Height = 34;
    LinhaRelatorio(rodape, QStringLiteral("ppLine4"), 2, largura);
    RotuloRelatorio(rodape, QStringLiteral("ppLabelSistema"), QStringLiteral("Kelba - Sistemas Corporativos - RB"), 0, 12, 9);
    // The items on the right are placed back from the band's right edge. For a width of 1000 this
    // caption starts at 600, the moment at 656, the page caption at 896 and the number at 940.
    RotuloRelatorio(rodape, QStringLiteral("ppLabelEmissao"), Traduzido(QStringLiteral("Emissão:"), QStringLiteral("Emisión:"), QStringLiteral("Issued:")),
                    largura - 400, 12, 9);
    auto* emissao = rodape->Add<report::SysData>(QStringLiteral("ppSystemVariable1"));
    emissao->Data = report::SysData::DateTime;
    emissao->Left = largura - 344;
    emissao->Top = 12;
    emissao->Font = FonteRelatorio(9);
    RotuloRelatorio(rodape, QStringLiteral("ppLabelPagina"), Traduzido(QStringLiteral("Pag.:"), QStringLiteral("Pág.:"), QStringLiteral("Page:")),
                    largura - 104, 12, 9);
    auto* pagina = rodape->Add<report::SysData>(QStringLiteral("ppSystemVariable2"));
    pagina->Data = report::SysData::PageNumber;
    pagina->Left = largura - 60;
    pagina->Top = 12;
    pagina->Font = FonteRelatorio(9);
}

void TF_Historico_Alteracoes::B_ImprimeClick(QObject*) { report::PrintOnPrinter(*Relatorio, this); }

// Must run after the components exist, because the entries address them by object name. Without
// the library's data module there is no dispatcher: the table gets a null one and no language
// signal is connected.
void TF_Historico_Alteracoes::traduz()
{
    siLang_F_Historico_Alteracoes = new ui::TsiLang(
        this, QStringLiteral("siLang_F_Historico_Alteracoes"), DataModule_Library ? DataModule_Library->siLangDispatcher_Main : nullptr,
        {{objectName(), ui::TsiLang::Caption, {"Histórico de Alterações", "Historial de Cambios", "Change History"}},
         {"B_Filtro", ui::TsiLang::Caption, {"&Filtro", "&Filtro", "&Filter"}},
         {"B_Filtro", ui::TsiLang::Hint,
          {"Mostra as alterações do período, usuário e coluna informados", "Muestra los cambios del período, usuario y columna informados",
           "Shows the changes of the period, user and column given"}},
         {"B_Imprime", ui::TsiLang::Caption, {"&Imprime", "&Imprime", "&Print"}},
         {"B_Imprime", ui::TsiLang::Hint, {"Imprime as alterações mostradas", "Imprime los cambios mostrados", "Prints the changes shown"}},
         {"lblPeriodo", ui::TsiLang::Caption, {"Período:", "Período:", "Period:"}},
         {"lblAte", ui::TsiLang::Caption, {"a", "a", "to"}},
         {"lblUsuario", ui::TsiLang::Caption, {"Usuário:", "Usuario:", "User:"}},
         {"lblColuna", ui::TsiLang::Caption, {"Coluna:", "Columna:", "Column:"}},
         {"DBGrid1.DATA_HORA", ui::TsiLang::Caption, {"Data/Hora", "Fecha/Hora", "Date/Time"}},
         {"DBGrid1.USUARIO", ui::TsiLang::Caption, {"Usuário", "Usuario", "User"}},
         {"DBGrid1.CODIGO_CLASSIFICACAO", ui::TsiLang::Caption, {"Classificação", "Clasificación", "Classification"}},
         {"DBGrid1.TABELA", ui::TsiLang::Caption, {"Tabela", "Tabla", "Table"}},
         {"DBGrid1.CHAVE", ui::TsiLang::Caption, {"Chave", "Clave", "Key"}},
         {"DBGrid1.COLUNA", ui::TsiLang::Caption, {"Coluna", "Columna", "Column"}},
         {"DBGrid1.VALOR_ANTIGO", ui::TsiLang::Caption, {"Valor Anterior", "Valor Anterior", "Old Value"}},
         {"DBGrid1.VALOR_NOVO", ui::TsiLang::Caption, {"Valor Novo", "Valor Nuevo", "New Value"}},
         {"DBGrid1.ACAO", ui::TsiLang::Caption, {"Ação", "Acción", "Action"}},
         {"DBGrid1.PROGRAMA", ui::TsiLang::Caption, {"Programa", "Programa", "Program"}},
         {"DBGrid1.MAQUINA", ui::TsiLang::Caption, {"Máquina", "Máquina", "Machine"}}});
    // Covers the texts the table does not hold: the line with the classification's name, and the
    // tooltips. It runs once now and again at each language change.
    auto textos = [this] {
        lblMostra->setText(mostra());
        edtDataInicial->setToolTip(Traduzido(QStringLiteral("Primeiro dia do período (vazio: desde o início)"),
                                         QStringLiteral("Primer día del período (vacío: desde el inicio)"),
                                         QStringLiteral("First day of the period (empty: from the start)")));
    edtDataFinal->setToolTip(Traduzido(QStringLiteral("Último dia do período (vazio: até hoje)"),
                                       QStringLiteral("Último día del período (vacío: hasta hoy)"),
                                       QStringLiteral("Last day of the period (empty: up to today)")));
    };
    textos();
    // Giving this window as context ends the connection when the window is destroyed; connect
    // keeps its own copy of the lambda, which may therefore be a local.
    if (DataModule_Library) connect(DataModule_Library->siLangDispatcher_Main, &ui::TsiLangDispatcher::languageChanged, this, textos);
}

// Qt also sends this event when the window is minimised, so the settings may be saved several
// times in one opening.
void TF_Historico_Alteracoes::hideEvent(QHideEvent* event)
{
    ListSettings::Save(this, DBGrid1, usuario_);
    TF_Single_Form5::hideEvent(event);
}

// Although the owner is passed on, the unique_ptr does the deleting; a QObject leaves its parent
// when destroyed, so it is not deleted twice. ShowModal must block until the window closes, as the
// window dies on return.
void MostraHistoricoAlteracoes(QObject* owner, const QVariant& idClassificacao, const QString& classificacao)
{
    // A window of its own for each opening, released when it closes, also when showing it fails.
    const auto tela = std::make_unique<TF_Historico_Alteracoes>(owner, idClassificacao, classificacao);
    tela->ShowModal();
}
