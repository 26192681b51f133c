#pragma once
// The editor of one per-customer PIS/COFINS variation of a classification ("Variações PIS/COFINS por
// Cliente da Classificação Fiscal "): for that customer its situation, rates, revenue nature not
// taxed and observation replace the classification's own. It edits the current row of the
// classification editor's Q_ClientePisCofins, whose record events and update object it sets up.
#include "forms/C_DetailGrid5.h"

class QLabel;

namespace db {
class TDataSource;
class TField;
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

class TF_ClassificacaoFiscalDetalheCliente : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // Edits the rows of `variacoes`, the classification editor's per-customer list.
    TF_ClassificacaoFiscalDetalheCliente(TDetailForm* owner, db::TDataSource* variacoes);

    QLabel* lblCliente;
    ui::TDBEdit* dbeCliente;
    ui::TSpeedButton* btnCliente;
    ui::TDBText* dbtCliente;
    QLabel* lblSituacaoTributaria;
    ui::TDBEdit* dbeSituacaoTributaria;
    ui::TSpeedButton* btnSituacaoTributaria;
    ui::TDBText* dbtSituacaoTributaria;
    QLabel* lblAliquotaPis;
    ui::TDBNumEdit* dbeAliquotaPis;
    QLabel* lblPercentualAliquotaPis;
    QLabel* lblAliquotaCofins;
    ui::TDBNumEdit* dbeAliquotaCofins;
    QLabel* lblPercentualAliquotaCofins;
    QLabel* lblNaturezaReceita;
    ui::TDBEdit* dbeNaturezaReceita;
    ui::TSpeedButton* btnNaturezaReceita;
    ui::TDBText* dbtNaturezaReceita;
    QLabel* lblObsPisCofins;
    ui::TDBEdit* dbeObsPisCofins;
    ui::TSpeedButton* btnObsPisCofins;
    ui::TDBText* dbetObsPisCofins;
    db::TUpdateSQL* UPD_ClientePisCofins;
    ui::TsiLang* siLang_F_ClassificacaoFiscalDetalheCliente;   // null without a data module

    void FormShow(QObject* Sender);
    void btnClienteClick(QObject* Sender);
    void dbeClienteExit(QObject* Sender);
    void btnSituacaoTributariaClick(QObject* Sender);
    void dbeSituacaoTributariaExit(QObject* Sender);
    void btnNaturezaReceitaClick(QObject* Sender);
    void dbeNaturezaReceitaExit(QObject* Sender);
    void btnObsPisCofinsClick(QObject* Sender);
    void dbeObsPisCofinsExit(QObject* Sender);

    void Q_ClientePisCofinsAfterOpen(db::TQuery& DataSet);
    void Q_ClientePisCofinsAfterInsert(db::TQuery& DataSet);
    void Q_ClientePisCofinsBeforePost(db::TQuery& DataSet);

private:
    void criaTraducao();
    // The variation's field as it is now (null when the dataset is closed).
    db::TField& campo(const QString& name) const;

    TDetailForm* detalhe_;
    db::TDataSource* fonte_;   // the editor's DS_ClientePisCofins
};
