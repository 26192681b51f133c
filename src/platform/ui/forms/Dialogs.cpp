/*
 * Shows message and input boxes with button texts and titles in the user's language, behind a
 * service that can be replaced. Callers reach it through Dialogs(), which returns the service set
 * by SetDialogs or else a built-in QtDialogs. Tables map the message type and button flags to Qt
 * icons, roles, texts and result codes, so MessageDlg only walks through them.
 */
#include "ui/forms/Dialogs.h"

#include "ui/forms/TApplication.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <array>

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {
// Null selects the built-in dialogs. The pointer is not owned: a service must outlive its time
// here.
DialogService* installed = nullptr;

// Portuguese, Spanish, English.
using Texts = std::array<const char*, 3>;

QString inLanguage(const Texts& texts)
{
    const int language = TsiLangDispatcher::StandardLanguage();
    // Numbers outside 1 to 3 use the first text, Portuguese.
    return QString::fromUtf8(texts[size_t(language >= 1 && language <= 3 ? language - 1 : 0)]);
}

struct DialogButton {
    TMsgDlgBtn button;
    Texts text;
    QMessageBox::ButtonRole role;
    int result;
};
// Shared with InputBox, so both kinds of dialog use the same words.
const Texts okText{"OK", "OK", "OK"};
const Texts cancelText{"Cancelar", "Cancelar", "Cancel"};
// The order matters: the first row whose flag is requested becomes the default button, so Yes and
// No together make Yes the default.
const DialogButton dialogButtons[] = {
    {mbYes, {"Sim", "Sí", "Yes"}, QMessageBox::YesRole, mrYes},
    {mbNo, {"Não", "No", "No"}, QMessageBox::NoRole, mrNo},
    {mbOK, okText, QMessageBox::AcceptRole, mrOk},
    {mbCancel, cancelText, QMessageBox::RejectRole, mrCancel},
};

struct DialogKind {
    TMsgDlgType type;
    QMessageBox::Icon icon;
    Texts title;
};
const DialogKind dialogKinds[] = {
    {mtWarning, QMessageBox::Warning, {"Aviso", "Aviso", "Warning"}},
    {mtError, QMessageBox::Critical, {"Erro", "Error", "Error"}},
    {mtInformation, QMessageBox::Information, {"Informação", "Información", "Information"}},
    {mtConfirmation, QMessageBox::Question, {"Confirmação", "Confirmación", "Confirm"}},
};
}  // namespace

int QtDialogs::MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    Application();
    QMessageBox box(QApplication::activeWindow());
    for (const DialogKind& kind : dialogKinds) {
        if (kind.type != DlgType) continue;
        box.setIcon(kind.icon);
        box.setWindowTitle(inLanguage(kind.title));
    }
    // A message is text: one that holds a service's or a database's words must not become markup
    // (links, styles) on the way to the user.
    box.setTextFormat(Qt::PlainText);
    box.setText(Msg);
    // For buttons added with their own text, exec() returns no meaningful code, so the clicked
    // button is looked up here instead.
    QHash<QAbstractButton*, int> results;
    for (const DialogButton& kind : dialogButtons) {
        // Buttons is a set of bit flags, and each row is tested on its own.
        if (!(Buttons & kind.button)) continue;
        QPushButton* b = box.addButton(inLanguage(kind.text), kind.role);
        results.insert(b, kind.result);
        if (!box.defaultButton()) box.setDefaultButton(b);
    }
    box.exec();
    // Closing the window without a button counts as Cancel.
    return results.value(box.clickedButton(), mrCancel);
}

QString QtDialogs::InputBox(const QString& Caption, const QString& Prompt, const QString& Default)
{
    Application();
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(Caption);
    dialog.setLabelText(Prompt);
    dialog.setTextValue(Default);
    dialog.setOkButtonText(inLanguage(okText));
    dialog.setCancelButtonText(inLanguage(cancelText));
    // Cancelling returns Default, so the caller cannot tell it from accepting the text unchanged.
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : Default;
}

DialogService& Dialogs()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static QtDialogs real;
    return installed ? *installed : real;
}

DialogService* SetDialogs(DialogService* service)
{
    // Returning the previous service lets a caller replace it for a while and then put it back;
    // passing null brings back the built-in dialogs.
    DialogService* previous = installed;
    installed = service;
    return previous;
}

}  // namespace ui
