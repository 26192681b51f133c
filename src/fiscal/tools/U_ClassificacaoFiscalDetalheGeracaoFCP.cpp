/*
 * Gives one FCP rate for a state to the classifications of a code range that have none for it yet.
 * Leaving a code field looks up its description and erases an unknown code. The save button leads
 * to B_GravaClick, which checks the user's right, the required fields, the order of the range and
 * the percentages, asks for confirmation, and opens a transaction around gera. gera locks the
 * fields, inserts block by block and returns the number of rows added; the caller commits and
 * reports it.
 */
#include "fiscal/tools/U_ClassificacaoFiscalDetalheGeracaoFCP.h"

#include "fiscal/editor/DetalheControles.h"
#include "fiscal/editor/U_ClassificacaoFiscalDetalheFCP.h"
#include "db/Exceptions.h"
#include "db/TransactionGuard.h"
#include "db/TQuery.h"
#include "host/Permissoes.h"
#include "host/RotinasBanco.h"
#include "host/Traducao.h"
#include "host/U_Datamodule_Library.h"
#include "resources/Glyphs.h"
#include "search/C_PesquisaGlobal2.h"
#include "ui/controls/TypedInput.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/forms/TToolBarPanel.h"
#include "ui/forms/TToolButton.h"
#include "ui/languages/TsiLang.h"

#include <QElapsedTimer>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QTimer>

#include <optional>

using namespace Detalhe;

namespace {

// Classification codes given their rates by one statement.
constexpr int kLote = 1000;
// How often the window repaints during the generation.
constexpr int kRepinturaMs = 50;

// The number a rate edit holds: digits with ',' or '.' before the decimals, as its validator lets
// them be typed; none for a blank edit or a separator without digits.
std::optional<double> taxaDigitada(const QLineEdit* edit)
{
    bool ok = false;
    const double value = QString(edit->text().trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// An edit of a rate: digits and one decimal separator; a number is shown with two decimals once left.
QLineEdit* edicaoDeTaxa(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setMaximumWidth(90);
    // Up to three digits, then optionally a separator and up to two decimals. This lets through
    // "999,99", ",5" and a lone ",", so the limit of 100 and the lone separator are checked
    // elsewhere.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}([.,]\\d{0,2})?")), edit));
    // Rewritten with the locale's own separator: "5" becomes "5,00" where that is a comma. Three
    // whole digits at most means no thousands separator appears, so taxaDigitada can read the
    // result back. A text that is no number stays as typed.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] {
        if (const std::optional<double> value = taxaDigitada(edit)) edit->setText(QLocale().toString(*value, 'f', 2));
    });
    return edit;
}

// Blank and unreadable texts both come out as 0; where the difference matters, taxaIlegivel has to
// be asked first.
double taxa(const QLineEdit* edit)
{
    return taxaDigitada(edit).value_or(0);
}

// A rate edit holds text that is no number (a lone separator): it is refused, never read as zero.
bool taxaIlegivel(const QLineEdit* edit)
{
    // A blank edit is not unreadable: whether it may stay blank is for B_GravaClick to decide.
    return !edit->text().trimmed().isEmpty() && !taxaDigitada(edit);
}

// A code edit's text as a whole number; anything else ends the run with the conversion error.
double inteiro(const QLineEdit* edit)
{
    // An empty text, "12a" and "1,5" all fail here. The code is returned as a double because the
    // query parameters take it so; a double holds whole numbers exactly up to 2^53, about 9
    // thousand million million.
    bool ok = false;
    const qlonglong value = edit->text().trimmed().toLongLong(&ok);
    if (!ok)
        throw db::EDatabaseError(Traduzido(QStringLiteral("'%1' não é um número inteiro válido."), QStringLiteral("'%1' no es un número entero válido."),
                                           QStringLiteral("'%1' is not a valid whole number."))
                                     .arg(edit->text()));
    return double(value);
}

}  // namespace

TF_ClassificacaoFiscalDetalheGeracaoFCP::TF_ClassificacaoFiscalDetalheGeracaoFCP(QObject* owner, ui::TBuild when)
    : TF_DetailGrid5(owner, QStringLiteral("F_ClassificacaoFiscalDetalheGeracaoFCP"), when)
{
    Build(when, [this] { buildControls(); });
}

void TF_ClassificacaoFiscalDetalheGeracaoFCP::buildControls()
{
    setWindowTitle(QStringLiteral("Variações Fundo Combate Pobreza da Classificação Fiscal "));
    // This window only generates, so the new-record command inherited from the base form is
    // hidden, and it is disabled on the toolbar and in the menu alike.
    B_Novo->setVisible(false);
    Template_Separator1->setVisible(false);
    B_Novo->setEnabled(false);
    Novo1->setEnabled(false);
    // The inherited save button starts the generation instead of saving a record.
    B_Grava->OnClick = [this](QObject* sender) { B_GravaClick(sender); };

    QWidget* area = ClientArea();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setColumnStretch(2, 1);
    // The cast needs the client area's layout to be a box layout; nothing checks it. The stretch
    // added after the grid keeps the fields at the top when the window grows.
    static_cast<QBoxLayout*>(area->layout())->addLayout(grid);
    static_cast<QBoxLayout*>(area->layout())->addStretch(1);

    // Builds a code field over two grid rows, the caption on `row` and the edit, search button and
    // description on the next, and stores each control in the member passed by reference. Called
    // with 0, 2 and 4 it fills rows 0 to 5; the rates take 6 to 9 and the bar 10, so a new field
    // has to move those below it.
    auto codigo = [&](int row, QLabel*& caption, const QString& captionName, const QString& text, QLineEdit*& edit, const QString& editName,
                      ui::TSpeedButton*& button, const QString& buttonName, QLabel*& label, const QString& labelName) {
        caption = Rotulo(area, captionName, text);
        edit = new QLineEdit(area);
        edit->setObjectName(editName);
        edit->setMaximumWidth(100);
        button = BotaoPesquisa(area, buttonName);
        label = Rotulo(area, labelName, QStringLiteral("-"));
        Destaca(label);
        grid->addWidget(caption, row, 0, 1, 3);
        grid->addWidget(edit, row + 1, 0);
        grid->addWidget(button, row + 1, 1);
        grid->addWidget(label, row + 1, 2);
    };
    codigo(0, Label1, QStringLiteral("Label1"), QStringLiteral("Código Classificação Inicial"), dbeClassificacaoIni,
           QStringLiteral("dbeClassificacaoIni"), B_ClassificacaoIni, QStringLiteral("B_ClassificacaoIni"), lb_ClassificacaoIni,
           QStringLiteral("lb_ClassificacaoIni"));
    codigo(2, Label2, QStringLiteral("Label2"), QStringLiteral("Código Classificação Final"), dbeClassificacaoFim, QStringLiteral("dbeClassificacaoFim"),
           B_ClassificacaoFim, QStringLiteral("B_ClassificacaoFim"), lb_ClassificacaoFim, QStringLiteral("lb_ClassificacaoFim"));
    codigo(4, lblUF, QStringLiteral("lblUF"), QStringLiteral("UF"), dbdtUF, QStringLiteral("dbdtUF"), b_UF, QStringLiteral("b_UF"), lb_NomeEstado,
           QStringLiteral("lb_NomeEstado"));
    dbdtUF->setMaxLength(2);
    dbdtUF->setMaximumWidth(50);
    // textEdited comes only from the user's own editing, so the setText inside does not call this
    // again. setText sends the cursor to the end; without putting it back, a letter corrected in
    // the middle would make the cursor jump.
    connect(dbdtUF, &QLineEdit::textEdited, dbdtUF, [this](const QString& typed) {
        const int at = dbdtUF->cursorPosition();
        dbdtUF->setText(typed.toUpper());
        dbdtUF->setCursorPosition(at);
    });

    lblAliquotaFCP = Rotulo(area, QStringLiteral("lblAliquotaFCP"), QStringLiteral("Alíquota FCP"));
    dbeAliquotaFCP = edicaoDeTaxa(area, QStringLiteral("dbeAliquotaFCP"));
    grid->addWidget(lblAliquotaFCP, 6, 0, 1, 3);
    grid->addLayout(Linha({dbeAliquotaFCP, Rotulo(area, QStringLiteral("lblPercentualAliquotaFCP"), QStringLiteral("%"))}, true), 7, 0, 1, 3);
    lblAliquotaICMS = Rotulo(area, QStringLiteral("lblAliquotaICMS"), QStringLiteral("Somente se Alíquota ICMS igual"));
    dbeAliquotaICMS = edicaoDeTaxa(area, QStringLiteral("dbeAliquotaICMS"));
    grid->addWidget(lblAliquotaICMS, 8, 0, 1, 3);
    grid->addLayout(Linha({dbeAliquotaICMS, Rotulo(area, QStringLiteral("lblPercentualAliquotaICMS"), QStringLiteral("%"))}, true), 9, 0, 1, 3);

    pbGeracao = new QProgressBar(area);
    pbGeracao->setObjectName(QStringLiteral("pbGeracao"));
    // Counted in thousandths of the code range and not in rows, as the number of rows is not known
    // beforehand.
    pbGeracao->setRange(0, 1000);
    pbGeracao->setValue(0);
    pbGeracao->setTextVisible(false);
    grid->addWidget(pbGeracao, 10, 0, 1, 3);

    // Each call continues from the edit that ended the one before; Qt builds the chain properly
    // only when the pairs come in this order.
    setTabOrder(dbeClassificacaoIni, dbeClassificacaoFim);
    setTabOrder(dbeClassificacaoFim, dbdtUF);
    setTabOrder(dbdtUF, dbeAliquotaFCP);
    setTabOrder(dbeAliquotaFCP, dbeAliquotaICMS);
    B_ClassificacaoIni->OnClick = [this](QObject* sender) { B_ClassificacaoIniClick(sender); };
    B_ClassificacaoFim->OnClick = [this](QObject* sender) { B_ClassificacaoFimClick(sender); };
    b_UF->OnClick = [this](QObject* sender) { b_UFClick(sender); };

    OnShow = [this](QObject* sender) { FormShow(sender); };
    FirstTabField = dbeClassificacaoIni;
    criaTraducao();
    Glyphs::Apply(this);
}

bool TF_ClassificacaoFiscalDetalheGeracaoFCP::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a code edit checks the code once the focus has settled, as the data-aware edits do.
    // Every form watches the application's events: a filter of the edits' own would run each exit twice.
    if (event->type() == QEvent::FocusOut) {
        // Switching to another window or opening a popup, such as the edit's context menu, also
        // takes the focus away, but the user has not left the field, so neither starts a check.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Stays empty for widgets other than the five edits, and then nothing is scheduled.
            std::function<void()> exit;
            if (watched == dbeClassificacaoIni) exit = [this] { dbeClassificacaoIniExit(dbeClassificacaoIni); };
            else if (watched == dbeClassificacaoFim) exit = [this] { dbeClassificacaoFimExit(dbeClassificacaoFim); };
            else if (watched == dbdtUF) exit = [this] { dbdtUFExit(dbdtUF); };
            else if (watched == dbeAliquotaFCP) exit = [this] { recusaTaxaIlegivel(dbeAliquotaFCP, lblAliquotaFCP); };
            else if (watched == dbeAliquotaICMS) exit = [this] { recusaTaxaIlegivel(dbeAliquotaICMS, lblAliquotaICMS); };
            // The check runs when control returns to the event loop, not inside the focus change,
            // because it may move the focus or show a message. With the form as context, the
            // timer's call is dropped if the form is destroyed first.
            if (exit) QTimer::singleShot(0, this, [exit] { ui::Dispatch(exit); });
        }
    }
    // The event is never held back here: the base form gets it whether or not a check was
    // scheduled.
    return TF_DetailGrid5::eventFilter(watched, event);
}

void TF_ClassificacaoFiscalDetalheGeracaoFCP::recusaTaxaIlegivel(QLineEdit* edit, const QLabel* label)
{
    // Blank texts and readable numbers pass, even one above 100: the upper limit is applied in
    // B_GravaClick.
    if (!taxaIlegivel(edit)) return;
    // The text stays for the user to correct, and so does the focus.
    if (PodeFocar(edit)) edit->setFocus(Qt::OtherFocusReason);
    ui::RefuseNumber(label->text(), edit->text(), std::pair{0.0, 100.0}, 2);
}

void TF_ClassificacaoFiscalDetalheGeracaoFCP::FormShow(QObject* Sender)
{
    // The base handler goes first so that the button states set below have the last word. Each
    // opening then starts with blank fields and an empty bar, and no range or rate is carried over
    // from the run before.
    TF_DetailGrid5::FormShow(Sender);
    B_Grava->setEnabled(!NO_Insert);
    Grava1->setEnabled(!NO_Insert);
    for (QLineEdit* edit : {dbeClassificacaoIni, dbeClassificacaoFim, dbdtUF, dbeAliquotaFCP, dbeAliquotaICMS}) edit->clear();
    pbGeracao->setValue(0);
    if (PodeFocar(dbeClassificacaoIni)) dbeClassificacaoIni->setFocus();
}

// ---------------------------------------------------------------------------------------------------
// State and classification codes

void TF_ClassificacaoFiscalDetalheGeracaoFCP::b_UFClick(QObject*)
{
    dbdtUF->setFocus();
    const QVariant escolhido = TF_ClassificacaoFiscalDetalheFCP::PesquisaUF();
    // Nothing chosen leaves the field and the state's name as they were.
    if (escolhido.isNull()) return;
    dbdtUF->setText(escolhido.toString());
    // Filling the edit from code is not a focus exit, so the lookup that shows the state's name is
    // called by hand.
    dbdtUFExit(b_UF);
}

void TF_ClassificacaoFiscalDetalheGeracaoFCP::dbdtUFExit(QObject*)
{
    // A state that is not registered is erased.
    lb_NomeEstado->setText(BuscaValor(QStringLiteral("KELBA_MAT.ESTADO"), QStringLiteral("NOME"), QStringLiteral("UF"), QString(), dbdtUF->text()).toString());
    // The name found is the test: when it comes back empty the code is cleared too, and the
    // required-field check of B_GravaClick will then stop at it.
    if (lb_NomeEstado->text().isEmpty()) dbdtUF->clear();
}

// Both ends of the range share the same two routines; these handlers only pick the edit and its
// description label.
void TF_ClassificacaoFiscalDetalheGeracaoFCP::B_ClassificacaoIniClick(QObject*) { pesquisaClassificacao(dbeClassificacaoIni, lb_ClassificacaoIni); }
void TF_ClassificacaoFiscalDetalheGeracaoFCP::B_ClassificacaoFimClick(QObject*) { pesquisaClassificacao(dbeClassificacaoFim, lb_ClassificacaoFim); }
void TF_ClassificacaoFiscalDetalheGeracaoFCP::dbeClassificacaoIniExit(QObject*) { descreveClassificacao(dbeClassificacaoIni, lb_ClassificacaoIni); }
void TF_ClassificacaoFiscalDetalheGeracaoFCP::dbeClassificacaoFimExit(QObject*) { descreveClassificacao(dbeClassificacaoFim, lb_ClassificacaoFim); }

void TF_ClassificacaoFiscalDetalheGeracaoFCP::pesquisaClassificacao(QLineEdit* edit, QLabel* label)
{
    const QVariant escolhido = F_PesquisaGlobal2->Open(
        QStringLiteral("select codigo_classificacao \"Classificação\", codigo_ncm \"Código NCM\", UPPER(substr(descricao, 1, 255)) \"Descrição\",\r\n"
                       "       codigo_cest \"Código CEST\"\r\n"
                       "  from KELBA_FIS.Classificacao_Fiscal"),
        1, 1, 1, pgWordSearch);
    if (escolhido.isNull()) return;
    // The chosen value comes as a variant and goes into the edit as a number's text, since inteiro
    // later reads the same edit and accepts whole numbers only.
    edit->setText(TextoDeNumero(escolhido.toDouble()));
    // As with the state, setting the text does not trigger the exit check, so the description is
    // refreshed here.
    descreveClassificacao(edit, label);
}

void TF_ClassificacaoFiscalDetalheGeracaoFCP::descreveClassificacao(QLineEdit* edit, QLabel* label)
{
    // A code that names no classification is erased.
    label->setText(BuscaValor(QStringLiteral("KELBA_FIS.Classificacao_Fiscal"), QStringLiteral("UPPER(substr(Descricao,1,255))"),
                              QStringLiteral("Codigo_Classificacao"), QString(), edit->text())
                       .toString());
    // An empty description counts as an unknown code. Clearing the edit keeps a code that was not
    // found from reaching gera, because B_GravaClick refuses a blank end of the range.
    if (label->text().isEmpty()) edit->clear();
}

// ---------------------------------------------------------------------------------------------------
// Generation

void TF_ClassificacaoFiscalDetalheGeracaoFCP::B_GravaClick(QObject*)
{
    // The generation inserts rows: checked here, whatever enabled the button.
    ExigeDireito(TDireito::Incluir);
    // Checked in this order, which is also the order on the window. The ICMS rate is not in the
    // table because it may stay blank.
    const struct {
        QLineEdit* edit;
        QString message;
    } obrigatorios[] = {
        {dbeClassificacaoIni, Traduzido(QStringLiteral("O campo \"Código Classificação Inicial\" deve ser preenchido."),
                                        QStringLiteral("El campo \"Código Clasificación Inicial\" debe ser completado."),
                                        QStringLiteral("The \"First Classification Code\" field must be filled in."))},
        {dbeClassificacaoFim, Traduzido(QStringLiteral("O campo \"Código Classificação Final\" deve ser preenchido."),
                                        QStringLiteral("El campo \"Código Clasificación Final\" debe ser completado."),
                                        QStringLiteral("The \"Last Classification Code\" field must be filled in."))},
        {dbdtUF, Traduzido(QStringLiteral("O campo \"UF\" deve ser preenchido."), QStringLiteral("El campo \"UF\" debe ser completado."),
                           QStringLiteral("The \"State\" field must be filled in."))},
        {dbeAliquotaFCP, Traduzido(QStringLiteral("O campo \"Alíquota FCP\" deve ser preenchido."),
                                   QStringLiteral("El campo \"Alícuota FCP\" debe ser completado."),
                                   QStringLiteral("The \"FCP Rate\" field must be filled in."))},
    };
    // Stops at the first blank field: the user gets one message, the focus goes to that field, and
    // ui::Abort ends the command before anything is read or written.
    for (const auto& campo : obrigatorios) {
        if (!campo.edit->text().trimmed().isEmpty()) continue;
        ui::MessageDlg(campo.message, ui::mtWarning, ui::mbOK);
        if (PodeFocar(campo.edit)) campo.edit->setFocus();
        ui::Abort();
    }
    // Conversion errors come out here, before the question is asked and before a transaction
    // exists.
    const double inicial = inteiro(dbeClassificacaoIni);
    const double final = inteiro(dbeClassificacaoFim);
    // Equal ends are allowed: 100 to 100 is a range of one code.
    if (final < inicial) {
        ui::MessageDlg(Traduzido(QStringLiteral("O campo \"Código Classificação Inicial\" deve menor que o campo \"Código Classificação Final\"."),
                                 QStringLiteral("El campo \"Código Clasificación Inicial\" debe ser menor que el campo \"Código Clasificación Final\"."),
                                 QStringLiteral("The \"First Classification Code\" field must be lower than the \"Last Classification Code\" field.")),
                       ui::mtWarning, ui::mbOK);
        if (PodeFocar(dbeClassificacaoIni)) dbeClassificacaoIni->setFocus();
        ui::Abort();
    }
    // The edits take up to 999,99 and a lone separator; a rate is a percentage.
    for (const auto& [edit, label] : {std::pair{dbeAliquotaFCP, lblAliquotaFCP}, std::pair{dbeAliquotaICMS, lblAliquotaICMS}}) {
        // The unreadable test has to come first, since taxa would read a lone separator as 0 and
        // let it pass. "100" is accepted and "100,01" is refused; a blank ICMS rate reads as 0 and
        // passes.
        if (!taxaIlegivel(edit) && taxa(edit) <= 100) continue;
        if (PodeFocar(edit)) edit->setFocus();
        ui::RefuseNumber(label->text(), edit->text(), std::pair{0.0, 100.0}, 2);
    }
    // Taken once, so the question, the insertion and the final message all speak of the same
    // state.
    const QString uf = dbdtUF->text();
    const QString pergunta =
        Traduzido(QStringLiteral("Confirma a inserção da aliquota de FCP para o Estado de"), QStringLiteral("Confirma la inserción de la alícuota de FCP para el Estado de"),
                  QStringLiteral("Do you confirm inserting the FCP rate for the State of")) +
        QStringLiteral(" \"") + uf + QStringLiteral(" - ") + lb_NomeEstado->text() + QStringLiteral("\"") +
        Traduzido(QStringLiteral(" para todos os NCMs contidos no intervalo de classificação informado?"),
                  QStringLiteral(" para todos los NCMs contenidos en el intervalo de clasificación informado?"),
                  QStringLiteral(" for every NCM within the classification range given?"));
    // A No ends here, with no transaction opened and the fields left as they are.
    if (ui::MessageDlg(pergunta, ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;

    // Runs no statement of its own: it only gives access to the database on which the transaction
    // is opened.
    db::TQuery conexao(nullptr);
    // One transaction over the run: a failure, or an abort, undoes every insertion. Failing to
    // start it is not the run's error: it goes to the error window.
    std::optional<db::TransactionGuard> transacao(std::in_place, *conexao.Database());
    int incluidos = 0;
    try {
        // Commit stays inside the try so that a failure to commit is reported to the user like a
        // failure to insert.
        incluidos = gera(inicial, final, uf);
        transacao->Commit();
    } catch (const db::EAbort&) {
        // Caught ahead of the general handler so that an abort goes up without an error message.
        throw;
    } catch (const std::exception& e) {
        transacao.reset();   // rolled back before the user reads why
        ui::MessageDlg(ui::ExceptionMessage(e), ui::mtError, ui::mbOK);
        // The window stays open with its values, so the user can correct them and try again; only
        // a finished run goes on to Close.
        return;
    }
    // How many rows the run added: a range whose classifications all had the state already adds
    // none, and must not read as a success.
    const QString quantos = Traduzido(QStringLiteral("Incluídos: %1"), QStringLiteral("Incluidos: %1"), QStringLiteral("Added: %1")).arg(incluidos);
    const QString resultado =
        incluidos > 0 ? Traduzido(QStringLiteral("Registros incluídos com sucesso!"), QStringLiteral("¡Registros incluidos con éxito!"),
                                  QStringLiteral("Records added successfully!"))
                      : Traduzido(QStringLiteral("Nenhum registro incluído: nenhuma classificação do intervalo está sem FCP para o Estado %1."),
                                  QStringLiteral("Ningún registro incluido: ninguna clasificación del intervalo está sin FCP para el Estado %1."),
                                  QStringLiteral("No record added: no classification in the range lacks an FCP rate for the state %1."))
                            .arg(uf);
    ui::MessageDlg(resultado + QLatin1Char('\n') + quantos, ui::mtInformation, ui::mbOK);
    Close();
}

int TF_ClassificacaoFiscalDetalheGeracaoFCP::gera(double inicial, double final, const QString& uf)
{
    // The window repaints during the run but takes no commands until it ends.
    const QList<QWidget*> travados{Panel_ToolBar, dbeClassificacaoIni, B_ClassificacaoIni, dbeClassificacaoFim, B_ClassificacaoFim,
                                   dbdtUF, b_UF, dbeAliquotaFCP, dbeAliquotaICMS};
    // Panel_ToolBar is disabled as a whole, which stops its buttons without touching their own
    // states; the two menu items have to be locked separately.
    for (QWidget* widget : travados) widget->setEnabled(false);
    Grava1->setEnabled(false);
    Sair1->setEnabled(false);
    // Runs on every way out, errors included. Grava1 goes back to what the insert right allows and
    // not simply to enabled; B_Grava needs no such care, as it keeps its own state inside the
    // panel.
    const auto destrava = qScopeGuard([&] {
        for (QWidget* widget : travados) widget->setEnabled(true);
        Grava1->setEnabled(!NO_Insert);
        Sair1->setEnabled(true);
    });

    // The classifications of the range that have no rate for the state get one, a block of codes
    // at a time: each block is one statement, so the run costs about what the database's own work
    // costs, holds nothing in memory, and the window repaints between blocks. A block runs from its
    // first code up to, not including, the next block's first code: codes need not be whole numbers,
    // and none may fall between two blocks.
    db::TQuery insercao(nullptr, QStringLiteral("Q_InsereFCP"));
    // Both upper limits are needed: a last block starting at 4500 would reach up to 5500 when the
    // range ends at 5000. The "not exists" leaves rates already registered for the state
    // unchanged, so running the same range again adds only what is still lacking. The ICMS rate is
    // stored with the row and does not select classifications.
    insercao.SQL().SetLines({"insert into kelba_fis.classificacao_fiscal_fcp",
                             "  (ID_CLASSIFICACAO_FISCAL, UF, ALIQUOTA_FCP, ALIQUOTA_ICMS)",
                             "select c.id_classificacao_fiscal, :UF, :ALIQUOTA_FCP, :ALIQUOTA_ICMS",
                             "  from kelba_fis.classificacao_fiscal c",
                             " where c.codigo_classificacao >= :codigo_ini",
                             "   and c.codigo_classificacao < :codigo_seguinte",
                             "   and c.codigo_classificacao <= :codigo_fim",
                             "   and not exists (select 1",
                             "                     from kelba_fis.classificacao_fiscal_fcp fcp",
                             "                    where fcp.id_classificacao_fiscal = c.id_classificacao_fiscal",
                             "                      and fcp.uf = :uf_existente)",
                             " order by c.codigo_classificacao"});
    // Prepared once for the whole run; only the two limits of the block change from one execution
    // to the next.
    insercao.Prepare();
    insercao.ParamByName(QStringLiteral("UF")).SetAsString(uf);
    // The same state under a second name, for the existence test. The two must stay equal, or rows
    // would be checked for one state and inserted for another.
    insercao.ParamByName(QStringLiteral("uf_existente")).SetAsString(uf);
    insercao.ParamByName(QStringLiteral("codigo_fim")).SetAsFloat(final);
    insercao.ParamByName(QStringLiteral("ALIQUOTA_FCP")).SetAsFloat(taxa(dbeAliquotaFCP));
    db::TParam& icms = insercao.ParamByName(QStringLiteral("ALIQUOTA_ICMS"));
    // The type is given explicitly because a null carries no value from which to tell it.
    icms.SetDataType(db::TFieldType::Float);
    // A blank rate and a typed 0 are both stored as null; "18,00" is stored as 18.
    if (taxa(dbeAliquotaICMS) > 0) icms.SetAsFloat(taxa(dbeAliquotaICMS));
    else icms.Clear();

    // The next code of the range that exists: long gaps between codes cost one reading, not a
    // statement per empty block.
    db::TQuery proximo(nullptr, QStringLiteral("Q_ProximaClassificacao"));
    // An aggregate without group by returns one row even when nothing matches, with null in it;
    // the loop below takes that null as the end of the range.
    proximo.SQL().SetLines({"select min(c.codigo_classificacao)",
                            "  from kelba_fis.classificacao_fiscal c",
                            " where c.codigo_classificacao between :codigo_ini and :codigo_fim"});
    proximo.Prepare();
    proximo.ParamByName(QStringLiteral("codigo_fim")).SetAsFloat(final);

    pbGeracao->setValue(0);
    int incluidos = 0;
    QElapsedTimer repintura;
    repintura.start();
    // With codes 100, 1050 and 4000 in a range of 100 to 5000, the first block covers 100 up to
    // 1100 and takes two codes. The search from 1100 finds 4000, whose block ends at 5000. The
    // search from 5000 finds nothing and the loop ends: three readings and two insertions.
    for (double desde = inicial; desde <= final;) {
        // Closed first so that Open runs the search again with the new starting code instead of
        // keeping the former result.
        proximo.Close();
        proximo.ParamByName(QStringLiteral("codigo_ini")).SetAsFloat(desde);
        proximo.Open();
        if (proximo.Fields(0).IsNull()) break;
        const double ini = proximo.Fields(0).AsFloat();
        // Counted from the code found and not from `desde`, so the block makes full use of its
        // width after a gap.
        const double seguinte = ini + kLote;
        insercao.ParamByName(QStringLiteral("codigo_ini")).SetAsFloat(ini);
        insercao.ParamByName(QStringLiteral("codigo_seguinte")).SetAsFloat(seguinte);
        insercao.ExecSQL();
        // Counts the rows really inserted; a block whose classifications all have the state
        // already adds 0.
        incluidos += insercao.RowsAffected();
        if (repintura.elapsed() >= kRepinturaMs) {
            // In a range of 1000 to 5000, a block ending before 3000 gives 1000 * 2000 / 4000 =
            // 500, half the bar. std::min keeps the last block from going past 1000, and a range
            // of a single code is given the full bar, as it would divide by zero.
            pbGeracao->setValue(final > inicial ? int(1000 * (std::min(seguinte, final) - inicial) / (final - inicial)) : 1000);
            // Handles pending events of the application, not just the repainting, which is why the
            // fields and commands were disabled above.
            ui::Application().ProcessMessages();
            repintura.restart();
        }
        // The end left out of this block is where the next search starts, so no code is skipped or
        // treated twice.
        desde = seguinte;
    }
    proximo.Close();
    // A short run may end before the first repaint is due, and a gap at the end of the range stops
    // the loop early; the bar is filled in both cases.
    pbGeracao->setValue(1000);
    return incluidos;
}

// ---------------------------------------------------------------------------------------------------
// Texts

void TF_ClassificacaoFiscalDetalheGeracaoFCP::criaTraducao()
{
    // Without the library's data module there is no dispatcher to attach to: the pointer stays
    // null and the window keeps the Portuguese texts given in buildControls.
    siLang_F_ClassificacaoFiscalDetalheGeracaoFCP = nullptr;
    if (!DataModule_Library) return;
    using L = ui::TsiLang;
    const L::Property C = L::Caption;
    const L::Property H = L::Hint;
    // Each entry holds the Portuguese, Spanish and English texts, in that order. The names repeat
    // the object names given to the controls, and the Portuguese captions repeat those of
    // buildControls, so a change in one place has to be made in the other.
    siLang_F_ClassificacaoFiscalDetalheGeracaoFCP = new ui::TsiLang(
        this, QStringLiteral("siLang_F_ClassificacaoFiscalDetalheGeracaoFCP"), DataModule_Library->siLangDispatcher_Main,
        {
            {"F_ClassificacaoFiscalDetalheGeracaoFCP", C,
             {"Variações Fundo Combate Pobreza da Classificação Fiscal ", "Variaciones Fondo Combate Pobreza de la Clasificación Fiscal ",
              "Poverty Fund Variations of the Tax Classification "}},
            {"B_Grava", H, {"Inclui a alíquota de FCP nas classificações do intervalo", "Incluye la alícuota de FCP en las clasificaciones del intervalo",
                            "Adds the FCP rate to the classifications of the range"}},
            {"Label1", C, {"Código Classificação Inicial", "Código Clasificación Inicial", "First classification code"}},
            {"Label2", C, {"Código Classificação Final", "Código Clasificación Final", "Last classification code"}},
            {"B_ClassificacaoIni", H, {"Pesquisa as classificações fiscais", "Busca las clasificaciones fiscales", "Searches the tax classifications"}},
            {"B_ClassificacaoFim", H, {"Pesquisa as classificações fiscais", "Busca las clasificaciones fiscales", "Searches the tax classifications"}},
            {"lblUF", C, {"UF", "UF", "State"}},
            {"b_UF", H, {"Pesquisa os estados", "Busca los estados", "Searches the states"}},
            {"lblAliquotaFCP", C, {"Alíquota FCP", "Alícuota FCP", "FCP rate"}},
            {"lblAliquotaICMS", C, {"Somente se Alíquota ICMS igual", "Solo si Alícuota ICMS igual", "Only when the ICMS rate is"}},
        });
}
