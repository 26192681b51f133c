#pragma once
// The library's error window. Its Translate is the application-wide exception handler: it asks the
// database for the user-facing text of the raw error and keeps the raw text for the technical copy.
#include "ui/forms/TForm.h"

#include <exception>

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
    explicit TF_Erro(QObject* owner);

    QLabel* Image1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    ui::TSpeedButton* SpeedButton1;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Copiarinformaestcnicas1;
    ui::TMenuItem* Fechar1;

    // The raw message of the error last shown.
    QString sMensagemTecnica;

    // Shows an error; returns when the user has closed the window.
    void Translate(QObject* Sender, const std::exception& E);
    void SpeedButton1Click(QObject* Sender);
    void Copiarinformaestcnicas1Click(QObject* Sender);
};

extern TF_Erro* F_Erro;
