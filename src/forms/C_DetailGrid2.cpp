#include "forms/C_DetailGrid2.h"

#include "db/TQuery.h"
#include "host/Permissoes.h"
#include "host/RotinasBanco.h"
#include "resources/Glyphs.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TSpeedButton.h"

TF_DetailGrid2::TF_DetailGrid2(QObject* owner, const QString& name, ui::TBuild when)
    : TDetailForm(owner, name,
                  {QSize(76, 26), QStringLiteral("Grava e insere um novo registro"), QStringLiteral("Grava e fecha a tela"),
                   QStringLiteral("Fechar a tela"), false, QKeySequence(Qt::ALT | Qt::Key_Return)},
                  when)
{
    Build(when, [this] { buildTemplate(); });
}

void TF_DetailGrid2::buildTemplate()
{
    setWindowTitle(QStringLiteral("F_DetailGrid2"));
    resize(535, 245);
    B_Novo->OnClick = [this](QObject* sender) { B_NovoClick(sender); };
    B_Grava->OnClick = [this](QObject* sender) { B_GravaClick(sender); };
    OnShow = [this](QObject* sender) { FormShow(sender); };
    OnClose = [this](QObject* sender, ui::TCloseAction& action) { FormClose(sender, action); };
    FormCreate(this);
    siLang_F_DetailGrid2 = CriaTradutor(
        QStringLiteral("siLang_F_DetailGrid2"),
        {"Grava e insere um novo registro", "Graba e inserta un nuevo registro", "Saves and inserts a new record"},
        {"Grava e fecha a tela", "Graba y cierra la pantalla", "Saves and closes the screen"},
        {"Fechar a tela", "Cerrar la pantalla", "Close the screen"});
    Glyphs::Apply(this);
}

void TF_DetailGrid2::FormCreate(QObject*)
{
    OnCommit = [](bool) {};
    SavedObjectsCount = 0;
}

void TF_DetailGrid2::NovoRegistro(db::TQuery* MTable)
{
    LePermissoes();
    // Checked here too, not only by the caller's disabled button.
    if (NO_Insert) RecusaSemDireito(TDireito::Incluir);
    RestauraObjetos();
    MainTable = MTable;
    SaveObjectsNow = false;
    EditaNaTela([this] { Novo(); });
}

void TF_DetailGrid2::Novo()
{
    MainTable->Insert();
}

void TF_DetailGrid2::Grava()
{
    ExecutaOnExit();
    // Whatever else has the focus (a memo, a date) holds text the record must take first.
    GravaTextoDigitado();
    AplicaNaTransacao([this] { MainTable->Post(); }, false, [this] { Altera(); });
}

void TF_DetailGrid2::ExecutaOnExit()
{
    QWidget* focused = ActiveControl();
    if (ui::TNotifyEvent* onExit = ExitHandlerOfEditBox(focused)) SaiDoControle(focused, onExit);
}

void TF_DetailGrid2::ExcluiRegistro(db::TQuery* MTable)
{
    ExigeDireito(TDireito::Excluir);
    if (ui::MessageDlg(TextoDoTradutor(siLang_F_DetailGrid2, QStringLiteral("IDS_0"), QStringLiteral("Deseja excluir registro?")),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    MainTable = MTable;
    AplicaNaTransacao([this] { MainTable->Delete(); }, true, [this] { Cancela(); });
}

void TF_DetailGrid2::ConsultaRegistro(db::TQuery* MTable)
{
    MainTable = MTable;
    auto enable = [this](bool enabled) {
        B_Grava->setEnabled(enabled);
        B_Novo->setEnabled(enabled);
        Grava1->setEnabled(enabled);
        Novo1->setEnabled(enabled);
    };
    enable(false);
    try {
        ShowModal();
    } catch (...) {
        enable(true);
        throw;
    }
    enable(true);
}

void TF_DetailGrid2::FormShow(QObject*)
{
    if (PodeReceberFoco(FirstTabField)) FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid2::FormClose(QObject*, ui::TCloseAction& Action)
{
    // A user who may insert but not update is still asked about a new row: closing must not drop
    // what was typed into it. A row only being viewed is never asked about.
    const bool novo = MainTable && MainTable->State() == db::TDataSetState::Insert;
    if (!MainTable || (NO_Update && !novo) || !MainTable->CachedUpdates) return;
    // Text still in the focused control counts as a change.
    GravaTextoDigitado();
    if (!RegistroAlterado()) return;
    switch (ui::MessageDlg(TextoDoTradutor(siLang_F_DetailGrid2, QStringLiteral("IDS_1"),
                                     QStringLiteral("Dados alterados. Deseja gravar o registro?")),
                           ui::mtConfirmation, ui::mbYesNoCancel)) {
    case ui::mrYes: Grava(); break;   // a failure keeps the form open
    case ui::mrNo: Cancela(); break;
    default: Action = ui::TCloseAction::caNone;
    }
}

void TF_DetailGrid2::B_NovoClick(QObject* Sender)
{
    // "&Novo" inserts a row after saving this one.
    if (NO_Insert) RecusaSemDireito(TDireito::Incluir);
    NovoUmaVez([&] {
        Grava();
        Novo();
        if (OnShow) OnShow(Sender);
        LembraNovoRegistro();
    });
}

void TF_DetailGrid2::B_GravaClick(QObject*)
{
    Grava();
    Close();
}
