#pragma once
// The editor of one IPI variation by CFOP of a classification ("Variações IPI por CFOP da
// Classificação Fiscal - Tabela TIPI"): for one operation nature, the IPI situation, taxation type,
// rate and observation that apply instead of the classification's own. It edits the current row of
// the classification editor's Q_IPI_CFOP and holds that dataset's record events and update object.
#include "forms/C_DetailGrid2.h"

class QLabel;

namespace db {
class TDataSource;
class TQuery;
class TUpdateSQL;
}  // namespace db
namespace ui {
class TDBEdit;
class TDBMemo;
class TDBRadioGroup;
class TDBText;
class TSpeedButton;
class TsiLang;
}  // namespace ui

class TF_Classificacao_Fiscal_Detalhe_IPI_CFOP : public TF_DetailGrid2 {
    Q_OBJECT
public:
    // Binds itself to the classification editor's Q_IPI_CFOP through its source.
    TF_Classificacao_Fiscal_Detalhe_IPI_CFOP(TDetailForm* owner, db::TDataSource* variacoes);

    QLabel* Label1;
    ui::TDBEdit* dbEdtCFOP;
    ui::TSpeedButton* b_CFOP;
    ui::TDBText* dbtCFOP;
    QLabel* Label3;
    ui::TDBEdit* dbEdtSituacaoTrib;
    ui::TSpeedButton* b_situacaoIpi;
    ui::TDBText* dbtSituacaoTrib;
    QLabel* Label2;
    ui::TDBRadioGroup* rdTipoTrib;
    QLabel* lblAliquota;
    ui::TDBEdit* dbEdtAliquota;
    QLabel* lblPorcentagem;
    QLabel* Label4;
    ui::TDBMemo* DBMemo1;

    // The classification editor's dataset and source; the update object is this editor's.
    db::TQuery* Q_IPI_CFOP;
    db::TDataSource* DS_IPI_CFOP;
    db::TUpdateSQL* Updt_IPI_CFOP;

    ui::TsiLang* siLang_F_Classificacao_Fiscal_Detalhe_IPI_CFOP;

    // The zero-rate flag of the IPI situation this editor looked up last: 1 means taxed at zero
    // rate. The classification editor keeps its own.
    int TributadoAliquotaZero = 0;

    void FormShow(QObject* Sender);
    void b_CFOPClick(QObject* Sender);
    void b_situacaoIpiClick(QObject* Sender);
    void dbEdtCFOPExit(QObject* Sender);
    void dbEdtSituacaoTribExit(QObject* Sender);
    void cxDBRadioGroup1PropertiesChange(QObject* Sender);
    void Q_IPI_CFOPAfterInsert(db::TQuery& DataSet);
    void Q_IPI_CFOPBeforePost(db::TQuery& DataSet);

private:
    void criaControles();
    void criaTraducao();

    TDetailForm* detalhe_;
};
