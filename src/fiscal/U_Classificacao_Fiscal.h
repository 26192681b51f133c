#pragma once
// The classification list ("Classificação Fiscal - Tabela TIPI"): every classification of the TIPI
// table, with the defaults of a new classification and the checks of one about to be saved.
#include "forms/C_EntryGrid2.h"
#include "ui/forms/OnDemandForm.h"

namespace db {
class TDataSource;
class TQuery;
class TUpdateSQL;
}  // namespace db
namespace ui {
class TsiLang;
}
class TF_Classificacao_Fiscal_Detalhe;
class TF_ClassificacaoFiscalDetalheGeracaoFCP;

class TF_Classificacao_Fiscal : public TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_Classificacao_Fiscal(QObject* owner);
    ~TF_Classificacao_Fiscal() override;

    ui::TDBGrid* DBGrid1;
    db::TDataSource* DS_Classificacao_Fiscal;
    db::TQuery* Q_Classificacao_Fiscal;
    db::TUpdateSQL* Upd_Classificacao_Fiscal;
    ui::TToolButton* B_FundoCombatePobreza;
    ui::TToolButton* btnCEST;
    ui::TToolButton* btnNCM;
    ui::TToolButton* B_Historico;
    ui::TMenuItem* HistoricoClassificacao1;
    ui::TMenuItem* HistoricoTodas1;
    ui::TToolButton* ToolButton3;
    ui::TsiLang* siLang_F_Classificacao_Fiscal;
    // The editor of the list's current row; it lives as long as the list, and is built when first
    // opened or asked for: the list's first picture does not wait for it.
    ui::OnDemandForm<TF_Classificacao_Fiscal_Detalhe> F_Classificacao_Fiscal_Detalhe;
    // The FCP generation, owned by the application and released with the list; built, like the
    // editor, when first opened or asked for.
    ui::OnDemandForm<TF_ClassificacaoFiscalDetalheGeracaoFCP> F_ClassificacaoFiscalDetalheGeracaoFCP;

    void B_NovoClick(QObject* Sender);
    void B_AlteraClick(QObject* Sender) override;
    void B_ExcluiClick(QObject* Sender) override;
    void DBGrid1DblClick(QObject* Sender);
    void B_FundoCombatePobrezaClick(QObject* Sender);
    void btnCESTClick(QObject* Sender);
    void btnNCMClick(QObject* Sender);
    // The change history of the current classification (of all when the list is empty), or of all.
    void B_HistoricoClick(QObject* Sender);
    void HistoricoTodas1Click(QObject* Sender);

    void Q_Classificacao_FiscalAfterInsert(db::TQuery& DataSet);
    void Q_Classificacao_FiscalBeforePost(db::TQuery& DataSet);
    void Q_Classificacao_FiscalAfterOpen(db::TQuery& DataSet);
};

// The list form created last by the entry point; the editors and tools reach its query through it.
extern TF_Classificacao_Fiscal* F_Classificacao_Fiscal;
