#pragma once
// Standard message dialogs and the input box, behind one replaceable service so that tests answer
// them from a script.
#include "ui/forms/Types.h"

#include <QString>

namespace ui {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

enum TMsgDlgBtn : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

class DialogService {
public:
    virtual ~DialogService() = default;
    // Returns mrOk, mrYes, mrNo or mrCancel.
    virtual int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) = 0;
    // Returns the text typed, or Default when the user cancels.
    virtual QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default) = 0;
};

// The real windows (QMessageBox, QInputDialog), their buttons and titles in the language of the
// screens (TsiLangDispatcher::StandardLanguage).
class QtDialogs : public DialogService {
public:
    int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) override;
    QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default) override;
};

// The service in use; the real windows unless one was installed.
DialogService& Dialogs();
// Installs a service (nullptr: back to the real windows) and returns the one it replaces.
DialogService* SetDialogs(DialogService* service);

inline int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    return Dialogs().MessageDlg(Msg, DlgType, Buttons);
}
inline QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default)
{
    return Dialogs().InputBox(Caption, Prompt, Default);
}

}  // namespace ui
