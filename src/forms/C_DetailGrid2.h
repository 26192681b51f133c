#pragma once
// The base of the record editors that descendants may change most: a modal window over the
// current row of a query owned by another form, in one of four modes (new, change, delete, view),
// saving through the query's cached updates inside a transaction. Descendants may replace the
// insert and save steps.
#include "forms/DetailForm.h"

namespace ui {
class TsiLang;
}

class TF_DetailGrid2 : public TDetailForm {
    Q_OBJECT
public:
    // `when`: see TBuild; a descendant that waits passes it on and builds its controls the same way.
    TF_DetailGrid2(QObject* owner, const QString& name, ui::TBuild when = ui::TBuild::Now);

    ui::TsiLang* siLang_F_DetailGrid2 = nullptr;   // null without a data module

    void NovoRegistro(db::TQuery* MTable);
    void ExcluiRegistro(db::TQuery* MTable);
    // Shows the current row without letting it be saved.
    void ConsultaRegistro(db::TQuery* MTable);

    virtual void Novo();
    virtual void Grava();
    // Lets a focused data-aware edit box write its text and run its exit handler, whose failure
    // stops the step that called this.
    void ExecutaOnExit();

protected:
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormClose(QObject* Sender, ui::TCloseAction& Action);
    void B_NovoClick(QObject* Sender);
    void B_GravaClick(QObject* Sender);

private:
    // The toolbar's handlers, the modes' defaults and the translator.
    void buildTemplate();
};
