/*
 * Runs a modal pick-list over a statement given by the caller and returns the chosen values as
 * texts. Open wraps and opens the statement, fits the grid to its fields and shows the window;
 * FormShow then starts the first search, and B_LocalizaClick rebuilds the statement with the text
 * and status conditions. The grid, its painter and the tick buttons work on the same Query, whose
 * cached SEL values are the ticks until marcados reads them. parametrosPesquisa, multipla_ and
 * campoOrdem_ hold the state of one use, so Open sets them before a search or a title click can
 * run.
 */
#include "search/C_PesquisaGlobal5Report.h"

#include "db/ControlsDisabled.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"
#include "forms/IncrementalSearch.h"
#include "forms/ListStatusLine.h"
#include "forms/ListQuery.h"
#include "forms/StatementBuilder.h"
#include "host/Traducao.h"
#include "host/U_Datamodule_Library.h"
#include "resources/Glyphs.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TCursorGuard.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/grid/ExportAction.h"
#include "ui/grid/RecordCount.h"
#include "ui/grid/TcxGridDBTableView.h"
#include "ui/languages/TsiLang.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSet>
#include <QStyledItemDelegate>

#include <cmath>

ui::OnDemandForm<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

namespace sb = StatementBuilder;

namespace {

// Looked up by name when a tick is read or written, so in multiple selection the statement has to
// deliver a column with this name.
const QString kSel = QStringLiteral("SEL");

// The operators of the tools' search dialog, in its order.
PesquisaDialog::Variant variant()
{
    PesquisaDialog::Variant v;
    v.name = QStringLiteral("F_PesquisaGlobal5Report");
    // Each entry pairs the code handed to WhereLine with its Portuguese, Spanish and English
    // texts. The position is the key: ComboBox2 lists the entries in this order and
    // DefaultOperator counts them from 1, so an insertion shifts what callers get.
    v.operators = {{"Iniciado", {"Iniciado", "Empieza con", "Starts with"}},
                   {"Finalizado", {"Finalizado", "Termina con", "Ends with"}},
                   {"Contendo", {"Contendo", "Contiene", "Contains"}}};
    // The symbols read the same in the three languages. They take positions 4 to 9, so a
    // DefaultOperator of 4 means "=" and 9 means "<>".
    for (const char* op : {"=", "<", "<=", ">", ">=", "<>"}) v.operators.push_back({op, {op, op, op}});
    // The base gives the button this object name, and the entries in translate() find it by the
    // same name.
    v.searchButton = QStringLiteral("B_Localiza");
    v.searchCaption = {"&Localizar", "&Localizar", "&Find"};
    v.searchHint = {"Localiza um registro", "Localiza un registro", "Finds a record"};
    v.pesquisar1Caption = {"&Localizar", "&Localizar", "&Find"};
    v.localizar1Caption = {"Localizar", "Localizar", "Find"};
    return v;
}

// Turns a loosely typed parameter into a number. An invalid QVariant or a text such as "abc" gives
// the fallback, while "7" gives 7.
int asInt(const QVariant& v, int fallback)
{
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i : fallback;
}

}  // namespace

// Paints every cell: the current row white on navy, inactive rows red, the tick column as a check box.
class MarcaDelegate : public QStyledItemDelegate {
public:
    explicit MarcaDelegate(TF_PesquisaGlobal5Report* form) : QStyledItemDelegate(form), form_(form) {}

    // The view's row number goes straight to inativo(), which reads the list's cache at that row,
    // so painting never moves the current record.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const bool selected = o.state & QStyle::State_Selected;
        // The selection is tested first: an inactive row that is also the current one is written
        // in white, since red would be hard to read on navy.
        const QColor text = selected ? Qt::white : form_->inativo(index.row()) ? Qt::red : Qt::black;
        const QColor back = selected ? QColor(10, 36, 106) : o.palette.color(QPalette::Base);
        painter->fillRect(o.rect, back);
        // The background is already filled, so the selected state is taken away; otherwise the
        // style would draw its own highlight over it.
        o.state &= ~QStyle::State_Selected;
        o.backgroundBrush = back;
        o.palette.setColor(QPalette::Text, text);
        o.palette.setColor(QPalette::HighlightedText, text);
        // Column 0 holds SEL. Only the text "1" draws a ticked box, and any other text an empty
        // one.
        if (index.column() == 0) {
            QStyleOptionButton box;
            box.state = QStyle::State_Enabled | (o.text == QLatin1String("1") ? QStyle::State_On : QStyle::State_Off);
            // The box is limited to the cell, so a low row or the narrow tick column does not let
            // it spill over its neighbours.
            const QSize size = QApplication::style()->sizeFromContents(QStyle::CT_CheckBox, &box, {}).boundedTo(o.rect.size());
            box.rect = QRect(o.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
            return;
        }
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
    }

private:
    TF_PesquisaGlobal5Report* form_;
};

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QObject* owner, ui::TBuild when) : PesquisaDialog(owner, variant(), when)
{
    // The base constructor has already handed its own step to Build. This one works on
    // Word_Search, SearchButton and DBGrid1, which that step creates, so the order of the two
    // matters.
    Build(when, [this] { buildControls(); });
}

void TF_PesquisaGlobal5Report::buildControls()
{
    resize(780, 440);
    Word_Search->setMinimumWidth(160);
    // A second name for the base's button, not another control: what is set on one shows on the
    // other.
    B_Localiza = SearchButton;
    // The button stays disabled while there is no text. The first search and the status boxes call
    // B_LocalizaClick directly, so they also run with an empty text.
    B_Localiza->setEnabled(false);
    connect(Word_Search, &QLineEdit::textChanged, this, [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
    // Inside the text box Enter now means Localizar1, which searches, instead of OK1, which would
    // accept the current row.
    PopupMenu2->Attach(Word_Search);
    // Replaces the base's handler. Pesquisar1 and Localizar1 click the button, so they reach this
    // search too.
    B_Localiza->OnClick = [this](QObject* sender) { B_LocalizaClick(sender); };

    // Ticks are written to the list's own cache: the update object has nothing to send.
    Query->CachedUpdates = true;
    UPD_Query = new db::TUpdateSQL(this, QStringLiteral("UPD_Query"));
    Query->UpdateObject = UPD_Query;

    // The grid suite's table view takes the place of the plain grid, for every use the base makes of it.
    cxGrid1DBTableView1 = new ui::TcxGridDBTableView(this, QStringLiteral("cxGrid1DBTableView1"));
    ui::AddExportAction(cxGrid1DBTableView1);
    cxGrid1DBTableView1->SetReadOnly(true);
    cxGrid1DBTableView1->SetDataSource(DataSource1);
    // replaceWidget hands back the old layout item, which now belongs to the caller, hence the
    // delete. The widget itself is not freed with it and is deleted on the next line, before
    // DBGrid1 is pointed at its successor.
    delete layout()->replaceWidget(DBGrid1, cxGrid1DBTableView1);
    delete DBGrid1;
    DBGrid1 = cxGrid1DBTableView1;
    DBGrid1->setItemDelegate(new MarcaDelegate(this));
    // The handlers the base had set went with the old grid, so titles, incremental search and
    // double click are set again here. Ordering goes through titleClick, which also remembers the
    // column and brings the ticks back.
    DBGrid1->OnTitleClick = [this](const ui::TColumn& column) { titleClick(column); };
    // The base's status line counted the grid that went: a new one counts this one, in its place.
    auto* statusLine = new ListStatusLine(this, DBGrid1);
    delete layout()->replaceWidget(StatusLine, statusLine);
    delete StatusLine;
    StatusLine = statusLine;
    DBGrid1->OnIncrementalSearch = [this](const QString& typed) {
        IncrementalSearch::Search(DBGrid1, typed, [this](const ui::TColumn& column) { titleClick(column); });
    };
    DBGrid1->OnDblClick = [this](QObject*) {
        if (!Query->Active() || Query->IsEmpty()) return;
        // The first click of a double click on the tick column has already toggled the row.
        // Setting 1, rather than toggling again, makes sure the row that was double-clicked is
        // among those returned.
        if (multipla_) setSel(1);
        B_OK->Click();
    };
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // The release ending a double click that already accepted the row changes nothing.
        if (!multipla_ || index.column() != 0 || ModalResult() != ui::mrNone || !Query->Active() || Query->IsEmpty()) return;
        // 0 becomes 1 and any other value becomes 0.
        ui::Dispatch([this] { setSel(Query->FieldByName(kSel).AsInteger() == 0 ? 1 : 0); });
    });

    pnlAtivo = new QFrame(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto* ativo = new QHBoxLayout(pnlAtivo);
    ativo->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    // Set before toggled is connected below, so building the form does not start a search.
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    ativo->addWidget(chkAtivos);
    ativo->addWidget(chkInativos);
    Panel1->layout()->addWidget(pnlAtivo);
    for (QCheckBox* box : {chkAtivos, chkInativos})
        connect(box, &QCheckBox::toggled, this, [this] { ui::Dispatch([this] { B_LocalizaClick(this); }); });

    // Sits at the foot of the form, outside Panel1; Open shows it in multiple selection only.
    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto* marcas = new QHBoxLayout(pnlMultiplasSelecao);
    marcas->setContentsMargins(6, 2, 6, 2);
    b_SelecionarTodos = new ui::TSpeedButton(pnlMultiplasSelecao, QStringLiteral("b_SelecionarTodos"), {}, QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = new ui::TSpeedButton(pnlMultiplasSelecao, QStringLiteral("b_DesmarcarTodos"), {}, QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = new ui::TSpeedButton(pnlMultiplasSelecao, QStringLiteral("b_InverterSelecao"), {}, QStringLiteral("Inverter Seleção"));
    for (ui::TSpeedButton* b : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao}) {
        b->setFixedSize(28, 26);
        marcas->addWidget(b);
    }
    marcas->addStretch(1);
    layout()->addWidget(pnlMultiplasSelecao);
    // The three buttons share marca(), which passes the present SEL of each row. The first two
    // ignore it; the third turns 0 into 1 and anything else into 0.
    b_SelecionarTodos->OnClick = [this](QObject*) { marca([](int) { return 1; }); };
    b_DesmarcarTodos->OnClick = [this](QObject*) { marca([](int) { return 0; }); };
    b_InverterSelecao->OnClick = [this](QObject*) { marca([](int sel) { return sel != 0 ? 0 : 1; }); };

    OnShow = [this](QObject* sender) { FormShow(sender); };
    Glyphs::Apply(this);
}

// The statement is opened once before the window appears, because its fields decide the columns,
// the combo items and whether the status filter applies. An accepted but empty list returns an
// empty QStringList, which the caller can tell from the nullopt of a cancel.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    translate();
    // The destructor runs on each way out, exceptions included. The result is built before that,
    // so the rows can still be read in the return statements although the query is closed right
    // after.
    struct Reset {
        TF_PesquisaGlobal5Report* form;
        ~Reset()
        {
            form->parametrosPesquisa = TParametrosPesquisa();
            form->Query->Close();
        }
    } reset{this};
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        multipla_ = p.utilizaMultiplasSelecao;
        campoOrdem_.clear();
        pnlMultiplasSelecao->setVisible(multipla_);
        bool automatic = false;
        // The caller may leave the flag column out; a statement that mentions ATIVO anywhere is
        // then tried with that name. One that has only a column INATIVO passes this test too, and
        // is sorted out after the opening, when the real fields are known.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QStringLiteral("ATIVO"))) {
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
            automatic = true;
        }
        PreparaConsulta();
        // "ATIVO" only inside other words of the statement: no flag column to filter on, and every
        // search would fail on it.
        if (automatic && !Query->FindField(p.nomeCampoAtivo)) p.nomeCampoAtivo.clear();
        // From here on the panel's hidden state stands for "no status filter": B_LocalizaClick and
        // inativo() both ask it.
        pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());

        QStringList fields;
        for (int i = 0; i < Query->FieldCount(); ++i) fields << Query->Fields(i).FieldName();
        // The tick and the flag have grid columns of their own and do not count. In multiple
        // selection, SEL, nine fields and ATIVO make 11 fields and 9 data columns, which fits; one
        // more gives 10 and is refused.
        const int data = int(fields.size()) - (multipla_ ? 1 : 0) - (p.nomeCampoAtivo.isEmpty() ? 0 : 1);
        if (data > kDataColumns) {
            ui::MessageDlg(Traduzido(QStringLiteral("A pesquisa mostra até %1 colunas, além da marca e da situação; a instrução dela traz %2. "
                                                    "Reduza as colunas da instrução."),
                                     QStringLiteral("La búsqueda muestra hasta %1 columnas, además de la marca y de la situación; su instrucción "
                                                    "trae %2. Reduzca las columnas de la instrucción."),
                                     QStringLiteral("The search shows up to %1 columns besides the tick and the status; its statement has %2. "
                                                    "Reduce the statement's columns."))
                               .arg(kDataColumns)
                               .arg(data),
                           ui::mtError, ui::mbOK);
            return std::nullopt;
        }
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);

        ComboBox1->clear();
        ComboBox1->addItems(fields);
        // Walks backwards because removing an item shifts the ones after it.
        for (int i = ComboBox1->count() - 1; i >= 0; --i)
            if (!p.nomeCampoAtivo.isEmpty() && ComboBox1->itemText(i).toUpper() == p.nomeCampoAtivo.toUpper()) ComboBox1->removeItem(i);
        const int n = ComboBox1->count();   // SEL still among them in multiple selection
        // With up to three columns they share the grid's width; from four on each is fitted to its
        // contents. SEL counts here, so SEL with two data fields gives 3 and still shares the
        // width.
        ajustaConteudo_ = n > 3;
        bindColumns(multipla_ ? n - 1 : n);
        RestoreLayout();
        // Comes after RestoreLayout because it asks the grid for the widths the user gave.
        sizeColumns();
        if (multipla_)
            for (int i = ComboBox1->count() - 1; i >= 0; --i)
                if (ComboBox1->itemText(i).toUpper() == kSel) ComboBox1->removeItem(i);
        // Counts from 1 over the items left once SEL and the flag are gone. With SEL, CODIGO, NOME
        // and ATIVO the combo holds CODIGO and NOME, so the default 2 becomes index 1, NOME.
        ComboBox1->setCurrentIndex(asInt(p.DefaultField, 2) - 1);
        ComboBox2->setCurrentIndex(asInt(p.DefaultOperator, 3) - 1);
        Tag = 1;

        // The searches run inside ShowModal and may reopen or close the query, so Active is asked
        // again before a row is read.
        if (ShowModal() != ui::mrOk || !Query->Active()) return std::nullopt;
        QStringList chosen;
        if (Query->IsEmpty()) return chosen;
        const int result = asInt(p.ResultField, 1);
        // ResultField 1 means Fields(0) here. In multiple selection the number is used as it is,
        // so 1 is the field right after SEL.
        if (!multipla_) return QStringList{Query->Fields(result - 1).AsString()};
        return marcados(result);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Writes the statement anew from the caller's Sql, so no condition of an earlier search survives.
// Only the ordering chosen by a title is carried over, through campoOrdem_.
void TF_PesquisaGlobal5Report::PreparaConsulta()
{
    Query->Close();
    // The caller's statement becomes the derived table T. Conditions and ordering added outside it
    // can then use its result column names, aliases and computed columns included.
    sb::ListQuery search = sb::ListQuery::Searched({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T ")});
    if (!campoOrdem_.isEmpty()) search.order = sb::ListOrder::ByColumn(campoOrdem_, sb::ListOrder::Direction::Unmarked);
    Query->SQL().SetLines(sb::Render(search).Lines());
    Query->Open();
}

void TF_PesquisaGlobal5Report::bindColumns(int shown)
{
    // Multiple selection: field i in column i, SEL in the tick column; otherwise field i in column i + 1.
    const int offset = multipla_ ? 0 : 1;
    std::vector<ui::TColumn> columns(kColumns);
    // Fills columns 0 to 9. In single selection with CODIGO and NOME, column 0 gets field -1 and
    // stays unbound and hidden, columns 1 and 2 get the two fields, and the rest are hidden
    // because they lie beyond shown = 2. In multiple selection with SEL, CODIGO and NOME, column 0
    // gets SEL and the other two land in the same places.
    for (int c = 0; c < kFlagColumn; ++c) {
        const int field = c - offset;
        if (field >= 0 && field < Query->FieldCount()) columns[size_t(c)].FieldName = Query->Fields(field).FieldName();
        columns[size_t(c)].Title = c == 0 ? QString() : columns[size_t(c)].FieldName;
        columns[size_t(c)].Visible = c == 0 ? multipla_ : c <= shown;
    }
    columns[0].Width = 24;
    columns[kFlagColumn].FieldName = parametrosPesquisa.nomeCampoAtivo;
    columns[kFlagColumn].Visible = false;
    DBGrid1->SetColumns(columns);
}

// Runs after each opening, since the widths fitted to the contents depend on the rows now in the
// list.
void TF_PesquisaGlobal5Report::sizeColumns()
{
    QHeaderView* titles = DBGrid1->horizontalHeader();
    titles->setSectionResizeMode(0, QHeaderView::Fixed);
    // A width the user gave, now or in an earlier session, stays as he left it.
    const QMap<QString, int> kept = DBGrid1->UserColumnWidths();
    for (int c = 1; c < kColumns; ++c) {
        if (DBGrid1->isColumnHidden(c)) continue;
        const auto width = kept.constFind(DBGrid1->Columns()[size_t(c)].FieldName.toUpper());
        if (width != kept.cend()) {
            // The header works out the size of a stretched section by itself, so the mode has to
            // be Interactive before a width can be set.
            titles->setSectionResizeMode(c, QHeaderView::Interactive);
            titles->resizeSection(c, *width);
        } else if (ajustaConteudo_) {
            titles->setSectionResizeMode(c, QHeaderView::Interactive);
            DBGrid1->FitColumnToContents(c);
        } else {
            titles->setSectionResizeMode(c, QHeaderView::Stretch);
        }
    }
}

// Puts the dialog in its starting state each time it is shown: the text selected, so that typing
// replaces it, and only active rows asked for.
void TF_PesquisaGlobal5Report::FormShow(QObject*)
{
    Word_Search->setFocus(Qt::OtherFocusReason);
    Word_Search->selectAll();
    {
        // Without the blockers each box that changes would start a search of its own; the single
        // one below is enough.
        const QSignalBlocker ativos(chkAtivos), inativos(chkInativos);
        chkInativos->setChecked(false);
        chkAtivos->setChecked(true);
    }
    ui::Dispatch([this] { B_LocalizaClick(this); });
}

// Runs a search from the text, the case mode and the status boxes. It is reached from the button,
// the status boxes and the showing of the form, and may close the dialog by itself when one row is
// left.
void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*)
{
    // isHidden tells whether the panel itself was hidden, whatever the state of its parents;
    // !isVisible would also be true while the window is not on screen.
    const bool filtraAtivo = !pnlAtivo->isHidden();
    if (filtraAtivo && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::MessageDlg(Traduzido(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                                 QStringLiteral("Informe una de las situaciones, \"Activo\" o \"Inactivo\" !"),
                                 QStringLiteral("Choose one of the statuses, \"Active\" or \"Inactive\" !")),
                       ui::mtInformation, ui::mbOK);
        return;
    }
    ui::TCursorGuard hourglass;
    PreparaConsulta();
    const int chosen = ComboBox2->currentIndex();
    const auto operators = variant().operators;
    // With nothing chosen in the combo the index is -1, and an empty code is passed on.
    const QString operador = chosen >= 0 && chosen < int(operators.size()) ? operators[size_t(chosen)].code : QString();
    const sb::CaseMode mode = RadioMaiuscula->isChecked()   ? sb::CaseMode::Upper
                              : RadioMinuscula->isChecked() ? sb::CaseMode::Lower
                                                            : sb::CaseMode::AsStored;
    QString where = sb::WhereLine(mode, ComboBox1->currentText(), operador, Word_Search->text());
    // On the WHERE line itself, so that an ordering after the ORDER BY marker still closes the statement.
    if (filtraAtivo && chkAtivos->isChecked() != chkInativos->isChecked())
        where += QStringLiteral(" AND ") + parametrosPesquisa.nomeCampoAtivo +
                 (chkAtivos->isChecked() ? QStringLiteral(" = 1 ") : QStringLiteral(" = 0 "));
    sb::ListQuery search = sb::ListQuery::ParseSearched(Query->SQL().Lines());
    search.search = QStringList{where};
    Query->SQL().SetLines(sb::Render(search).Lines());
    Query->Open();
    sizeColumns();
    ListOrdering::ShowOn(DBGrid1);
    // Rows left out by their status count as filtered, as rows left out by the searched text do.
    StatusLine->SetFiltered(!Word_Search->text().trimmed().isEmpty() || (filtraAtivo && chkAtivos->isChecked() != chkInativos->isChecked()));
    // Nothing to accept: the dialog stays open for another search.
    if (Query->IsEmpty()) return;
    bool unica = false;
    {
        // Looking at the second row does not move the grid there and back.
        const db::ControlsDisabled quieto(*Query);
        // One step past the first row is enough to tell one row from several, without counting or
        // reading the whole list. With one row Next ends at Eof; with two it stops on the second.
        // First then goes back to the row that B_OK would return.
        Query->First();
        Query->Next();
        unica = Query->Eof();
        Query->First();
    }
    // Outside the block, so the controls are enabled again before the dialog is accepted.
    if (unica) B_OK->Click();
}

// Orders by the clicked column and keeps the search conditions, since only the order part of the
// parsed statement is replaced. Unlike a search, it does not accept a single row by itself.
void TF_PesquisaGlobal5Report::titleClick(const ui::TColumn& Column)
{
    if (Column.FieldName.isEmpty() || !Query->Active()) return;
    // The ordering reopens the list: the ticks go back on the rows of the same returned value.
    QSet<QString> ticked;
    const int result = asInt(parametrosPesquisa.ResultField, 1);
    if (multipla_ && !Query->IsEmpty()) {
        const QStringList values = marcados(result);
        // One row is returned ticked or not; it is kept ticked only when it was.
        if (Query->LoadedCount() > 1 || Query->FieldByName(kSel).AsInteger() == 1) ticked = QSet<QString>(values.begin(), values.end());
    }
    ui::TCursorGuard hourglass;
    // Remembered because the next search writes the statement anew and would otherwise lose the
    // ordering.
    campoOrdem_ = Column.FieldName;
    sb::ListQuery search = sb::ListQuery::ParseSearched(Query->SQL().Lines());
    search.order = sb::ListOrder::ByColumn(campoOrdem_, sb::ListOrder::Direction::Unmarked);
    Query->SQL().SetLines(sb::Render(search).Lines());
    Query->Open();
    sizeColumns();
    ListOrdering::ShowOn(DBGrid1);
    // Rows have new positions after the reopening, so they are recognised by the text of the
    // returned field. Each row is set to 1 or 0, whatever the statement delivered in SEL.
    if (!ticked.isEmpty()) marca([&](int) { return ticked.contains(Query->Fields(result).AsString()) ? 1 : 0; });
}

// Works on the current row. Its callers first make sure that the query is active and not empty.
void TF_PesquisaGlobal5Report::setSel(int value)
{
    Query->Edit();
    Query->FieldByName(kSel).SetAsInteger(value);
    Query->Post();
}

// novo receives the present SEL and gives the new one. It is called with the row current, so it
// may read other fields of that row, as titleClick does.
void TF_PesquisaGlobal5Report::marca(const std::function<int(int)>& novo)
{
    if (!Query->Active() || Query->IsEmpty()) return;
    const int current = Query->RecNo();
    // Declared after the row number is taken and released after it is restored, so the grid does
    // not follow the walk.
    const db::ControlsDisabled quieto(*Query);
    for (Query->First(); !Query->Eof(); Query->Next()) setSel(novo(Query->FieldByName(kSel).AsInteger()));
    Query->SetRecNo(current);
}

QStringList TF_PesquisaGlobal5Report::marcados(int result)
{
    // The ticks live in the list's cache, which holds every row read. The rows not read yet are
    // read (without a move of the grid) only when the caller's statement ticks some of them: the
    // database counts the rows it ticks, and if the rows read already hold them all there is
    // nothing more to read.
    const int sel = Query->FieldByName(kSel).Index();
    // readValueAt gives SEL as the database delivered it, without the user's ticks, because the
    // database count knows nothing of those. If the statement ticks 3 rows and the rows read hold
    // 2 of them, 3 > 2 and the rest is fetched; if they hold all 3, nothing more is read.
    if (!Query->AllFetched()) {
        int tickedAsRead = 0;
        for (int row = 0; row < Query->LoadedCount(); ++row)
            if (std::llround(Query->readValueAt(row, sel).toDouble()) == 1) ++tickedAsRead;
        if (ui::CountRecordsWhere(*Query, kSel + QStringLiteral(" = 1")) > tickedAsRead) Query->FetchAll();
    }
    // Taken after the possible FetchAll, so that rows just read are included.
    const int rows = Query->LoadedCount();
    QStringList chosen;
    // valueAt, unlike the count above, includes the user's changes. Rounding lets SEL arrive as
    // any numeric type: 1.0 counts as ticked, and a null becomes 0.
    for (int row = 0; row < rows; ++row)
        if (rows == 1 || std::llround(Query->valueAt(row, sel).toDouble()) == 1) chosen << db::variantToText(Query->valueAt(row, result));
    return chosen;
}

// Called by the painter for each cell not in the current row, so it only looks up the cache.
bool TF_PesquisaGlobal5Report::inativo(int row) const
{
    if (pnlAtivo->isHidden() || !Query->Active()) return false;
    const db::TField* flag = Query->FindField(parametrosPesquisa.nomeCampoAtivo);
    return flag && db::variantToText(Query->valueAt(row, flag->Index())) != QLatin1String("1");
}

void TF_PesquisaGlobal5Report::translate()
{
    // Built on the first Open that finds the library's data module, then kept for later uses;
    // until then the texts given when the controls were built stay.
    if (!siLang && DataModule_Library)
        siLang = new ui::TsiLang(
            this, QStringLiteral("siLang_F_PesquisaGlobal5Report"), DataModule_Library->siLangDispatcher_Main,
            {{"F_PesquisaGlobal5Report", ui::TsiLang::Caption, {"Pesquisa ", "Búsqueda ", "Search "}},
             {"B_OK", ui::TsiLang::Caption, {"&OK", "&Aceptar", "&OK"}},
             {"B_OK", ui::TsiLang::Hint, {"Escolhe os registros marcados", "Elige los registros marcados", "Chooses the ticked records"}},
             {"B_Cancela", ui::TsiLang::Caption, {"&Cancela", "&Cancelar", "&Cancel"}},
             {"B_Cancela", ui::TsiLang::Hint, {"Fecha sem escolher", "Cierra sin elegir", "Closes without choosing"}},
             {"B_Localiza", ui::TsiLang::Caption, {"&Localizar", "&Localizar", "&Find"}},
             {"B_Localiza", ui::TsiLang::Hint, {"Localiza um registro", "Localiza un registro", "Finds a record"}},
             {"ComboBox1", ui::TsiLang::Hint, {"Coluna pesquisada", "Columna buscada", "Column searched"}},
             {"ComboBox2", ui::TsiLang::Hint, {"Forma de comparar", "Forma de comparar", "How to compare"}},
             {"Word_Search", ui::TsiLang::Hint, {"Valor procurado", "Valor buscado", "Value searched for"}},
             {"RadioMaiuscula", ui::TsiLang::Caption, {"&Maiúsculas", "&Mayúsculas", "&Upper case"}},
             {"RadioMinuscula", ui::TsiLang::Caption, {"Mi&núsculas", "Mi&núsculas", "&Lower case"}},
             {"RadioIdentico", ui::TsiLang::Caption, {"&Idêntico", "&Idéntico", "&Exact"}},
             {"chkAtivos", ui::TsiLang::Caption, {"Ativos", "Activos", "Active"}},
             {"chkInativos", ui::TsiLang::Caption, {"Inativos", "Inactivos", "Inactive"}},
             {"b_SelecionarTodos", ui::TsiLang::Hint, {"Selecionar Todos", "Seleccionar Todos", "Select All"}},
             {"b_DesmarcarTodos", ui::TsiLang::Hint, {"Desmarcar Todos", "Desmarcar Todos", "Unselect All"}},
             {"b_InverterSelecao", ui::TsiLang::Hint, {"Inverter Seleção", "Invertir Selección", "Invert Selection"}},
             {"Pesquisar1", ui::TsiLang::Caption, {"&Localizar", "&Localizar", "&Find"}},
             {"OK1", ui::TsiLang::Caption, {"OK", "Aceptar", "OK"}},
             {"Cancela1", ui::TsiLang::Caption, {"Cancela", "Cancelar", "Cancel"}},
             {"Localizar1", ui::TsiLang::Caption, {"Localizar", "Localizar", "Find"}}});
    const int language = siLang ? siLang->ActiveLanguage() : 1;
    const auto operators = variant().operators;
    // Languages count from 1 and the texts from 0: with language 3 the first item reads "Starts
    // with". Only the item's text changes, so the chosen index and its code remain.
    for (int i = 0; i < ComboBox2->count() && i < int(operators.size()); ++i)
        ComboBox2->setItemText(i, operators[size_t(i)].shown.value(language - 1));
}
