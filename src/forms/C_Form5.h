#pragma once
// A single-purpose tool window: resizable, with only an exit button (Esc too); Enter moves on to
// the next control, along the columns in a data grid, and starts a new line in a memo.
#include "C_Global_Form5.h"

namespace ui {
class TMenuItem;
class TPopupMenu;
class TToolButton;
}  // namespace ui

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    TF_Single_Form5(QObject* owner, const QString& name = QStringLiteral("F_Single_Form5"));

    ui::TToolButton* B_Sair;
    ui::TPopupMenu* PopupMenu3;
    ui::TMenuItem* Sair1;
    ui::TsiLang* siLang_F_Single_Form5;

protected:
    void B_SairClick(QObject* Sender);
    void Sair1Click(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
};
