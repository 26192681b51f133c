#pragma once
// What the two record editor bases share: the toolbar and pop-up menus, the user's permissions,
// the view-only switch and its undoing, the change mode, and writing a change inside the
// connection's transaction. TF_DetailGrid2 and TF_DetailGrid5 add their own modes and save steps.
#include "forms/SavedObjects.h"
#include "ui/forms/TForm.h"

#include <QKeySequence>

#include <functional>

namespace db {
class TQuery;
}
namespace ui {
class TMenuItem;
class TPopupMenu;
class TSpeedButton;
class TToolBar;
class TToolBarPanel;
class TsiLang;
}  // namespace ui

class TDetailForm : public ui::TForm {
    Q_OBJECT
public:
    TSavedObjects SavedObjects;
    int SavedObjectsCount = 0;   // entries in use, entry 0 included
    bool SaveObjectsNow = false;   // the next activation switches the form to view-only
    db::TQuery* MainTable = nullptr;
    QWidget* FirstTabField = nullptr;
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;
    // Called inside the transaction once the changes are applied, before the commit; true when
    // deleting.
    std::function<void(bool)> OnCommit;

    // Null until the form is built (see TBuild).
    ui::TToolBarPanel* Panel_ToolBar = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TSpeedButton* B_Novo = nullptr;
    ui::TSpeedButton* B_Grava = nullptr;
    ui::TSpeedButton* B_Sair = nullptr;
    ui::TPopupMenu* PopupMenu1 = nullptr;
    ui::TMenuItem* Novo1 = nullptr;
    ui::TMenuItem* Grava1 = nullptr;
    ui::TMenuItem* N1 = nullptr;
    ui::TMenuItem* Sair1 = nullptr;
    // For the grids of descendants, which bind the items.
    ui::TPopupMenu* PopupMenu2 = nullptr;
    ui::TMenuItem* Adiciona1 = nullptr;
    ui::TMenuItem* Modifica1 = nullptr;
    ui::TMenuItem* Exclui1 = nullptr;

    // Edits the current row of MTable, or only shows it when the user may not update.
    void AlteraRegistro(db::TQuery* MTable);
    void Altera();
    // Discards MainTable's cached changes.
    void Cancela();

    // The area under the toolbar where a descendant lays out its controls.
    QWidget* ClientArea() const { return clientArea_; }

protected:
    // What differs between the two bases' resources.
    struct Toolbar {
        QSize buttonSize;
        QString hintNovo, hintGrava, hintSair;
        bool separators;   // between the buttons
        QKeySequence modificaShortCut;
    };
    // The toolbar and menus are built as `when` says, before the descendants' controls.
    TDetailForm(QObject* owner, const QString& name, const Toolbar& toolbar, ui::TBuild when);

    void FormActivate(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
    void B_SairClick(QObject* Sender);
    void Novo1Click(QObject* Sender);
    void Grava1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

    // Reads NO_Insert, NO_Update and NO_Delete from the database.
    void LePermissoes();
    // Gives back what the last view-only display changed, and forgets it.
    void RestauraObjetos();
    // Makes every data-aware control of the form read-only, or gives it back the user's input.
    void SomenteLeitura(bool somenteLeitura);
    // Runs `change` (a post or a delete) and applies MainTable's cached updates inside the
    // connection's transaction, then commits and clears the cache. On failure rolls back, runs
    // `undo` and raises the error again.
    void AplicaNaTransacao(const std::function<void()>& change, bool deleting, const std::function<void()>& undo);
    // Puts MainTable in insert or edit state with `entra` and shows the form; once it has closed,
    // and also when either step fails, leaves no insert or edit pending.
    void EditaNaTela(const std::function<void()>& entra);
    // Writes what the user typed in the focused data-aware control to its field.
    void GravaTextoDigitado();
    // Remembers what MainTable's new row holds as the user gets it (its insert handlers and the
    // form's show step have filled in defaults): closing asks about a new row only when it differs.
    void LembraNovoRegistro();
    // MainTable's current row was changed: updates are pending, a new row differs from what it held
    // when the user got it, or a row in edit has a value other than the stored one.
    bool RegistroAlterado() const;
    // Runs the step of B_Novo (save, then a new row) once per click: the second click of a double
    // click, and clicks that arrive while the step runs, are dropped instead of saving the blank row
    // the step made.
    void NovoUmaVez(const std::function<void()>& passo);
    // Takes the focus off `control` so that it writes what was typed (an error there stops the
    // caller), runs the exit handler `onExit` points to (detached meanwhile, so that it runs once),
    // then puts handler and focus back, also when the handler fails.
    void SaiDoControle(QWidget* control, ui::TNotifyEvent* onExit);
    // The exit handler of a data-aware edit box; null for any other control.
    static ui::TNotifyEvent* ExitHandlerOfEditBox(QWidget* control);
    // A control that can take the focus now: enabled and shown with its form.
    static bool PodeReceberFoco(const QWidget* control);
    // The form's translator (null without a data module): the captions and hints of the toolbar
    // and menus and the two questions. Each hint: Portuguese, Spanish, English. (The standard
    // dialogs' buttons and titles follow the language by themselves.)
    ui::TsiLang* CriaTradutor(const QString& name, const QStringList& hintNovo, const QStringList& hintGrava,
                              const QStringList& hintSair);
    // A string of the form's translator in the active language, or the Portuguese text when the
    // form has none.
    static QString TextoDoTradutor(const ui::TsiLang* siLang, const QString& id, const QString& portuguese);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(const Toolbar& toolbar);

    QWidget* clientArea_ = nullptr;
    // MainTable's new row as the user got it, one text per field; empty until remembered.
    QStringList novoRegistro_;
    // A new row waits for the form's first activation to be remembered.
    bool lembrarNovo_ = false;
};
