#pragma once
// The base of the record editors with fixed insert and save steps: as TF_DetailGrid2, but the
// exit handler runs before the save rather than inside it, a delete may be confirmed by the
// caller, the view mode gives the buttons back as it found them, and a click on a grid title
// orders the grid's query.
#include "forms/DetailForm.h"

namespace ui {
class TDBGrid;
class TToolButton;
class TsiLang;
struct TColumn;
}  // namespace ui

class TF_DetailGrid5 : public TDetailForm {
    Q_OBJECT
public:
    // `when`: see TBuild; a descendant that waits passes it on and builds its controls the same way.
    TF_DetailGrid5(QObject* owner, const QString& name, ui::TBuild when = ui::TBuild::Now);

    ui::TToolButton* Template_Separator1 = nullptr;
    ui::TToolButton* Template_Separator2 = nullptr;
    ui::TsiLang* siLang_F_DetailGrid5 = nullptr;   // null without a data module

    void NovoRegistro(db::TQuery* MTable);
    // Pergunta: ask the user; otherwise Retorno is the answer (mrYes deletes).
    void ExcluiRegistro(db::TQuery* MTable, bool Pergunta, int Retorno);
    // Shows the current row without letting it be saved.
    void ConsultaRegistro(db::TQuery* MTable);

    void Novo();
    void Grava();
    // Takes the focus off the focused control so that it writes its text; a data-aware edit box
    // also runs its exit handler, whose failure stops the step that called this.
    void ExecutaOnExit();

    // Orders the grid's query by the clicked column.
    void CliqueTitulo(ui::TDBGrid* grid, const ui::TColumn& Column);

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
