#pragma once
// The library's error window. Its Translate is the application-wide exception handler: it shows the
// user-facing text for the error's kind and keeps the raw text for the technical copy. The online
// accounting check's refusal lists the inconsistencies it found instead.
#include "ui/forms/OnDemandForm.h"
#include "ui/forms/TForm.h"

#include <exception>
#include <functional>

class QLabel;
class QPlainTextEdit;
namespace ui {
class TSpeedButton;
class TPopupMenu;
class TMenuItem;
}  // namespace ui

class TF_Erro : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_Erro(QObject* owner, ui::TBuild when = ui::TBuild::Now);

    QLabel* Image1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    ui::TSpeedButton* SpeedButton1;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Copiarinformaestcnicas1;
    ui::TMenuItem* Fechar1;

    // The raw message of the error last shown.
    QString sMensagemTecnica;

    // Lists the accounting inconsistencies the database has just recorded, modally; false when it
    // recorded none. Given at load by the accounting screen's side, which this window cannot see.
    std::function<bool()> MostraInconsistenciasContabeis;

    // Shows an error; returns when the user has closed the window (or the accounting screen).
    void Translate(QObject* Sender, const std::exception& E);
    void SpeedButton1Click(QObject* Sender);
    void Copiarinformaestcnicas1Click(QObject* Sender);

private:
    void buildControls();
    // Has the inconsistencies recorded, listed and cleared again; true when they were listed.
    bool ProcessaContabilizacao();
};

extern ui::OnDemandForm<TF_Erro> F_Erro;
