/*
 * Sets up the shared search dialog so that a search with a single match accepts it at once, and
 * keeps a ROWID column out of the user's sight. Open wraps the statement and may add an order,
 * then hands it to OpenLines. OpenQuery, StyleApplied and Searched add their steps to those of
 * PesquisaDialog, and Tag carries the style from StyleApplied to FormShow.
 */
#include "search/C_PesquisaGlobal5.h"

#include "db/ControlsDisabled.h"
#include "db/TQuery.h"
#include "forms/ListQuery.h"
#include "forms/StatementBuilder.h"
#include "resources/Glyphs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/grid/TDBGrid.h"

#include <QComboBox>
#include <QLineEdit>

ui::OnDemandForm<TF_PesquisaGlobal5> F_PesquisaGlobal5;

namespace {
// In upper case, because the names compared with it are made upper case first.
const QString kRowid = QStringLiteral("ROWID");

PesquisaDialog::Variant variant5()
{
    const QStringList same{"=", "<", "<=", ">", ">=", "<>"};
    PesquisaDialog::Variant v;
    v.name = QStringLiteral("F_PesquisaGlobal5");
    // Positions count in this order and differ from F_PesquisaGlobal2: DefaultOperator 1 is
    // Iniciado here and Contendo there. From "=" at 4 onwards the two lists agree.
    v.operators = {{"Iniciado", {"Iniciado", "Empieza con", "Starts with"}},
                   {"Finalizado", {"Finalizado", "Termina con", "Ends with"}},
                   {"Contendo", {"Contendo", "Contiene", "Contains"}}};
    for (const QString& op : same) v.operators.push_back({op, {op, op, op}});
    v.searchButton = QStringLiteral("B_Localiza");
    v.searchCaption = {"&Localizar", "&Localizar", "&Find"};
    v.searchHint = {"Localiza um registro", "Localiza un registro", "Finds a record"};
    v.pesquisar1Caption = {"&Localizar", "&Localizar", "&Find"};
    v.localizar1Caption = {"Localizar", "Localizar", "Find"};
    return v;
}
}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QObject* owner, ui::TBuild when) : PesquisaDialog(owner, variant5(), when)
{
    Build(when, [this] { buildControls(); });
}

void TF_PesquisaGlobal5::buildControls()
{
    B_Localiza = SearchButton;
    // The button follows the text; the keys search even while it is disabled.
    B_Localiza->setEnabled(false);
    // Runs only when the text changes, which is why the button is disabled by hand above for the
    // empty edit it starts with.
    connect(Word_Search, &QLineEdit::textChanged, this, [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
    // Enter searches from the edit only; in the other controls of the panel it accepts the row.
    PopupMenu2->Attach(Word_Search);
    OnShow = [this](QObject* sender) { FormShow(sender); };
    Glyphs::Apply(this);
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                                  const QString& OrderField)
{
    return Open(SQL, {}, ResultField, DefaultField, DefaultOperator, Style, OrderField);
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, const Parametros& Params, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    namespace sb = StatementBuilder;
    sb::ListQuery search = sb::ListQuery::Searched({QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")")});
    // The order stands outside the inline view, so OrderField has to name a column of the
    // statement's result. A blank one adds no order.
    if (!OrderField.trimmed().isEmpty()) search.order = sb::ListOrder::ByColumn(OrderField.trimmed(), sb::ListOrder::Direction::Unmarked);
    return OpenLines(sb::Render(search).Lines(), Params, ResultField, DefaultField, DefaultOperator, Style);
}

void TF_PesquisaGlobal5::OpenQuery()
{
    // The base class opens the query first; the columns examined below are those of the open
    // result. ROWID is hidden and not removed, so the positions a caller counts stay the same.
    PesquisaDialog::OpenQuery();
    const auto& columns = DBGrid1->Columns();
    for (int i = 0; i < int(columns.size()); ++i)
        if (columns[size_t(i)].FieldName.toUpper() == kRowid) DBGrid1->SetColumnVisible(i, false);
}

// Notes the style for FormShow and takes ROWID out of the columns offered for searching. The loop
// runs from the last item to the first, because a removal shifts the items after it.
void TF_PesquisaGlobal5::StyleApplied(pgStyle Style)
{
    Tag = Style == pgWordSearch ? 1 : 0;
    if (Style != pgWordSearch) return;
    // After the preselection, which counts the ROWID column as the caller does.
    for (int i = ComboBox1->count() - 1; i >= 0; --i)
        if (ComboBox1->itemText(i).toUpper() == kRowid) ComboBox1->removeItem(i);
}

// Decides what follows a search: no match leaves the dialog open, one match is accepted, several
// are left to the user.
void TF_PesquisaGlobal5::Searched()
{
    if (Query->IsEmpty()) return;
    bool unica = false;
    {
        // Looking at the second row does not move the grid there and back.
        const db::ControlsDisabled quieto(*Query);
        // Eof after one step tells a single row from several: with one row Next runs past the end,
        // with two it stops on the second. First then returns to the row that B_OK accepts.
        Query->First();
        Query->Next();
        unica = Query->Eof();
        Query->First();
    }
    // Several matches: the user picks, starting on the first.
    if (!unica) ui::Abort();
    // Reached with exactly one row, since Abort leaves the method when there are more.
    B_OK->Click();
}

void TF_PesquisaGlobal5::FormShow(QObject*)
{
    // Tag is 1 for the style pgWordSearch. A preset text is selected whole, so that typing
    // replaces it.
    if (Tag == 1) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}
