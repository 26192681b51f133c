#pragma once
// The NCM update ("Códigos NCM Divergentes"): once the local NCM copy is in step with the fiscal web
// service, it lists the NCM codes no classification has yet and the classifications whose validity
// differs from the copy's, and the materials and products whose classification has expired; the
// user marks rows, picks replacement classifications and applies them. The list's NCM button
// opens it.
#include "forms/C_Filter5.h"

class CorrecaoEmLote;
class ListStatusLine;
class QFrame;
class QLabel;
class QProgressBar;
class QTabWidget;
class RodapeMarcacao;
class TSincronizacaoNCM;

namespace db {
class TDataSource;
class TQuery;
class TUpdateSQL;
}  // namespace db
namespace ui {
class TcxGridDBBandedTableView;
class TsiLang;
}  // namespace ui

class TF_Classificacao_Fiscal_Atualiza_NCM : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_Classificacao_Fiscal_Atualiza_NCM(QObject* owner);

    db::TQuery* Q_NCM_Divergente;
    db::TUpdateSQL* upd_NCM_Divergente;
    db::TDataSource* DS_NCM_Divergente;
    db::TQuery* Q_NCM_Expirado;
    db::TUpdateSQL* upd_NCM_Expirado;
    db::TDataSource* DS_NCM_Expirado;
    // Brings the local NCM copy up to date when the screen opens.
    TSincronizacaoNCM* SincronizacaoNCM;

    ui::TSpeedButton* btnAtualizar;
    QTabWidget* pgnAtualizaNCM;
    QWidget* tbsNCMDivergente;
    QWidget* tbsNCMExpirado;
    ui::TcxGridDBBandedTableView* grdNCMDivergente;
    ui::TcxGridDBBandedTableView* grdNCMExpirado;
    // Under each grid: how many rows it lists. Both lists are ordered by one of their columns (NCM,
    // code), and typing on a grid goes to the first row whose value there begins with the text.
    ListStatusLine* StatusLineDivergente;
    ListStatusLine* StatusLineExpirado;
    RodapeMarcacao* pnlRodape;
    ui::TSpeedButton* b_SelecionarTodosEtqOV;
    ui::TSpeedButton* b_DesmarcarTodosEtqOv;
    ui::TSpeedButton* b_InverterSelecaoEtqOV;
    QProgressBar* ProgressBar1;
    QFrame* pnlAguarde;
    QLabel* lblAguarde;
    ui::TsiLang* siLang_F_Classificacao_Fiscal_Atualiza_NCM;   // null without a data module
    // The user's rights on the classifications, read when the screen is shown: an inclusion needs
    // insert, an update of validity or a move off an expired classification needs update.
    bool NO_Insert = false;
    bool NO_Update = false;

    // Opens both lists again: marks and suggestions not applied are dropped.
    void CarregaListas();
    // Marks ("M"), unmarks ("D") or inverts ("I") every row of the list of the tab shown.
    void MarcaRegistros(const QString& Modo);
    // The search dialog over `SQL`: the first column of the row chosen, or empty.
    QString PesquisaClassificacao(const QString& SQL);
    // A classification still in force, as the user picks it: its key, or empty.
    QString BuscaClassificacaoSugerida();
    void AplicaNCMDivergente();
    void AplicaNCMExpirado();

    void FormShow(QObject* Sender);
    void FormActivate(QObject* Sender);
    void FormClose(QObject* Sender, ui::TCloseAction& Action);
    void btnAtualizarClick(QObject* Sender);
    void pgnAtualizaNCMChange(QObject* Sender);
    void grdNCMExpiradoDBBandedTBClassificacaooFiscalSugeridoPropertiesButtonClick(int Row);
    void grdNCMExpiradoDBBandedTBClassificacaooFiscalSugeridoPropertiesValidate(int Row, const QString& Text);
    void Q_NCM_ExpiradoBeforePost(db::TQuery& DataSet);

private:
    db::TQuery& listaDaAba();
    // The run of either application, which reloads the lists whatever happened.
    CorrecaoEmLote lote();
    // False for an empty list; warns and aborts when no row is marked.
    bool temOQueAplicar(db::TQuery& q);
    // Refuses, before anything is written, a run whose marked rows need a right the user lacks.
    void exigeDireitosDosMarcados();
    void sugere(int row, const QVariant& id);
    void trava(bool travada);
    void criaTraducao();
    // The grids' band captions in the language of the screen.
    void poeBandas();

    bool ativado_ = false;
};
