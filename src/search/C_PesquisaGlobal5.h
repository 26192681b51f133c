#pragma once
// The search dialog of the CEST and NCM tools: as the lookup dialog, plus an initial ordering, a
// search that accepts a single match at once, and ROWID columns kept out of sight.
#include "search/PesquisaDialog.h"
#include "ui/forms/OnDemandForm.h"

class TF_PesquisaGlobal5 : public PesquisaDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QObject* owner, ui::TBuild when = ui::TBuild::Now);

    ui::TSpeedButton* B_Localiza;
    // 1 while the search panel is shown.
    int Tag = 0;

    // As TF_PesquisaGlobal2::Open; OrderField names a result column for the initial ordering, or
    // is empty for the statement's own order.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style, const QString& OrderField);
    // As above, for a statement that takes values as bound parameters.
    QVariant Open(const QString& SQL, const Parametros& Params, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    void B_LocalizaClick(QObject*) { Search(); }

protected:
    void OpenQuery() override;
    void StyleApplied(pgStyle Style) override;
    void Searched() override;

private:
    void buildControls();
    void FormShow(QObject* Sender);
};

extern ui::OnDemandForm<TF_PesquisaGlobal5> F_PesquisaGlobal5;
