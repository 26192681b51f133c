/*
 * Shows a list of records in a grid with a toolbar and a matching popup menu, and lets the user
 * order, search, filter and print it. The descendant supplies MainTable and may supply Grid;
 * FormShow then keeps the starting statement, reads the permissions, restores the grid's settings
 * and opens the query, in that order. Filters are built again from that starting statement, with
 * the last criterion, order and extra condition remembered between runs. A title click rewrites
 * the statement of the query behind the grid, and the order is handed on to the next filter.
 * AtualizaValueFields refreshes a single row without reopening the list.
 */
#include "C_EntryGrid2.h"

#include "forms/C_FiltroGlobal.h"
#include "forms/IncrementalSearch.h"
#include "forms/ListOrdering.h"
#include "forms/ListQuery.h"
#include "forms/ListSettings.h"
#include "forms/ListStatusLine.h"
#include "forms/StatementBuilder.h"
#include "forms/U_Listagem.h"

#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"
#include "host/RotinasBanco.h"
#include "host/Traducao.h"
#include "host/U_Datamodule_Library.h"
#include "host/UsuarioDaSessao.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TCursorGuard.h"
#include "ui/grid/TDBGrid.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TToolBar.h"
#include "ui/forms/TToolBarPanel.h"
#include "ui/languages/TsiLang.h"
#include "ui/languages/TsiLangDispatcher.h"
#include "report/Preview.h"

#include <QLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Orders the query by the column (wrapping its statement once as a sub-select) and opens it again;
// returns the quoted name. The statement is read from the query's lines: whoever set the query up
// may have written them.
QString orderBy(db::TQuery* query, const QString& fieldName, bool alternating)
{
    namespace sb = StatementBuilder;
    ui::TCursorGuard hourglass;
    sb::ListQuery list = sb::ListQuery::Parse(query->SQL().Lines());
    // Alternating asks the parsed statement which direction follows for this column, so the state
    // lives in the SQL itself and not in the form. Otherwise the order carries no direction mark,
    // and repeated calls give the same order.
    list.OrderByColumn(fieldName, alternating ? list.NextDirection(fieldName) : sb::ListOrder::Direction::Unmarked);
    // The same columns as shown: the engine sorts only for the first page until the user reads past it.
    QStringList columns;
    for (int i = 0; i < query->FieldCount(); ++i) columns << query->Fields(i).FieldName();
    query->SQL().SetLines(sb::Render(list).Lines());
    query->OpenFirstPageLimited(columns);
    return sb::QuotedName(fieldName);
}

db::TQuery* queryOf(ui::TDBGrid* grid)
{
    // Null when the grid, its data source or the data set is absent; the callers take that as
    // nothing to order.
    return grid && grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
}

}  // namespace

TF_EntryGrid2::TF_EntryGrid2(QObject* owner, const QString& name) : ui::TForm(owner, name)
{
    setWindowTitle(QStringLiteral("F_EntryGrid2"));
    resize(630, 341);
    KeyPreview = true;

    // Comes first because the toolbar below is taken from Panel_ToolBar, which this call sets up.
    clientArea_ = ui::LayOutUnderToolBar(this, Panel_ToolBar);

    ToolBar1 = Panel_ToolBar->ToolBar();
    B_Novo = ToolBar1->AddButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"));
    B_Altera = ToolBar1->AddButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"), QStringLiteral("Altera o registro corrente"));
    B_Exclui = ToolBar1->AddButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"), QStringLiteral("Exclui o registro corrente"));
    ToolButton5 = ToolBar1->AddDivider(QStringLiteral("ToolButton5"));
    B_Filtro = ToolBar1->AddButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), QStringLiteral("Filtra os dados"));
    B_Print = ToolBar1->AddButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"), QStringLiteral("Imprime relatório de conferência"));
    ToolButton6 = ToolBar1->AddDivider(QStringLiteral("ToolButton6"));
    B_Sair = ToolBar1->AddButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));

    B_Altera->OnClick = [this](QObject* sender) { B_AlteraClick(sender); };
    B_Exclui->OnClick = [this](QObject* sender) { B_ExcluiClick(sender); };
    B_Print->OnClick = [this](QObject* sender) { B_PrintClick(sender); };
    B_Sair->OnClick = [this](QObject* sender) { B_SairClick(sender); };
    B_Filtro->OnClick = [this](QObject* sender) { B_FiltroClick(sender); };

    PopupMenu1 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->Add(QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Altera1 = PopupMenu1->Add(QStringLiteral("Altera1"), QStringLiteral("&Altera"), QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = PopupMenu1->Add(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    PopupMenu1->AddSeparator(QStringLiteral("N1"));
    Filtro1 = PopupMenu1->Add(QStringLiteral("Filtro1"), QStringLiteral("&Filtro"), QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1 = PopupMenu1->Add(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->AddSeparator(QStringLiteral("N2"));
    Sair1 = PopupMenu1->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::ALT | Qt::Key_F4));
    PopupMenu1->AddSeparator(QStringLiteral("N3"));
    Permisses1 = PopupMenu1->Add(QStringLiteral("Permisses1"), QStringLiteral("Permissões"));
    // The menu items click the buttons instead of calling the handlers, so a handler that a
    // descendant puts on a button also serves the menu and its shortcut.
    Novo1->OnClick = [this](QObject*) { B_Novo->Click(); };
    Altera1->OnClick = [this](QObject*) { B_Altera->Click(); };
    Exclui1->OnClick = [this](QObject*) { B_Exclui->Click(); };
    Filtro1->OnClick = [this](QObject*) { B_Filtro->Click(); };
    Imprime1->OnClick = [this](QObject*) { B_Print->Click(); };
    Sair1->OnClick = [this](QObject*) { B_Sair->Click(); };
    Permisses1->OnClick = [this](QObject* sender) { Permisses1Click(sender); };
    SetPopupMenu(PopupMenu1);

    OnShow = [this](QObject* sender) { FormShow(sender); };
    OnKeyPress = [this](QObject* sender, QChar& key) { FormKeyPress(sender, key); };

    // B_Altera's caption depends on the permissions read at show: the descendant's translator
    // cannot hold it, this one gives both in the active language.
    ui::TsiLangDispatcher* dispatcher = DataModule_Library ? DataModule_Library->siLangDispatcher_Main : nullptr;
    siLang_F_EntryGrid2 = new ui::TsiLang(this, QStringLiteral("siLang_F_EntryGrid2"), dispatcher, {},
                                          {{"IDS_Altera", {"&Altera", "&Modifica", "&Change"}},
                                           {"IDS_Visualiza", {"&Visualiza", "&Visualiza", "&View"}},
                                           {"IDS_Permissoes",
                                            {"Permissões de %1 nesta tela:\n\nIncluir: %2\nAlterar: %3\nExcluir: %4",
                                             "Permisos de %1 en esta pantalla:\n\nIncluir: %2\nModificar: %3\nBorrar: %4",
                                             "Permissions of %1 on this screen:\n\nInsert: %2\nChange: %3\nDelete: %4"}},
                                           {"IDS_Sim", {"Sim", "Sí", "Yes"}},
                                           {"IDS_Nao", {"Não", "No", "No"}}});
    // The caption is set by code, so it has to be set again when the language changes. With this
    // form as the context object, the connection ends when the form is destroyed.
    if (dispatcher) connect(dispatcher, &ui::TsiLangDispatcher::languageChanged, this, [this] { ShowAlteraCaption(); });
}

TF_EntryGrid2::~TF_EntryGrid2()
{
    if (MainTable) MainTable->Close();
}

void TF_EntryGrid2::FormShow(QObject*)
{
    // A descendant may name another query to be filtered; by default it is the main one, which
    // must be set before the form is shown.
    if (!MainTableFiltro) MainTableFiltro = MainTable;
    // Taken at each show from the statement the query holds at that moment. Filters and
    // AtualizaValueFields build on this text, so a new filter replaces the former one instead of
    // nesting in it.
    SQL_INICIAL_Filtro = MainTableFiltro->SQL().Text();
    // Lets the window handle its pending messages, painting among them, before the queries below
    // keep the thread busy.
    ui::Application().ProcessMessages();
    {
        db::TQuery permissions(this, QStringLiteral("Q_Permissoes"));
        // NVL turns a missing setting into 0, and only 1 denies: a null NO_INSERT gives 0,
        // NO_Insert becomes false and B_Novo stays enabled.
        permissions.SQL().Add(QStringLiteral("SELECT NVL(kelba.pkg_kelba.get_NO_INSERT,0) NO_INSERT, NVL(kelba.pkg_kelba.get_NO_UPDATE,0) "
                                             "NO_UPDATE, NVL(kelba.pkg_kelba.get_NO_DELETE,0) NO_DELETE from DUAL"));
        permissions.Open();
        NO_Insert = permissions.FieldByName(QStringLiteral("NO_INSERT")).AsFloat() == 1;
        NO_Update = permissions.FieldByName(QStringLiteral("NO_UPDATE")).AsFloat() == 1;
        NO_Delete = permissions.FieldByName(QStringLiteral("NO_DELETE")).AsFloat() == 1;
    }
    // Read before prepareGrid, which restores the grid settings kept for this user.
    usuario_ = UsuarioDaSessao();
    B_Novo->setEnabled(!NO_Insert);
    B_Exclui->setEnabled(!NO_Delete);
    // NO_Update does not disable B_Altera as the other two flags do their buttons; it only turns
    // the caption into the one for viewing.
    ShowAlteraCaption();
    // The menu items copy the buttons' state, so these lines must follow the ones that enable or
    // disable the buttons.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    prepareGrid();
    MainTable->Open();
    // Done after the open, and again after every later reopening in this form, so that the titles
    // show the order of the statement in use.
    ListOrdering::ShowOn(Grid);
}

void TF_EntryGrid2::prepareGrid()
{
    if (!Grid) return;
    // The form may be shown many times; the status line and the search handler are made only the
    // first time.
    if (!StatusLine) {
        StatusLine = new ListStatusLine(Grid->parentWidget(), Grid);
        if (QLayout* below = Grid->parentWidget()->layout()) below->addWidget(StatusLine);
        Grid->OnIncrementalSearch = [this](const QString& typed) {
            // The search gets the title click as its way to order by a column, so ordering from a
            // search is remembered for the next filter just as a click is.
            IncrementalSearch::Search(Grid, typed, [this](const ui::TColumn& column) { OnCliqueTitulo(Grid, column); });
        };
    }
    ListSettings::Restore(this, Grid, usuario_);
    // Set only after the settings were restored, so that hideEvent cannot save a layout that was
    // never loaded. It also stays false for a form without a grid.
    shown_ = true;
}

void TF_EntryGrid2::hideEvent(QHideEvent* event)
{
    if (shown_) ListSettings::Save(this, Grid, usuario_);
    ui::TForm::hideEvent(event);
}

void TF_EntryGrid2::Permisses1Click(QObject*)
{
    // The flags say what is denied, so true reads as "Não" and false as "Sim".
    const auto allowed = [this](bool denied) { return siLang_F_EntryGrid2->GetText(denied ? QStringLiteral("IDS_Nao") : QStringLiteral("IDS_Sim")); };
    ui::MessageDlg(siLang_F_EntryGrid2->GetText(QStringLiteral("IDS_Permissoes"))
                       .arg(usuario_.isEmpty() ? QStringLiteral("-") : usuario_, allowed(NO_Insert), allowed(NO_Update), allowed(NO_Delete)),
                   ui::mtInformation, ui::mbOK);
}

void TF_EntryGrid2::ShowAlteraCaption()
{
    // Works from the NO_Update last read, which is why FormShow calls it after the permissions and
    // the language change can call it at any time.
    B_Altera->setText(siLang_F_EntryGrid2->GetText(NO_Update ? QStringLiteral("IDS_Visualiza") : QStringLiteral("IDS_Altera")));
}

void TF_EntryGrid2::FormKeyPress(QObject*, QChar& Key)
{
    if (Key != u'\r') return;
    // Clearing the key marks it as handled, so the focused control does not act on Enter as well.
    Key = QChar();
    // In a data grid Enter moves to the next shown column, from the last back to the first.
    if (auto* grid = qobject_cast<ui::TDBGrid*>(ActiveControl())) {
        const int columns = int(grid->Columns().size());
        for (int step = 1; step <= columns; ++step) {
            // The remainder wraps past the end: with 4 columns and index 3 selected, step 1 gives
            // 0; if column 0 is hidden, step 2 gives 1. The last step comes back to the starting
            // column, so the loop ends even when the others are all hidden, and a grid with no
            // columns never enters it.
            const int next = (grid->SelectedIndex() + step) % columns;
            if (grid->isColumnHidden(next)) continue;
            grid->SetSelectedIndex(next);
            return;
        }
        return;
    }
    // Outside a data grid Enter acts like Tab and moves on to the next control.
    SelectNext(ActiveControl(), true);
}

void TF_EntryGrid2::B_SairClick(QObject*) { Close(); }

void TF_EntryGrid2::B_PrintClick(QObject*)
{
    if (!Grid) return;
    // Released also when building or previewing fails.
    TF_Listagem listagem(&ui::Application());
    listagem.CriaRelatorio(Grid);
    listagem.QRLabel1->Caption = Traduzido(QStringLiteral("Listagem "), QStringLiteral("Listado "), QStringLiteral("Listing ")) + windowTitle();
    // The preview's window and the PDF it saves are named after the listing too.
    listagem.ReportTitle = listagem.QRLabel1->Caption;
    report::Preview(listagem, this);
}
void TF_EntryGrid2::B_FiltroClick(QObject*)
{
    // The extra condition last set through AplicaFiltro stays in force while the user changes the
    // criterion.
    filtra(ULTIMA_CONDICAO_EXTRA, false);
}

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao)
{
    filtra(Condicao, true);
}

void TF_EntryGrid2::filtra(const QString& condicao, bool oculto)
{
    // Null until the first show, unless the descendant has set it; a filter asked for before that
    // does nothing.
    if (!MainTableFiltro) return;
    const QString old = MainTableFiltro->SQL().Text();
    TF_FiltroGlobal filtro(&ui::Application());
    // Starts from the unfiltered statement and puts back the last criterion and order, so the user
    // goes on from the former filter while the SQL is built anew.
    filtro.SQL_MAINTABLE = SQL_INICIAL_Filtro;
    filtro.MemoWhere->setPlainText(ULTIMO_CRITERIO_Filtro);
    filtro.CONDICAO_EXTRA = condicao;
    filtro.SetOrdemCommaText(ULTIMO_ORDER_BY_Filtro);
    const QString statement = filtro.Filtro(MainTableFiltro, oculto);
    if (statement.compare(old, Qt::CaseInsensitive) == 0) return;

    // Remembered only when the statement really changed, to be the starting point of the next
    // filter.
    ULTIMO_CRITERIO_Filtro = filtro.MemoWhere->toPlainText();
    ULTIMO_ORDER_BY_Filtro = filtro.OrdemCommaText();
    // Only AplicaFiltro passes oculto as true, so only a condition set by the program replaces the
    // remembered one.
    if (oculto) ULTIMA_CONDICAO_EXTRA = filtro.CONDICAO_EXTRA;
    ui::TCursorGuard hourglass;
    StatementBuilder::SetStatement(*MainTableFiltro, StatementBuilder::Render(filtro.ResultQuery));
    // It now holds what the user typed: read-only from here on, whatever reopens it.
    MainTableFiltro->ReadOnlyScope = SQL_INICIAL_Filtro;
    MainTableFiltro->Open();
    // The filtered query need not be the one the grid shows; in that case the title marks and the
    // status line have nothing new to tell.
    if (Grid && Grid->DataSource() && Grid->DataSource()->DataSet() == MainTableFiltro) {
        ListOrdering::ShowOn(Grid);
        const StatementBuilder::ListFilter& applied = *filtro.ResultQuery.filter;
        // Only conditions count as a filter: a change of order alone leaves the combination empty
        // and the list marked as unfiltered.
        if (StatusLine) StatusLine->SetFiltered(!StatementBuilder::Combination(applied.criterion, applied.extraCondition).isEmpty());
    }
}

void TF_EntryGrid2::B_AlteraClick(QObject*) {}
void TF_EntryGrid2::B_ExcluiClick(QObject*) {}

void TF_EntryGrid2::OnCliqueTitulo(ui::TDBGrid* Grid, const ui::TColumn& Column)
{
    db::TQuery* query = queryOf(Grid);
    if (!query) return;
    const QString quoted = orderBy(query, Column.FieldName, true);
    ListOrdering::ShowOn(Grid);
    // Kept only when the grid shows the query that filters work on. The next filter then starts
    // with this column as its order; ordering any other grid must not disturb it.
    if (query == MainTableFiltro) ULTIMO_ORDER_BY_Filtro = quoted;
}

// The title click for grids that have no list form behind them: it does not alternate the
// direction and leaves no order for a filter to pick up.
void OrdenaPorColuna(ui::TDBGrid* Grid, const ui::TColumn& Column)
{
    if (db::TQuery* query = queryOf(Grid)) {
        orderBy(query, Column.FieldName, false);
        ListOrdering::ShowOn(Grid);
    }
}

// Reads the current row again by its key and copies the values into MainTable through its cached
// updates, so the grid shows what the database now holds while the position in the list is kept.
// pChaveUnica names the key column, which must exist both in MainTable and in the starting
// statement.
void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica)
{
    db::TUpdateSQL* update = MainTable->UpdateObject;
    const QString modify = update ? update->ModifySQL.Text() : QString();
    struct Restore {
        db::TUpdateSQL* update;
        QString text;
        // The destructor puts the real update statement back on every way out, including the early
        // return for a missing row and an exception from any step below. Left in place, the
        // substitute would swallow the user's next change.
        ~Restore()
        {
            if (update) update->ModifySQL.SetText(text);
        }
    } restore{update, modify};

    db::TQuery fresh(this, QStringLiteral("Q_AtualizaValueFields"));
    // The starting statement becomes a sub-select, so the key condition applies to its result
    // whatever WHERE or ORDER BY it has inside.
    fresh.SQL().Add(QStringLiteral("SELECT * FROM ( ") + SQL_INICIAL_Filtro + QStringLiteral(" )"));
    fresh.SQL().Add(QStringLiteral(" WHERE ") + NomeDeObjeto(pChaveUnica, 0) + QStringLiteral(" = :pChaveUnica"));
    for (int i = 0; i < fresh.Params().Count(); ++i) {
        db::TParam& p = fresh.Params().Items(i);
        if (p.Name().compare(QStringLiteral("pChaveUnica"), Qt::CaseInsensitive) == 0) {
            db::TField& key = MainTable->FieldByName(pChaveUnica);
            p.SetDataType(key.DataType());
            p.SetValue(key.AsVariant());
        } else if (i < MainTable->Params().Count()) {
            // Parameters are paired by position, which holds because the starting statement comes
            // first in the text and the key last. With two parameters in MainTable, fresh has
            // three: 0 and 1 are copied and 2 takes the key.
            p.SetDataType(MainTable->Params().Items(i).DataType());
            p.SetValue(MainTable->Params().Items(i).Value());
        }
    }
    fresh.Open();
    // The row was deleted or no longer meets the starting statement; the copy in the list is left
    // untouched.
    if (fresh.IsEmpty()) return;
    // The values came from the database and need no writing back, yet ApplyUpdates runs the update
    // statement for an edited row. This one sets DUAL's column to itself and stands in until
    // Restore runs.
    if (update) update->ModifySQL.SetText(QStringLiteral("UPDATE DUAL SET DUMMY = DUMMY"));
    MainTable->Edit();
    // Copies by position, so both statements must list their columns in the same order. The
    // shorter list sets the limit: with 12 and 13 fields, the first 12 are copied.
    for (int i = 0; i < fresh.FieldCount() && i < MainTable->FieldCount(); ++i) MainTable->Fields(i).SetAsVariant(fresh.Fields(i).AsVariant());
    MainTable->ApplyUpdates();
    // Clears the cached change after it was applied, so the refreshed row does not count as edited
    // by the user.
    MainTable->CommitUpdates();
}
