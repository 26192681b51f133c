#pragma once
// What the two PIS/COFINS-by-CFOP editors share: the editor of one variation (CFOP, a situation of
// the CFOP's operation, rates, revenue nature not taxed, observation) over the current row of one of
// the classification editor's lists, with that list's record events and update object. The
// legal-entity and the natural-person forms differ only in the list they edit (Lista).
#include "forms/C_DetailGrid2.h"

#include <QStringList>

class QLabel;
class QWidget;

namespace db {
class TDataSource;
class TField;
class TQuery;
class TUpdateSQL;
}  // namespace db
namespace ui {
class TDBEdit;
class TDBText;
class TSpeedButton;
class TsiLang;
}  // namespace ui

class TVariacaoPisCofinsCfop : public TF_DetailGrid2 {
    Q_OBJECT
public:
    // What tells the two forms apart.
    struct Lista {
        QString formName;
        QStringList caption;         // Portuguese, Spanish, English
        db::TQuery* dataset;         // a query of the classification editor
        db::TDataSource* source;
        QString updateName;          // the update object's name
        QString table;               // "kelba_fis.classificacao_fiscal_pc"
        QString key;                 // "ID_CLASSIFICACAO_PC"
        QString oldKey;              // "OLD_ID_CLASSIFICACAO_PC", as the modify and delete statements bind it
        QString sequence;            // "KELBA_FIS.SQ_CLASSIFICACAO_FISCAL_PC"
    };

    QWidget* Panel1;
    QLabel* Label1;
    ui::TDBEdit* dbEdtCFOP;
    ui::TSpeedButton* b_CFOP;
    ui::TDBText* dbtCFOP;
    QLabel* Label2;
    ui::TDBEdit* dbEdtSituacaoTrib;
    ui::TSpeedButton* b_situacaoIpi;
    ui::TDBText* dbtSituacaoTrib;
    QLabel* Label3;
    ui::TDBEdit* dbEdtAliquota;
    QLabel* Label4;
    QLabel* Label5;
    ui::TDBEdit* DBEdit1;
    QLabel* Label6;
    QLabel* Label7;
    ui::TDBEdit* DBEdtNatuReceNT;
    ui::TSpeedButton* BNatuReceNT;
    ui::TDBText* DBTNatuReceNT;
    QLabel* lblObservacaoPisCofins;
    ui::TDBEdit* dbeObservacaoPisCofins;
    ui::TSpeedButton* btnObservacaoPisCofins;
    ui::TDBText* dbtObservacaoPisCofins;

    db::TUpdateSQL* UpdateObject;   // Upd_CFOP_PIS_COFINS or upd_CFOP_PIS_COFINS_FISICA
    ui::TsiLang* siLang;            // the form's own texts; null without a data module

    void FormShow(QObject* Sender);
    void b_CFOPClick(QObject* Sender);
    void b_situacaoIpiClick(QObject* Sender);
    void BNatuReceNTClick(QObject* Sender);
    void btnObservacaoPisCofinsClick(QObject* Sender);
    void dbEdtCFOPExit(QObject* Sender);
    void dbEdtSituacaoTribExit(QObject* Sender);
    void DBEdtNatuReceNTExit(QObject* Sender);
    void dbeObservacaoPisCofinsExit(QObject* Sender);
    // Lets the revenue nature be entered only where the situation requires one; elsewhere clears it.
    void desabilitaCampos();
    void AfterInsert(db::TQuery& DataSet);
    void BeforePost(db::TQuery& DataSet);

protected:
    TVariacaoPisCofinsCfop(TDetailForm* owner, const Lista& lista);

private:
    void criaControles();
    void criaTraducao();
    db::TField& campo(const char* name) const;

    TDetailForm* detalhe_;
    Lista lista_;
};
