#pragma once
// The CEST correction ("Código CEST Divergente"): the classifications whose CEST their NCM does not
// permit, each with the CEST the database suggests; the user changes suggestions, marks rows and
// has the marked suggestions written, one commit per classification. The list's CEST button opens it.
#include "forms/C_Filter5.h"
#include "search/PesquisaDialog.h"

class CorrecaoEmLote;
class ListStatusLine;
class QFrame;
class QLabel;
class QProgressBar;
class RodapeMarcacao;

namespace db {
class TDataSource;
class TQuery;
class TUpdateSQL;
}  // namespace db
namespace ui {
class TDBGrid;
class TsiLang;
}  // namespace ui

class TF_Classificacao_Fiscal_CEST : public TFilter5 {
    Q_OBJECT
public:
    explicit TF_Classificacao_Fiscal_CEST(QObject* owner);

    db::TQuery* Q_CEST_NCM;
    db::TUpdateSQL* upd_CEST_NCM;
    db::TDataSource* DS_CEST_NCM;
    ui::TSpeedButton* btnAtualizar;
    ui::TDBGrid* grdCEST;
    // Under the grid: how many classifications diverge. The function's rows come in its own order,
    // by no column of the grid, so typing only finds among the rows already read.
    ListStatusLine* StatusLine;
    RodapeMarcacao* pnlRodape;
    ui::TSpeedButton* b_SelecionarTodosEtqOV;
    ui::TSpeedButton* b_DesmarcarTodosEtqOv;
    ui::TSpeedButton* b_InverterSelecaoEtqOV;
    QProgressBar* ProgressBar1;
    QFrame* pnlAguarde;
    QLabel* lblAguarde;
    ui::TsiLang* siLang_F_Classificacao_Fiscal_CEST;   // null without a data module
    // The user may not change classifications (read when the screen is shown): nothing to apply.
    bool NO_Update = false;

    // Loads the divergent classifications; true when there is at least one.
    bool CarregaCESTDivergente();
    // Marks ("M"), unmarks ("D") or inverts ("I") every row the grid shows.
    void MarcaRegistros(const QString& Modo);
    // The search dialog over `SQL` and the values it binds: the first column of the row chosen, or empty.
    QString PesquisaCEST(const QString& SQL, const PesquisaDialog::Parametros& Params = {});
    // The CEST permitted for the current row's NCM, as the user picks it; empty when none was picked.
    QString BuscaCESTSugerido();

    void FormShow(QObject* Sender);
    void FormActivate(QObject* Sender);
    void btnAtualizarClick(QObject* Sender);
    void grdCESTTBCestSugeridoPropertiesButtonClick(int Row);
    void grdCESTTBCestSugeridoTyped(int Row, const QString& Text);
    void grdCESTTBAplicarClick(int Row);

private:
    void aplica(CorrecaoEmLote& lote);
    void gravaSugestao(int row, const QString& cest);
    // Keeps the window from taking commands while a long run repaints it.
    void trava(bool travada);
    void criaTraducao();

    bool ativado_ = false;
};
