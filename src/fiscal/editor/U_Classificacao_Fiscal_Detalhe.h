#pragma once
// The classification editor ("Detalhes Classificação Fiscal - Tabela TIPI"): the header data, the IPI
// treatment with its variations by CFOP and the customers with IPI suspension, the PIS/COFINS
// treatment of legal entities and of final consumers, the FCP rates by state, the IBGE data and the
// DIFAL rule of one classification. It has no dataset of its own for the classification: its
// controls are bound to the list's data source and it edits the list's current row.
#include "forms/C_DetailGrid2.h"

#include <memory>

class QGroupBox;
class QLabel;
class QTabWidget;
class TF_Classificacao_Fiscal_Detalhe_IPI_CFOP;
class TF_ClassificacaoFiscalDetalhePISCOFINSCFOP;
class TF_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica;
class TF_ClassificacaoFiscalDetalheCliente;
class TF_ClassificacaoFiscalDetalheFCP;
namespace Detalhe {
struct Lado;
}

namespace db {
class TDataSource;
class TQuery;
class TUpdateSQL;
}  // namespace db
namespace ui {
class TDBCheckBox;
class TDBDateEdit;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBMemo;
class TDBNumEdit;
class TDBRadioGroup;
class TDBText;
class TSpeedButton;
class TToolButton;
class TsiLang;
}  // namespace ui

class TF_Classificacao_Fiscal_Detalhe : public TF_DetailGrid2 {
    Q_OBJECT
public:
    // Owned by the list; the controls are bound to the list's data source `classificacao`, whose
    // query the editor edits.
    TF_Classificacao_Fiscal_Detalhe(QObject* owner, db::TDataSource* classificacao, ui::TBuild when = ui::TBuild::Now);
    ~TF_Classificacao_Fiscal_Detalhe() override;

    // --- header ---------------------------------------------------------------------------------
    ui::TDBEdit* DBEdit2;
    ui::TDBMemo* DBMemo1;
    ui::TDBEdit* DBEdit3;
    ui::TDBEdit* DBEdit1;
    ui::TSpeedButton* btnCest;
    ui::TDBDateEdit* DBDT_InicioVigencia;
    ui::TDBDateEdit* DBDT_FimVigencia;

    QTabWidget* pgcImpostos;
    QWidget* TSIpi;
    QWidget* TSPisCofins;
    QWidget* TabSheet1;
    QWidget* TbS_DIFAL;

    // --- IPI ------------------------------------------------------------------------------------
    ui::TDBEdit* dbEdtSituacaoTrib;
    ui::TSpeedButton* b_situacaoIpi;
    ui::TDBText* dbtSituacaoTrib;
    ui::TDBRadioGroup* cxDBRadioGroup1;
    ui::TDBNumEdit* DBNumEdit1;
    ui::TDBGrid* grdVariacoes;
    // The change history of the classification being edited; open to whoever may view it.
    ui::TToolButton* B_Historico;
    ui::TSpeedButton* B_NovoIPI;
    ui::TSpeedButton* B_ModificaIPI;
    ui::TSpeedButton* B_ExcluiIPI;
    ui::TDBGrid* DBGrid1;
    ui::TSpeedButton* b_NovoCliente;
    ui::TSpeedButton* B_ExcluiCliente;

    // --- PIS/COFINS -----------------------------------------------------------------------------
    QTabWidget* pgcPisCofins;
    QWidget* tbsPessoaJuridica;
    QWidget* tbsPessoaFisica;
    QWidget* tbsClientes;

    ui::TDBEdit* DBEdtSituacaoTribPISCOFINS;
    ui::TDBNumEdit* DBNumEdit3;
    ui::TDBEdit* DBEdtNatuReceNT;
    ui::TSpeedButton* B_NatuReceNT;
    ui::TDBText* DBTDescNatuReceNT;
    ui::TDBEdit* dbeObservacaoPisCofins;
    ui::TDBGrid* DBGrid2;
    ui::TSpeedButton* BInserirPisCofinsCfop;
    ui::TSpeedButton* BEditPisCofinsCfop;
    ui::TSpeedButton* BExcluirPisCofinsCfop;

    ui::TDBNumEdit* DBEAliquotaPisFisica;
    ui::TDBEdit* DBEdtNatuReceNTFisica;
    ui::TDBGrid* dbgPisCofinsFisica;
    ui::TSpeedButton* btnIncluirCfopFisica;
    ui::TSpeedButton* btnAlteraCfopFisica;
    ui::TSpeedButton* btnExcluirCfopFisica;

    ui::TDBGrid* dbgVariacaoCliente;
    ui::TSpeedButton* btnIncluiVariacaoCliente;
    ui::TSpeedButton* btnAlteraVariacaoCliente;
    ui::TSpeedButton* btnExcluiVariacaoCliente;
    ui::TMenuItem* MenuItem2;
    ui::TMenuItem* MenuItem8;

    // --- FCP, IBGE, DIFAL -----------------------------------------------------------------------
    ui::TDBGrid* dbgFundoCombatePobreza;
    ui::TSpeedButton* btnIncluirFundoCombatePobreza;
    ui::TSpeedButton* btnAlteraFundoCombatePobreza;
    ui::TSpeedButton* btnExcluiFundoCombatePobreza;
    // The FCP tab's own menu: its items act on the FCP buttons.
    ui::TPopupMenu* ppmFundoCombatePobreza;
    ui::TDBCheckBox* CkB_PossuiExcecaoDIFAL;

    // --- dependent rows -------------------------------------------------------------------------
    db::TQuery* Q_IPI_CFOP;
    db::TQuery* Q_ClienteSuspensao;
    db::TQuery* Q_CFOP_PIS_COFINS;
    db::TQuery* Q_CFOP_PIS_COFINS_FISICA;
    db::TQuery* Q_ClientePisCofins;
    db::TQuery* Q_FundoCombatePobreza;

    // --- editors of the dependent rows (owned by this editor) ------------------------------------
    TF_Classificacao_Fiscal_Detalhe_IPI_CFOP* F_Classificacao_Fiscal_Detalhe_IPI_CFOP = nullptr;
    TF_ClassificacaoFiscalDetalhePISCOFINSCFOP* F_ClassificacaoFiscalDetalhePISCOFINSCFOP = nullptr;
    TF_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica* F_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica = nullptr;
    TF_ClassificacaoFiscalDetalheCliente* F_ClassificacaoFiscalDetalheCliente = nullptr;
    TF_ClassificacaoFiscalDetalheFCP* F_ClassificacaoFiscalDetalheFCP = nullptr;

    // The zero-rate flag of the IPI situation this editor looked up last: 1 means taxed at zero
    // rate. The IPI-by-CFOP editor keeps its own.
    int TributadoAliquotaZero = 0;
    // Enables the revenue nature fields of a side ("J" legal entity, "F" natural person, "T" both)
    // where its situation requires one; elsewhere disables them and clears the nature.
    void desabilitaCampos(const QString& vTipo);
    void habilitaFormaCalculoDifal(bool habilita);

    // Handlers of the header, the IPI, FCP and DIFAL tabs.
    void FormShow(QObject* Sender);
    void B_HistoricoClick(QObject* Sender);
    void FormClose(QObject* Sender, ui::TCloseAction& Action);
    void b_situacaoIpiClick(QObject* Sender);
    void dbEdtSituacaoTribExit(QObject* Sender);
    void cxDBRadioGroup1PropertiesChange(QObject* Sender);
    void b_NovoClienteClick(QObject* Sender);
    void Q_ClienteSuspensaoAfterInsert(db::TQuery& DataSet);
    void B_ExcluiClienteClick(QObject* Sender);
    void btnCestClick(QObject* Sender);
    void DBEdit3KeyPress(QObject* Sender, QChar& Key);
    void DBEdit1KeyPress(QObject* Sender, QChar& Key);
    void CkB_PossuiExcecaoDIFALClick(QObject* Sender);
    void B_NovoIPIClick(QObject* Sender);
    void B_ModificaIPIClick(QObject* Sender);
    void B_ExcluiIPIClick(QObject* Sender);
    void grdVariacoesDblClick(QObject* Sender);
    void btnIncluirFundoCombatePobrezaClick(QObject* Sender);
    void btnAlteraFundoCombatePobrezaClick(QObject* Sender);
    void btnExcluiFundoCombatePobrezaClick(QObject* Sender);

    // Handlers of the PIS/COFINS tab.
    void BSituacaoTribPISCOFINSClick(QObject* Sender);
    void btnPesquisaPisCofinsFisicaClick(QObject* Sender);
    void DBEdtSituacaoTribPISCOFINSExit(QObject* Sender);
    void DBEdtSituacaoTribPISCOFINSFisicaExit(QObject* Sender);
    void B_NatuReceNTClick(QObject* Sender);
    void btnPesquisaNaturezaReceitaFisicaClick(QObject* Sender);
    void DBEdtNatuReceNTExit(QObject* Sender);
    void DBEdtNatuReceNTFisicaExit(QObject* Sender);
    void btnObservacaoPisCofinsClick(QObject* Sender);
    void btnObservacaoPCFisicaClick(QObject* Sender);
    void dbeObservacaoPisCofinsExit(QObject* Sender);
    void dbeObservacaoPCFisicaExit(QObject* Sender);
    void BInserirPisCofinsCfopClick(QObject* Sender);
    void BEditPisCofinsCfopClick(QObject* Sender);
    void BExcluirPisCofinsCfopClick(QObject* Sender);
    void DBGrid2DblClick(QObject* Sender);
    void btnIncluirCfopFisicaClick(QObject* Sender);
    void btnAlteraCfopFisicaClick(QObject* Sender);
    void btnExcluirCfopFisicaClick(QObject* Sender);
    void dbgPisCofinsFisicaDblClick(QObject* Sender);
    void btnIncluiVariacaoClienteClick(QObject* Sender);
    void btnAlteraVariacaoClienteClick(QObject* Sender);
    void btnExcluiVariacaoClienteClick(QObject* Sender);
    void dbgVariacaoClienteDblClick(QObject* Sender);

    // The editor is showing a row it may not change.
    bool SomenteVisualiza() const { return NO_Update; }

private:
    // The controls and data the editor's own steps use alone; tests find them by name.
    // --- header ---------------------------------------------------------------------------------
    QWidget* Panel4;
    ui::TDBText* DBText1;
    ui::TDBLookupComboBox* Combo_Utrib;
    db::TQuery* Q_Utrib;
    db::TDataSource* DS_Utrib;
    QWidget* TSIBGE;
    // --- IPI ------------------------------------------------------------------------------------
    QGroupBox* GroupBox2;
    QLabel* Label6;
    QLabel* Label7;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox3;
    ui::TPopupMenu* ppmSuspensaoIpi;
    ui::TMenuItem* MenuItem1;
    ui::TMenuItem* MenuItem3;
    // --- PIS/COFINS -----------------------------------------------------------------------------
    QWidget* tbsApuracaoPisCofins;
    ui::TSpeedButton* btnObservacaoPisCofins;
    ui::TDBText* dbtObservacaoPisCofins;
    QWidget* pblPessoaJuridicaGeral;
    ui::TSpeedButton* BSituacaoTribPISCOFINS;
    ui::TDBText* DBTDescricaoSituacaoPisCofins;
    ui::TDBNumEdit* DBNumEdit4;
    QGroupBox* GroupBox4;
    ui::TPopupMenu* ppmVariacaoPisCofins;
    ui::TMenuItem* MenuItem4;
    ui::TMenuItem* MenuItem5;
    ui::TMenuItem* MenuItem6;
    QWidget* pnlConsumidorFinalGeral;
    ui::TDBEdit* DBEdtSituacaoTribPISCOFINSFisica;
    ui::TSpeedButton* btnPesquisaPisCofinsFisica;
    ui::TDBText* DBTDescricaoSituacaoPisCofinsFisica;
    ui::TDBNumEdit* DBEAliquotaCofinsFisica;
    ui::TSpeedButton* btnPesquisaNaturezaReceitaFisica;
    ui::TDBText* DBTDescNatuReceNTFisica;
    ui::TDBEdit* dbeObservacaoPCFisica;
    ui::TSpeedButton* btnObservacaoPCFisica;
    ui::TDBText* dbtObservacaoPCFisica;
    QGroupBox* GroupBox6;
    // The natural-person grid's own menu: its items act on the natural-person buttons.
    ui::TPopupMenu* ppmVariacaoPisCofinsFisica;
    QGroupBox* gbVariacaoClientes;
    ui::TPopupMenu* ppVariacaoClientes;
    ui::TMenuItem* MenuItem7;
    ui::TDBCheckBox* cbxMetodoA;
    ui::TDBCheckBox* cbxMetodoB;
    ui::TDBCheckBox* cbxMetodoC;
    // --- FCP, IBGE, DIFAL -----------------------------------------------------------------------
    QGroupBox* GroupBox7;
    ui::TDBEdit* dbCodigoIBGE;
    ui::TDBEdit* dbDescricaoIBGE;
    ui::TDBEdit* dbMedUndIBGE;
    ui::TDBRadioGroup* RdG_FormaCalculoDifal;
    // --- dependent rows -------------------------------------------------------------------------
    db::TDataSource* DS_IPI_CFOP;
    db::TDataSource* DS_ClienteSuspensao;
    db::TUpdateSQL* Upd_ClienteSuspensao;
    db::TDataSource* DS_CFOP_PIS_COFINS;
    db::TDataSource* ds_CFOP_PIS_COFINS_FISICA;
    db::TDataSource* DS_ClientePisCofins;
    db::TDataSource* DS_FundoCombatePobreza;
    ui::TsiLang* siLang_F_Classificacao_Fiscal_Detalhe;

    void buildControls();
    using Lado = Detalhe::Lado;   // one side of the PIS/COFINS treatment: legal entity or natural person
    void criaCabecalho(QWidget* area);
    void criaAbaIpi();
    void criaAbaPisCofins();
    QWidget* criaLadoPisCofins(Lado& lado, bool fisica);
    void criaAbasFcpIbgeDifal();
    void criaDatasets();
    void criaTraducao();
    // Saves the classification before a dependent row is added or changed, unless view only.
    void gravaAntesDeDependente();
    // The buttons that add or delete dependent rows follow the user's rights on this screen.
    void aplicaDireitosNosDependentes();
    // Deletes the current variation by CFOP with its editor; any failure is told as one message.
    void excluiVariacaoPorCfop(TF_DetailGrid2* editor, db::TQuery* dataset);
    void situacaoPisCofins(Lado& lado);
    void pesquisaSituacaoPisCofins(Lado& lado);
    void pesquisaNatureza(Lado& lado);
    void naturezaReceita(Lado& lado);
    void pesquisaObservacao(Lado& lado);
    void observacao(Lado& lado);
    void desabilitaLado(Lado& lado);

    db::TDataSource* fonte_;   // the list's DS_Classificacao_Fiscal
    std::unique_ptr<Lado> juridica_;
    std::unique_ptr<Lado> fisica_;
};
