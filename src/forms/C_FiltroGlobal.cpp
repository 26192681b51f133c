/*
 * Builds a filtered and ordered version of a list's statement from a condition the user types or
 * assembles with buttons. Filtro takes the list's query, copies its parameters and field names,
 * and then either shows the dialog or, when hidden, goes straight to B_OKClick. The operator
 * buttons append text to MemoWhere, while the second page moves field names between two lists.
 * B_OKClick checks the criterion, opens the resulting statement once on Query1 as a proof and only
 * then stores ResultQuery and ResultCommand. SQL_MAINTABLE, CONDICAO_EXTRA, the memo and the
 * chosen ordering must be in place before Filtro runs.
 */
#include "forms/C_FiltroGlobal.h"

#include "db/Exceptions.h"
#include "db/TQuery.h"
#include "db/TStrings.h"
#include "forms/FilterCriterion.h"
#include "forms/StatementBuilder.h"
#include "host/Traducao.h"
#include "host/U_Datamodule_Library.h"
#include "resources/Glyphs.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TCursorGuard.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/forms/TToolBar.h"
#include "ui/forms/TToolBarPanel.h"
#include "ui/languages/TsiLang.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sb = StatementBuilder;

namespace {

// The mark of a descending field inside the item text itself, as in "NOME desc". B_adicionaClick
// appends it, B_RemoveClick strips it and Filtro looks for it, so the three must keep using the
// same text, leading blank included.
const QString kDesc = QStringLiteral(" desc");

// A sorted list puts each added item in its alphabetical place; an unsorted one keeps the order of
// insertion, which the list of chosen ordering fields depends on.
QListWidget* listBox(QWidget* parent, const QString& name, bool sorted)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSortingEnabled(sorted);
    return list;
}

// The object name must stay equal to the key used for the label in the translation table at the
// end of the constructor.
QLabel* label(QWidget* parent, const QString& name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

QStringList itemsOf(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

}  // namespace

TF_FiltroGlobal::TF_FiltroGlobal(QObject* owner) : ui::TForm(owner, QStringLiteral("F_FiltroGlobal"))
{
    setWindowTitle(QStringLiteral("Filtro"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // The size is fixed, so longer translated captions have to fit in the same space.
    setFixedSize(560, 400);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new ui::TToolBarPanel(this);
    layout->addWidget(Panel_ToolBar);
    B_OK = Panel_ToolBar->ToolBar()->AddSpeedButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Aplica o filtro"));
    B_Cancela = Panel_ToolBar->ToolBar()->AddSpeedButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                                                         QStringLiteral("Fecha sem filtrar"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* pages = new QVBoxLayout;
    pages->setContentsMargins(6, 6, 6, 6);
    pages->addWidget(PageControl1);
    layout->addLayout(pages, 1);

    // Criterion page: the fields at the left, the memo and the operators at the right.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Critério de Seleção"));
    auto* criterion = new QGridLayout(TabSheet1);
    Label1 = label(TabSheet1, QStringLiteral("Label1"), QStringLiteral("Campos disponíveis"));
    ListFieldWhere = listBox(TabSheet1, QStringLiteral("ListFieldWhere"), true);
    ListFieldWhere->setFixedWidth(170);
    Label2 = label(TabSheet1, QStringLiteral("Label2"), QStringLiteral("Critério"));
    SpeedButton1 = new ui::TSpeedButton(TabSheet1, QStringLiteral("SpeedButton1"), QStringLiteral("&Limpar"), QStringLiteral("Apaga o critério"));
    SpeedButton2 = new ui::TSpeedButton(TabSheet1, QStringLiteral("SpeedButton2"), QStringLiteral("&Restaurar"),
                                        QStringLiteral("Volta ao critério de quando a tela abriu"));
    auto* memoTitle = new QHBoxLayout;
    memoTitle->addWidget(Label2, 1);
    memoTitle->addWidget(SpeedButton1);
    memoTitle->addWidget(SpeedButton2);
    MemoWhere = new QPlainTextEdit(TabSheet1);
    MemoWhere->setObjectName(QStringLiteral("MemoWhere"));
    GroupBox1 = new QGroupBox(QStringLiteral("Operadores"), TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* operators = new QGridLayout(GroupBox1);
    operators->setSpacing(2);
    // Takes the member pointer by reference and fills it in, then places the button on a grid six
    // columns wide. Each row adds up to six: six single buttons, three of span 2, and four single
    // ones plus one of span 2.
    auto button = [this, operators](ui::TSpeedButton*& b, const char* name, const QString& caption, const QString& hint, int row, int column,
                                    int span = 1) {
        b = new ui::TSpeedButton(GroupBox1, QString::fromLatin1(name), caption, hint);
        b->setMinimumHeight(24);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        operators->addWidget(b, row, column, 1, span);
    };
    button(SpeedButton3, "SpeedButton3", QStringLiteral("="), QStringLiteral("Igual"), 0, 0);
    button(SpeedButton6, "SpeedButton6", QStringLiteral("<>"), QStringLiteral("Diferente"), 0, 1);
    button(SpeedButton14, "SpeedButton14", QStringLiteral("<"), QStringLiteral("Menor"), 0, 2);
    button(SpeedButton16, "SpeedButton16", QStringLiteral(">"), QStringLiteral("Maior"), 0, 3);
    button(SpeedButton13, "SpeedButton13", QStringLiteral("<="), QStringLiteral("Menor ou Igual"), 0, 4);
    button(SpeedButton15, "SpeedButton15", QStringLiteral(">="), QStringLiteral("Maior ou Igual"), 0, 5);
    button(SpeedButton7, "SpeedButton7", QStringLiteral("Iniciado por"), {}, 1, 0, 2);
    button(SpeedButton11, "SpeedButton11", QStringLiteral("Contendo"), {}, 1, 2, 2);
    button(SpeedButton10, "SpeedButton10", QStringLiteral("Finalizado por"), {}, 1, 4, 2);
    button(SpeedButton9, "SpeedButton9", QStringLiteral("E"), {}, 2, 0);
    button(SpeedButton8, "SpeedButton8", QStringLiteral("OU"), {}, 2, 1);
    button(SpeedButton4, "SpeedButton4", QStringLiteral("("), QStringLiteral("Abre Parênteses"), 2, 2);
    button(SpeedButton5, "SpeedButton5", QStringLiteral(")"), QStringLiteral("Fecha Parênteses"), 2, 3);
    button(SpeedButton12, "SpeedButton12", QStringLiteral("Período"), {}, 2, 4, 2);
    criterion->addWidget(Label1, 0, 0);
    // The field list spans rows 1 and 2, so it stands beside both the memo and the operators.
    criterion->addWidget(ListFieldWhere, 1, 0, 2, 1);
    criterion->addLayout(memoTitle, 0, 1);
    criterion->addWidget(MemoWhere, 1, 1);
    criterion->addWidget(GroupBox1, 2, 1);
    // Row 1 takes the spare height, which goes to the memo and not to the operator buttons.
    criterion->setRowStretch(1, 1);

    // Ordering page: the fields not yet chosen, the buttons, the chosen ones in their order.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Classificação"));
    auto* ordering = new QGridLayout(TabSheet2);
    Label3 = label(TabSheet2, QStringLiteral("Label3"), QStringLiteral("Campos disponíveis"));
    ListFieldOrder = listBox(TabSheet2, QStringLiteral("ListFieldOrder"), true);
    Label4 = label(TabSheet2, QStringLiteral("Label4"), QStringLiteral("Classificar por"));
    // Left unsorted on purpose of meaning: the position of an item is its rank in the ordering,
    // the first one being the main key.
    ListFieldOrderSelect = listBox(TabSheet2, QStringLiteral("ListFieldOrderSelect"), false);
    B_adiciona = new ui::TSpeedButton(TabSheet2, QStringLiteral("B_adiciona"), QStringLiteral("&Adiciona >>"));
    B_Remove = new ui::TSpeedButton(TabSheet2, QStringLiteral("B_Remove"), QStringLiteral("<< &Remove"));
    ckDesc = new QCheckBox(QStringLiteral("Decrescente"), TabSheet2);
    ckDesc->setObjectName(QStringLiteral("ckDesc"));
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(B_adiciona);
    middle->addWidget(B_Remove);
    middle->addWidget(ckDesc);
    middle->addStretch(1);
    ordering->addWidget(Label3, 0, 0);
    ordering->addWidget(ListFieldOrder, 1, 0);
    ordering->addLayout(middle, 1, 1);
    ordering->addWidget(Label4, 0, 2);
    ordering->addWidget(ListFieldOrderSelect, 1, 2);
    ordering->setColumnStretch(0, 1);
    ordering->setColumnStretch(2, 1);

    // A query of the form's own for the proof in B_OKClick, so that trying out a statement leaves
    // the list's query and its current record alone.
    Query1 = new db::TQuery(this, QStringLiteral("Query1"));
    Query1->DatabaseName = QStringLiteral("Data_Base");

    B_OK->OnClick = [this](QObject* sender) { B_OKClick(sender); };
    // Cancelling skips the check and the proof, so a half-written criterion never keeps the dialog
    // open.
    B_Cancela->OnClick = [this](QObject*) { SetModalResult(ui::mrCancel); };
    SpeedButton1->OnClick = [this](QObject*) { MemoWhere->clear(); };
    // StrWhere is read at the click, not here, so this restores the text saved by the latest call
    // of Filtro.
    SpeedButton2->OnClick = [this](QObject*) { MemoWhere->setPlainText(StrWhere); };
    // One row per comparison button: the title of the input box in the three languages, in the
    // order Traduzido takes them, and the SQL operator.
    const struct {
        ui::TSpeedButton* button;
        QStringList title;
        const char* operador;
    } comparisons[] = {{SpeedButton3, {"Valor igual a", "Valor igual a", "Value equal to"}, "="},
                       {SpeedButton6, {"Diferente de", "Diferente de", "Different from"}, "<>"},
                       {SpeedButton14, {"Menor que", "Menor que", "Less than"}, "<"},
                       {SpeedButton16, {"Maior que", "Mayor que", "Greater than"}, ">"},
                       {SpeedButton13, {"Menor ou igual a", "Menor o igual a", "Less than or equal to"}, "<="},
                       {SpeedButton15, {"Maior ou igual a", "Mayor o igual a", "Greater than or equal to"}, ">="}};
    for (const auto& c : comparisons) {
        // Title and operator are copied and captured by value because the handlers outlive both
        // the loop and the local table; a captured reference to c would dangle once the
        // constructor returns. Traduzido runs inside the handler, so the title follows the
        // language in use at the click.
        const QStringList title = c.title;
        const QString operador = QString::fromLatin1(c.operador);
        c.button->OnClick = [this, title, operador](QObject*) { appendPiece(Expressao(Traduzido(title[0], title[1], title[2]), operador)); };
    }
    // The number picks where the percent sign goes in ExpressaoLike: 1 after the value, 2 on both
    // sides, 3 before it.
    SpeedButton7->OnClick = [this](QObject*) { appendPiece(ExpressaoLike(1)); };
    SpeedButton11->OnClick = [this](QObject*) { appendPiece(ExpressaoLike(2)); };
    SpeedButton10->OnClick = [this](QObject*) { appendPiece(ExpressaoLike(3)); };
    // The connectors carry a blank on both sides so that they cannot run into the words next to
    // them, whatever the user has typed at the end of the memo.
    SpeedButton9->OnClick = [this](QObject*) { appendPiece(QStringLiteral(" AND ")); };
    SpeedButton8->OnClick = [this](QObject*) { appendPiece(QStringLiteral(" OR ")); };
    SpeedButton4->OnClick = [this](QObject*) { appendPiece(QStringLiteral(" ( ")); };
    SpeedButton5->OnClick = [this](QObject*) { appendPiece(QStringLiteral(" ) ")); };
    SpeedButton12->OnClick = [this](QObject*) { SpeedButton12Click(); };
    B_adiciona->OnClick = [this](QObject*) { B_adicionaClick(); };
    B_Remove->OnClick = [this](QObject*) { B_RemoveClick(); };
    connect(ListFieldOrder, &QListWidget::itemDoubleClicked, this, [this] { B_adicionaClick(); });
    connect(ListFieldOrderSelect, &QListWidget::itemDoubleClicked, this, [this] { B_RemoveClick(); });

    // Without the library's data module there is no dispatcher to attach to, and the form keeps
    // the Portuguese captions given above. The keys in the table are the object names set earlier;
    // renaming a control means renaming its key too.
    if (DataModule_Library)
        siLang_F_FiltroGlobal = new ui::TsiLang(
            this, QStringLiteral("siLang_F_FiltroGlobal"), DataModule_Library->siLangDispatcher_Main,
            {{"F_FiltroGlobal", ui::TsiLang::Caption, {"Filtro", "Filtro", "Filter"}},
             {"B_OK", ui::TsiLang::Caption, {"&OK", "&Aceptar", "&OK"}},
             {"B_OK", ui::TsiLang::Hint, {"Aplica o filtro", "Aplica el filtro", "Applies the filter"}},
             {"B_Cancela", ui::TsiLang::Caption, {"&Cancela", "&Cancelar", "&Cancel"}},
             {"B_Cancela", ui::TsiLang::Hint, {"Fecha sem filtrar", "Cierra sin filtrar", "Closes without filtering"}},
             {"TabSheet1", ui::TsiLang::Caption, {"Critério de Seleção", "Criterio de Selección", "Selection Criterion"}},
             {"TabSheet2", ui::TsiLang::Caption, {"Classificação", "Ordenación", "Sort Order"}},
             {"Label1", ui::TsiLang::Caption, {"Campos disponíveis", "Campos disponibles", "Available fields"}},
             {"Label2", ui::TsiLang::Caption, {"Critério", "Criterio", "Criterion"}},
             {"Label3", ui::TsiLang::Caption, {"Campos disponíveis", "Campos disponibles", "Available fields"}},
             {"Label4", ui::TsiLang::Caption, {"Classificar por", "Ordenar por", "Sort by"}},
             {"SpeedButton1", ui::TsiLang::Caption, {"&Limpar", "&Limpiar", "C&lear"}},
             {"SpeedButton1", ui::TsiLang::Hint, {"Apaga o critério", "Borra el criterio", "Clears the criterion"}},
             {"SpeedButton2", ui::TsiLang::Caption, {"&Restaurar", "&Restaurar", "&Restore"}},
             {"SpeedButton2", ui::TsiLang::Hint,
              {"Volta ao critério de quando a tela abriu", "Vuelve al criterio de cuando se abrió la pantalla",
               "Goes back to the criterion the screen opened with"}},
             {"GroupBox1", ui::TsiLang::Caption, {"Operadores", "Operadores", "Operators"}},
             {"SpeedButton3", ui::TsiLang::Hint, {"Igual", "Igual", "Equal"}},
             {"SpeedButton6", ui::TsiLang::Hint, {"Diferente", "Diferente", "Different"}},
             {"SpeedButton14", ui::TsiLang::Hint, {"Menor", "Menor", "Less"}},
             {"SpeedButton16", ui::TsiLang::Hint, {"Maior", "Mayor", "Greater"}},
             {"SpeedButton13", ui::TsiLang::Hint, {"Menor ou Igual", "Menor o Igual", "Less or Equal"}},
             {"SpeedButton15", ui::TsiLang::Hint, {"Maior ou Igual", "Mayor o Igual", "Greater or Equal"}},
             {"SpeedButton7", ui::TsiLang::Caption, {"Iniciado por", "Iniciado por", "Starts with"}},
             {"SpeedButton11", ui::TsiLang::Caption, {"Contendo", "Conteniendo", "Contains"}},
             {"SpeedButton10", ui::TsiLang::Caption, {"Finalizado por", "Terminado en", "Ends with"}},
             {"SpeedButton9", ui::TsiLang::Caption, {"E", "Y", "AND"}},
             {"SpeedButton8", ui::TsiLang::Caption, {"OU", "O", "OR"}},
             {"SpeedButton4", ui::TsiLang::Hint, {"Abre Parênteses", "Abre Paréntesis", "Opens a parenthesis"}},
             {"SpeedButton5", ui::TsiLang::Hint, {"Fecha Parênteses", "Cierra Paréntesis", "Closes a parenthesis"}},
             {"SpeedButton12", ui::TsiLang::Caption, {"Período", "Período", "Range"}},
             {"B_adiciona", ui::TsiLang::Caption, {"&Adiciona >>", "&Agrega >>", "&Add >>"}},
             {"B_Remove", ui::TsiLang::Caption, {"<< &Remove", "<< &Quita", "<< &Remove"}},
             {"ckDesc", ui::TsiLang::Caption, {"Decrescente", "Descendente", "Descending"}}});
    Glyphs::Apply(this);
}

// Returns the statement the list should show. The field lists are rebuilt from MainTable on each
// call, while MemoWhere and ListFieldOrderSelect are left as they are, which is how an earlier
// criterion and ordering carry over. MainTable must already have its fields, since both the
// offered names and the check of the criterion come from them.
QString TF_FiltroGlobal::Filtro(db::TQuery* MainTable, bool Oculto)
{
    MTable = MainTable;
    // Emptied first because the same form can be run again, and parameters of an earlier query
    // must not be added to the new ones.
    ParametersValues.clear();
    for (int i = 0; i < MainTable->Params().Count(); ++i) {
        const db::TParam& p = MainTable->Params().Items(i);
        ParametersValues.push_back({p.Value(), p.Name(), p.DataType()});
    }
    ParametersCount = int(ParametersValues.size());

    ListFieldWhere->clear();
    ListFieldOrder->clear();
    // A field already chosen is not offered again, whichever direction it has: with "NOME desc"
    // among the chosen ones, NOME is found through the second test and stays out of
    // ListFieldOrder. It is still offered for the criterion.
    const QStringList chosen = itemsOf(ListFieldOrderSelect);
    for (int i = 0; i < MainTable->FieldCount(); ++i) {
        const QString name = MainTable->Fields(i).FieldName();
        ListFieldWhere->addItem(name);
        if (!chosen.contains(name) && !chosen.contains(name + kDesc)) ListFieldOrder->addItem(name);
    }
    // Saved before the dialog opens, so the restore button has the starting text to go back to.
    StrWhere = MemoWhere->toPlainText();

    // The hidden run takes the same path as the OK button, check and proof included, so its errors
    // also appear as message boxes. It relies on a failure leaving through Abort; otherwise the
    // line after it would return the ResultCommand of an earlier run.
    if (Oculto) {
        B_OKClick(this);
        return ResultCommand;
    }
    // Cancelling hands back the statement MainTable already has, so a caller comparing the two
    // texts sees no change. ResultQuery is not touched then and may still hold an earlier result.
    return ShowModal() == ui::mrOk ? ResultCommand : MainTable->SQL().Text();
}

// The chosen ordering as one string, which SetOrdemCommaText can load again later. The descending
// mark travels along as part of each item.
QString TF_FiltroGlobal::OrdemCommaText() const
{
    db::TStrings items;
    items.SetLines(itemsOf(ListFieldOrderSelect));
    return items.CommaText();
}

// Replaces the chosen fields but does not take them out of ListFieldOrder; Filtro does that when
// it refills the list, so this has to be called before it.
void TF_FiltroGlobal::SetOrdemCommaText(const QString& commaText)
{
    db::TStrings items;
    items.SetCommaText(commaText);
    ListFieldOrderSelect->clear();
    ListFieldOrderSelect->addItems(items.Lines());
}

QString TF_FiltroGlobal::AjustaOrdem(const QString& text) const
{
    return sb::AjustaOrdem(text);
}

// Returns quietly when the criterion is accepted; otherwise it explains the fault in the active
// language and aborts. The names it accepts are the items of ListFieldWhere, so Filtro must have
// filled that list beforehand.
void TF_FiltroGlobal::checkCriterion(const QString& criterion)
{
    const sb::CriterionFault fault = sb::CheckCriterion(criterion, itemsOf(ListFieldWhere));
    const QString what = fault.construct, at = QString::number(fault.position);
    QString reason;
    // There is no default branch: a new kind of fault needs its own case here, or the message
    // would come out with an empty reason.
    switch (fault.kind) {
    case sb::CriterionFault::None: return;
    case sb::CriterionFault::TooLong:
        reason = Traduzido(QStringLiteral("O critério de seleção passa de 64 KB: encurte-o."),
                           QStringLiteral("El criterio de selección pasa de 64 KB: acórtelo."),
                           QStringLiteral("The selection criterion is longer than 64 KB: shorten it."));
        break;
    case sb::CriterionFault::TooDeep:
        // Chained arg calls fill the lowest marker left, so the first one gives %1 the nesting
        // limit and the second gives %2 the position. Swapping them would swap the numbers in the
        // message.
        reason = Traduzido(QStringLiteral("O critério de seleção aninha parênteses, NOT ou funções em mais de %1 níveis (posição %2).")
                               .arg(sb::maxCriterionNesting)
                               .arg(at),
                           QStringLiteral("El criterio de selección anida paréntesis, NOT o funciones en más de %1 niveles (posición %2).")
                               .arg(sb::maxCriterionNesting)
                               .arg(at),
                           QStringLiteral("The selection criterion nests parentheses, NOT or functions more than %1 levels deep (position %2).")
                               .arg(sb::maxCriterionNesting)
                               .arg(at));
        break;
    case sb::CriterionFault::Unclosed:
        // Both texts go into a single arg call, which replaces the markers in one pass. The
        // construct can hold percent signs, and with chained calls a "%2" inside it would be taken
        // for the marker of the position.
        reason = Traduzido(QStringLiteral("O critério de seleção abre %1 na posição %2 e não o fecha.").arg(what, at),
                           QStringLiteral("El criterio de selección abre %1 en la posición %2 y no lo cierra.").arg(what, at),
                           QStringLiteral("The selection criterion opens %1 at position %2 and never closes it.").arg(what, at));
        break;
    case sb::CriterionFault::UnknownName:
        reason = Traduzido(QStringLiteral("O critério de seleção usa %1 (posição %2), que não é um dos campos disponíveis.").arg(what, at),
                           QStringLiteral("El criterio de selección usa %1 (posición %2), que no es uno de los campos disponibles.").arg(what, at),
                           QStringLiteral("The selection criterion uses %1 (position %2), which is none of the available fields.").arg(what, at));
        break;
    case sb::CriterionFault::Function:
        reason = Traduzido(QStringLiteral("O critério de seleção chama a função %1 (posição %2); só aceita %3.")
                               .arg(what, at, sb::CriterionFunctions().join(QStringLiteral(", "))),
                           QStringLiteral("El criterio de selección llama a la función %1 (posición %2); solo acepta %3.")
                               .arg(what, at, sb::CriterionFunctions().join(QStringLiteral(", "))),
                           QStringLiteral("The selection criterion calls the function %1 (position %2); it takes only %3.")
                               .arg(what, at, sb::CriterionFunctions().join(QStringLiteral(", "))));
        break;
    case sb::CriterionFault::Unexpected:
        reason = Traduzido(QStringLiteral("O critério de seleção não aceita %1 na posição %2.").arg(what, at),
                           QStringLiteral("El criterio de selección no acepta %1 en la posición %2.").arg(what, at),
                           QStringLiteral("The selection criterion does not take %1 at position %2.").arg(what, at));
        break;
    case sb::CriterionFault::Incomplete:
        reason = Traduzido(QStringLiteral("O critério de seleção termina antes de completar a condição."),
                           QStringLiteral("El criterio de selección termina antes de completar la condición."),
                           QStringLiteral("The selection criterion ends before its condition is complete."));
        break;
    }
    ui::MessageDlg(Traduzido(QStringLiteral("Erro no filtro!"), QStringLiteral("¡Error en el filtro!"), QStringLiteral("Filter error!")) +
                       QLatin1Char('\n') + reason,
                   ui::mtError, ui::mbOK);
    // B_OKClick gets no result to test, so it depends on Abort not returning here; otherwise the
    // rejected criterion would go on to the database.
    ui::Abort();
}

// Three steps in a fixed order: check the text, run the statement as a proof, publish the result.
// A failure in the first two aborts before SetModalResult, so the dialog stays open with the
// criterion still there to be corrected.
void TF_FiltroGlobal::B_OKClick(QObject*)
{
    const QString criterion = MemoWhere->toPlainText();
    // Comes before anything is built, so that a criterion the check refuses never becomes part of
    // a statement.
    checkCriterion(criterion);
    // With no field chosen the order stays empty and AjustaOrdem is not called.
    const QString order = ListFieldOrderSelect->count() > 0 ? AjustaOrdem(OrdemCommaText().trimmed()) : QString();
    std::vector<sb::BoundValue> parameters;
    // The two structures list their members in a different order: value, name, type in
    // ParameterValue, but name, type, value here.
    for (const ParameterValue& p : ParametersValues) parameters.push_back({p.name, p.dataType, p.value});
    // The user's criterion and the caller's extra condition are passed as separate conditions, not
    // joined as text here. The parameters of the list's query go along, since the base statement
    // may still refer to them.
    const sb::ListQuery filtered = sb::ListQuery::Filtered(SQL_MAINTABLE, {criterion, CONDICAO_EXTRA}, order, std::move(parameters));

    try {
        // Declared inside the try block, so it is already destroyed when a handler below shows its
        // message box.
        ui::TCursorGuard hourglass;
        Query1->Close();
        Query1->ReadOnlyScope = SQL_MAINTABLE;
        // The same ListQuery is rendered twice: as a proof for this run, and in its normal form
        // for ResultCommand further down. Building both from one object keeps what was tested and
        // what is returned from drifting apart.
        sb::SetStatement(*Query1, sb::Render(filtered, sb::Rendering::Proof));
        Query1->Open();
        // No row is read; opening without an exception is all the proof asks for.
        Query1->Close();
    } catch (const db::EDatabaseError& e) {
        // Closes the query after a failure too, so the next attempt starts from a closed one.
        // Other kinds of exception are not caught here and pass on to the caller.
        Query1->Close();
        ui::MessageDlg(Traduzido(QStringLiteral("Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\n"),
                                 QStringLiteral("¡Error en el filtro!\nVerifique si el CRITERIO DE SELECCIÓN no tiene errores.\n"),
                                 QStringLiteral("Filter error!\nCheck the SELECTION CRITERION for errors.\n")) +
                           e.message(),
                       ui::mtError, ui::mbOK);
        // As in checkCriterion, nothing after this may run: the lines below would publish the
        // statement the database has just refused.
        ui::Abort();
    }
    // Reached only after the proof has opened, so a refused criterion leaves the previous
    // ResultQuery and ResultCommand in place.
    ResultQuery = filtered;
    // Held as the query holds its lines, so that the caller can compare it with the current one.
    ResultCommand = sb::Render(filtered).Text();
    SetModalResult(ui::mrOk);
}

// An item can be current without being selected, so both are tested. An empty string tells the
// callers that no field is chosen.
QString TF_FiltroGlobal::selectedField() const
{
    const QListWidgetItem* item = ListFieldWhere->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// Adds at the end of the memo wherever the caret is. Moving the cursor to the end also drops any
// selection, so selected text is not replaced, and setting it back leaves the caret after the new
// piece. An empty piece, the sign of a dropped input, changes nothing.
void TF_FiltroGlobal::appendPiece(const QString& piece)
{
    if (piece.isEmpty()) return;
    QTextCursor end = MemoWhere->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(piece);
    MemoWhere->setTextCursor(end);
}

// Writes a typed value as SQL according to the type of the selected field: text and memo become a
// quoted literal, a date becomes a TO_DATE call and the rest goes in as typed. Without a query or
// a matching field the type is Unknown, which also returns the text unchanged.
QString TF_FiltroGlobal::FormataValor(const QString& valor)
{
    const db::TField* field = MTable ? MTable->FindField(selectedField()) : nullptr;
    const db::TFieldType type = field ? field->DataType() : db::TFieldType::Unknown;
    if (type == db::TFieldType::String || type == db::TFieldType::Memo) return sb::Literal(valor);
    if (type != db::TFieldType::DateTime) return valor;
    // Day and month may have one or two digits but the year needs four: "5/3/2024" is read and
    // written out as 05/03/2024, while "5/3/24" and "31/2/2024" are invalid.
    const QDate date = QDate::fromString(valor.trimmed(), QStringLiteral("d/M/yyyy"));
    if (!date.isValid()) {
        ui::MessageDlg(Traduzido(QStringLiteral("Data Inválida!\nEstilo válido : DD/MM/AAAA"), QStringLiteral("¡Fecha Inválida!\nEstilo válido : DD/MM/AAAA"),
                                 QStringLiteral("Invalid date!\nValid style : DD/MM/YYYY")),
                       ui::mtError, ui::mbOK);
        // Leaves the whole click, so no half-built condition reaches the memo.
        ui::Abort();
    }
    return QStringLiteral("TO_DATE('") + date.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("', 'DD-MM-YYYY')");
}

// Asks for the value and builds one comparison: with ">=" and 10 on a numeric field the piece is a
// blank, the quoted field name and ">= 10". A missing field or an empty answer gives an empty
// string, which appendPiece ignores.
QString TF_FiltroGlobal::Expressao(const QString& titulo, const QString& operador)
{
    const QString valor = ui::InputBox(titulo, {}, {});
    const QString field = selectedField();
    if (field.isEmpty()) {
        ui::MessageDlg(Traduzido(QStringLiteral("Selecione um campo disponível!"), QStringLiteral("¡Seleccione un campo disponible!"),
                                 QStringLiteral("Select an available field!")),
                       ui::mtError, ui::mbOK);
        return {};
    }
    if (valor.isEmpty()) return {};
    return QLatin1Char(' ') + sb::QuotedName(field) + QLatin1Char(' ') + operador.trimmed() + QLatin1Char(' ') + FormataValor(valor);
}

// Tests the field before asking for a value, and reports a missing one by an exception instead of
// a message box of its own. An empty answer adds nothing.
QString TF_FiltroGlobal::ExpressaoLike(int opcao)
{
    const QString field = selectedField();
    if (field.isEmpty())
        throw db::EDatabaseError(Traduzido(QStringLiteral("Nenhum campo foi selecionado !"), QStringLiteral("¡Ningún campo fue seleccionado!"),
                                           QStringLiteral("No field was selected!")));
    const QString titulo = opcao == 1   ? Traduzido(QStringLiteral("Iniciado por"), QStringLiteral("Iniciado por"), QStringLiteral("Starts with"))
                           : opcao == 2 ? Traduzido(QStringLiteral("Contendo"), QStringLiteral("Conteniendo"), QStringLiteral("Contains"))
                                        : Traduzido(QStringLiteral("Finalizado por"), QStringLiteral("Terminado en"), QStringLiteral("Ends with"));
    const QString valor = ui::InputBox(titulo, {}, {});
    if (valor.isEmpty()) return {};
    const QString value = valor.trimmed(), percent = QStringLiteral("%");
    // For "ana" the patterns are "ana%", "%ana%" and "%ana" for options 1, 2 and 3. The value is
    // trimmed first because a blank beside the percent sign would become part of the match.
    const QString pattern = opcao == 1 ? value + percent : opcao == 2 ? percent + value + percent : percent + value;
    return QLatin1Char(' ') + sb::QuotedName(field) + QStringLiteral(" like ") + sb::Literal(pattern);
}

// Builds a range on the selected field, for example 10 and 20 give "BETWEEN 10 AND 20" after the
// quoted name. Both ends go through FormataValor, so an invalid first date aborts before the
// second value is asked for.
void TF_FiltroGlobal::SpeedButton12Click()
{
    const QString field = selectedField();
    if (field.isEmpty()) {
        ui::MessageDlg(Traduzido(QStringLiteral("Selecione um campo disponível!"), QStringLiteral("¡Seleccione un campo disponible!"),
                                 QStringLiteral("Select an available field!")),
                       ui::mtError, ui::mbOK);
        return;
    }
    const QString first = FormataValor(ui::InputBox(Traduzido(QStringLiteral("Valor Inicial"), QStringLiteral("Valor Inicial"), QStringLiteral("Initial value")), {}, {}));
    const QString last = FormataValor(ui::InputBox(Traduzido(QStringLiteral("Valor Final"), QStringLiteral("Valor Final"), QStringLiteral("Final value")), {}, {}));
    appendPiece(QLatin1Char(' ') + sb::QuotedName(field) + QStringLiteral(" BETWEEN ") + first + QStringLiteral(" AND ") + last);
}

// Moves the selected field to the end of the ordering, so the order of the clicks sets the rank of
// the fields. The descending box is read at this moment and does not affect fields chosen earlier.
void TF_FiltroGlobal::B_adicionaClick()
{
    QListWidgetItem* item = ListFieldOrder->currentItem();
    if (!item || !item->isSelected()) return;
    ListFieldOrderSelect->addItem(item->text() + (ckDesc->isChecked() ? kDesc : QString()));
    // Deleting a QListWidgetItem also takes it out of its list, so its text has to be used before
    // this.
    delete item;
}

// The way back: the mark is cut off, "NOME desc" becoming "NOME", because ListFieldOrder holds
// bare field names. That list is sorted, so the name returns to its alphabetical place; the
// direction is forgotten.
void TF_FiltroGlobal::B_RemoveClick()
{
    QListWidgetItem* item = ListFieldOrderSelect->currentItem();
    if (!item || !item->isSelected()) return;
    QString name = item->text();
    if (name.endsWith(kDesc)) name.chop(kDesc.size());
    ListFieldOrder->addItem(name);
    delete item;
}
