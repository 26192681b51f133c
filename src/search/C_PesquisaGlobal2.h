#pragma once
// The search dialog of the lookup buttons: the caller's statement listed, a search on any of its
// columns and ordering by a title click; the caller gets one column of the chosen row.
#include "search/PesquisaDialog.h"
#include "ui/forms/OnDemandForm.h"

class TF_PesquisaGlobal2 : public PesquisaDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QObject* owner, ui::TBuild when = ui::TBuild::Now);

    ui::TSpeedButton* B_Pesquisa;

    // Positions count from 1; DefaultField and DefaultOperator apply in style pgWordSearch. Returns
    // the chosen row's value of column ResultField, or Null when nothing was chosen.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);
    // As above, for a statement that takes values as bound parameters.
    QVariant Open(const QString& SQL, const Parametros& Params, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    void B_PesquisaClick(QObject*) { Search(); }

private:
    void buildControls();
    void FormShow(QObject* Sender);
};

extern ui::OnDemandForm<TF_PesquisaGlobal2> F_PesquisaGlobal2;
