/*
 * Runs one modal editor over a row of a query that belongs to another form. A caller enters
 * through the new, delete or view method, which stores the query in MainTable; the buttons and the
 * close handler then work on that same query. Grava and the delete pass their step to
 * AplicaNaTransacao, while Novo inserts directly. Text still in the focused control has to reach
 * the record first, so the button and close handlers run ExecutaOnExit before Grava. CliqueTitulo
 * stands apart: it rewrites the ORDER BY of whatever query feeds the grid it is given.
 */
#include "forms/C_DetailGrid5.h"

#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "host/Permissoes.h"
#include "host/RotinasBanco.h"
#include "resources/Glyphs.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TCursorGuard.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TToolBar.h"
#include "ui/forms/TToolButton.h"
#include "ui/grid/TDBGrid.h"

TF_DetailGrid5::TF_DetailGrid5(QObject* owner, const QString& name, ui::TBuild when)
    : TDetailForm(owner, name,
                  {QSize(65, 26), QStringLiteral("Gravar e inserir um registro"), QStringLiteral("Gravar e fechar a tela"),
                   QStringLiteral("Fechar a janela"), true, QKeySequence(Qt::Key_Return)},
                  when)
{
    Build(when, [this] { buildTemplate(); });
}

void TF_DetailGrid5::buildTemplate()
{
    setWindowTitle(QStringLiteral("F_DetailGrid5"));
    resize(525, 347);
    Template_Separator1 = ToolBar1->findChild<ui::TToolButton*>(QStringLiteral("Template_Separator1"));
    Template_Separator2 = ToolBar1->findChild<ui::TToolButton*>(QStringLiteral("Template_Separator2"));
    B_Novo->OnClick = [this](QObject* sender) { B_NovoClick(sender); };
    B_Grava->OnClick = [this](QObject* sender) { B_GravaClick(sender); };
    OnShow = [this](QObject* sender) { FormShow(sender); };
    OnClose = [this](QObject* sender, ui::TCloseAction& action) { FormClose(sender, action); };
    FormCreate(this);
    siLang_F_DetailGrid5 = CriaTradutor(QStringLiteral("siLang_F_DetailGrid5"),
                                        {"Gravar e inserir um registro", "Grabar e insertar un registro", "Save and insert a record"},
                                        {"Gravar e fechar a tela", "Grabar y cerrar la pantalla", "Save and close the screen"},
                                        {"Fechar a janela", "Cerrar la ventana", "Close the window"});
    Glyphs::Apply(this);
}

void TF_DetailGrid5::FormCreate(QObject*)
{
    OnCommit = [](bool) {};
    // Remembered once, while the form is built, so that each FormShow can put the focus back on
    // the same starting control.
    FirstTabField = ActiveControl();
}

void TF_DetailGrid5::NovoRegistro(db::TQuery* MTable)
{
    MainTable = MTable;
    // Must come before the NO_Insert test, which relies on the permissions just read.
    LePermissoes();
    // Checked here too, not only by the caller's disabled button.
    if (NO_Insert) RecusaSemDireito(TDireito::Incluir);
    RestauraObjetos();
    SaveObjectsNow = false;
    EditaNaTela([this] { Novo(); });
}

void TF_DetailGrid5::Novo()
{
    MainTable->Insert();
}

void TF_DetailGrid5::Grava()
{
    // Does not collect text from the focused control: a caller that saves directly must run
    // ExecutaOnExit first, as the handlers here do.
    AplicaNaTransacao([this] { MainTable->Post(); }, false, [this] { Altera(); });
}

void TF_DetailGrid5::ExecutaOnExit()
{
    if (QWidget* focused = ActiveControl()) SaiDoControle(focused, ExitHandlerOfEditBox(focused));
}

void TF_DetailGrid5::ExcluiRegistro(db::TQuery* MTable, bool Pergunta, int Retorno)
{
    ExigeDireito(TDireito::Excluir);
    // With Pergunta false no box appears and Retorno decides: mrYes goes on to the delete, any
    // other value returns. The right to delete is required before either path.
    const int answer = Pergunta ? ui::MessageDlg(TextoDoTradutor(siLang_F_DetailGrid5, QStringLiteral("IDS_0"),
                                                           QStringLiteral("Deseja excluir registro?")),
                                                 ui::mtConfirmation, ui::mbYesNo)
                                : Retorno;
    if (answer != ui::mrYes) return;
    // Set only after a yes, so a declined delete leaves the form on the table it had.
    MainTable = MTable;
    AplicaNaTransacao([this] { MainTable->Delete(); }, true, [this] { Cancela(); });
}

void TF_DetailGrid5::ConsultaRegistro(db::TQuery* MTable)
{
    MainTable = MTable;
    // Each gets back the state it had: a descendant may have disabled one of them for good.
    const bool novo = B_Novo->isEnabled(), grava = B_Grava->isEnabled(), novo1 = Novo1->isEnabled(), grava1 = Grava1->isEnabled();
    auto restore = [&] {
        B_Grava->setEnabled(grava);
        B_Novo->setEnabled(novo);
        Grava1->setEnabled(grava1);
        Novo1->setEnabled(novo1);
    };
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    try {
        // The buttons are given back on both ways out; without the catch, a failure while the
        // window is open would leave them disabled for the next new or change mode.
        ShowModal();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TF_DetailGrid5::FormShow(QObject*)
{
    if (PodeReceberFoco(FirstTabField)) FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid5::FormClose(QObject*, ui::TCloseAction& Action)
{
    // Runs before RegistroAlterado so that text not yet written to the record counts as a change.
    // The state test keeps a row that is only being viewed away from exit handlers.
    if (MainTable && (MainTable->State() == db::TDataSetState::Insert || MainTable->State() == db::TDataSetState::Edit))
        ExecutaOnExit();
    // A user who may insert but not update is still asked about a new row: closing must not drop
    // what was typed into it. A row only being viewed is never asked about.
    const bool novo = MainTable && MainTable->State() == db::TDataSetState::Insert;
    // With NO_Update set, a row in Insert state goes on to the question, while one in Edit state
    // closes without it.
    if (!MainTable || (NO_Update && !novo) || !MainTable->CachedUpdates) return;
    if (!RegistroAlterado()) return;
    switch (ui::MessageDlg(TextoDoTradutor(siLang_F_DetailGrid5, QStringLiteral("IDS_1"),
                                     QStringLiteral("Dados alterados. Deseja gravar o registro?")),
                           ui::mtConfirmation, ui::mbYesNoCancel)) {
    case ui::mrYes: Grava(); break;   // a failure keeps the form open
    case ui::mrNo: Cancela(); break;
    default: Action = ui::TCloseAction::caNone;
    }
}

void TF_DetailGrid5::B_NovoClick(QObject* Sender)
{
    // "&Novo" inserts a row after saving this one.
    if (NO_Insert) RecusaSemDireito(TDireito::Incluir);
    NovoUmaVez([&] {
        ExecutaOnExit();
        Grava();
        Novo();
        // The window is already open, so OnShow is called by hand to start the new row as a fresh
        // showing would, with the focus on the first field. Going through OnShow rather than
        // FormShow also runs a handler that a descendant has put in its place.
        if (OnShow) OnShow(Sender);
        LembraNovoRegistro();
    });
}

void TF_DetailGrid5::B_GravaClick(QObject*)
{
    ExecutaOnExit();
    Grava();
    // Reached only when the exit handler and the save did not throw, so a failed save leaves the
    // window open with its data.
    Close();
}

void TF_DetailGrid5::CliqueTitulo(ui::TDBGrid* grid, const ui::TColumn& Column)
{
    db::TQuery* query = grid && grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
    if (!query) return;
    ui::TCursorGuard hourglass;
    const QString orderMarker = QStringLiteral("/* Clausula ORDER BY */");
    db::TStrings& sql = query->SQL();
    int k = -1;
    // There is no break, so the last line holding the marker wins.
    for (int i = 0; i < sql.Count(); ++i)
        if (sql[i].contains(orderMarker)) k = i;
    if (k > 0) {
        QStringList lines = sql.Lines();
        lines.erase(lines.begin() + k, lines.end());
        sql.SetLines(lines);
    } else {
        sql.Add(QStringLiteral("/* Clausula WHERE */"));
    }
    sql.Add(orderMarker);
    // The name is quoted to match the column exactly, and a quote inside it is doubled: A"B
    // becomes "A""B".
    sql.Add(QStringLiteral("ORDER BY \"") + QString(Column.FieldName).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
            QLatin1Char('"'));
    query->Open();
}
