/*
 * Shows the rows of a statement prepared by the caller and hands back the one the user accepts.
 * Open runs the form modally; FormShow runs the query, the search button refills the parameter and
 * runs it again, and a title click rewrites the statement with a new order. On OK the row is
 * copied to Results before the query closes. The statement, ResultField and WordSearch must be set
 * before Open, and the form reads them anew each time it is shown.
 */
#include "search/C_PesquisaGlobal.h"

#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "forms/ListQuery.h"
#include "forms/StatementBuilder.h"
#include "host/U_Datamodule_Library.h"
#include "resources/Glyphs.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TCursorGuard.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/forms/TToolBar.h"
#include "ui/forms/TToolBarPanel.h"
#include "ui/grid/ExportAction.h"
#include "ui/grid/TDBGrid.h"
#include "ui/languages/TsiLang.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

// Shared by the whole library: filled by startUp at load and emptied by LibExit.
ui::OnDemandForm<TF_PesquisaGlobal> F_PesquisaGlobal;

TF_PesquisaGlobal::TF_PesquisaGlobal(QObject* owner, ui::TBuild when) : ui::TForm(owner, QStringLiteral("F_PesquisaGlobal"))
{
    // The controls are made by the callback, at once or later as the caller asks. Until it has
    // run, Query and the control pointers hold no valid value, as the class gives them no initial
    // one.
    Build(when, [this] { buildControls(); });
}

void TF_PesquisaGlobal::buildControls()
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(560, 380);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new ui::TToolBarPanel(this);
    layout->addWidget(Panel_ToolBar);
    ui::TToolBar* toolBar = Panel_ToolBar->ToolBar();
    // The names given to these controls are keys: translate finds its texts by them and
    // Glyphs::Apply its icons. Renaming a control means changing those tables too.
    B_OK = toolBar->AddSpeedButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), {});
    B_Cancela = toolBar->AddSpeedButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), {});
    B_Pesquisa = toolBar->AddSpeedButton(QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), {});

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(6, 4, 6, 4);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    // The three radio buttons exclude one another because they share the parent Panel1. This one
    // is the starting choice, and it stays as the user left it between openings, since FormShow
    // clears only the text.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    panel->addWidget(Label1);
    panel->addWidget(RadioButton1);
    panel->addWidget(RadioButton2);
    panel->addWidget(RadioButton3);
    panel->addWidget(Word_Search, 1);
    layout->addWidget(Panel1);

    Query = new db::TQuery(this, QStringLiteral("Query"));
    DataSource1 = new db::TDataSource(this, QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query);
    DBGrid1 = new ui::TDBGrid(this, QStringLiteral("DBGrid1"));
    ui::AddExportAction(DBGrid1);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->OnTitleClick = [this](const ui::TColumn& column) { DBGrid1TitleClick(column); };
    // Goes through the button, as Enter in the grid does, so that each way of accepting a row ends
    // in the same handler.
    DBGrid1->OnDblClick = [this](QObject*) { B_OK->Click(); };
    layout->addWidget(DBGrid1, 1);

    // The modal result ends ShowModal; Open takes mrOk as a choice and anything else as none.
    B_OK->OnClick = [this](QObject*) { SetModalResult(ui::mrOk); };
    B_Cancela->OnClick = [this](QObject*) { SetModalResult(ui::mrCancel); };
    B_Pesquisa->OnClick = [this](QObject* sender) { B_PesquisaClick(sender); };

    // Its keys act in the grid only.
    PopupMenu1 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->Add(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), QKeySequence(Qt::Key_F3));
    // Enter accepts the row here in the grid, while in Panel1 the same key searches through
    // PopupMenu2.
    OK1 = PopupMenu1->Add(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->Add(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));
    Pesquisar1->OnClick = [this](QObject*) { B_Pesquisa->Click(); };
    OK1->OnClick = [this](QObject*) { B_OK->Click(); };
    Cancela1->OnClick = [this](QObject*) { B_Cancela->Click(); };
    PopupMenu1->Attach(DBGrid1);
    PopupMenu2 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu2"));
    Pesquisar2 = PopupMenu2->Add(QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"), QKeySequence(Qt::Key_Return));
    // After the search the focus moves to the grid, so that a second Enter accepts the current row
    // instead of searching again.
    Pesquisar2->OnClick = [this](QObject*) {
        B_Pesquisa->Click();
        DBGrid1->setFocus(Qt::OtherFocusReason);
    };
    PopupMenu2->Attach(Panel1);

    OnShow = [this](QObject* sender) { FormShow(sender); };
    // Comes after the buttons are made, because it only reaches components that the form already
    // owns.
    Glyphs::Apply(this);
}

// Adds the texts in Portuguese, Spanish and English, in that order within each entry. The texts
// set in buildControls are the Portuguese ones, so the dialog is readable even without this step.
void TF_PesquisaGlobal::translate()
{
    // Done once per form. While there is no data module there is no dispatcher to attach to;
    // siLang then stays null and the next Open tries again.
    if (siLang || !DataModule_Library) return;
    siLang = new ui::TsiLang(
        this, QStringLiteral("siLang_F_PesquisaGlobal"), DataModule_Library->siLangDispatcher_Main,
        {{"F_PesquisaGlobal", ui::TsiLang::Caption, {"Pesquisa ", "Búsqueda ", "Search "}},
         {"B_OK", ui::TsiLang::Caption, {"&OK", "&Aceptar", "&OK"}},
         {"B_OK", ui::TsiLang::Hint, {"Escolhe o registro corrente", "Elige el registro actual", "Chooses the current record"}},
         {"B_Cancela", ui::TsiLang::Caption, {"&Cancela", "&Cancelar", "&Cancel"}},
         {"B_Cancela", ui::TsiLang::Hint, {"Fecha sem escolher", "Cierra sin elegir", "Closes without choosing"}},
         {"B_Pesquisa", ui::TsiLang::Caption, {"&Pesquisar", "&Buscar", "&Search"}},
         {"B_Pesquisa", ui::TsiLang::Hint, {"Pesquisa o texto digitado", "Busca el texto escrito", "Searches for the typed text"}},
         {"Label1", ui::TsiLang::Caption, {"Modo de Pesquisa:", "Modo de Búsqueda:", "Search mode:"}},
         {"Word_Search", ui::TsiLang::Hint, {"Texto procurado", "Texto buscado", "Text searched for"}},
         {"RadioButton1", ui::TsiLang::Caption, {"Conteúdo", "Contenido", "Contents"}},
         {"RadioButton1", ui::TsiLang::Hint,
          {"Considera o conteúdo do campo para executar a pesquisa", "Considera el contenido del campo para realizar la búsqueda",
           "Searches anywhere in the field"}},
         {"RadioButton2", ui::TsiLang::Caption, {"Iniciado por", "Empieza con", "Starts with"}},
         {"RadioButton2", ui::TsiLang::Hint,
          {"Considera o início do campo para executar a pesquisa", "Considera el inicio del campo para realizar la búsqueda",
           "Searches the start of the field"}},
         {"RadioButton3", ui::TsiLang::Caption, {"Finalizado por", "Termina con", "Ends with"}},
         {"RadioButton3", ui::TsiLang::Hint,
          {"Considera o final do campo para executar a pesquisa", "Considera el final del campo para realizar la búsqueda",
           "Searches the end of the field"}},
         {"Pesquisar1", ui::TsiLang::Caption, {"&Pesquisar", "&Buscar", "&Search"}},
         {"OK1", ui::TsiLang::Caption, {"OK", "Aceptar", "OK"}},
         {"Cancela1", ui::TsiLang::Caption, {"Cancela", "Cancelar", "Cancel"}},
         {"Pesquisar2", ui::TsiLang::Caption, {"&Localizar", "&Localizar", "&Find"}}},
        {{"IDS_ErroFiltro", {"Erro no filtro!", "¡Error en el filtro!", "Error in the filter!"}}});
}

// Turns the typed text and the chosen mode into the value of the WordSearch parameter. The query
// must have that parameter, and the new value shows only when the query is run again.
void TF_PesquisaGlobal::setSearchParameter()
{
    // The text is made upper case here, so the statement has to compare it with an upper-case
    // value for lower-case data to match.
    const QString text = Word_Search->text().toUpper().trimmed();
    const QString percent = QStringLiteral("%");
    // For "ab" the modes give "AB%" for the start, "%AB" for the end and "%AB%" for the contents,
    // which is also the case when neither of the other two is checked.
    const QString pattern = RadioButton2->isChecked() ? text + percent : RadioButton3->isChecked() ? percent + text : percent + text + percent;
    Query->ParamByName(QStringLiteral("WordSearch")).SetAsString(pattern);
}

void TF_PesquisaGlobal::FormShow(QObject*)
{
    // Without the search parameter F3 is switched off and the panel hidden, since a search would
    // set a parameter the statement does not take.
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    if (WordSearch) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        // The text was cleared above, so the pattern is "%%" or "%" and the first list is not
        // narrowed by a word from the last use.
        setSearchParameter();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
    ui::TCursorGuard hourglass;
    // Closing first makes the statement run again with the parameter just set.
    Query->Close();
    Query->Open();
    // Comes after the query is open, so that the layout is applied to the grid as it stands for
    // this statement; hideEvent saves it again.
    layout_.Restore(DBGrid1);
}

void TF_PesquisaGlobal::hideEvent(QHideEvent* event)
{
    // Saved before the base class handles the hiding, as the counterpart of the Restore in
    // FormShow.
    layout_.Save();
    ui::TForm::hideEvent(event);
}

// Reached from the button, from F3 in the grid and from Enter in the panel. The parameter is set
// before the query is reopened, or the list would still answer the former text.
void TF_PesquisaGlobal::B_PesquisaClick(QObject*)
{
    ui::TCursorGuard hourglass;
    setSearchParameter();
    Query->Close();
    Query->Open();
}

QVariant TF_PesquisaGlobal::Open()
{
    translate();
    // Closes the query on every way out, exceptions included. It acts after the return value is
    // made, so the row can still be read below.
    struct CloseQuery {
        db::TQuery* query;
        ~CloseQuery() { query->Close(); }
    } closeQuery{Query};
    // Cancelling, a query that is not open and an empty list all give a null value. Results is not
    // touched then and still holds the row accepted before.
    if (ShowModal() != ui::mrOk || !Query->Active() || Query->IsEmpty()) return {};
    QVector<QVariant> row;
    for (int i = 0; i < Query->FieldCount(); ++i) row << Query->Fields(i).AsVariant();
    // Replaced only once the whole row has been read, so an error while reading a field leaves the
    // former row complete.
    Results = row;
    return GetResults(ResultField);
}

QVariant TF_PesquisaGlobal::GetResults(int i) const
{
    // With three values, 1 gives Results[0] and 3 gives Results[2], while 0 and 4 give a null
    // value.
    return i >= 1 && i <= Results.size() ? Results[i - 1] : QVariant();
}

// Orders the list by the clicked column and goes back to the former statement if the new one
// cannot be opened.
void TF_PesquisaGlobal::DBGrid1TitleClick(const ui::TColumn& Column)
{
    ui::TCursorGuard hourglass;
    // A copy taken before the change; the error path below puts it back.
    const QStringList previous = Query->SQL().Lines();
    // The caller's statement, filter included, becomes an inline view ordered from outside: it
    // keeps its own WHERE and ORDER BY whatever words or sub-selects it holds. Parameters keep
    // their values across the change of text.
    namespace sb = StatementBuilder;
    sb::ListQuery search = sb::ListQuery::Parse(previous);
    // Wrapping is for a statement in which no order is found. The text rendered after a click
    // carries one, so a later click changes that order instead of adding another level.
    if (!search.order) search = sb::ListQuery::Parse(sb::WrapAsInlineView(previous.join(QStringLiteral("\r\n"))));
    // NextDirection is worked out from the order in force, before the assignment replaces it.
    search.order = sb::ListOrder::ByColumn(Column.FieldName, search.NextDirection(Column.FieldName));
    Query->SQL().SetLines(sb::Render(search).Lines());
    try {
        Query->Open();
    } catch (const std::exception&) {
        // siLang is null if the texts could not be attached, hence the fixed Portuguese message.
        ui::MessageDlg(siLang ? siLang->GetText(QStringLiteral("IDS_ErroFiltro")) : QStringLiteral("Erro no filtro!"), ui::mtError, ui::mbOK);
        // The former statement is put back and opened so that the user still has a list; Abort
        // then ends the click without a further message.
        Query->SQL().SetLines(previous);
            Query->Open();
        ui::Abort();
    }
}
