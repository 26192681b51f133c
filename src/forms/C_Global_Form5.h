#pragma once
// The plainest window of the module: a fixed-size dialog with the white toolbar strip at the top
// and room below it for a descendant's controls.
#include "ui/forms/TForm.h"

#include <QFrame>

namespace ui {
class TToolBar;
class TToolBarPanel;
class TsiLang;
}  // namespace ui

class TF_Global_Form5 : public ui::TForm {
    Q_OBJECT
public:
    TF_Global_Form5(QObject* owner, const QString& name = QStringLiteral("F_Global_Form5"));

    ui::TToolBarPanel* Panel_ToolBar;
    ui::TToolBar* ToolBar1;
    QFrame* Panel_Separator_1;
    ui::TsiLang* siLang_F_Global_Form5;

protected:
    // The panel under the toolbar where a descendant puts its controls.
    QWidget* ClientArea() const { return clientArea_; }

private:
    QWidget* clientArea_;
};
