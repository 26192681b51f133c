/*
 * Sets up the shared search dialog with its own operators and texts, and wraps the caller's
 * statement before showing it. variant2 gives the base class its names and captions, buildControls
 * ties the remaining events, and both forms of Open end in the OpenLines of PesquisaDialog.
 */
#include "search/C_PesquisaGlobal2.h"

#include "forms/ListQuery.h"
#include "resources/Glyphs.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/grid/TDBGrid.h"

#include <QFrame>
#include <QLineEdit>

ui::OnDemandForm<TF_PesquisaGlobal2> F_PesquisaGlobal2;

namespace {
PesquisaDialog::Variant variant2()
{
    const QStringList same{"=", "<", "<=", ">", ">=", "<>"};
    PesquisaDialog::Variant v;
    v.name = QStringLiteral("F_PesquisaGlobal2");
    // The order is part of the interface, because callers give DefaultOperator as a position from
    // 1: 1 is Contendo, 3 is Finalizado, and "=" follows as 4.
    v.operators = {{"Contendo", {"Contendo", "Contiene", "Contains"}},
                   {"Iniciado", {"Iniciado", "Empieza con", "Starts with"}},
                   {"Finalizado", {"Finalizado", "Termina con", "Ends with"}}};
    for (const QString& op : same) v.operators.push_back({op, {op, op, op}});
    v.searchButton = QStringLiteral("B_Pesquisa");
    v.searchCaption = {"&Pesquisar", "&Buscar", "&Search"};
    v.searchHint = {"Pesquisa o valor na coluna escolhida", "Busca el valor en la columna elegida", "Searches the chosen column for the value"};
    v.pesquisar1Caption = {"&Pesquisar", "&Buscar", "&Search"};
    v.localizar1Caption = {"&Localizar", "&Localizar", "&Find"};
    return v;
}
}  // namespace

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QObject* owner, ui::TBuild when) : PesquisaDialog(owner, variant2(), when)
{
    Build(when, [this] { buildControls(); });
}

void TF_PesquisaGlobal2::buildControls()
{
    // Another name for the button of the base class, not a second button.
    B_Pesquisa = SearchButton;
    // Enter anywhere in the search panel searches.
    PopupMenu2->Attach(Panel1);
    OnShow = [this](QObject* sender) { FormShow(sender); };
    Glyphs::Apply(this);
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style)
{
    return Open(SQL, {}, ResultField, DefaultField, DefaultOperator, Style);
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, const Parametros& Params, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    // As an inline view the statement keeps its own clauses, and conditions or an order can be put
    // around it.
    return OpenLines(StatementBuilder::WrapAsInlineView(SQL), Params, ResultField, DefaultField, DefaultOperator, Style);
}

void TF_PesquisaGlobal2::FormShow(QObject*)
{
    // Asks whether the panel would show along with the form. isVisible would be false as long as
    // the form itself is not on screen, whatever the style.
    if (Panel1->isVisibleTo(this)) Word_Search->setFocus(Qt::OtherFocusReason);
    else DBGrid1->setFocus(Qt::OtherFocusReason);
}
