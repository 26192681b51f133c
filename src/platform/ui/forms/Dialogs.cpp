#include "ui/forms/Dialogs.h"

#include "ui/forms/TApplication.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {
DialogService* installed = nullptr;

struct DialogButton {
    TMsgDlgBtn button;
    const char* text;
    QMessageBox::ButtonRole role;
    int result;
};
const DialogButton dialogButtons[] = {
    {mbYes, "Sim", QMessageBox::YesRole, mrYes},
    {mbNo, "Não", QMessageBox::NoRole, mrNo},
    {mbOK, "OK", QMessageBox::AcceptRole, mrOk},
    {mbCancel, "Cancelar", QMessageBox::RejectRole, mrCancel},
};
}  // namespace

int QtDialogs::MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    Application();
    QMessageBox box(QApplication::activeWindow());
    switch (DlgType) {
    case mtWarning: box.setIcon(QMessageBox::Warning); box.setWindowTitle(QStringLiteral("Aviso")); break;
    case mtError: box.setIcon(QMessageBox::Critical); box.setWindowTitle(QStringLiteral("Erro")); break;
    case mtInformation: box.setIcon(QMessageBox::Information); box.setWindowTitle(QStringLiteral("Informação")); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); box.setWindowTitle(QStringLiteral("Confirmação")); break;
    }
    box.setText(Msg);
    QHash<QAbstractButton*, int> results;
    for (const DialogButton& kind : dialogButtons) {
        if (!(Buttons & kind.button)) continue;
        QPushButton* b = box.addButton(QString::fromUtf8(kind.text), kind.role);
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
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : Default;
}

DialogService& Dialogs()
{
    static QtDialogs real;
    return installed ? *installed : real;
}

DialogService* SetDialogs(DialogService* service)
{
    DialogService* previous = installed;
    installed = service;
    return previous;
}

}  // namespace ui
