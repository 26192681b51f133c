#pragma once
// The editor of one FCP rate by state of a classification ("Variações Fundo Combate Pobreza da
// Classificação Fiscal "): the state, the FCP rate and, optionally, the ICMS rate it is bound to. It
// edits the current row of the classification editor's Q_FundoCombatePobreza, whose record events
// and update object it sets up.
#include "forms/C_DetailGrid5.h"

class QLabel;

namespace db {
class TDataSource;
class TQuery;
class TUpdateSQL;
}  // namespace db
namespace ui {
class TDBEdit;
class TDBNumEdit;
class TDBText;
class TSpeedButton;
class TsiLang;
}  // namespace ui

class TF_ClassificacaoFiscalDetalheFCP : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // Edits the rows of `aliquotas`, the classification editor's FCP rates by state.
    TF_ClassificacaoFiscalDetalheFCP(TDetailForm* owner, db::TDataSource* aliquotas);

    QLabel* lblUF;
    ui::TDBEdit* dbdtUF;
    ui::TSpeedButton* b_UF;
    ui::TDBText* dbt_NomeEstado;
    QLabel* lblAliquotaFCP;
    ui::TDBNumEdit* dbeAliquotaFCP;
    QLabel* lblPercentualAliquotaPis;
    QLabel* lblAliquotaICMS;
    ui::TDBNumEdit* dbeAliquotaICMS;
    QLabel* lblPercentualAliquotaCofins;
    db::TUpdateSQL* UPD_FundoCombatePobreza;
    ui::TsiLang* siLang_F_ClassificacaoFiscalDetalheFCP;   // null without a data module

    void FormShow(QObject* Sender);
    void b_UFClick(QObject* Sender);
    void dbdtUFExit(QObject* Sender);

    void Q_FundoCombatePobrezaAfterOpen(db::TQuery& DataSet);
    void Q_FundoCombatePobrezaNewRecord(db::TQuery& DataSet);
    void Q_FundoCombatePobrezaBeforePost(db::TQuery& DataSet);
    void Q_FundoCombatePobrezaAfterPost(db::TQuery& DataSet);

    // The state search of the FCP screens: the chosen state's code, or Null.
    static QVariant PesquisaUF();

private:
    void criaTraducao();

    TDetailForm* detalhe_;
    db::TDataSource* fonte_;   // the editor's DS_FundoCombatePobreza
};
