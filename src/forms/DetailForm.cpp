/*
 * Runs a record editor as a modal form over one dataset row. AlteraRegistro reads the permissions,
 * sets SaveObjectsNow when the user may not update, and lets EditaNaTela put the row in edit state
 * and show the form. The first activation then does the delayed work in FormActivate: it remembers
 * a new row's starting values and, if SaveObjectsNow is set, disables the controls and records
 * their state in SavedObjects, which RestauraObjetos reads back. Saving goes through
 * AplicaNaTransacao, and RegistroAlterado tells whether there is anything to save.
 */
#include "forms/DetailForm.h"

#include "db/Exceptions.h"
#include "db/TQuery.h"
#include "db/TransactionGuard.h"
#include "host/RotinasBanco.h"
#include "host/Permissoes.h"
#include "host/U_Datamodule_Library.h"
#include "ui/controls/TDBEdit.h"
#include "ui/controls/TDBNumEdit.h"
#include "ui/controls/TDBControl.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/forms/TToolBar.h"
#include "ui/forms/TToolBarPanel.h"
#include "ui/grid/TDBGrid.h"
#include "ui/languages/TsiLang.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TDetailForm::TDetailForm(QObject* owner, const QString& name, const Toolbar& toolbar, ui::TBuild when) : ui::TForm(owner, name)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    KeyPreview = true;
    // The toolbar description is captured by value: a build that runs after the constructor has
    // returned could no longer use the caller's reference.
    Build(when, [this, toolbar] { buildToolbar(toolbar); });
}

void TDetailForm::buildToolbar(const Toolbar& toolbar)
{
    // Sets Panel_ToolBar, so it must run before the toolbar is fetched from it.
    clientArea_ = ui::LayOutUnderToolBar(this, Panel_ToolBar);

    ToolBar1 = Panel_ToolBar->ToolBar();
    ToolBar1->SetButtonSize(toolbar.buttonSize);
    B_Novo = ToolBar1->AddSpeedButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), toolbar.hintNovo);
    if (toolbar.separators) ToolBar1->AddDivider(QStringLiteral("Template_Separator1"));
    B_Grava = ToolBar1->AddSpeedButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), toolbar.hintGrava);
    if (toolbar.separators) ToolBar1->AddDivider(QStringLiteral("Template_Separator2"));
    B_Sair = ToolBar1->AddSpeedButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), toolbar.hintSair);
    // Only the exit button gets its action here; B_Novo and B_Grava are left for the descendants,
    // which have their own save steps.
    B_Sair->OnClick = [this](QObject* sender) { B_SairClick(sender); };
    B_Novo->installEventFilter(this);

    PopupMenu1 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->Add(QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Grava1 = PopupMenu1->Add(QStringLiteral("Grava1"), QStringLiteral("&Grava"), QKeySequence(Qt::CTRL | Qt::Key_S));
    N1 = PopupMenu1->AddSeparator(QStringLiteral("N1"));
    Sair1 = PopupMenu1->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    Novo1->OnClick = [this](QObject* sender) { Novo1Click(sender); };
    Grava1->OnClick = [this](QObject* sender) { Grava1Click(sender); };
    Sair1->OnClick = [this](QObject* sender) { Sair1Click(sender); };
    SetPopupMenu(PopupMenu1);

    PopupMenu2 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu2"));
    Adiciona1 = PopupMenu2->Add(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert));
    Modifica1 = PopupMenu2->Add(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"), toolbar.modificaShortCut);
    Exclui1 = PopupMenu2->Add(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));

    OnActivate = [this](QObject* sender) { FormActivate(sender); };
    OnKeyPress = [this](QObject* sender, QChar& key) { FormKeyPress(sender, key); };
}

void TDetailForm::LePermissoes()
{
    const TPermissoes permissoes = PermissoesDoUsuario();
    NO_Insert = permissoes.NO_Insert;
    NO_Update = permissoes.NO_Update;
    NO_Delete = permissoes.NO_Delete;
}

void TDetailForm::AlteraRegistro(db::TQuery* MTable)
{
    MainTable = MTable;
    LePermissoes();
    // A view-only display set the show handler aside; the controls stay as they are until the
    // next new record.
    if (!OnShow) OnShow = SavedObjects[0].OnShow;
    // Must be set before the form is shown, because the activation inside ShowModal acts on it. A
    // user without update rights still gets the row in edit state; EditaNaTela cancels that on
    // closing.
    SaveObjectsNow = NO_Update;
    EditaNaTela([this] { Altera(); });
}

void TDetailForm::Altera()
{
    MainTable->Edit();
}

void TDetailForm::Cancela()
{
    MainTable->CancelUpdates();
}

void TDetailForm::EditaNaTela(const std::function<void()>& entra)
{
    // Used on both ways out. A row that was posted while the form was open is no longer in insert
    // or edit state, so it is not cancelled here.
    auto leaveNothingPending = [this] {
        if (MainTable && (MainTable->State() == db::TDataSetState::Insert || MainTable->State() == db::TDataSetState::Edit))
            MainTable->Cancel();
    };
    try {
        // If this throws, the form is never shown and the error goes on to the caller after the
        // clean-up.
        entra();
        // Drops the texts of an earlier new row, which would otherwise be compared with this one.
        novoRegistro_.clear();
        // Only a flag is set here, since the show step can still fill in defaults; FormActivate
        // takes the snapshot.
        lembrarNovo_ = MainTable && MainTable->State() == db::TDataSetState::Insert;
        ShowModal();
    } catch (...) {
        leaveNothingPending();
        throw;
    }
    leaveNothingPending();
}

void TDetailForm::FormActivate(QObject*)
{
    // The show step has run: the new row is as the user gets it. Later activations (back from a
    // dialog) must not take the user's changes for the starting point.
    if (lembrarNovo_) {
        lembrarNovo_ = false;
        LembraNovoRegistro();
    }
    if (!SaveObjectsNow) return;
    raise();
    // Only these exact classes: a descendant's own kinds of button stay as they are.
    QList<QObject*> toRecord;
    for (QObject* component : Components()) {
        const QString className = ui::ClassName(component);
        if ((className == QLatin1String("TSpeedButton") && component != B_Sair) ||
            (className == QLatin1String("TMenuItem") && component != Sair1) || className == QLatin1String("TDBGrid"))
            toRecord << component;
    }
    // A control left out of the table could never be given back, and one left enabled would let a
    // view-only user save: such a form is refused before anything changes.
    if (toRecord.size() > qsizetype(SavedObjects.size()) - 1)
        throw db::EDatabaseError(QStringLiteral("A tela %1 tem mais de %2 botões, itens de menu e grades e não pode ser aberta somente "
                                                "para consulta. Informe o suporte do sistema.")
                                     .arg(objectName())
                                     .arg(SavedObjects.size() - 1));

    // Entry 0 stands for the form itself and keeps its show handler; the controls start at entry
    // 1. That is why the limit above is the table size minus one.
    SavedObjects[0] = TSavedObject{};
    SavedObjects[0].SavedObject = this;
    SavedObjects[0].OnShow = std::move(OnShow);
    // Moving a handler out does not promise to leave it empty, and AlteraRegistro tests OnShow for
    // emptiness to decide whether to put it back.
    OnShow = nullptr;
    SavedObjectsCount = 1;
    for (QObject* component : toRecord) {
        TSavedObject& entry = SavedObjects[size_t(SavedObjectsCount++)];
        entry = TSavedObject{};
        entry.SavedObject = component;
        entry.SavedClass = ui::ClassName(component);
        // The grid is tested before the general widget case, which would disable it; read-only, it
        // can still be scrolled and browsed.
        if (auto* grid = qobject_cast<ui::TDBGrid*>(component)) {
            entry.ReadOnly = grid->ReadOnly();
            grid->SetReadOnly(true);
        } else if (auto* button = qobject_cast<QWidget*>(component)) {
            // Its own state, not the one it takes from a disabled panel around it.
            entry.Enabled = !button->testAttribute(Qt::WA_ForceDisabled);
            button->setEnabled(false);
        } else if (auto* item = qobject_cast<QAction*>(component)) {
            entry.Enabled = item->isEnabled();
            item->setEnabled(false);
        }
    }
    // Nothing typed could be saved: the data-aware controls take no input at all.
    SomenteLeitura(true);
    // Makes the switch happen once: a later activation would record the controls as already
    // disabled. When the form is refused above, the flag stays set, so another activation is
    // refused as well.
    SaveObjectsNow = false;
}

void TDetailForm::SomenteLeitura(bool somenteLeitura)
{
    // Of gives null for a widget that is not data-aware, and such widgets are passed over. The
    // cast relies on the isWidgetType test before it.
    for (QObject* component : Components())
        if (component->isWidgetType())
            if (ui::TDBControl* control = ui::TDBControl::Of(static_cast<QWidget*>(component))) control->SetReadOnly(somenteLeitura);
}

void TDetailForm::RestauraObjetos()
{
    // The count includes entry 0: with three controls recorded it is 4, and the controls are
    // entries 1 to 3.
    for (int i = 0; i < SavedObjectsCount; ++i) {
        TSavedObject& entry = SavedObjects[size_t(i)];
        if (i == 0) {
            // Copied, not moved, so entry 0 still holds the handler for AlteraRegistro.
            OnShow = entry.OnShow;
            continue;
        }
        if (auto* grid = qobject_cast<ui::TDBGrid*>(entry.SavedObject)) grid->SetReadOnly(entry.ReadOnly);
        else if (auto* button = qobject_cast<QWidget*>(entry.SavedObject)) button->setEnabled(entry.Enabled);
        else if (auto* item = qobject_cast<QAction*>(entry.SavedObject)) item->setEnabled(entry.Enabled);
    }
    // A count of zero means no view-only display is waiting to be undone, so the read-only
    // settings stay untouched. Resetting the count makes a second call do nothing.
    if (SavedObjectsCount > 0) SomenteLeitura(false);
    SavedObjectsCount = 0;
}

void TDetailForm::AplicaNaTransacao(const std::function<void()>& change, bool deleting, const std::function<void()>& undo)
{
    // An error in any step below leaves the block before Commit, and the guard's clean-up then
    // rolls back and runs `undo`.
    db::TransactionGuard transaction(*MainTable, undo);
    change();
    MainTable->ApplyUpdates();
    // Called after the updates are applied, so it can work with the changed rows in the same
    // transaction; an error it raises undoes the save too.
    if (OnCommit) OnCommit(deleting);
    transaction.Commit();
}

void TDetailForm::GravaTextoDigitado()
{
    // Throws here, before anything is saved, when the text does not fit the field.
    if (ui::TDBControl* control = ui::TDBControl::Of(ActiveControl())) control->UpdateRecord();
}

namespace {
QStringList textosDoRegistro(db::TQuery& dataset)
{
    // One text per field, in field order, so two lists from the same dataset can be compared
    // position by position.
    QStringList textos;
    for (int i = 0; i < dataset.FieldCount(); ++i) textos << db::variantToText(dataset.Fields(i).AsVariant());
    return textos;
}
}  // namespace

void TDetailForm::LembraNovoRegistro()
{
    // Outside insert state the list is emptied, which RegistroAlterado takes as nothing
    // remembered.
    novoRegistro_ = MainTable && MainTable->State() == db::TDataSetState::Insert ? textosDoRegistro(*MainTable) : QStringList();
}

bool TDetailForm::RegistroAlterado() const
{
    if (MainTable->UpdatesPending()) return true;
    // The size test rejects a snapshot that was never taken: an empty list against 9 fields falls
    // through to RegistroModificado. With a snapshot the texts decide, so a default that was
    // changed and then typed back counts as unchanged.
    if (MainTable->State() == db::TDataSetState::Insert && novoRegistro_.size() == MainTable->FieldCount())
        return textosDoRegistro(*MainTable) != novoRegistro_;
    return RegistroModificado(MainTable);
}

void TDetailForm::NovoUmaVez(const std::function<void()>& passo)
{
    // The earlier states are kept rather than assuming both were enabled, so a button or item that
    // was disabled before stays so. Whatever the step itself sets on these two is replaced by them
    // afterwards.
    const bool botao = B_Novo->isEnabled();
    const bool item = Novo1->isEnabled();
    B_Novo->setEnabled(false);
    Novo1->setEnabled(false);
    const auto devolve = [&] {
        B_Novo->setEnabled(botao);
        Novo1->setEnabled(item);
    };
    try {
        passo();
    } catch (...) {
        // The error's window takes the input that came meanwhile.
        devolve();
        throw;
    }
    // Clicks that came while the step ran find the button disabled and go.
    ui::Application().ProcessMessages();
    // Must come after the queued input is processed; enabled earlier, the button would accept the
    // waiting clicks.
    devolve();
}

// Qt reports the second press of a double click as MouseButtonDblClick, which a widget handles as
// an ordinary press by default. Returning true keeps it from the button; other events go on to the
// base class.
bool TDetailForm::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on "Novo" is one click: its second press would save the blank new row.
    if (watched == B_Novo && event->type() == QEvent::MouseButtonDblClick) return true;
    return ui::TForm::eventFilter(watched, event);
}

bool TDetailForm::PodeReceberFoco(const QWidget* control)
{
    // isVisibleTo checks visibility relative to the window, so a control on a form not yet shown
    // can pass, while one on a hidden page cannot. A null control gives false.
    return control && control->isEnabled() && control->isVisibleTo(control->window()) && control->focusPolicy() != Qt::NoFocus;
}

void TDetailForm::FormKeyPress(QObject* Sender, QChar& Key)
{
    if (Key != u'\r') return;
    if (qobject_cast<QPlainTextEdit*>(Sender)) return;   // a new line in a memo
    Key = QChar();
    if (auto* grid = qobject_cast<ui::TDBGrid*>(Sender)) {
        const int columns = int(grid->Columns().size());
        // Steps to the next column and from the last back to the first: with 4 columns, index 3
        // gives (3 + 1) % 4 = 0. Without columns the modulo would divide by zero.
        if (columns > 0) grid->SetSelectedIndex((grid->SelectedIndex() + 1) % columns);
        return;
    }
    SelectNext(ActiveControl(), true);
}

void TDetailForm::B_SairClick(QObject*)
{
    Close();
}

// A menu item does what its button does, and nothing while the button is disabled.
void TDetailForm::Novo1Click(QObject*)
{
    if (B_Novo->isEnabled()) B_Novo->Click();
}

void TDetailForm::Grava1Click(QObject*)
{
    if (B_Grava->isEnabled()) B_Grava->Click();
}

void TDetailForm::Sair1Click(QObject*)
{
    // Needs no test of its own like the two above: the view-only switch leaves B_Sair and Sair1
    // out of the controls it disables.
    B_Sair->Click();
}

QString TDetailForm::TextoDoTradutor(const ui::TsiLang* siLang, const QString& id, const QString& portuguese)
{
    return siLang ? siLang->GetText(id) : portuguese;
}

void TDetailForm::SaiDoControle(QWidget* control, ui::TNotifyEvent* onExit)
{
    ui::TNotifyEvent handler;
    // Swapping leaves the control without a handler, so the loss of focus below cannot run it; it
    // is then called by hand, once. A null `onExit` means there is no handler to detach.
    if (onExit) std::swap(handler, *onExit);
    auto restore = [&] {
        // The handler goes back before the focus does, so the control is complete again when the
        // user returns to it.
        if (onExit) *onExit = handler;
        if (PodeReceberFoco(control)) control->setFocus(Qt::OtherFocusReason);
    };
    try {
        // Written while the control still has the focus, since GravaTextoDigitado works on the
        // active control. Text that does not fit the field throws here, before the exit handler
        // runs.
        GravaTextoDigitado();
        SetActiveControl(nullptr);
        if (handler) handler(control);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Returns the address of the control's own handler, not a copy, because SaiDoControle empties and
// refills it in place. The pointer is good only as long as the control exists.
ui::TNotifyEvent* TDetailForm::ExitHandlerOfEditBox(QWidget* control)
{
    if (auto* edit = qobject_cast<ui::TDBEdit*>(control)) return &edit->OnExit;
    if (auto* number = qobject_cast<ui::TDBNumEdit*>(control)) return &number->OnExit;
    return nullptr;
}

ui::TsiLang* TDetailForm::CriaTradutor(const QString& name, const QStringList& hintNovo, const QStringList& hintGrava,
                                       const QStringList& hintSair)
{
    if (!DataModule_Library) return nullptr;
    using L = ui::TsiLang;
    // The names must match those given to the buttons and menu items in buildToolbar. IDS_0 and
    // IDS_1 belong to no control; they are texts to be fetched by id, as TextoDoTradutor does.
    return new ui::TsiLang(
        this, name, DataModule_Library->siLangDispatcher_Main,
        {{"B_Novo", L::Caption, {"&Novo", "&Nuevo", "&New"}},
         {"B_Grava", L::Caption, {"&Grava", "&Graba", "&Save"}},
         {"B_Sair", L::Caption, {"&Sair", "&Salir", "E&xit"}},
         {"B_Novo", L::Hint, hintNovo},
         {"B_Grava", L::Hint, hintGrava},
         {"B_Sair", L::Hint, hintSair},
         {"Novo1", L::Caption, {"&Novo", "&Nuevo", "&New"}},
         {"Grava1", L::Caption, {"&Grava", "&Graba", "&Save"}},
         {"Sair1", L::Caption, {"&Sair", "&Salir", "E&xit"}},
         {"Adiciona1", L::Caption, {"&Adiciona", "&Añade", "&Adds"}},
         {"Modifica1", L::Caption, {"&Modifica", "&Modifica", "&Change"}},
         {"Exclui1", L::Caption, {"&Exclui", "&Borra", "&Delete"}}},
        {{"IDS_0", {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"}},
         {"IDS_1", {"Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?", "Do you save record?"}}});
}
