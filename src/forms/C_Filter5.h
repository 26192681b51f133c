#pragma once
// A parameter dialog: the caller fills it in, shows it modally and reads its controls when the user
// chose OK. Enter moves on to the next control, along the columns in a data grid.
#include "ui/forms/TForm.h"

namespace ui {
class TSpeedButton;
class TToolBar;
class TToolBarPanel;
class TsiLang;
}  // namespace ui

class TFilter5 : public ui::TForm {
    Q_OBJECT
public:
    TFilter5(QObject* owner, const QString& name = QStringLiteral("Filter5"));

    ui::TToolBarPanel* Panel_ToolBar;
    ui::TToolBar* ToolBar1;
    ui::TSpeedButton* SpeedButton2;
    ui::TSpeedButton* SpeedButton1;
    ui::TsiLang* siLang_Filter5;

protected:
    void SpeedButton2Click(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
    // The panel under the toolbar where a descendant puts its controls.
    QWidget* ClientArea() const { return clientArea_; }

private:
    // The focused control hands its text to its field before the dialog closes.
    void closeWith(int result);
    QWidget* clientArea_;
};
