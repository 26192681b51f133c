/*
 * Builds a modal search dialog over one query and returns a field of the row the user accepts.
 * OpenLines loads the statement, shows the form and reads the result; meanwhile Search and
 * DBGrid1TitleClick parse the current statement, replace its condition or its ordering, and open
 * it again. The statement text in Query is thus the shared state, and each of the two keeps what
 * the other put there. Derived dialogs join in through OpenQuery, StyleApplied and Searched, and
 * supply operators and captions through the Variant.
 */
#include "search/PesquisaDialog.h"

#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "forms/IncrementalSearch.h"
#include "forms/ListOrdering.h"
#include "forms/ListStatusLine.h"
#include "forms/ListQuery.h"
#include "forms/StatementBuilder.h"
#include "host/U_Datamodule_Library.h"
#include "ui/forms/TCursorGuard.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/forms/TToolBar.h"
#include "ui/forms/TToolBarPanel.h"
#include "ui/grid/ExportAction.h"
#include "ui/grid/TDBGrid.h"
#include "ui/languages/TsiLang.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

PesquisaDialog::PesquisaDialog(QObject* owner, const Variant& variant, ui::TBuild when)
    : ui::TForm(owner, variant.name), variant_(variant)
{
    // Passes the member and not the constructor's argument, so the step does not depend on an
    // object whose life may end with the call.
    Build(when, [this] { buildControls(variant_); });
}

void PesquisaDialog::buildControls(const Variant& variant)
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(560, 380);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new ui::TToolBarPanel(this);
    layout->addWidget(Panel_ToolBar);
    ui::TToolBar* toolBar = Panel_ToolBar->ToolBar();
    B_OK = toolBar->AddSpeedButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), {});
    B_Cancela = toolBar->AddSpeedButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), {});
    // The first text of each list, Portuguese, is used while building; translate() later finds the
    // controls by their object names.
    SearchButton = toolBar->AddSpeedButton(variant.searchButton, variant.searchCaption.value(0), variant.searchHint.value(0));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(6, 4, 6, 4);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(130);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The items follow the order of variant_.operators, because Search turns the chosen index back
    // into an operator code.
    for (const Operator& o : variant_.operators) ComboBox2->addItem(o.shown.value(0));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, ComboBox2, Word_Search, RadioMaiuscula, RadioMinuscula, RadioIdentico})
        panel->addWidget(w, w == Word_Search ? 1 : 0);
    layout->addWidget(Panel1);

    Query = new db::TQuery(this, QStringLiteral("Query"));
    DataSource1 = new db::TDataSource(this, QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query);
    DBGrid1 = new ui::TDBGrid(this, QStringLiteral("DBGrid1"));
    ui::AddExportAction(DBGrid1);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->OnTitleClick = [this](const ui::TColumn& column) { DBGrid1TitleClick(column); };
    DBGrid1->OnDblClick = [this](QObject*) { B_OK->Click(); };
    layout->addWidget(DBGrid1, 1);
    // Tied to this very grid object: a derived dialog that swaps the grid has to replace the
    // status line as well.
    StatusLine = new ListStatusLine(this, DBGrid1);
    layout->addWidget(StatusLine);
    DBGrid1->OnIncrementalSearch = [this](const QString& typed) {
        IncrementalSearch::Search(DBGrid1, typed, [this](const ui::TColumn& column) { DBGrid1TitleClick(column); });
    };

    B_OK->OnClick = [this](QObject* sender) { B_OKClick(sender); };
    B_Cancela->OnClick = [this](QObject* sender) { B_CancelaClick(sender); };
    SearchButton->OnClick = [this](QObject*) { Search(); };

    // The form's menu acts from any control; the second menu claims Enter where the variant hangs it.
    PopupMenu1 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->Add(QStringLiteral("Pesquisar1"), variant.pesquisar1Caption.value(0), QKeySequence(Qt::Key_F3));
    PopupMenu1->AddSeparator(QStringLiteral("N1"));
    OK1 = PopupMenu1->Add(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->Add(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));
    // The menu items click the buttons instead of calling the methods, so a derived dialog that
    // gives a button another handler changes the shortcut with it.
    Pesquisar1->OnClick = [this](QObject*) { SearchButton->Click(); };
    OK1->OnClick = [this](QObject*) { B_OK->Click(); };
    Cancela1->OnClick = [this](QObject*) { B_Cancela->Click(); };
    SetPopupMenu(PopupMenu1);
    PopupMenu2 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->Add(QStringLiteral("Localizar1"), variant.localizar1Caption.value(0), QKeySequence(Qt::Key_Return));
    Localizar1->OnClick = [this](QObject*) {
        // After the search the focus leaves the text box. The next Enter then belongs to OK1 and
        // accepts the current row, so Enter pressed twice searches and chooses.
        SearchButton->Click();
        DBGrid1->setFocus(Qt::OtherFocusReason);
    };
}

QString PesquisaDialog::Predicado(const QString& operador, const QString& valor) const
{
    return StatementBuilder::Predicado(operador, valor);
}

void PesquisaDialog::translate()
{
    // Created once and kept. Without the library's data module nothing is built, the first
    // language is assumed below, and the next opening tries again.
    if (!siLang && DataModule_Library) {
        const QString& button = variant_.searchButton;
        siLang = new ui::TsiLang(
            this, QStringLiteral("siLang_") + objectName(), DataModule_Library->siLangDispatcher_Main,
            {{objectName(), ui::TsiLang::Caption, {"Pesquisa ", "Búsqueda ", "Search "}},
             {"B_OK", ui::TsiLang::Caption, {"&OK", "&Aceptar", "&OK"}},
             {"B_OK", ui::TsiLang::Hint, {"Escolhe o registro corrente", "Elige el registro actual", "Chooses the current record"}},
             {"B_Cancela", ui::TsiLang::Caption, {"&Cancela", "&Cancelar", "&Cancel"}},
             {"B_Cancela", ui::TsiLang::Hint, {"Fecha sem escolher", "Cierra sin elegir", "Closes without choosing"}},
             {button, ui::TsiLang::Caption, variant_.searchCaption},
             {button, ui::TsiLang::Hint, variant_.searchHint},
             {"ComboBox1", ui::TsiLang::Hint, {"Coluna pesquisada", "Columna buscada", "Column searched"}},
             {"ComboBox2", ui::TsiLang::Hint, {"Forma de comparar", "Forma de comparar", "How to compare"}},
             {"Word_Search", ui::TsiLang::Hint, {"Valor procurado", "Valor buscado", "Value searched for"}},
             {"RadioMaiuscula", ui::TsiLang::Caption, {"&Maiúsculas", "&Mayúsculas", "&Upper case"}},
             {"RadioMinuscula", ui::TsiLang::Caption, {"Mi&núsculas", "Mi&núsculas", "&Lower case"}},
             {"RadioIdentico", ui::TsiLang::Caption, {"&Idêntico", "&Idéntico", "&Exact"}},
             {"Pesquisar1", ui::TsiLang::Caption, variant_.pesquisar1Caption},
             {"OK1", ui::TsiLang::Caption, {"OK", "Aceptar", "OK"}},
             {"Cancela1", ui::TsiLang::Caption, {"Cancela", "Cancelar", "Cancel"}},
             {"Localizar1", ui::TsiLang::Caption, variant_.localizar1Caption}});
    }
    // The operators are told apart by position; only what is shown follows the language.
    const int language = siLang ? siLang->ActiveLanguage() : 1;
    // Languages count from 1, the texts from 0. Changing the text leaves the current index, and so
    // the chosen operator, as it was.
    for (int i = 0; i < ComboBox2->count() && i < int(variant_.operators.size()); ++i)
        ComboBox2->setItemText(i, variant_.operators[size_t(i)].shown.value(language - 1));
}

// Runs one complete use of the dialog, from the statement to the value. ResultField, DefaultField
// and DefaultOperator all count from 1. An invalid QVariant comes back when the user cancels or
// accepts an empty list.
QVariant PesquisaDialog::OpenLines(const QStringList& lines, const Parametros& params, int ResultField, int DefaultField,
                                   int DefaultOperator, pgStyle Style)
{
    translate();
    // Closes the query on each way out, exceptions included, and only after the return value has
    // been read from it.
    struct CloseQuery {
        db::TQuery* query;
        ~CloseQuery() { query->Close(); }
    } closeQuery{Query};
    Query->Close();
    Query->SQL().SetLines(lines);
    // The parameters belong to the statement, so they can be given values only once its text is
    // set, and before it is opened.
    for (const Parametro& p : params) Query->ParamByName(p.nome).SetValue(p.valor);
    {
        // The block ends the hourglass before the dialog waits for the user.
        ui::TCursorGuard hourglass;
        OpenQuery();
    }
    ListOrdering::ShowOn(DBGrid1);
    // After the opening, when the fields of this use are known.
    RestoreLayout();
    StatusLine->SetFiltered(false);
    // Any other style hides the panel and the button, and disables Pesquisar1 so that F3 does not
    // search either.
    const bool search = Style == pgWordSearch;
    SearchButton->setVisible(search);
    Panel1->setVisible(search);
    Pesquisar1->setEnabled(search);
    if (search) {
        ComboBox1->clear();
        for (int i = 0; i < Query->FieldCount(); ++i) ComboBox1->addItem(Query->Fields(i).FieldName());
        // A DefaultField of 2 selects index 1, the second field; 0 would give -1, which leaves the
        // combo without a choice.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }
    // Called last before the window appears, so a derived dialog can still change what was set
    // above.
    StyleApplied(Style);
    if (ShowModal() != ui::mrOk || !Query->Active() || Query->IsEmpty()) return {};
    return Query->Fields(ResultField - 1).AsVariant();
}

// Each opening made by this class passes here, the first one as well as those after a search or a
// title click, so an override sees them all.
void PesquisaDialog::OpenQuery()
{
    Query->Open();
}

// Replaces the condition of the previous search instead of adding to it, and keeps the ordering,
// which the parsed statement carries along.
void PesquisaDialog::Search()
{
    ui::TCursorGuard hourglass;
    const int chosen = ComboBox2->currentIndex();
    // An index of -1, with nothing chosen, passes an empty code instead of reading outside the
    // list.
    const QString operador = chosen >= 0 && chosen < int(variant_.operators.size()) ? variant_.operators[size_t(chosen)].code : QString();
    const StatementBuilder::CaseMode mode = RadioMaiuscula->isChecked()   ? StatementBuilder::CaseMode::Upper
                                            : RadioMinuscula->isChecked() ? StatementBuilder::CaseMode::Lower
                                                                          : StatementBuilder::CaseMode::AsStored;
    StatementBuilder::ListQuery search = StatementBuilder::ListQuery::ParseSearched(Query->SQL().Lines());
    search.search = QStringList{StatementBuilder::WhereLine(mode, ComboBox1->currentText(), operador, Word_Search->text())};
    Query->SQL().SetLines(StatementBuilder::Render(search).Lines());
    OpenQuery();
    // A text of spaces alone does not count as a filter.
    StatusLine->SetFiltered(!Word_Search->text().trimmed().isEmpty());
    // Comes last, with the new rows loaded and the status line set, because an override may act on
    // the result.
    Searched();
}

// The search condition stays in the statement and only the order part is replaced. Searched is not
// called, so what a derived dialog does after a search does not happen on a mere change of order.
void PesquisaDialog::DBGrid1TitleClick(const ui::TColumn& Column)
{
    ui::TCursorGuard hourglass;
    StatementBuilder::ListQuery search = StatementBuilder::ListQuery::ParseSearched(Query->SQL().Lines());
    search.order = StatementBuilder::ListOrder::ByColumn(Column.FieldName, StatementBuilder::ListOrder::Direction::Unmarked);
    Query->SQL().SetLines(StatementBuilder::Render(search).Lines());
    OpenQuery();
    ListOrdering::ShowOn(DBGrid1);
}

// Hiding ends both an accepted and a cancelled use, so the layout is kept in either case. It
// happens before ShowModal returns, while the query is still open and the grid still has the
// columns of this use.
void PesquisaDialog::hideEvent(QHideEvent* event)
{
    layout_.Save();
    ui::TForm::hideEvent(event);
}

// Setting the modal result ends ShowModal; the row is read afterwards by the method that opened
// the dialog, not here.
void PesquisaDialog::B_OKClick(QObject*) { SetModalResult(ui::mrOk); }
void PesquisaDialog::B_CancelaClick(QObject*) { SetModalResult(ui::mrCancel); }
