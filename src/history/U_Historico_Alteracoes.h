#pragma once
// The change history of the classifications, as the database recorded it: one classification's or
// every one's, newest first, the old and new values side by side, filtered by period, user and
// column, read as the grid needs it, and printed.
#include "forms/C_Form5.h"

#include <QVariant>

class QDateEdit;
class QLabel;
class QLineEdit;
namespace db {
class TDataSource;
class TQuery;
}  // namespace db
namespace report {
class Label;
class Report;
}  // namespace report
namespace ui {
class TDBGrid;
class TToolButton;
}  // namespace ui

class TF_Historico_Alteracoes : public TF_Single_Form5 {
    Q_OBJECT
public:
    // `idClassificacao` null: every classification's changes. `classificacao` names it in the window.
    TF_Historico_Alteracoes(QObject* owner, const QVariant& idClassificacao, const QString& classificacao);
    ~TF_Historico_Alteracoes() override;

    db::TQuery* Q_Historico;
    db::TDataSource* DS_Historico;
    QLabel* lblMostra;
    QLabel* lblPeriodo;
    QDateEdit* edtDataInicial;
    QLabel* lblAte;
    QDateEdit* edtDataFinal;
    QLabel* lblUsuario;
    QLineEdit* edtUsuario;
    QLabel* lblColuna;
    QLineEdit* edtColuna;
    ui::TDBGrid* DBGrid1;
    ui::TToolButton* B_Filtro;
    ui::TToolButton* B_Imprime;
    ui::TsiLang* siLang_F_Historico_Alteracoes;
    report::Report* Relatorio;
    report::Label* pplbMostra;

    // Reads the history again with the filters as they stand.
    void Filtra();

protected:
    void B_FiltroClick(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void hideEvent(QHideEvent* event) override;

private:
    void criaFiltros();
    void criaRelatorio();
    void traduz();
    QString mostra() const;

    QVariant idClassificacao_;
    QString classificacao_;
    QString usuario_;
};

// Shows the history modally, in a window of its own that goes when closed.
void MostraHistoricoAlteracoes(QObject* owner, const QVariant& idClassificacao, const QString& classificacao);
