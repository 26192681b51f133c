// The PIS/COFINS page of the classification editor: the legal-entity and natural-person sides
// (situation, rates, revenue nature not taxed, observation, variations by CFOP), the variations per
// customer and the adjustment methods.
#include "fiscal/editor/U_Classificacao_Fiscal_Detalhe.h"

#include "fiscal/editor/DetalheControles.h"
#include "fiscal/editor/DetalheLado.h"
#include "fiscal/editor/U_ClassificacaoFiscalDetalhePISCOFINSCFOP.h"
#include "fiscal/editor/U_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica.h"
#include "fiscal/editor/U_ClassificacaoFiscalDetalheCliente.h"
#include "fiscal/rules/ValidaClassificacao.h"
#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "host/RotinasBanco.h"
#include "host/Traducao.h"
#include "search/C_PesquisaGlobal2.h"
#include "ui/controls/TDBCheckBox.h"
#include "ui/controls/TDBEdit.h"
#include "ui/controls/TDBNumEdit.h"
#include "ui/controls/TDBText.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/grid/TDBGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Detalhe;

namespace {

// The columns of a PIS/COFINS-by-CFOP list; the two sides show the same.
std::vector<ui::TColumn> colunasPorCfop()
{
    // Each entry gives field name, caption, width and alignment. Both CFOP datasets have to
    // deliver these five field names, because the legal-entity and natural-person grids are built
    // from this one list.
    return {{"CODIGO_NATUREZA_OPERACAO", QStringLiteral("CFOP"), 58, Qt::AlignCenter},
            {"CONCAT_SITUACAO", QStringLiteral("Situação Tributária"), 200, Qt::AlignCenter},
            {"ALIQUOTA_PIS", QStringLiteral("Alíquota PIS"), 80, Qt::AlignCenter},
            {"ALIQUOTA_COFINS", QStringLiteral("Alíquota COFINS"), 95, Qt::AlignCenter},
            {"CONCAT_NATUREZA_RECEITA_PC", QStringLiteral("Natureza Receita  Não Tributada"), 260, Qt::AlignLeft}};
}

}  // namespace

// Builds the page in a fixed order: the four tabs, the two sides, the events, then the CFOP grids,
// the customer grid and the adjustment methods. The events use member pointers that are filled
// only after criaLadoPisCofins returns, and the CFOP grids go into the tab layouts that it
// creates, so neither block can move above the sides. TSPisCofins, pgcImpostos, fonte_, juridica_,
// fisica_ and the dataset sources must exist before the call.
void TF_Classificacao_Fiscal_Detalhe::criaAbaPisCofins()
{
    auto* page = new QVBoxLayout(TSPisCofins);
    pgcPisCofins = new QTabWidget(TSPisCofins);
    pgcPisCofins->setObjectName(QStringLiteral("pgcPisCofins"));
    page->addWidget(pgcPisCofins);
    tbsPessoaJuridica = Pagina(pgcPisCofins, QStringLiteral("tbsPessoaJuridica"), QStringLiteral("Pessoa Jurídica"));
    tbsPessoaFisica = Pagina(pgcPisCofins, QStringLiteral("tbsPessoaFisica"), QStringLiteral("Consumidor Final/Pessoa Física"));
    tbsClientes = Pagina(pgcPisCofins, QStringLiteral("tbsClientes"), QStringLiteral("Clientes"));
    tbsApuracaoPisCofins = Pagina(pgcPisCofins, QStringLiteral("tbsApuracaoPisCofins"), QStringLiteral("Apuração Pis/Cofins"));
    // Whenever the page is shown it starts on the legal-entity side.
    connect(pgcImpostos, &QTabWidget::currentChanged, this, [this](int) {
        // The signal fires for a change to whichever tax page, so the test picks out the arrival
        // at this one. It compares the widget and ignores the index, which keeps it right if the
        // tax tabs are reordered.
        if (pgcImpostos->currentWidget() == TSPisCofins) pgcPisCofins->setCurrentWidget(tbsPessoaJuridica);
    });

    // A Lado holds what differs between the two sides: its type letter, its field names and,
    // later, its controls. The names must be set before criaLadoPisCofins, which binds the
    // controls with them. The letter is the one desabilitaCampos compares, so "J" here and "F"
    // below have to match the tests there.
    juridica_->tipo = QStringLiteral("J");
    juridica_->campoSituacao = QStringLiteral("CODIGO_SITUACAO_PIS_COFINS");
    juridica_->campoDescricaoSituacao = QStringLiteral("DESCRICAO_PIS_COFINS");
    juridica_->campoPis = QStringLiteral("ALIQUOTA_PIS");
    juridica_->campoCofins = QStringLiteral("ALIQUOTA_COFINS");
    juridica_->campoIdNatureza = QStringLiteral("ID_NATUREZA_RECEITA_PIS_COFINS");
    juridica_->campoDescricaoNatureza = QStringLiteral("DESC_NATUREZA_RECEITA_PC");
    juridica_->campoCodigoNatureza = QStringLiteral("CODIGO_NATUREZA_RECEITA");
    juridica_->campoIdObservacao = QStringLiteral("ID_OBSERVACAO_PIS_COFINS");
    juridica_->campoDescricaoObservacao = QStringLiteral("DESC_OBSERVACAO_PIS_COFINS");
    // The call stores the new controls in the Lado, and the lines below copy those pointers into
    // the form's own members. Both names then mean the same widget: DBNumEdit3 and juridica_->pis
    // are one edit. Copied before the call, the members would not point to these controls.
    pblPessoaJuridicaGeral = criaLadoPisCofins(*juridica_, false);
    DBEdtSituacaoTribPISCOFINS = juridica_->situacao;
    BSituacaoTribPISCOFINS = juridica_->pesquisaSituacao;
    DBTDescricaoSituacaoPisCofins = juridica_->descricaoSituacao;
    DBNumEdit3 = juridica_->pis;
    DBNumEdit4 = juridica_->cofins;
    DBEdtNatuReceNT = juridica_->natureza;
    B_NatuReceNT = juridica_->pesquisaNatureza;
    DBTDescNatuReceNT = juridica_->descricaoNatureza;
    dbeObservacaoPisCofins = juridica_->observacao;
    btnObservacaoPisCofins = juridica_->pesquisaObservacao;
    dbtObservacaoPisCofins = juridica_->descricaoObservacao;

    // The natural-person side uses its own set of fields in the same row of fonte_, so the two
    // sides can hold different situations, rates, natures and observations for one classification.
    fisica_->tipo = QStringLiteral("F");
    fisica_->campoSituacao = QStringLiteral("CODIGO_SITUACAO_PC_FISICA");
    fisica_->campoDescricaoSituacao = QStringLiteral("DESCRICAO_PIS_COFINS_FISICA");
    fisica_->campoPis = QStringLiteral("ALIQUOTA_PIS_FISICA");
    fisica_->campoCofins = QStringLiteral("ALIQUOTA_COFINS_FISICA");
    fisica_->campoIdNatureza = QStringLiteral("ID_NATUREZA_RECEITA_PC_FISICA");
    fisica_->campoDescricaoNatureza = QStringLiteral("DESC_NAT_RECEITA_PC_FISICA");
    fisica_->campoCodigoNatureza = QStringLiteral("CODIGO_NATUREZA_RECEITA_FISICA");
    fisica_->campoIdObservacao = QStringLiteral("ID_OBSERVACAO_PC_FISICA");
    fisica_->campoDescricaoObservacao = QStringLiteral("DESC_OBSERVACAO_PC_FISICA");
    // The flag true selects the natural-person tab, the object names of that side and two decimals
    // for the rates; everything else in the layout is shared with the legal-entity side.
    pnlConsumidorFinalGeral = criaLadoPisCofins(*fisica_, true);
    DBEdtSituacaoTribPISCOFINSFisica = fisica_->situacao;
    btnPesquisaPisCofinsFisica = fisica_->pesquisaSituacao;
    DBTDescricaoSituacaoPisCofinsFisica = fisica_->descricaoSituacao;
    DBEAliquotaPisFisica = fisica_->pis;
    DBEAliquotaCofinsFisica = fisica_->cofins;
    DBEdtNatuReceNTFisica = fisica_->natureza;
    btnPesquisaNaturezaReceitaFisica = fisica_->pesquisaNatureza;
    DBTDescNatuReceNTFisica = fisica_->descricaoNatureza;
    dbeObservacaoPCFisica = fisica_->observacao;
    btnObservacaoPCFisica = fisica_->pesquisaObservacao;
    dbtObservacaoPCFisica = fisica_->descricaoObservacao;

    // Each code edit can be filled in two ways: typing it ends in the OnExit handler, picking it
    // from a search ends in the OnClick handler. Both lead to the same check for the side, so a
    // rule added to situacaoPisCofins, naturezaReceita or observacao covers both ways.
    DBEdtSituacaoTribPISCOFINS->OnExit = [this](QObject* sender) { DBEdtSituacaoTribPISCOFINSExit(sender); };
    DBEdtSituacaoTribPISCOFINSFisica->OnExit = [this](QObject* sender) { DBEdtSituacaoTribPISCOFINSFisicaExit(sender); };
    BSituacaoTribPISCOFINS->OnClick = [this](QObject* sender) { BSituacaoTribPISCOFINSClick(sender); };
    btnPesquisaPisCofinsFisica->OnClick = [this](QObject* sender) { btnPesquisaPisCofinsFisicaClick(sender); };
    DBEdtNatuReceNT->OnExit = [this](QObject* sender) { DBEdtNatuReceNTExit(sender); };
    DBEdtNatuReceNTFisica->OnExit = [this](QObject* sender) { DBEdtNatuReceNTFisicaExit(sender); };
    B_NatuReceNT->OnClick = [this](QObject* sender) { B_NatuReceNTClick(sender); };
    btnPesquisaNaturezaReceitaFisica->OnClick = [this](QObject* sender) { btnPesquisaNaturezaReceitaFisicaClick(sender); };
    dbeObservacaoPisCofins->OnExit = [this](QObject* sender) { dbeObservacaoPisCofinsExit(sender); };
    dbeObservacaoPCFisica->OnExit = [this](QObject* sender) { dbeObservacaoPCFisicaExit(sender); };
    btnObservacaoPisCofins->OnClick = [this](QObject* sender) { btnObservacaoPisCofinsClick(sender); };
    btnObservacaoPCFisica->OnClick = [this](QObject* sender) { btnObservacaoPCFisicaClick(sender); };

    // Variations by CFOP of each side.
    auto variacoes = [this](QWidget* tab, const QString& groupName, const QString& gridName, db::TDataSource* source,
                            std::initializer_list<const char*> buttonNames) {
        // Builds the group, grid and three buttons of one side's variations. The side's tab,
        // object names and data source come in as arguments, while columns, captions and hints are
        // common to both sides.
        auto* group = new QGroupBox(QStringLiteral("Variação PIS/COFINS por CFOP"), tab);
        group->setObjectName(groupName);
        ui::TDBGrid* grid = Grade(group, gridName, source, colunasPorCfop());
        const QString hints[] = {QStringLiteral("Inclui Variação PIS/Cofins por CFOP"), QStringLiteral("Altera Variação PIS/Cofins por CFOP"),
                                 QStringLiteral("Exclui Variação PIS/Cofins por CFOP")};
        std::vector<ui::TSpeedButton*> buttons;
        int i = 0;
        // Names and hints pair up by position, so each call has to pass exactly three names in the
        // order include, alter, delete. With another count the index into hints or the buttons[0]
        // to buttons[2] below would run out of range.
        for (const char* name : buttonNames) buttons.push_back(BotaoLateral(group, QString::fromLatin1(name), hints[i++]));
        ComBotoes(group, grid, {buttons[0], buttons[1], buttons[2]});
        // The layout is the QVBoxLayout that criaLadoPisCofins put on the tab, which is why the
        // cast needs no check and why this must run after both sides are built. Stretch 1 gives
        // the grid group the spare height below the panel with the side's fields.
        static_cast<QVBoxLayout*>(tab->layout())->addWidget(group, 1);
        return std::make_tuple(group, grid, buttons[0], buttons[1], buttons[2]);
    };
    // The tuple is unpacked by position: group, grid, include, alter, delete. The three buttons
    // have the same type, so swapping two of them would still compile and would attach the wrong
    // action to a button.
    std::tie(GroupBox4, DBGrid2, BInserirPisCofinsCfop, BEditPisCofinsCfop, BExcluirPisCofinsCfop) =
        variacoes(tbsPessoaJuridica, QStringLiteral("GroupBox4"), QStringLiteral("DBGrid2"), DS_CFOP_PIS_COFINS,
                  {"BInserirPisCofinsCfop", "BEditPisCofinsCfop", "BExcluirPisCofinsCfop"});
    std::tie(GroupBox6, dbgPisCofinsFisica, btnIncluirCfopFisica, btnAlteraCfopFisica, btnExcluirCfopFisica) =
        variacoes(tbsPessoaFisica, QStringLiteral("GroupBox6"), QStringLiteral("dbgPisCofinsFisica"), ds_CFOP_PIS_COFINS_FISICA,
                  {"btnIncluirCfopFisica", "btnAlteraCfopFisica", "btnExcluirCfopFisica"});
    ppmVariacaoPisCofins = MenuDeBotoes(this, QStringLiteral("ppmVariacaoPisCofins"),
                                        {BInserirPisCofinsCfop, BEditPisCofinsCfop, BExcluirPisCofinsCfop},
                                        {QStringLiteral("MenuItem4"), QStringLiteral("MenuItem5"), QStringLiteral("MenuItem6")});
    // The items are found by object name, so these strings have to equal the ones passed to
    // MenuDeBotoes just above; findChild returns null for a name it does not find. The
    // natural-person menu below passes no item names, as the form keeps no members for its items.
    MenuItem4 = ppmVariacaoPisCofins->findChild<ui::TMenuItem*>(QStringLiteral("MenuItem4"));
    MenuItem5 = ppmVariacaoPisCofins->findChild<ui::TMenuItem*>(QStringLiteral("MenuItem5"));
    MenuItem6 = ppmVariacaoPisCofins->findChild<ui::TMenuItem*>(QStringLiteral("MenuItem6"));
    ppmVariacaoPisCofins->Attach(DBGrid2);
    ppmVariacaoPisCofinsFisica = MenuDeBotoes(this, QStringLiteral("ppmVariacaoPisCofinsFisica"),
                                              {btnIncluirCfopFisica, btnAlteraCfopFisica, btnExcluirCfopFisica});
    ppmVariacaoPisCofinsFisica->Attach(dbgPisCofinsFisica);
    BInserirPisCofinsCfop->OnClick = [this](QObject* sender) { BInserirPisCofinsCfopClick(sender); };
    BEditPisCofinsCfop->OnClick = [this](QObject* sender) { BEditPisCofinsCfopClick(sender); };
    BExcluirPisCofinsCfop->OnClick = [this](QObject* sender) { BExcluirPisCofinsCfopClick(sender); };
    // A double click on the grid is handled apart from the buttons but ends in the alter handler,
    // because DBGrid2DblClick clicks BEditPisCofinsCfop.
    DBGrid2->OnDblClick = [this](QObject* sender) { DBGrid2DblClick(sender); };
    btnIncluirCfopFisica->OnClick = [this](QObject* sender) { btnIncluirCfopFisicaClick(sender); };
    btnAlteraCfopFisica->OnClick = [this](QObject* sender) { btnAlteraCfopFisicaClick(sender); };
    btnExcluirCfopFisica->OnClick = [this](QObject* sender) { btnExcluirCfopFisicaClick(sender); };
    dbgPisCofinsFisica->OnDblClick = [this](QObject* sender) { dbgPisCofinsFisicaDblClick(sender); };

    // Variations per customer.
    auto* clientes = new QVBoxLayout(tbsClientes);
    // This tab does not pass through criaLadoPisCofins, so its layout is created here. The grid
    // shows the customer, the situation, both rates, the nature and the observation, read from
    // DS_ClientePisCofins.
    gbVariacaoClientes = new QGroupBox(QStringLiteral("Variação PIS/COFINS por Cliente"), tbsClientes);
    gbVariacaoClientes->setObjectName(QStringLiteral("gbVariacaoClientes"));
    clientes->addWidget(gbVariacaoClientes);
    dbgVariacaoCliente = Grade(gbVariacaoClientes, QStringLiteral("dbgVariacaoCliente"), DS_ClientePisCofins,
                               {{"CODIGO_CLIENTE", QStringLiteral("Código Cliente"), 90, Qt::AlignCenter},
                                {"RAZAO_SOCIAL", QStringLiteral("Razão Social"), 220, Qt::AlignCenter},
                                {"DESC_SITUACAO_TRIBUTARIA", QStringLiteral("Situação Tributária"), 160, Qt::AlignCenter},
                                {"ALIQUOTA_PIS", QStringLiteral("Alíquota PIS"), 80, Qt::AlignCenter},
                                {"ALIQUOTA_COFINS", QStringLiteral("Alíquota COFINS"), 95, Qt::AlignCenter},
                                {"OBS_NATUREZA_RECEITA", QStringLiteral("Natureza Receita Não Tributada"), 200, Qt::AlignCenter},
                                {"DESC_OBSERVACAO", QStringLiteral("Observação"), 200, Qt::AlignCenter}});
    btnIncluiVariacaoCliente =
        BotaoLateral(gbVariacaoClientes, QStringLiteral("btnIncluiVariacaoCliente"), QStringLiteral("Inclui Variação PIS/Cofins por Cliente"));
    btnAlteraVariacaoCliente =
        BotaoLateral(gbVariacaoClientes, QStringLiteral("btnAlteraVariacaoCliente"), QStringLiteral("Altera Variação PIS/Cofins por Cliente"));
    btnExcluiVariacaoCliente =
        BotaoLateral(gbVariacaoClientes, QStringLiteral("btnExcluiVariacaoCliente"), QStringLiteral("Exclui Variação PIS/Cofins por Cliente"));
    ComBotoes(gbVariacaoClientes, dbgVariacaoCliente, {btnIncluiVariacaoCliente, btnAlteraVariacaoCliente, btnExcluiVariacaoCliente});
    // The menu is built from the buttons, so they must be created first, and the item names follow
    // the button order: MenuItem2 includes, MenuItem7 alters, MenuItem8 deletes.
    ppVariacaoClientes = MenuDeBotoes(this, QStringLiteral("ppVariacaoClientes"),
                                      {btnIncluiVariacaoCliente, btnAlteraVariacaoCliente, btnExcluiVariacaoCliente},
                                      {QStringLiteral("MenuItem2"), QStringLiteral("MenuItem7"), QStringLiteral("MenuItem8")});
    MenuItem2 = ppVariacaoClientes->findChild<ui::TMenuItem*>(QStringLiteral("MenuItem2"));
    MenuItem7 = ppVariacaoClientes->findChild<ui::TMenuItem*>(QStringLiteral("MenuItem7"));
    MenuItem8 = ppVariacaoClientes->findChild<ui::TMenuItem*>(QStringLiteral("MenuItem8"));
    // The customer menu is attached to the tab and the group as well as to the grid, while each
    // CFOP menu is attached to its grid alone, since those tabs also hold the side's own fields.
    for (QWidget* control : std::initializer_list<QWidget*>{tbsClientes, gbVariacaoClientes, dbgVariacaoCliente}) ppVariacaoClientes->Attach(control);

    btnIncluiVariacaoCliente->OnClick = [this](QObject* sender) { btnIncluiVariacaoClienteClick(sender); };
    btnAlteraVariacaoCliente->OnClick = [this](QObject* sender) { btnAlteraVariacaoClienteClick(sender); };
    btnExcluiVariacaoCliente->OnClick = [this](QObject* sender) { btnExcluiVariacaoClienteClick(sender); };
    dbgVariacaoCliente->OnDblClick = [this](QObject* sender) { dbgVariacaoClienteDblClick(sender); };

    // Adjustment methods.
    auto* apuracao = new QVBoxLayout(tbsApuracaoPisCofins);
    // Creates one check box bound to a field of the classification row and adds it below the
    // previous one, so the order of the calls is the order on screen. The three methods are
    // separate fields, and nothing here makes one exclude another.
    auto metodo = [this, apuracao](const QString& name, const QString& field, const QString& caption) {
        auto* box = new ui::TDBCheckBox(tbsApuracaoPisCofins, name, caption);
        box->SetDataSource(fonte_);
        box->SetDataField(field);
        box->setToolTip(QStringLiteral("Método que será calculado o ajuste"));
        apuracao->addWidget(box);
        return box;
    };
    cbxMetodoA = metodo(QStringLiteral("cbxMetodoA"), QStringLiteral("METODO_AJUSTE_PIS_COFINS_A"),
                        QStringLiteral("Método de Calculo para Ajuste de PIS/COFINS - A"));
    cbxMetodoB = metodo(QStringLiteral("cbxMetodoB"), QStringLiteral("METODO_AJUSTE_PIS_COFINS_B"),
                        QStringLiteral("Método de Calculo para Ajuste de PIS/COFINS - B"));
    cbxMetodoC = metodo(QStringLiteral("cbxMetodoC"), QStringLiteral("METODO_AJUSTE_PIS_COFINS_C"),
                        QStringLiteral("Método de Calculo para Ajuste de PIS/COFINS - C"));
    // The stretch takes the height left over, which keeps the three check boxes together at the
    // top of the tab.
    apuracao->addStretch(1);
}

// Lays out the fields of one side in a four-column grid, stores the controls in the Lado and
// returns the panel. It reads the field names from the Lado, so these must be filled in
// beforehand. Call it once per side: a widget holds one layout, and a second QVBoxLayout for the
// same tab would not be installed.
QWidget* TF_Classificacao_Fiscal_Detalhe::criaLadoPisCofins(Lado& lado, bool fisica)
{
    QWidget* tab = fisica ? tbsPessoaFisica : tbsPessoaJuridica;
    auto* page = new QVBoxLayout(tab);
    auto* panel = new QWidget(tab);
    panel->setObjectName(fisica ? QStringLiteral("pnlConsumidorFinalGeral") : QStringLiteral("pblPessoaJuridicaGeral"));
    page->addWidget(panel);
    // The suffix keeps the label names of the two sides apart, for instance Label_AliquotaPis and
    // Label_AliquotaPisFisica. The edits and buttons do not follow this pattern, so their names
    // are spelled out for each side.
    const QString sufixo = fisica ? QStringLiteral("Fisica") : QString();
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);

    grid->addWidget(Rotulo(panel, QStringLiteral("Label_SituacaoPisCofins") + sufixo, QStringLiteral("Situação Tributária")), 0, 0);
    lado.situacao = Edicao(panel, fisica ? QStringLiteral("DBEdtSituacaoTribPISCOFINSFisica") : QStringLiteral("DBEdtSituacaoTribPISCOFINS"),
                           fonte_, lado.campoSituacao);
    lado.situacao->setMaximumWidth(60);
    lado.pesquisaSituacao = BotaoPesquisa(panel, fisica ? QStringLiteral("btnPesquisaPisCofinsFisica") : QStringLiteral("BSituacaoTribPISCOFINS"));
    // The key handler is made from the search button, so the button has to be created before this
    // line. The same holds for the nature and observation edits below.
    lado.situacao->OnKeyDown = TeclaF3(lado.pesquisaSituacao);
    lado.descricaoSituacao =
        TextoDoCampo(panel, fisica ? QStringLiteral("DBTDescricaoSituacaoPisCofinsFisica") : QStringLiteral("DBTDescricaoSituacaoPisCofins"), fonte_,
              lado.campoDescricaoSituacao);
    Destaca(lado.descricaoSituacao);
    // The line spans columns 1 to 3 because the rates row sets the grid's width: label, PIS rate,
    // label, COFINS rate.
    grid->addLayout(Linha({lado.situacao, lado.pesquisaSituacao, lado.descricaoSituacao}, true), 0, 1, 1, 3);

    // The legal-entity rates are set up with four decimals and the natural-person rates with two.
    // A rate such as 1.6525 therefore fits the first but has more places than the second is set up
    // for. The value goes to both rate edits of the side.
    const int decimals = fisica ? 2 : 4;
    grid->addWidget(Rotulo(panel, QStringLiteral("Label_AliquotaPis") + sufixo, QStringLiteral("Alíquota PIS")), 1, 0);
    lado.pis = Numero(panel, fisica ? QStringLiteral("DBEAliquotaPisFisica") : QStringLiteral("DBNumEdit3"), fonte_, lado.campoPis, decimals);
    grid->addLayout(Linha({lado.pis, Rotulo(panel, QStringLiteral("Label_PercentualPis") + sufixo, QStringLiteral("%"))}, true), 1, 1);
    grid->addWidget(Rotulo(panel, QStringLiteral("Label_AliquotaCofins") + sufixo, QStringLiteral("Alíquota COFINS")), 1, 2);
    lado.cofins =
        Numero(panel, fisica ? QStringLiteral("DBEAliquotaCofinsFisica") : QStringLiteral("DBNumEdit4"), fonte_, lado.campoCofins, decimals);
    grid->addLayout(Linha({lado.cofins, Rotulo(panel, QStringLiteral("Label_PercentualCofins") + sufixo, QStringLiteral("%"))}, true), 1, 3);

    grid->addWidget(Rotulo(panel, QStringLiteral("Label_NaturezaReceita") + sufixo, QStringLiteral("Natureza Receita Não Tributada")), 2, 0);
    // The edit is bound to the nature's code, not to its ID. The ID goes into a separate field
    // that naturezaReceita fills from the situation and the code, so a code written without that
    // call leaves the ID behind.
    lado.natureza =
        Edicao(panel, fisica ? QStringLiteral("DBEdtNatuReceNTFisica") : QStringLiteral("DBEdtNatuReceNT"), fonte_, lado.campoCodigoNatureza);
    lado.natureza->setMaximumWidth(60);
    lado.pesquisaNatureza =
        BotaoPesquisa(panel, fisica ? QStringLiteral("btnPesquisaNaturezaReceitaFisica") : QStringLiteral("B_NatuReceNT"));
    lado.natureza->OnKeyDown = TeclaF3(lado.pesquisaNatureza);
    lado.descricaoNatureza = TextoDoCampo(panel, fisica ? QStringLiteral("DBTDescNatuReceNTFisica") : QStringLiteral("DBTDescNatuReceNT"), fonte_,
                                   lado.campoDescricaoNatureza);
    Destaca(lado.descricaoNatureza);
    grid->addLayout(Linha({lado.natureza, lado.pesquisaNatureza, lado.descricaoNatureza}, true), 2, 1, 1, 3);

    grid->addWidget(Rotulo(panel, QStringLiteral("Label_ObservacaoPisCofins") + sufixo, QStringLiteral("Observação PIS/COFINS")), 3, 0);
    // Here the edit is bound to the observation's ID itself, unlike the nature above. There is no
    // separate code to resolve, and observacao has just the description left to look up.
    lado.observacao =
        Edicao(panel, fisica ? QStringLiteral("dbeObservacaoPCFisica") : QStringLiteral("dbeObservacaoPisCofins"), fonte_, lado.campoIdObservacao);
    lado.observacao->setMaximumWidth(60);
    lado.pesquisaObservacao = BotaoPesquisa(panel, fisica ? QStringLiteral("btnObservacaoPCFisica") : QStringLiteral("btnObservacaoPisCofins"));
    lado.observacao->OnKeyDown = TeclaF3(lado.pesquisaObservacao);
    lado.descricaoObservacao = TextoDoCampo(panel, fisica ? QStringLiteral("dbtObservacaoPCFisica") : QStringLiteral("dbtObservacaoPisCofins"), fonte_,
                                     lado.campoDescricaoObservacao);
    Destaca(lado.descricaoObservacao);
    grid->addLayout(Linha({lado.observacao, lado.pesquisaObservacao, lado.descricaoObservacao}, true), 3, 1, 1, 3);
    // The last column takes the spare width, so the description texts that span it grow with the
    // window while the code edits stay at their maximum of 60 pixels.
    grid->setColumnStretch(3, 1);
    return panel;
}

// ---------------------------------------------------------------------------------------------------
// Variations by CFOP

void TF_Classificacao_Fiscal_Detalhe::BInserirPisCofinsCfopClick(QObject*)
{
    // The classification's own step comes before the variation editor gets its dataset. Inserting
    // and altering on both sides, and the customer handlers, keep this order.
    gravaAntesDeDependente();
    F_ClassificacaoFiscalDetalhePISCOFINSCFOP->NovoRegistro(Q_CFOP_PIS_COFINS);
}

void TF_Classificacao_Fiscal_Detalhe::BEditPisCofinsCfopClick(QObject*)
{
    gravaAntesDeDependente();
    F_ClassificacaoFiscalDetalhePISCOFINSCFOP->AlteraRegistro(Q_CFOP_PIS_COFINS);
}

void TF_Classificacao_Fiscal_Detalhe::BExcluirPisCofinsCfopClick(QObject*)
{
    // Deleting goes through a helper that both sides share, with the side's editor and dataset as
    // arguments. A change to how CFOP variations are deleted belongs in the helper, so that the
    // two sides stay alike.
    excluiVariacaoPorCfop(F_ClassificacaoFiscalDetalhePISCOFINSCFOP, Q_CFOP_PIS_COFINS);
}

// Also in view-only mode, where the button is disabled: the variation then opens view-only.
void TF_Classificacao_Fiscal_Detalhe::DBGrid2DblClick(QObject*) { BEditPisCofinsCfop->Click(); }

// The natural-person handlers mirror the legal-entity ones but pair another editor with another
// dataset. Editor and dataset have to be switched together.
void TF_Classificacao_Fiscal_Detalhe::btnIncluirCfopFisicaClick(QObject*)
{
    gravaAntesDeDependente();
    F_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica->NovoRegistro(Q_CFOP_PIS_COFINS_FISICA);
}

void TF_Classificacao_Fiscal_Detalhe::btnAlteraCfopFisicaClick(QObject*)
{
    gravaAntesDeDependente();
    F_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica->AlteraRegistro(Q_CFOP_PIS_COFINS_FISICA);
}

void TF_Classificacao_Fiscal_Detalhe::btnExcluirCfopFisicaClick(QObject*)
{
    excluiVariacaoPorCfop(F_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica, Q_CFOP_PIS_COFINS_FISICA);
}

// Follows the same route as the legal-entity grid: btnAlteraCfopFisicaClick does not test whether
// the button is enabled, so a double click still opens the variation when the button is disabled.
void TF_Classificacao_Fiscal_Detalhe::dbgPisCofinsFisicaDblClick(QObject*) { btnAlteraCfopFisica->Click(); }

// ---------------------------------------------------------------------------------------------------
// Variations per customer: each acts only while its button is enabled (view-only mode disables them).

void TF_Classificacao_Fiscal_Detalhe::btnIncluiVariacaoClienteClick(QObject*)
{
    // The test stands before gravaAntesDeDependente, so a click that is refused has no effect on
    // the classification row either.
    if (!btnIncluiVariacaoCliente->isEnabled()) return;
    gravaAntesDeDependente();
    F_ClassificacaoFiscalDetalheCliente->NovoRegistro(Q_ClientePisCofins);
}

void TF_Classificacao_Fiscal_Detalhe::btnAlteraVariacaoClienteClick(QObject*)
{
    // The grid's double click arrives here through Click(), which also reaches the handler of a
    // disabled button, as the CFOP grids rely on. Without this test a double click in view-only
    // mode would go on to the editor.
    if (!btnAlteraVariacaoCliente->isEnabled()) return;
    gravaAntesDeDependente();
    F_ClassificacaoFiscalDetalheCliente->AlteraRegistro(Q_ClientePisCofins);
}

void TF_Classificacao_Fiscal_Detalhe::btnExcluiVariacaoClienteClick(QObject*)
{
    if (!btnExcluiVariacaoCliente->isEnabled()) return;
    gravaAntesDeDependente();
    // An empty list ends here with a message, so ExcluiRegistro is called just when there is a row
    // to delete.
    if (Q_ClientePisCofins->IsEmpty()) {
        ui::MessageDlg(Traduzido(QStringLiteral("Não há variação PIS/COFINS por cliente para excluir."),
                                 QStringLiteral("No hay variación PIS/COFINS por cliente para borrar."),
                                 QStringLiteral("There is no PIS/COFINS variation by customer to delete.")),
                       ui::mtInformation, ui::mbOK);
        return;
    }
    F_ClassificacaoFiscalDetalheCliente->ExcluiRegistro(Q_ClientePisCofins, true, 0);
}

// Clicking the button instead of calling the editor keeps the enabled test of the alter handler in
// force. In view-only mode a double click here does nothing, unlike on the CFOP grids.
void TF_Classificacao_Fiscal_Detalhe::dbgVariacaoClienteDblClick(QObject*) { btnAlteraVariacaoCliente->Click(); }

// ---------------------------------------------------------------------------------------------------
// Situation

void TF_Classificacao_Fiscal_Detalhe::BSituacaoTribPISCOFINSClick(QObject*) { pesquisaSituacaoPisCofins(*juridica_); }
// The search and exit handlers of the two sides differ just in the Lado they pass on; the logic is
// in the shared methods below.
void TF_Classificacao_Fiscal_Detalhe::btnPesquisaPisCofinsFisicaClick(QObject*) { pesquisaSituacaoPisCofins(*fisica_); }
void TF_Classificacao_Fiscal_Detalhe::DBEdtSituacaoTribPISCOFINSExit(QObject*) { situacaoPisCofins(*juridica_); }
void TF_Classificacao_Fiscal_Detalhe::DBEdtSituacaoTribPISCOFINSFisicaExit(QObject*) { situacaoPisCofins(*fisica_); }

// Lets the user pick a situation from the full list and then treats it like a typed one. The
// choice is written to the field from code, so situacaoPisCofins is called directly instead of
// waiting for the edit's OnExit.
void TF_Classificacao_Fiscal_Detalhe::pesquisaSituacaoPisCofins(Lado& lado)
{
    lado.situacao->setFocus();
    // The quoted aliases are the names the result columns carry, and the order by clause refers to
    // one of them, so renaming "Código" means changing it in both places.
    const QVariant escolhido =
        F_PesquisaGlobal2->Open(QStringLiteral("select /*PRG #1501*/ cst.codigo_situacao_pis_cofins \"Código\", cst.descricao \"Descrição\"\r\n"
                                               "  from kelba_fis.situacao_tributaria_pis_cofins cst\r\n"
                                               " order by \"Código\""),
                                1, 2, 1, pgWordSearch);
    // Null means that nothing was chosen. The row then keeps its situation, description and rates,
    // and the check is not run again.
    if (escolhido.isNull()) return;
    Escreve(fonte_, lado.campoSituacao, escolhido);
    situacaoPisCofins(lado);
}

// Brings the side into line with the situation code in the row: description, rates and whether
// they can be edited, then the nature fields. It reads the code from the field, not from the edit,
// so it works the same after typing and after a search. An unknown code ends in Abort, and the
// steps after it are not reached.
void TF_Classificacao_Fiscal_Detalhe::situacaoPisCofins(Lado& lado)
{
    const QString codigo = fonte_->DataSet()->FieldByName(lado.campoSituacao).AsString();
    // An empty code is allowed: the description is cleared and both rates are opened for editing
    // with the values they have.
    if (codigo.isEmpty()) {
        Escreve(fonte_, lado.campoDescricaoSituacao, QVariant());
        Habilita(lado.pis, true);
        Habilita(lado.cofins, true);
    } else {
        // The query has no owner and lives on the stack, so it is released when this block ends.
        // The code is bound as a parameter, so typed text never becomes part of the SQL.
        db::TQuery situacao(nullptr, QStringLiteral("Q_SituacaoPisCofins"));
        situacao.DatabaseName = QStringLiteral("data_base");
        situacao.SQL().Add(QStringLiteral("select /*PRG #1501*/ codigo_situacao_pis_cofins, descricao, codigo_tipo_tributacao, tributado_aliquota_zero"));
        situacao.SQL().Add(QStringLiteral("  from kelba_fis.situacao_tributaria_pis_cofins"));
        situacao.SQL().Add(QStringLiteral(" where codigo_situacao_pis_cofins = :CODIGO_SITUACAO_PIS_COFINS"));
        situacao.ParamByName(QStringLiteral("CODIGO_SITUACAO_PIS_COFINS")).SetAsString(codigo);
        situacao.Open();
        if (situacao.IsEmpty()) {
            ui::MessageDlg(Traduzido(QStringLiteral("Situação Tributária não cadastrada!"), QStringLiteral("¡Situación Tributaria no registrada!"),
                                     QStringLiteral("Tax situation not registered!")),
                           ui::mtError, ui::mbOK);
            // Only the description is cleared; the unknown code stays in the edit, where the user
            // can correct it. Abort must not return here, because the lines below read the
            // description and the tax type from a row that does not exist.
            Escreve(fonte_, lado.campoDescricaoSituacao, QVariant());
            lado.situacao->setFocus();
            ui::Abort();
        }
        Escreve(fonte_, lado.campoDescricaoSituacao, situacao.FieldByName(QStringLiteral("descricao")).AsVariant());
        // Either condition alone fixes the rates at zero. Tax type 2 with flag 0 locks them, and
        // so does type 1 with flag 1; type 1 with flag 0 leaves them editable.
        const bool isenta = situacao.FieldByName(QStringLiteral("codigo_tipo_tributacao")).AsInteger() == 2;
        const bool aliquotaZero = situacao.FieldByName(QStringLiteral("tributado_aliquota_zero")).AsInteger() == 1;
        if (!isenta && !aliquotaZero) {
            // Opening the edits does not bring back earlier rates. If the previous situation had
            // set them to 0, they stay 0 until the user enters new ones.
            Habilita(lado.pis, true);
            Habilita(lado.cofins, true);
        } else {
            // Zero is written, not null, so a locked side carries an explicit rate of 0. This
            // replaces whatever rates were entered before.
            Escreve(fonte_, lado.campoPis, 0.0);
            Escreve(fonte_, lado.campoCofins, 0.0);
            Habilita(lado.pis, false);
            Habilita(lado.cofins, false);
        }
    }
    // Comes after the rates have been opened or locked, since PodeFocar has to judge the edit in
    // its final state. When the PIS rate cannot take the focus, the focus is left where it is.
    if (PodeFocar(lado.pis)) lado.pis->setFocus();
    // Passes just this side's letter, so a new situation for legal entities leaves the nature of
    // the natural-person side alone. It has to follow the write of the code, because
    // desabilitaLado reads the situation from the row again.
    desabilitaCampos(lado.tipo);
}

// ---------------------------------------------------------------------------------------------------
// Revenue nature not taxed

void TF_Classificacao_Fiscal_Detalhe::desabilitaCampos(const QString& vTipo)
{
    // "J" handles the legal-entity side, "F" the natural-person side and "T" both, since it
    // satisfies both tests. Another letter changes nothing.
    if (vTipo == QLatin1String("J") || vTipo == QLatin1String("T")) desabilitaLado(*juridica_);
    if (vTipo == QLatin1String("F") || vTipo == QLatin1String("T")) desabilitaLado(*fisica_);
}

void TF_Classificacao_Fiscal_Detalhe::desabilitaLado(Lado& lado)
{
    // Whether the situation calls for a nature is decided by a function of the rules, from the
    // code alone. No list of codes is kept here, so a change to that rule needs no change in this
    // method.
    const bool obriga = Classificacao::obrigaNaturezaReceitaNTributada(fonte_->DataSet()->FieldByName(lado.campoSituacao).AsString());
    Habilita(lado.natureza, obriga);
    lado.pesquisaNatureza->setEnabled(obriga);
    // When a nature is called for, the values already in the row are kept. The lines below run
    // just for situations without one.
    if (obriga) return;
    // ID, description and code are cleared together. If the ID were left out, the row would still
    // refer to a nature that the locked edit no longer shows.
    for (const QString& field : {lado.campoIdNatureza, lado.campoDescricaoNatureza, lado.campoCodigoNatureza}) Escreve(fonte_, field, QVariant());
}

void TF_Classificacao_Fiscal_Detalhe::B_NatuReceNTClick(QObject*) { pesquisaNatureza(*juridica_); }
void TF_Classificacao_Fiscal_Detalhe::btnPesquisaNaturezaReceitaFisicaClick(QObject*) { pesquisaNatureza(*fisica_); }
void TF_Classificacao_Fiscal_Detalhe::DBEdtNatuReceNTExit(QObject*) { naturezaReceita(*juridica_); }
void TF_Classificacao_Fiscal_Detalhe::DBEdtNatuReceNTFisicaExit(QObject*) { naturezaReceita(*fisica_); }

// Offers the natures that belong to the side's current situation, passed to the search as a
// parameter. The list also shows the ID, but the code is what is written back; naturezaReceita
// then finds the ID from situation and code.
void TF_Classificacao_Fiscal_Detalhe::pesquisaNatureza(Lado& lado)
{
    lado.natureza->setFocus();
    const QString situacao = fonte_->DataSet()->FieldByName(lado.campoSituacao).AsString();
    const QVariant escolhido = F_PesquisaGlobal2->Open(
        QStringLiteral("select /*PRG #1501*/ t.codigo_natureza_receita \"Código\", t.descricao \"Descrição\", t.id_natureza_receita_pis_cofins \"ID\"\r\n"
                       "  from kelba_fis.natureza_receita_pis_cofins t\r\n"
                       " where t.codigo_situacao_pis_cofins = :codigo_situacao_pis_cofins"),
        {{QStringLiteral("codigo_situacao_pis_cofins"), situacao}}, 1, 2, 1, pgWordSearch);
    // A cancelled search leaves the nature the row had.
    if (escolhido.isNull()) return;
    Escreve(fonte_, lado.campoCodigoNatureza, escolhido);
    naturezaReceita(lado);
}

// Turns the nature code in the row into its ID and description. The situation is part of the key,
// so the same code can be valid under one situation and unknown under another.
void TF_Classificacao_Fiscal_Detalhe::naturezaReceita(Lado& lado)
{
    const QString codigo = fonte_->DataSet()->FieldByName(lado.campoCodigoNatureza).AsString();
    // Leaving the code empty is allowed and takes the ID and description with it, so no reference
    // remains without a code.
    if (codigo.isEmpty()) {
        Escreve(fonte_, lado.campoIdNatureza, QVariant());
        Escreve(fonte_, lado.campoDescricaoNatureza, QVariant());
        return;
    }
    db::TQuery natureza(nullptr, QStringLiteral("Q_NaturezaReceita"));
    natureza.DatabaseName = QStringLiteral("data_base");
    natureza.SQL().Add(QStringLiteral("select /*PRG #1501*/ t.* from kelba_fis.natureza_receita_pis_cofins t"));
    natureza.SQL().Add(QStringLiteral(" where t.codigo_situacao_pis_cofins = :codigo_situacao_pis_cofins"));
    natureza.SQL().Add(QStringLiteral("   and t.codigo_natureza_receita = :codigo_natureza_receita"));
    natureza.ParamByName(QStringLiteral("codigo_situacao_pis_cofins"))
        .SetAsFloat(fonte_->DataSet()->FieldByName(lado.campoSituacao).AsString().toDouble());
    natureza.ParamByName(QStringLiteral("codigo_natureza_receita")).SetAsString(codigo);
    natureza.Open();
    if (natureza.IsEmpty()) {
        ui::MessageDlg(Traduzido(QStringLiteral("Natureza Receita Não Tributada Não Cadastrada!"),
                                 QStringLiteral("¡Naturaleza de Ingreso No Tributado no registrada!"),
                                 QStringLiteral("Nature of non-taxed revenue not registered!")),
                       ui::mtError, ui::mbOK);
        // ID and description are cleared before Abort, so the row does not keep the previous
        // nature's ID beside a code that was not found. The code itself stays for correction.
        Escreve(fonte_, lado.campoIdNatureza, QVariant());
        Escreve(fonte_, lado.campoDescricaoNatureza, QVariant());
        lado.natureza->setFocus();
        ui::Abort();
    }
    // ID and description are taken from the same result row, so they cannot describe different
    // natures.
    Escreve(fonte_, lado.campoIdNatureza, natureza.FieldByName(QStringLiteral("id_natureza_receita_pis_cofins")).AsFloat());
    Escreve(fonte_, lado.campoDescricaoNatureza, natureza.FieldByName(QStringLiteral("descricao")).AsVariant());
}

// ---------------------------------------------------------------------------------------------------
// Observation

void TF_Classificacao_Fiscal_Detalhe::btnObservacaoPisCofinsClick(QObject*) { pesquisaObservacao(*juridica_); }
void TF_Classificacao_Fiscal_Detalhe::btnObservacaoPCFisicaClick(QObject*) { pesquisaObservacao(*fisica_); }
void TF_Classificacao_Fiscal_Detalhe::dbeObservacaoPisCofinsExit(QObject*) { observacao(*juridica_); }
void TF_Classificacao_Fiscal_Detalhe::dbeObservacaoPCFisicaExit(QObject*) { observacao(*fisica_); }

// Offers all observations, ordered by ID, with the text cut to 250 characters as in the
// description that observacao writes.
void TF_Classificacao_Fiscal_Detalhe::pesquisaObservacao(Lado& lado)
{
    lado.observacao->setFocus();
    const QVariant escolhido =
        F_PesquisaGlobal2->Open(QStringLiteral("select obs.id_observacao_pis_cofins \"Código\", substr(obs.observacao, 1, 250) \"Observação\"\r\n"
                                               "  from kelba_fis.observacao_pis_cofins obs\r\n"
                                               " order by obs.id_observacao_pis_cofins"),
                                1, 2, 1, pgWordSearch);
    // A cancelled search leaves the observation the row had.
    if (escolhido.isNull()) return;
    // The value chosen is the ID, converted to a number before it goes into the row. The call
    // below tests the text of the edit, so it depends on the bound edit already showing this ID.
    Escreve(fonte_, lado.campoIdObservacao, escolhido.toDouble());
    observacao(lado);
}

void TF_Classificacao_Fiscal_Detalhe::observacao(Lado& lado)
{
    // The test looks at the edit's text, not at the field as the situation and nature checks do,
    // and blanks alone count as empty. An empty observation is allowed and clears both ID and
    // description.
    if (lado.observacao->text().trimmed().isEmpty()) {
        Escreve(fonte_, lado.campoIdObservacao, QVariant());
        Escreve(fonte_, lado.campoDescricaoObservacao, QVariant());
        return;
    }
    // Looks up the text by the ID in the row. A null result is treated as an invalid ID.
    const QVariant texto = BuscaValor(QStringLiteral("kelba_fis.observacao_pis_cofins"), QStringLiteral("observacao"),
                                      QStringLiteral("id_observacao_pis_cofins"), QString(),
                                      fonte_->DataSet()->FieldByName(lado.campoIdObservacao).AsFloat());
    if (texto.isNull()) {
        ui::MessageDlg(Traduzido(QStringLiteral("ATENÇÃO: Observação PIS/COFINS inválida!"), QStringLiteral("ATENCIÓN: ¡Observación PIS/COFINS inválida!"),
                                 QStringLiteral("WARNING: Invalid PIS/COFINS observation!")),
                       ui::mtInformation, ui::mbOK);
        lado.observacao->setFocus();
        // Unlike an unknown situation or nature code, an invalid ID is removed from the row along
        // with its description, so the user starts again from an empty edit. Abort then keeps the
        // last line from running with a null text.
        Escreve(fonte_, lado.campoIdObservacao, QVariant());
        Escreve(fonte_, lado.campoDescricaoObservacao, QVariant());
        ui::Abort();
    }
    // Keeps the first 250 characters: a text of 300 loses its last 50, a shorter one is written
    // whole. The limit equals the substr in pesquisaObservacao, so list and form show the same
    // text; change both together.
    Escreve(fonte_, lado.campoDescricaoObservacao, texto.toString().left(250));
}
