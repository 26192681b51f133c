/*
 * Edits one customer's variation of a classification's PIS/COFINS treatment: customer, tax
 * situation, the two rates, revenue nature and observation. The constructor hangs its update
 * statements and record events on the query of the data source it is given, then binds the
 * controls to that source. Each code has a search button that writes the chosen code to the record
 * and then calls the edit's exit step, the same one that checks a typed code and fills in its
 * description. The situation's exit step also opens or locks the rates and the nature, and the
 * check before posting reads the nature edit's enabled state as the sign that a nature is
 * required.
 */
#include "fiscal/editor/U_ClassificacaoFiscalDetalheCliente.h"

#include "fiscal/editor/DetalheControles.h"
#include "fiscal/editor/MensagemDaRegra.h"
#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"
#include "host/RotinasBanco.h"
#include "host/Traducao.h"
#include "host/U_Datamodule_Library.h"
#include "resources/Glyphs.h"
#include "search/C_PesquisaGlobal2.h"
#include "ui/controls/TDBEdit.h"
#include "ui/controls/TDBNumEdit.h"
#include "ui/controls/TDBText.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/languages/TsiLang.h"

#include <QGridLayout>
#include <QLabel>

using namespace Detalhe;

namespace {

// Shows a save check's message, puts the user in the edit at fault and ends the post silently.
[[noreturn]] void recusa(const QString& message, ui::TMsgDlgType type, QWidget* edit)
{
    ui::MessageDlg(message, type, ui::mbOK);
    // An edit that is hidden or locked at this moment is passed over, and the focus stays where it
    // was.
    if (PodeFocar(edit)) edit->setFocus();
    // Abort has to leave by an exception: the function is declared [[noreturn]], and its callers
    // count on nothing running after it.
    ui::Abort();
}

}  // namespace

TF_ClassificacaoFiscalDetalheCliente::TF_ClassificacaoFiscalDetalheCliente(TDetailForm* owner, db::TDataSource* variacoes)
    : TF_DetailGrid5(owner, QStringLiteral("F_ClassificacaoFiscalDetalheCliente")), detalhe_(owner), fonte_(variacoes)
{
    setWindowTitle(QStringLiteral("Variações PIS/COFINS por Cliente da Classificação Fiscal "));

    // The source must already have its query here, since the query is used at once.
    db::TQuery* q = variacoes->DataSet();
    UPD_ClientePisCofins = new db::TUpdateSQL(owner, QStringLiteral("UPD_ClientePisCofins"));
    // Only the codes, ids and rates are saved. RAZAO_SOCIAL, the descriptions and
    // CODIGO_NATUREZA_RECEITA are in the record for display, so a nature reaches the table only
    // through the id its exit step finds. The OLD_ parameter carries the key as it was read, so
    // the row is found by its stored key.
    UPD_ClientePisCofins->ModifySQL.SetText(QStringLiteral(
        "update /*PRG #1501*/ kelba_fis.classificacao_fiscal_cliente\r\n"
        "   set ID_CF_CLIENTE = :ID_CF_CLIENTE,\r\n"
        "       ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL,\r\n"
        "       CODIGO_CLIENTE = :CODIGO_CLIENTE,\r\n"
        "       CODIGO_SITUACAO_PIS_COFINS = :CODIGO_SITUACAO_PIS_COFINS,\r\n"
        "       ALIQUOTA_PIS = :ALIQUOTA_PIS,\r\n"
        "       ALIQUOTA_COFINS = :ALIQUOTA_COFINS,\r\n"
        "       ID_NATUREZA_RECEITA_PIS_COFINS = :ID_NATUREZA_RECEITA_PIS_COFINS,\r\n"
        "       ID_OBSERVACAO_PIS_COFINS = :ID_OBSERVACAO_PIS_COFINS\r\n"
        " where ID_CF_CLIENTE = :OLD_ID_CF_CLIENTE"));
    // A new row brings its key with it: ID_CF_CLIENTE is filled from the sequence right after the
    // insert begins. A column added to the table has to be put in this statement and in the update
    // above.
    UPD_ClientePisCofins->InsertSQL.SetText(QStringLiteral(
        "insert /*PRG #1501*/ into kelba_fis.classificacao_fiscal_cliente\r\n"
        "  (ID_CF_CLIENTE, ID_CLASSIFICACAO_FISCAL, CODIGO_CLIENTE, CODIGO_SITUACAO_PIS_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS,\r\n"
        "   ID_NATUREZA_RECEITA_PIS_COFINS, ID_OBSERVACAO_PIS_COFINS)\r\n"
        "values\r\n"
        "  (:ID_CF_CLIENTE, :ID_CLASSIFICACAO_FISCAL, :CODIGO_CLIENTE, :CODIGO_SITUACAO_PIS_COFINS, :ALIQUOTA_PIS, :ALIQUOTA_COFINS,\r\n"
        "   :ID_NATUREZA_RECEITA_PIS_COFINS, :ID_OBSERVACAO_PIS_COFINS)"));
    UPD_ClientePisCofins->DeleteSQL.SetText(
        QStringLiteral("delete /*PRG #1501*/ from kelba_fis.classificacao_fiscal_cliente\r\n where ID_CF_CLIENTE = :OLD_ID_CF_CLIENTE"));
    q->UpdateObject = UPD_ClientePisCofins;
    // The three events capture this form, so it has to stay alive for as long as the query may
    // open, insert or post.
    q->AfterOpen = [this](db::TQuery& d) { Q_ClientePisCofinsAfterOpen(d); };
    q->AfterInsert = [this](db::TQuery& d) { Q_ClientePisCofinsAfterInsert(d); };
    q->BeforePost = [this](db::TQuery& d) { Q_ClientePisCofinsBeforePost(d); };

    QWidget* area = ClientArea();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(10, 10, 10, 10);
    // Column 3 takes all the spare width. The descriptions reach into it, while the code edits
    // keep to the first two columns.
    grid->setColumnStretch(3, 1);
    // The cast is not checked at run time: the client area's layout has to be a box layout. The
    // stretch added after the grid keeps the fields at the top when the window grows.
    static_cast<QBoxLayout*>(area->layout())->addLayout(grid);
    static_cast<QBoxLayout*>(area->layout())->addStretch(1);

    // A code edit with its search button and the description of what it names.
    auto codigo = [&](int row, QLabel*& label, const QString& labelName, const QString& caption, ui::TDBEdit*& edit, const QString& editName,
                      const QString& field, ui::TSpeedButton*& button, const QString& buttonName, ui::TDBText*& text,
                      const QString& textName, const QString& textField) {
        // The label, edit, button and text come in as references to the form's pointers, so these
        // assignments set the members themselves. They are null until the call for their code has
        // run.
        label = Rotulo(area, labelName, caption);
        edit = Edicao(area, editName, fonte_, field);
        edit->setMaximumWidth(80);
        button = BotaoPesquisa(area, buttonName);
        // The button is created before this line because the F3 handler keeps its pointer.
        edit->OnKeyDown = TeclaF3(button);
        text = TextoDoCampo(area, textName, fonte_, textField);
        Destaca(text);
        // Each call fills two grid rows, the caption in `row` and the controls in `row + 1`. Calls
        // with 0, 2, 6 and 8 therefore use rows 0 to 3 and 6 to 9, and leave 4 and 5 to the rates.
        grid->addWidget(label, row, 0, 1, 4);
        grid->addLayout(Linha({edit, button}), row + 1, 0, 1, 2, Qt::AlignLeft);
        grid->addWidget(text, row + 1, 2, 1, 2);
    };
    codigo(0, lblCliente, QStringLiteral("lblCliente"), QStringLiteral("Cliente"), dbeCliente, QStringLiteral("dbeCliente"),
           QStringLiteral("CODIGO_CLIENTE"), btnCliente, QStringLiteral("btnCliente"), dbtCliente, QStringLiteral("dbtCliente"),
           QStringLiteral("RAZAO_SOCIAL"));
    codigo(2, lblSituacaoTributaria, QStringLiteral("lblSituacaoTributaria"), QStringLiteral("Situação Tributária"), dbeSituacaoTributaria,
           QStringLiteral("dbeSituacaoTributaria"), QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"), btnSituacaoTributaria,
           QStringLiteral("btnSituacaoTributaria"), dbtSituacaoTributaria, QStringLiteral("dbtSituacaoTributaria"),
           QStringLiteral("DESC_SITUACAO_TRIBUTARIA"));

    lblAliquotaPis = Rotulo(area, QStringLiteral("lblAliquotaPis"), QStringLiteral("Alíquota PIS"));
    dbeAliquotaPis = Numero(area, QStringLiteral("dbeAliquotaPis"), fonte_, QStringLiteral("ALIQUOTA_PIS"), 2);
    lblPercentualAliquotaPis = Rotulo(area, QStringLiteral("lblPercentualAliquotaPis"), QStringLiteral("%"));
    lblAliquotaCofins = Rotulo(area, QStringLiteral("lblAliquotaCofins"), QStringLiteral("Alíquota COFINS"));
    dbeAliquotaCofins = Numero(area, QStringLiteral("dbeAliquotaCofins"), fonte_, QStringLiteral("ALIQUOTA_COFINS"), 2);
    lblPercentualAliquotaCofins = Rotulo(area, QStringLiteral("lblPercentualAliquotaCofins"), QStringLiteral("%"));
    grid->addWidget(lblAliquotaPis, 4, 0, 1, 2);
    grid->addWidget(lblAliquotaCofins, 4, 2, 1, 2);
    grid->addLayout(Linha({dbeAliquotaPis, lblPercentualAliquotaPis}, true), 5, 0, 1, 2);
    grid->addLayout(Linha({dbeAliquotaCofins, lblPercentualAliquotaCofins}, true), 5, 2, 1, 2);

    codigo(6, lblNaturezaReceita, QStringLiteral("lblNaturezaReceita"), QStringLiteral("Natureza Receita Não Tributada"), dbeNaturezaReceita,
           QStringLiteral("dbeNaturezaReceita"), QStringLiteral("CODIGO_NATUREZA_RECEITA"), btnNaturezaReceita, QStringLiteral("btnNaturezaReceita"),
           dbtNaturezaReceita, QStringLiteral("dbtNaturezaReceita"), QStringLiteral("OBS_NATUREZA_RECEITA"));
    codigo(8, lblObsPisCofins, QStringLiteral("lblObsPisCofins"), QStringLiteral("Observação PIS/COFINS"), dbeObsPisCofins,
           QStringLiteral("dbeObsPisCofins"), QStringLiteral("ID_OBSERVACAO_PIS_COFINS"), btnObsPisCofins, QStringLiteral("btnObsPisCofins"),
           dbetObsPisCofins, QStringLiteral("dbetObsPisCofins"), QStringLiteral("DESC_OBSERVACAO"));
    // These two descriptions can be up to 250 characters long, so they wrap instead of being cut
    // at one line.
    for (ui::TDBText* text : {dbtNaturezaReceita, dbetObsPisCofins}) text->setWordWrap(true);

    // The chain runs through the edits only, in the order they are filled in. The situation comes
    // before the rates and the nature because it decides whether those can be edited.
    setTabOrder(dbeCliente, dbeSituacaoTributaria);
    setTabOrder(dbeSituacaoTributaria, dbeAliquotaPis);
    setTabOrder(dbeAliquotaPis, dbeAliquotaCofins);
    setTabOrder(dbeAliquotaCofins, dbeNaturezaReceita);
    setTabOrder(dbeNaturezaReceita, dbeObsPisCofins);

    // An exit step runs when the user leaves the edit. The search handlers call the same steps
    // directly, so a chosen code and a typed one go through the same check.
    dbeCliente->OnExit = [this](QObject* sender) { dbeClienteExit(sender); };
    dbeSituacaoTributaria->OnExit = [this](QObject* sender) { dbeSituacaoTributariaExit(sender); };
    dbeNaturezaReceita->OnExit = [this](QObject* sender) { dbeNaturezaReceitaExit(sender); };
    dbeObsPisCofins->OnExit = [this](QObject* sender) { dbeObsPisCofinsExit(sender); };
    btnCliente->OnClick = [this](QObject* sender) { btnClienteClick(sender); };
    btnSituacaoTributaria->OnClick = [this](QObject* sender) { btnSituacaoTributariaClick(sender); };
    btnNaturezaReceita->OnClick = [this](QObject* sender) { btnNaturezaReceitaClick(sender); };
    btnObsPisCofins->OnClick = [this](QObject* sender) { btnObsPisCofinsClick(sender); };

    OnShow = [this](QObject* sender) { FormShow(sender); };
    FirstTabField = dbeCliente;
    // The table names the controls created above, so it is built after them.
    criaTraducao();
    Glyphs::Apply(this);
}

db::TField& TF_ClassificacaoFiscalDetalheCliente::campo(const QString& name) const
{
    // The reference is to the current record's field, so each call sees the latest value. Unlike
    // Escreve, this needs the source to have a query.
    return fonte_->DataSet()->FieldByName(name);
}

void TF_ClassificacaoFiscalDetalheCliente::FormShow(QObject* Sender)
{
    // The situation step runs first so that the rates and the nature are open or locked to match
    // the record when the window appears. On a record that is only shown it sets just the
    // controls, because Escreve writes nothing there. The sender is not used, so null will do.
    dbeSituacaoTributariaExit(nullptr);
    TF_DetailGrid5::FormShow(Sender);
    // The focus is set after the base class has done its own work on showing, so the customer edit
    // has the last word.
    if (PodeFocar(dbeCliente)) dbeCliente->setFocus();
}

// ---------------------------------------------------------------------------------------------------
// Customer

void TF_ClassificacaoFiscalDetalheCliente::btnClienteClick(QObject*)
{
    dbeCliente->setFocus();
    const double id = campo(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).AsFloat();
    // The search offers only customers with no saved variation for this classification. With
    // customers 10, 11 and 12, and 11 already in the table for this id, it lists 10 and 12. A
    // typed code does not pass this filter, so a repeated customer can still get as far as the
    // check before posting.
    const QVariant escolhido =
        F_PesquisaGlobal2->Open(QStringLiteral("select c.codigo_cliente \"Código\", c.razao_social \"Razão Social\"\r\n"
                                               "  from kelba_fin.cliente c\r\n"
                                               " where not exists (select 1\r\n"
                                               "                     from kelba_fis.classificacao_fiscal_cliente cf\r\n"
                                               "                    where cf.codigo_cliente = c.codigo_cliente\r\n"
                                               "                      and cf.id_classificacao_fiscal = :id_classificacao_fiscal)\r\n"
                                               " order by c.codigo_cliente"),
                                {{QStringLiteral("id_classificacao_fiscal"), id}}, 1, 2, 1, pgWordSearch);
    // A null result from the search empties the code instead of keeping the earlier one; the exit
    // step then clears the name as well.
    Escreve(fonte_, QStringLiteral("CODIGO_CLIENTE"), escolhido.isNull() ? QVariant() : QVariant(escolhido.toDouble()));
    // Writing the field does not make the edit lose focus, so the exit step is called by hand to
    // fetch the name.
    dbeClienteExit(nullptr);
}

void TF_ClassificacaoFiscalDetalheCliente::dbeClienteExit(QObject*)
{
    // Code and name are cleared together, so the record does not keep a name without its customer.
    auto limpa = [this] {
        Escreve(fonte_, QStringLiteral("CODIGO_CLIENTE"), QVariant());
        Escreve(fonte_, QStringLiteral("RAZAO_SOCIAL"), QVariant());
    };
    // The edit's text decides whether there is a code, and blanks alone count as none. That is a
    // normal state here: a missing customer is reported only when the record is posted.
    if (dbeCliente->text().trimmed().isEmpty()) {
        limpa();
        return;
    }
    db::TQuery cliente(nullptr, QStringLiteral("Q_Cliente"));
    cliente.SQL().Add(QStringLiteral("select c.razao_social from kelba_fin.cliente c where c.codigo_cliente = :codigo_cliente"));
    // The code comes from the record and not from the edit, so the typed text must have reached
    // the field before this step runs.
    cliente.ParamByName(QStringLiteral("codigo_cliente")).SetAsFloat(campo(QStringLiteral("CODIGO_CLIENTE")).AsFloat());
    cliente.Open();
    if (cliente.IsEmpty()) {
        ui::MessageDlg(Traduzido(QStringLiteral("ATENÇÃO: O cliente informado é inválido!"), QStringLiteral("ATENCIÓN: ¡El cliente informado no es válido!"),
                                 QStringLiteral("WARNING: The customer given is not valid!")),
                       ui::mtInformation, ui::mbOK);
        // The clearing has to come before Abort, which leaves the method at once.
        limpa();
        ui::Abort();
    }
    Escreve(fonte_, QStringLiteral("RAZAO_SOCIAL"), cliente.FieldByName(QStringLiteral("razao_social")).AsVariant());
}

// ---------------------------------------------------------------------------------------------------
// Situation

void TF_ClassificacaoFiscalDetalheCliente::btnSituacaoTributariaClick(QObject*)
{
    dbeSituacaoTributaria->setFocus();
    const QVariant escolhido =
        F_PesquisaGlobal2->Open(QStringLiteral("select /*PRG #1501*/ cst.codigo_situacao_pis_cofins \"Código\", cst.descricao \"Descrição\"\r\n"
                                               "  from kelba_fis.situacao_tributaria_pis_cofins cst\r\n"
                                               " order by \"Código\""),
                                1, 2, 1, pgWordSearch);
    // The situation is kept as text, so a leading zero survives: "06" stays "06", where a number
    // would turn it into 6.
    Escreve(fonte_, QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"), escolhido.isNull() ? QVariant() : QVariant(escolhido.toString()));
    // From here the search goes on as if the code had been typed: the description, the rates and
    // the nature are all brought into line with the new situation.
    dbeSituacaoTributariaExit(btnSituacaoTributaria);
}

// Works in two parts. The first finds the situation, writes its description and opens or locks the
// two rates; the second opens or locks the revenue nature by the same code. An unknown code ends
// the step before the second part, so the nature keeps the state it had.
void TF_ClassificacaoFiscalDetalheCliente::dbeSituacaoTributariaExit(QObject*)
{
    if (dbeSituacaoTributaria->text().trimmed().isEmpty()) {
        Escreve(fonte_, QStringLiteral("DESC_SITUACAO_TRIBUTARIA"), QVariant());
        // Without a situation nothing fixes the rates, so both edits are open and keep their
        // values.
        Habilita(dbeAliquotaPis, true);
        Habilita(dbeAliquotaCofins, true);
    } else {
        db::TQuery situacao(nullptr, QStringLiteral("Q_Situacao"));
        situacao.DatabaseName = QStringLiteral("data_base");
        situacao.SQL().Add(QStringLiteral("select codigo_situacao_pis_cofins, descricao, codigo_tipo_tributacao, tributado_aliquota_zero"));
        situacao.SQL().Add(QStringLiteral("  from kelba_fis.situacao_tributaria_pis_cofins"));
        situacao.SQL().Add(QStringLiteral(" where codigo_situacao_pis_cofins = :codigo_situacao_pis_cofins"));
        situacao.ParamByName(QStringLiteral("codigo_situacao_pis_cofins")).SetAsString(campo(QStringLiteral("CODIGO_SITUACAO_PIS_COFINS")).AsString());
        situacao.Open();
        if (situacao.IsEmpty()) {
            ui::MessageDlg(Traduzido(QStringLiteral("Situação Tributária não cadastrada!"), QStringLiteral("¡Situación Tributaria no registrada!"),
                                     QStringLiteral("Tax situation not registered!")),
                           ui::mtInformation, ui::mbOK);
            // Only the description is cleared. The unknown code stays in the record, and the focus
            // goes back to it so that the user can correct it.
            Escreve(fonte_, QStringLiteral("DESC_SITUACAO_TRIBUTARIA"), QVariant());
            dbeSituacaoTributaria->setFocus();
            ui::Abort();
        }
        Escreve(fonte_, QStringLiteral("DESC_SITUACAO_TRIBUTARIA"), situacao.FieldByName(QStringLiteral("descricao")).AsVariant());
        const bool isenta = situacao.FieldByName(QStringLiteral("codigo_tipo_tributacao")).AsInteger() == 2;
        const bool aliquotaZero = situacao.FieldByName(QStringLiteral("tributado_aliquota_zero")).AsInteger() == 1;
        // The rates are open only when neither condition holds. Type 1 with the flag at 0 opens
        // them; type 1 with the flag at 1, or type 2 with any flag, sets them to 0 and locks them.
        // Opening them does not bring back earlier values: after such a situation they stay 0
        // until the user types new ones.
        if (!isenta && !aliquotaZero) {
            Habilita(dbeAliquotaPis, true);
            Habilita(dbeAliquotaCofins, true);
        } else {
            // The zeros go through Escreve, so on a record that is only shown the edits are locked
            // but the stored rates do not change.
            Escreve(fonte_, QStringLiteral("ALIQUOTA_PIS"), 0.0);
            Escreve(fonte_, QStringLiteral("ALIQUOTA_COFINS"), 0.0);
            Habilita(dbeAliquotaPis, false);
            Habilita(dbeAliquotaCofins, false);
        }
    }
    // The revenue nature is taken only where the output situation requires one.
    const bool obriga = Classificacao::obrigaNaturezaReceitaNTributada(campo(QStringLiteral("CODIGO_SITUACAO_PIS_COFINS")).AsString());
    // This state is more than appearance: the check before posting reads it to know whether a
    // nature is required. Code that enables or disables this edit for another reason would change
    // what can be saved.
    Habilita(dbeNaturezaReceita, obriga);
    btnNaturezaReceita->setEnabled(obriga);
    // The id is cleared along with the visible code and text, because the id is what the
    // statements save; a nature left from an earlier situation would otherwise be stored unseen.
    if (!obriga)
        for (const char* field : {"ID_NATUREZA_RECEITA_PIS_COFINS", "OBS_NATUREZA_RECEITA", "CODIGO_NATUREZA_RECEITA"})
            Escreve(fonte_, QString::fromLatin1(field), QVariant());
}

// ---------------------------------------------------------------------------------------------------
// Revenue nature not taxed

void TF_ClassificacaoFiscalDetalheCliente::btnNaturezaReceitaClick(QObject*)
{
    dbeNaturezaReceita->setFocus();
    // The situation is compared as a number.
    const double situacao = campo(QStringLiteral("CODIGO_SITUACAO_PIS_COFINS")).AsString().toDouble();
    // Only the natures of the record's current situation are listed, so the situation has to be
    // chosen first.
    const QVariant escolhido = F_PesquisaGlobal2->Open(
        QStringLiteral("select n.codigo_natureza_receita \"Código\", substr(n.observacao, 1, 250) \"Observação\", n.descricao \"Descrição\"\r\n"
                       "  from kelba_fis.natureza_receita_pis_cofins n\r\n"
                       " where n.codigo_situacao_pis_cofins = :codigo_situacao_pis_cofins"),
        {{QStringLiteral("codigo_situacao_pis_cofins"), situacao}}, 1, 2, 1, pgWordSearch);
    // The nature's code is written as text, and its id is still unknown here; the exit step called
    // next finds it.
    Escreve(fonte_, QStringLiteral("CODIGO_NATUREZA_RECEITA"), escolhido.isNull() ? QVariant() : QVariant(escolhido.toString()));
    dbeNaturezaReceitaExit(nullptr);
}

void TF_ClassificacaoFiscalDetalheCliente::dbeNaturezaReceitaExit(QObject*)
{
    auto limpa = [this] {
        // All three fields go together: the code the user sees, its text and the id that is saved.
        for (const char* field : {"CODIGO_NATUREZA_RECEITA", "OBS_NATUREZA_RECEITA", "ID_NATUREZA_RECEITA_PIS_COFINS"})
            Escreve(fonte_, QString::fromLatin1(field), QVariant());
    };
    if (dbeNaturezaReceita->text().trimmed().isEmpty()) {
        limpa();
        return;
    }
    // A nature is looked up by its code and the situation together, so a code that exists only
    // under another situation is refused here as invalid.
    db::TQuery natureza(nullptr, QStringLiteral("Q_Natureza"));
    natureza.SQL().Add(QStringLiteral("select id_natureza_receita_pis_cofins, observacao from kelba_fis.natureza_receita_pis_cofins"));
    natureza.SQL().Add(QStringLiteral(" where codigo_natureza_receita = :codigo_natureza_receita"));
    natureza.SQL().Add(QStringLiteral("   and codigo_situacao_pis_cofins = :codigo_situacao_pis_cofins"));
    natureza.ParamByName(QStringLiteral("codigo_natureza_receita")).SetAsString(campo(QStringLiteral("CODIGO_NATUREZA_RECEITA")).AsString());
    natureza.ParamByName(QStringLiteral("codigo_situacao_pis_cofins")).SetAsString(campo(QStringLiteral("CODIGO_SITUACAO_PIS_COFINS")).AsString());
    natureza.Open();
    if (natureza.IsEmpty()) {
        ui::MessageDlg(Traduzido(QStringLiteral("ATENÇÃO: A Natureza Receita Não Tributada informada é inválida!"),
                                 QStringLiteral("ATENCIÓN: ¡La Naturaleza de Ingreso No Tributado informada no es válida!"),
                                 QStringLiteral("WARNING: The nature of non-taxed revenue given is not valid!")),
                       ui::mtInformation, ui::mbOK);
        limpa();
        ui::Abort();
    }
    // This is the step that makes the nature count: the typed code is not in the update
    // statements, only this id is.
    Escreve(fonte_, QStringLiteral("ID_NATUREZA_RECEITA_PIS_COFINS"), natureza.FieldByName(QStringLiteral("id_natureza_receita_pis_cofins")).AsFloat());
    // The text is cut to 250 characters, the same length the search list shows.
    Escreve(fonte_, QStringLiteral("OBS_NATUREZA_RECEITA"), natureza.FieldByName(QStringLiteral("observacao")).AsString().left(250));
}

// ---------------------------------------------------------------------------------------------------
// Observation

void TF_ClassificacaoFiscalDetalheCliente::btnObsPisCofinsClick(QObject*)
{
    dbeObsPisCofins->setFocus();
    const QVariant escolhido =
        F_PesquisaGlobal2->Open(QStringLiteral("select obs.id_observacao_pis_cofins \"Código\", substr(obs.observacao, 1, 250) \"Observação\"\r\n"
                                               "  from kelba_fis.observacao_pis_cofins obs\r\n"
                                               " order by obs.id_observacao_pis_cofins"),
                                1, 2, 1, pgWordSearch);
    // Here the code the user sees is the id itself, so the chosen value can be saved as it is and
    // the exit step has only the text to add.
    Escreve(fonte_, QStringLiteral("ID_OBSERVACAO_PIS_COFINS"), escolhido.isNull() ? QVariant() : QVariant(escolhido.toDouble()));
    dbeObsPisCofinsExit(nullptr);
}

void TF_ClassificacaoFiscalDetalheCliente::dbeObsPisCofinsExit(QObject*)
{
    // The id and its text are cleared together, both for an empty edit and for an id that is not
    // found.
    auto limpa = [this] {
        Escreve(fonte_, QStringLiteral("ID_OBSERVACAO_PIS_COFINS"), QVariant());
        Escreve(fonte_, QStringLiteral("DESC_OBSERVACAO"), QVariant());
    };
    if (dbeObsPisCofins->text().trimmed().isEmpty()) {
        limpa();
        return;
    }
    const QVariant texto = BuscaValor(QStringLiteral("kelba_fis.observacao_pis_cofins"), QStringLiteral("observacao"),
                                      QStringLiteral("id_observacao_pis_cofins"), QString(), campo(QStringLiteral("ID_OBSERVACAO_PIS_COFINS")).AsFloat());
    // A null text is taken to mean that there is no such observation.
    if (texto.isNull()) {
        ui::MessageDlg(Traduzido(QStringLiteral("ATENÇÃO: Observação PIS/COFINS inválida!"), QStringLiteral("ATENCIÓN: ¡Observación PIS/COFINS inválida!"),
                                 QStringLiteral("WARNING: Invalid PIS/COFINS observation!")),
                       ui::mtInformation, ui::mbOK);
        limpa();
        // The fields have already been cleared at this point, so the user comes back to an empty
        // edit.
        dbeObsPisCofins->setFocus();
        ui::Abort();
    }
    Escreve(fonte_, QStringLiteral("DESC_OBSERVACAO"), texto.toString().left(250));
}

// ---------------------------------------------------------------------------------------------------
// Record events of Q_ClientePisCofins

void TF_ClassificacaoFiscalDetalheCliente::Q_ClientePisCofinsAfterOpen(db::TQuery& DataSet)
{
    // The fields are there to be set up once the query is open, which is why this hangs on its
    // opening. The format shows at least one digit before the point and two after it: 3 appears as
    // 3.00 and 0.5 as 0.50.
    for (const char* rate : {"aliquota_pis", "aliquota_cofins"}) {
        DataSet.FieldByName(QString::fromLatin1(rate)).SetDisplayFormat(QStringLiteral("##0.00"));
        DataSet.FieldByName(QString::fromLatin1(rate)).SetRange(0, 100);   // a percentage
    }
}

void TF_ClassificacaoFiscalDetalheCliente::Q_ClientePisCofinsAfterInsert(db::TQuery& DataSet)
{
    // The key is taken as soon as the insert begins, not when it is saved, so an insert that is
    // given up leaves a gap in the numbering.
    DataSet.FieldByName(QStringLiteral("id_cf_cliente")).SetAsFloat(ProximaSequencia(QStringLiteral("kelba_fis.sq_cf_cliente")));
    // The classification comes from the row the owner's main table is on, so that table must be on
    // the right classification when the insert starts. The customer search later reads this same
    // id from the new record.
    DataSet.FieldByName(QStringLiteral("id_classificacao_fiscal"))
        .SetAsFloat(detalhe_->MainTable->FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).AsFloat());
    // New rows start with both rates at 0, so a variation without rates is saved with zeros and
    // not with nulls.
    DataSet.FieldByName(QStringLiteral("aliquota_cofins")).SetAsFloat(0);
    DataSet.FieldByName(QStringLiteral("aliquota_pis")).SetAsFloat(0);
}

// Runs the rules on the record and shows at most one violation, the first in the list, because
// showing it ends the post. With no violations the method only fills in empty rates and lets the
// post go on.
void TF_ClassificacaoFiscalDetalheCliente::Q_ClientePisCofinsBeforePost(db::TQuery& DataSet)
{
    // The nature is required where the situation's step left its edit enabled.
    const std::vector<Classificacao::Violacao> violacoes =
        Classificacao::Valida(Classificacao::VariacaoPorCliente::Le(DataSet, dbeNaturezaReceita->isEnabled()));
    auto mostra = [&](const Classificacao::Violacao& violacao) {
        // A field name other than the first two falls through to the nature edit, so a new rule
        // about another field needs its own branch here.
        QWidget* edit = violacao.campo == QLatin1String("codigo_cliente")               ? static_cast<QWidget*>(dbeCliente)
                        : violacao.campo == QLatin1String("codigo_situacao_pis_cofins") ? static_cast<QWidget*>(dbeSituacaoTributaria)
                                                                                        : static_cast<QWidget*>(dbeNaturezaReceita);
        // Because this call does not return, neither does the lambda, and the code after a shown
        // violation does not run.
        recusa(Traduzido(violacao.mensagem), Icone(violacao.gravidade), edit);
    };
    // Missing fields are told before the empty rates become 0; a repeated customer after.
    if (!violacoes.empty() && violacoes.front().gravidade != Classificacao::Gravidade::Confirmacao) mostra(violacoes.front());
    // This is reached with no violations or with a confirmation at the head of the list. For a
    // repeated customer with an empty PIS rate, the rate becomes 0 here, then the message below is
    // shown and the post ends, with the 0 left in the record.
    for (const char* rate : {"aliquota_pis", "aliquota_cofins"}) {
        db::TField& field = DataSet.FieldByName(QString::fromLatin1(rate));
        if (field.IsNull()) field.SetAsFloat(0);
    }
    // The severity only chooses the icon here: a confirmation is shown with a single OK button and
    // stops the post like an error.
    if (!violacoes.empty()) mostra(violacoes.front());
}

// ---------------------------------------------------------------------------------------------------
// Texts

void TF_ClassificacaoFiscalDetalheCliente::criaTraducao()
{
    // The pointer is set to null first so that it has a defined value when there is no library
    // module. In that case the form keeps the Portuguese captions given by the constructor.
    siLang_F_ClassificacaoFiscalDetalheCliente = nullptr;
    if (!DataModule_Library) return;
    using L = ui::TsiLang;
    const L::Property C = L::Caption;
    const L::Property H = L::Hint;
    // Each entry gives a control's name, the property and its texts in Portuguese, Spanish and
    // English, in that order. The names have to match those the constructor gives the controls, so
    // a renamed control needs its entry changed too. The search buttons are created without a
    // hint, so theirs come from this table alone.
    siLang_F_ClassificacaoFiscalDetalheCliente = new ui::TsiLang(
        this, QStringLiteral("siLang_F_ClassificacaoFiscalDetalheCliente"), DataModule_Library->siLangDispatcher_Main,
        {
            {"F_ClassificacaoFiscalDetalheCliente", C,
             {"Variações PIS/COFINS por Cliente da Classificação Fiscal ", "Variaciones PIS/COFINS por Cliente de la Clasificación Fiscal ",
              "PIS/COFINS Variations by Customer of the Tax Classification "}},
            {"lblCliente", C, {"Cliente", "Cliente", "Customer"}},
            {"btnCliente", H, {"Pesquisa os clientes sem variação nesta classificação", "Busca los clientes sin variación en esta clasificación",
                               "Searches the customers without a variation for this classification"}},
            {"lblSituacaoTributaria", C, {"Situação Tributária", "Situación Tributaria", "Tax situation"}},
            {"btnSituacaoTributaria", H, {"Pesquisa as situações tributárias de PIS/COFINS", "Busca las situaciones tributarias de PIS/COFINS",
                                          "Searches the PIS/COFINS tax situations"}},
            {"lblAliquotaPis", C, {"Alíquota PIS", "Alícuota PIS", "PIS rate"}},
            {"lblAliquotaCofins", C, {"Alíquota COFINS", "Alícuota COFINS", "COFINS rate"}},
            {"lblNaturezaReceita", C, {"Natureza Receita Não Tributada", "Naturaleza Ingreso No Tributado", "Nature of non-taxed revenue"}},
            {"btnNaturezaReceita", H, {"Pesquisa as naturezas de receita da situação", "Busca las naturalezas de ingreso de la situación",
                                       "Searches the revenue natures of the situation"}},
            {"lblObsPisCofins", C, {"Observação PIS/COFINS", "Observación PIS/COFINS", "PIS/COFINS note"}},
            {"btnObsPisCofins", H, {"Pesquisa as observações de PIS/COFINS", "Busca las observaciones de PIS/COFINS", "Searches the PIS/COFINS notes"}},
        });
}
