/*
 * Builds the form that edits one PIS/COFINS exception per CFOP of a fiscal classification, and
 * hooks itself into the list's dataset for saving, insert defaults and checks. The edits are bound
 * to the dataset through its data source. Leaving an edit looks the typed code up in the database
 * and writes the matching description, or the id behind the code, back into the record; the search
 * buttons write the chosen value and then run that same exit step. The tax situation drives the
 * rest: it decides whether the rates may be typed and whether a revenue nature applies. Rejected
 * input shows a message and aborts, and the rules are checked once more just before the record is
 * posted.
 */
#include "fiscal/editor/VariacaoPisCofinsCfop.h"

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
#include "ui/controls/TDBText.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/languages/TsiLang.h"

#include <QGridLayout>
#include <QLabel>

#include <cmath>

using namespace Detalhe;

// The list description supplies the table, key, sequence, dataset and captions, so the form itself
// names no variation table. The controls must exist before FirstTabField is set, as criaControles
// is what creates dbEdtCFOP. The dataset handlers capture this form and are valid only while it
// lives.
TVariacaoPisCofinsCfop::TVariacaoPisCofinsCfop(TDetailForm* owner, const Lista& lista)
    : TF_DetailGrid2(owner, lista.formName), detalhe_(owner), lista_(lista)
{
    setWindowTitle(lista.caption.value(0));
    resize(600, 260);

    UpdateObject = new db::TUpdateSQL(this, lista.updateName);
    // ID_CLASSIFICACAO_FISCAL is left out of the update, so an edit cannot move a variation to
    // another classification. The row is found through the old-key parameter: with key K and
    // oldKey OLD_K the last line becomes "K = :OLD_K". Descriptions, the revenue nature code and
    // the concat_ fields are not written either; they serve the screen.
    UpdateObject->ModifySQL.SetText(QStringLiteral("update %1\r\n"
                                                   "set\r\n"
                                                   "  CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO,\r\n"
                                                   "  CODIGO_SITUACAO_PIS_COFINS = :CODIGO_SITUACAO_PIS_COFINS,\r\n"
                                                   "  ALIQUOTA_PIS = :ALIQUOTA_PIS,\r\n"
                                                   "  ALIQUOTA_COFINS = :ALIQUOTA_COFINS,\r\n"
                                                   "  ID_NATUREZA_RECEITA_PIS_COFINS = :ID_NATUREZA_RECEITA_PIS_COFINS,\r\n"
                                                   "  ID_OBSERVACAO_PIS_COFINS = :ID_OBSERVACAO_PIS_COFINS\r\n"
                                                   "where\r\n"
                                                   "  %2 = :%3")
                                        .arg(lista.table, lista.key, lista.oldKey));
    // %2 is used twice, once as column and once as parameter name, so key K gives "(K, ..." and
    // "(:K, ...". The key and ID_CLASSIFICACAO_FISCAL must hold values by then, and AfterInsert
    // fills both.
    UpdateObject->InsertSQL.SetText(QStringLiteral("insert into %1\r\n"
                                                   "  (%2, ID_CLASSIFICACAO_FISCAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_PIS_COFINS, ALIQUOTA_PIS, "
                                                   "ALIQUOTA_COFINS, ID_NATUREZA_RECEITA_PIS_COFINS, ID_OBSERVACAO_PIS_COFINS)\r\n"
                                                   "values\r\n"
                                                   "  (:%2, :ID_CLASSIFICACAO_FISCAL, :CODIGO_NATUREZA_OPERACAO, :CODIGO_SITUACAO_PIS_COFINS, :ALIQUOTA_PIS, "
                                                   ":ALIQUOTA_COFINS, :ID_NATUREZA_RECEITA_PIS_COFINS, :ID_OBSERVACAO_PIS_COFINS)")
                                        .arg(lista.table, lista.key));
    UpdateObject->DeleteSQL.SetText(QStringLiteral("delete from %1\r\n"
                                                   "where\r\n"
                                                   "  %2 = :%3")
                                        .arg(lista.table, lista.key, lista.oldKey));
    // These assignments replace whatever update object and handlers the dataset had for the same
    // events.
    lista.dataset->UpdateObject = UpdateObject;
    lista.dataset->AfterInsert = [this](db::TQuery& q) { AfterInsert(q); };
    lista.dataset->BeforePost = [this](db::TQuery& q) { BeforePost(q); };

    criaControles();
    OnShow = [this](QObject* sender) { FormShow(sender); };
    FirstTabField = dbEdtCFOP;
    criaTraducao();
    Glyphs::Apply(this);
}

// Returns the dataset's own field by reference, so the value is that of the current record at the
// time of the call. Callers name the same field in upper and in lower case, for example
// ID_OBSERVACAO_PIS_COFINS, so the lookup has to ignore case.
db::TField& TVariacaoPisCofinsCfop::campo(const char* name) const { return lista_.dataset->FieldByName(QString::fromLatin1(name)); }

// Creates one grid row per subject, each pairing an edit for the code with a text bound to the
// description field that the exit step fills. Handlers are attached last because TeclaF3 takes the
// search button, which has to exist by then. The object names given here are repeated in
// criaTraducao, and both places must change together.
void TVariacaoPisCofinsCfop::criaControles()
{
    db::TDataSource* source = lista_.source;
    Panel1 = new QWidget(ClientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The cast is unchecked: ClientArea() must already have a layout, and it must be a box layout.
    static_cast<QBoxLayout*>(ClientArea()->layout())->addWidget(Panel1, 1);
    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(8, 8, 8, 8);

    Label1 = Rotulo(Panel1, QStringLiteral("Label1"), QStringLiteral("CFOP"));
    dbEdtCFOP = Edicao(Panel1, QStringLiteral("dbEdtCFOP"), source, QStringLiteral("CODIGO_NATUREZA_OPERACAO"));
    dbEdtCFOP->setMaximumWidth(70);
    b_CFOP = BotaoPesquisa(Panel1, QStringLiteral("b_CFOP"));
    dbtCFOP = TextoDoCampo(Panel1, QStringLiteral("dbtCFOP"), source, QStringLiteral("NATUREZA_OPERACAO"));
    Destaca(dbtCFOP);
    grid->addWidget(Label1, 0, 0);
    grid->addLayout(Linha({dbEdtCFOP, b_CFOP, dbtCFOP}, true), 0, 1, 1, 4);

    Label2 = Rotulo(Panel1, QStringLiteral("Label2"), QStringLiteral("Situação Tributária"));
    dbEdtSituacaoTrib = Edicao(Panel1, QStringLiteral("dbEdtSituacaoTrib"), source, QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"));
    dbEdtSituacaoTrib->setMaximumWidth(70);
    // Despite its name, this button searches the PIS/COFINS situations.
    b_situacaoIpi = BotaoPesquisa(Panel1, QStringLiteral("b_situacaoIpi"));
    dbtSituacaoTrib = TextoDoCampo(Panel1, QStringLiteral("dbtSituacaoTrib"), source, QStringLiteral("SITUACAO_TRIBUTARIA"));
    Destaca(dbtSituacaoTrib);
    grid->addWidget(Label2, 1, 0);
    grid->addLayout(Linha({dbEdtSituacaoTrib, b_situacaoIpi, dbtSituacaoTrib}, true), 1, 1, 1, 4);

    Label3 = Rotulo(Panel1, QStringLiteral("Label3"), QStringLiteral("Alíquota PIS"));
    dbEdtAliquota = Edicao(Panel1, QStringLiteral("dbEdtAliquota"), source, QStringLiteral("ALIQUOTA_PIS"));
    dbEdtAliquota->setMaximumWidth(90);
    Label4 = Rotulo(Panel1, QStringLiteral("Label4"), QStringLiteral("%"));
    Label5 = Rotulo(Panel1, QStringLiteral("Label5"), QStringLiteral("Alíquota COFINS"));
    DBEdit1 = Edicao(Panel1, QStringLiteral("DBEdit1"), source, QStringLiteral("ALIQUOTA_COFINS"));
    DBEdit1->setMaximumWidth(90);
    Label6 = Rotulo(Panel1, QStringLiteral("Label6"), QStringLiteral("%"));
    grid->addWidget(Label3, 2, 0);
    grid->addLayout(Linha({dbEdtAliquota, Label4}, true), 2, 1);
    grid->addWidget(Label5, 2, 2);
    grid->addLayout(Linha({DBEdit1, Label6}, true), 2, 3);

    Label7 = Rotulo(Panel1, QStringLiteral("Label7"), QStringLiteral("Natureza Receita Não Tributada"));
    // The user types the revenue nature's code, but the table stores
    // ID_NATUREZA_RECEITA_PIS_COFINS. DBEdtNatuReceNTExit turns one into the other, so writing
    // this field alone does not change what is saved.
    DBEdtNatuReceNT = Edicao(Panel1, QStringLiteral("DBEdtNatuReceNT"), source, QStringLiteral("CODIGO_NATUREZA_RECEITA"));
    DBEdtNatuReceNT->setMaximumWidth(70);
    BNatuReceNT = BotaoPesquisa(Panel1, QStringLiteral("BNatuReceNT"));
    DBTNatuReceNT = TextoDoCampo(Panel1, QStringLiteral("DBTNatuReceNT"), source, QStringLiteral("DESC_NATUREZA_RECEITA_PC"));
    Destaca(DBTNatuReceNT);
    grid->addWidget(Label7, 3, 0);
    grid->addLayout(Linha({DBEdtNatuReceNT, BNatuReceNT, DBTNatuReceNT}, true), 3, 1, 1, 4);

    lblObservacaoPisCofins = Rotulo(Panel1, QStringLiteral("lblObservacaoPisCofins"), QStringLiteral("Observação PIS/COFINS"));
    dbeObservacaoPisCofins = Edicao(Panel1, QStringLiteral("dbeObservacaoPisCofins"), source, QStringLiteral("ID_OBSERVACAO_PIS_COFINS"));
    dbeObservacaoPisCofins->setMaximumWidth(70);
    btnObservacaoPisCofins = BotaoPesquisa(Panel1, QStringLiteral("btnObservacaoPisCofins"));
    dbtObservacaoPisCofins = TextoDoCampo(Panel1, QStringLiteral("dbtObservacaoPisCofins"), source, QStringLiteral("DESC_OBSERVACAO_PIS_COFINS"));
    Destaca(dbtObservacaoPisCofins);
    // The description can be up to 250 characters long, so it wraps instead of widening the form.
    dbtObservacaoPisCofins->setWordWrap(true);
    grid->addWidget(lblObservacaoPisCofins, 4, 0, Qt::AlignTop);
    grid->addLayout(Linha({dbeObservacaoPisCofins, btnObservacaoPisCofins, dbtObservacaoPisCofins}, true), 4, 1, 1, 4, Qt::AlignTop);
    // The wide rows span columns 1 to 4, and column 4 takes the spare width while the empty row 5
    // takes the spare height. This keeps the rows packed at the top left when the form grows.
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(5, 1);

    // The chain links the edits directly and leaves the search buttons out.
    QWidget::setTabOrder(dbEdtCFOP, dbEdtSituacaoTrib);
    QWidget::setTabOrder(dbEdtSituacaoTrib, dbEdtAliquota);
    QWidget::setTabOrder(dbEdtAliquota, DBEdit1);
    QWidget::setTabOrder(DBEdit1, DBEdtNatuReceNT);
    QWidget::setTabOrder(DBEdtNatuReceNT, dbeObservacaoPisCofins);

    // The two rate edits get no exit step, since they have no code to look up.
    dbEdtCFOP->OnExit = [this](QObject* sender) { dbEdtCFOPExit(sender); };
    dbEdtCFOP->OnKeyDown = TeclaF3(b_CFOP);
    b_CFOP->OnClick = [this](QObject* sender) { b_CFOPClick(sender); };
    dbEdtSituacaoTrib->OnExit = [this](QObject* sender) { dbEdtSituacaoTribExit(sender); };
    dbEdtSituacaoTrib->OnKeyDown = TeclaF3(b_situacaoIpi);
    b_situacaoIpi->OnClick = [this](QObject* sender) { b_situacaoIpiClick(sender); };
    DBEdtNatuReceNT->OnExit = [this](QObject* sender) { DBEdtNatuReceNTExit(sender); };
    DBEdtNatuReceNT->OnKeyDown = TeclaF3(BNatuReceNT);
    BNatuReceNT->OnClick = [this](QObject* sender) { BNatuReceNTClick(sender); };
    dbeObservacaoPisCofins->OnExit = [this](QObject* sender) { dbeObservacaoPisCofinsExit(sender); };
    dbeObservacaoPisCofins->OnKeyDown = TeclaF3(btnObservacaoPisCofins);
    btnObservacaoPisCofins->OnClick = [this](QObject* sender) { btnObservacaoPisCofinsClick(sender); };
}

// Runs the situation's exit step on the stored record so that the description and the state of the
// rate edits match it from the start. For a situation without rates this also writes both rates as
// zero.
void TVariacaoPisCofinsCfop::FormShow(QObject* Sender)
{
    // A stored situation that no longer fits the CFOP is said once; the form still opens.
    try {
        dbEdtSituacaoTribExit(nullptr);
    } catch (const db::EAbort&) {
    }
    // The exit step above may have moved the focus to the PIS rate, so the first field is named
    // again before the base class shows the form.
    FirstTabField = dbEdtCFOP;
    TF_DetailGrid2::FormShow(Sender);
    // Needed even though the exit step ends with the same call: when that step aborts, it never
    // reaches it, and the revenue nature edit would keep its initial state.
    desabilitaCampos();
}

// ---------------------------------------------------------------------------------------------------
// Lookups

void TVariacaoPisCofinsCfop::b_CFOPClick(QObject*)
{
    dbEdtCFOP->setFocus();
    const QVariant escolhido = F_PesquisaGlobal2->Open(QStringLiteral("SELECT /*PRG #8787*/ N.CODIGO_NATUREZA_OPERACAO \"CFOP\", N.NOME \"Descrição\"\r\n"
                                                                      "  FROM KELBA_MAT.NATUREZA_OPERACAO N\r\n"
                                                                      " ORDER BY \"CFOP\""),
                                                       1, 2, 1, pgWordSearch);
    // A null result means nothing was chosen, and the record stays as it was.
    if (escolhido.isNull()) return;
    Escreve(lista_.source, QStringLiteral("CODIGO_NATUREZA_OPERACAO"), escolhido);
    // Writing the field does not fetch the name, so the exit step is called by hand to fill
    // NATUREZA_OPERACAO.
    dbEdtCFOPExit(b_CFOP);
}

void TVariacaoPisCofinsCfop::b_situacaoIpiClick(QObject*)
{
    // Only the situations of the CFOP's operation (input or output); the code goes in as a number.
    const double cfop = std::trunc(campo("CODIGO_NATUREZA_OPERACAO").AsString().toDouble());
    dbEdtSituacaoTrib->setFocus();
    const QVariant escolhido =
        F_PesquisaGlobal2->Open(QStringLiteral("select /*PRG #8787*/ cst.codigo_situacao_pis_cofins \"Código\", cst.descricao \"Descrição\"\r\n"
                                               "  from kelba_fis.situacao_tributaria_pis_cofins cst\r\n"
                                               " where cst.operacao = (select n.operacao\r\n"
                                               "                         from kelba_mat.natureza_operacao n\r\n"
                                               "                        where n.codigo_natureza_operacao = :codigo_natureza_operacao)"),
                                {{QStringLiteral("codigo_natureza_operacao"), cfop}}, 1, 2, 1, pgWordSearch);
    if (escolhido.isNull()) return;
    Escreve(lista_.source, QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"), escolhido);
    // Runs the full situation check, which also sets the rates and the revenue nature edit for the
    // new choice.
    dbEdtSituacaoTribExit(b_situacaoIpi);
}

void TVariacaoPisCofinsCfop::BNatuReceNTClick(QObject*)
{
    DBEdtNatuReceNT->setFocus();
    // The situation is compared as a number here and in DBEdtNatuReceNTExit, so "06" searches for
    // 6 in both, and a nature offered by this list is looked up under the same situation. An empty
    // situation becomes 0.
    const double situacao = campo("CODIGO_SITUACAO_PIS_COFINS").AsString().toDouble();
    const QVariant escolhido = F_PesquisaGlobal2->Open(
        QStringLiteral("select /*PRG #1501*/ t.codigo_natureza_receita \"Código\", t.descricao \"Descrição\", t.id_natureza_receita_pis_cofins \"ID\"\r\n"
                       "  from kelba_fis.natureza_receita_pis_cofins t\r\n"
                       " where t.codigo_situacao_pis_cofins = :codigo_situacao_pis_cofins"),
        {{QStringLiteral("codigo_situacao_pis_cofins"), situacao}}, 1, 2, 1, pgWordSearch);
    if (escolhido.isNull()) return;
    Escreve(lista_.source, QStringLiteral("CODIGO_NATUREZA_RECEITA"), escolhido);
    // The exit step finds the id that belongs to the chosen code; without it the old id would
    // remain in the record.
    DBEdtNatuReceNTExit(BNatuReceNT);
}

// Unlike the other three searches, this one does not return early when nothing is chosen. The null
// goes into the field and the exit step then sees an empty edit and clears the description as
// well.
void TVariacaoPisCofinsCfop::btnObservacaoPisCofinsClick(QObject*)
{
    dbeObservacaoPisCofins->setFocus();
    const QVariant escolhido =
        F_PesquisaGlobal2->Open(QStringLiteral("select id_observacao_pis_cofins \"Código\", substr(observacao, 1, 250) \"Observação\"\r\n"
                                               "  from kelba_fis.observacao_pis_cofins obs\r\n"
                                               " order by id_observacao_pis_cofins"),
                                1, 2, 1, pgWordSearch);
    // A cancelled search clears the observation.
    Escreve(lista_.source, QStringLiteral("ID_OBSERVACAO_PIS_COFINS"), escolhido.isNull() ? QVariant() : QVariant(escolhido.toDouble()));
    dbeObservacaoPisCofinsExit(btnObservacaoPisCofins);
}

// ---------------------------------------------------------------------------------------------------
// Exit steps

void TVariacaoPisCofinsCfop::dbEdtCFOPExit(QObject*)
{
    if (dbEdtCFOP->text().isEmpty()) {
        Escreve(lista_.source, QStringLiteral("NATUREZA_OPERACAO"), QString());
        return;
    }
    const QVariant nome = BuscaValor(QStringLiteral("KELBA_MAT.NATUREZA_OPERACAO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_NATUREZA_OPERACAO"),
                                     QString(), campo("CODIGO_NATUREZA_OPERACAO").AsVariant());
    if (nome.isNull()) {
        ui::MessageDlg(Traduzido(QStringLiteral("Natureza de Operação não encontrada !"), QStringLiteral("¡Naturaleza de Operación no encontrada!"),
                                 QStringLiteral("Operation nature not found!")),
                       ui::mtWarning, ui::mbOK);
        // The focus is set before the abort, as nothing after Abort runs. The name already in the
        // record is left unchanged.
        dbEdtCFOP->setFocus();
        ui::Abort();
    }
    Escreve(lista_.source, QStringLiteral("NATUREZA_OPERACAO"), nome);
}

// Looks the situation up among those of the CFOP's operation, so a code registered only for the
// other operation is refused even though it exists. Along with the description, the row decides
// whether the rates can be edited. It is called when the edit is left, after a search and when the
// form is shown.
void TVariacaoPisCofinsCfop::dbEdtSituacaoTribExit(QObject*)
{
    const QString codigo = campo("CODIGO_SITUACAO_PIS_COFINS").AsString();
    if (codigo.isEmpty()) {
        Escreve(lista_.source, QStringLiteral("SITUACAO_TRIBUTARIA"), QVariant());
        // With no situation there is nothing to forbid a rate, so both edits are opened and their
        // values kept.
        Habilita(dbEdtAliquota, true);
        Habilita(DBEdit1, true);
    } else {
        db::TQuery situacao(nullptr, QStringLiteral("Q_SituacaoPisCofins"));
        situacao.DatabaseName = QStringLiteral("data_base");
        situacao.SQL().Add(QStringLiteral("select /*PRG #8787*/ cst.codigo_situacao_pis_cofins, cst.descricao, cst.codigo_tipo_tributacao, "
                                          "cst.tributado_aliquota_zero"));
        situacao.SQL().Add(QStringLiteral("  from kelba_fis.situacao_tributaria_pis_cofins cst"));
        situacao.SQL().Add(QStringLiteral(" where cst.operacao = (select n.operacao"));
        situacao.SQL().Add(QStringLiteral("                         from kelba_mat.natureza_operacao n"));
        situacao.SQL().Add(QStringLiteral("                        where n.codigo_natureza_operacao = :codigo_natureza)"));
        situacao.SQL().Add(QStringLiteral("   and CODIGO_SITUACAO_PIS_COFINS = :CODIGO_SITUACAO_PIS_COFINS"));
        situacao.ParamByName(QStringLiteral("codigo_natureza")).SetAsString(campo("CODIGO_NATUREZA_OPERACAO").AsString());
        situacao.ParamByName(QStringLiteral("CODIGO_SITUACAO_PIS_COFINS")).SetAsString(codigo);
        situacao.Open();
        if (situacao.IsEmpty()) {
            ui::MessageDlg(Traduzido(QStringLiteral("Situação Tributária não cadastrada!"), QStringLiteral("¡Situación Tributaria no registrada!"),
                                     QStringLiteral("Tax situation not registered!")),
                           ui::mtError, ui::mbOK);
            dbEdtSituacaoTrib->setFocus();
            ui::Abort();
        }
        Escreve(lista_.source, QStringLiteral("SITUACAO_TRIBUTARIA"), situacao.FieldByName(QStringLiteral("DESCRICAO")).AsVariant());
        // Either condition alone is enough to lock the rates. A row with type 1 and zero-rate flag
        // 1 writes 0 to both and disables them; type 1 with flag 0 leaves them open with their
        // current values. Coming back to a taxed situation later enables the edits but does not
        // restore the earlier rates.
        const bool isenta = situacao.FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).AsInteger() == 2;
        const bool aliquotaZero = situacao.FieldByName(QStringLiteral("tributado_aliquota_zero")).AsInteger() == 1;
        if (!isenta && !aliquotaZero) {
            Habilita(dbEdtAliquota, true);
            Habilita(DBEdit1, true);
        } else {
            Escreve(lista_.source, QStringLiteral("ALIQUOTA_PIS"), 0.0);
            Escreve(lista_.source, QStringLiteral("ALIQUOTA_COFINS"), 0.0);
            Habilita(dbEdtAliquota, false);
            Habilita(DBEdit1, false);
        }
    }
    // The branch above may just have disabled this edit, so the focus moves only if the edit can
    // take it.
    if (PodeFocar(dbEdtAliquota)) dbEdtAliquota->setFocus();
    // The revenue nature depends on the situation too, and must be adjusted after the new code has
    // been accepted.
    desabilitaCampos();
}

// Opens the revenue nature edit and its button only for situations that require one. For the
// others it also clears id, code and description, because a nature left over from the previous
// situation would otherwise be saved with a situation it does not belong to.
void TVariacaoPisCofinsCfop::desabilitaCampos()
{
    const bool obriga = Classificacao::obrigaNaturezaReceitaNTributada(campo("CODIGO_SITUACAO_PIS_COFINS").AsString());
    Habilita(DBEdtNatuReceNT, obriga);
    BNatuReceNT->setEnabled(obriga);
    if (obriga) return;
    for (const char* field : {"id_natureza_receita_pis_cofins", "DESC_NATUREZA_RECEITA_PC", "CODIGO_NATUREZA_RECEITA"})
        Escreve(lista_.source, QString::fromLatin1(field), QVariant());
}

// Resolves the typed code to the stored id. Natures are searched by situation and code together,
// so the situation must be filled in first and the same code under another situation is not
// accepted.
void TVariacaoPisCofinsCfop::DBEdtNatuReceNTExit(QObject*)
{
    // The code itself is not cleared, so after a refusal the user still sees what was typed, while
    // the id no longer points to the earlier nature.
    auto limpa = [this] {
        Escreve(lista_.source, QStringLiteral("id_natureza_receita_pis_cofins"), QVariant());
        Escreve(lista_.source, QStringLiteral("DESC_NATUREZA_RECEITA_PC"), QVariant());
    };
    if (DBEdtNatuReceNT->text().isEmpty()) {
        limpa();
        return;
    }
    db::TQuery natureza(nullptr, QStringLiteral("Q_NaturezaReceita"));
    natureza.DatabaseName = QStringLiteral("data_base");
    natureza.SQL().Add(QStringLiteral("select /*PRG #1501*/ t.* from kelba_fis.natureza_receita_pis_cofins t"));
    natureza.SQL().Add(QStringLiteral(" where t.codigo_situacao_pis_cofins = :codigo_situacao_pis_cofins"));
    natureza.SQL().Add(QStringLiteral("   and t.codigo_natureza_receita = :codigo_natureza_receita"));
    natureza.ParamByName(QStringLiteral("codigo_situacao_pis_cofins")).SetAsFloat(campo("CODIGO_SITUACAO_PIS_COFINS").AsString().toDouble());
    natureza.ParamByName(QStringLiteral("codigo_natureza_receita")).SetAsString(DBEdtNatuReceNT->text());
    natureza.Open();
    if (natureza.IsEmpty()) {
        ui::MessageDlg(Traduzido(QStringLiteral("Natureza Receita Não Tributada Não Cadastrada!"),
                                 QStringLiteral("¡Naturaleza de Ingreso No Tributado no registrada!"),
                                 QStringLiteral("Nature of non-taxed revenue not registered!")),
                       ui::mtError, ui::mbOK);
        // The fields are cleared before the abort; otherwise the record would keep the former id
        // beside a code that was not found.
        limpa();
        DBEdtNatuReceNT->setFocus();
        ui::Abort();
    }
    Escreve(lista_.source, QStringLiteral("id_natureza_receita_pis_cofins"), natureza.FieldByName(QStringLiteral("id_natureza_receita_pis_cofins")).AsFloat());
    Escreve(lista_.source, QStringLiteral("DESC_NATUREZA_RECEITA_PC"), natureza.FieldByName(QStringLiteral("descricao")).AsVariant());
}

// Here the edited field is the stored id itself, so clearing wipes what the user typed as well,
// unlike in the revenue nature step. Text made only of spaces counts as empty.
void TVariacaoPisCofinsCfop::dbeObservacaoPisCofinsExit(QObject*)
{
    auto limpa = [this] {
        Escreve(lista_.source, QStringLiteral("id_observacao_pis_cofins"), QVariant());
        Escreve(lista_.source, QStringLiteral("desc_observacao_pis_cofins"), QVariant());
    };
    if (dbeObservacaoPisCofins->text().trimmed().isEmpty()) {
        limpa();
        return;
    }
    const QVariant texto = BuscaValor(QStringLiteral("kelba_fis.observacao_pis_cofins"), QStringLiteral("observacao"),
                                      QStringLiteral("id_observacao_pis_cofins"), QString(), campo("id_observacao_pis_cofins").AsFloat());
    if (texto.isNull()) {
        ui::MessageDlg(Traduzido(QStringLiteral("ATENÇÃO: Observação PIS/COFINS inválida!"), QStringLiteral("ATENCIÓN: ¡Observación PIS/COFINS inválida!"),
                                 QStringLiteral("WARNING: Invalid PIS/COFINS observation!")),
                       ui::mtInformation, ui::mbOK);
        dbeObservacaoPisCofins->setFocus();
        limpa();
        ui::Abort();
    }
    // Cut to the same 250 characters that the search list shows: a note of 300 characters loses
    // its last 50 on screen, while the stored note is untouched.
    Escreve(lista_.source, QStringLiteral("desc_observacao_pis_cofins"), texto.toString().left(250));
}

// ---------------------------------------------------------------------------------------------------
// Record events of the list

void TVariacaoPisCofinsCfop::AfterInsert(db::TQuery& DataSet)
{
    DataSet.FieldByName(lista_.key).SetAsFloat(ProximaSequencia(lista_.sequence));
    DataSet.FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL"))
        .SetAsFloat(detalhe_->MainTable->FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).AsFloat());
    DataSet.FieldByName(QStringLiteral("ALIQUOTA_COFINS")).SetAsFloat(0);
    DataSet.FieldByName(QStringLiteral("ALIQUOTA_PIS")).SetAsFloat(0);
}

// Last check before the record is saved; it covers records whose edits were never left. It also
// builds the joined texts for the grid, which are not part of the SQL statements.
void TVariacaoPisCofinsCfop::BeforePost(db::TQuery& DataSet)
{
    auto texto = [&](const char* name) { return DataSet.FieldByName(QString::fromLatin1(name)).AsString(); };
    // A code "06" with description "X" gives "06 - X". With both empty the text is just " - ".
    DataSet.FieldByName(QStringLiteral("concat_situacao"))
        .SetAsString(texto("CODIGO_SITUACAO_PIS_COFINS") + QStringLiteral(" - ") + texto("situacao_tributaria"));

    const std::vector<Classificacao::Violacao> violacoes = Classificacao::Valida(Classificacao::VariacaoPorCfop::Le(DataSet, lista_.table, lista_.key));
    // A missing revenue nature is refused before the nature's text is joined for the grid.
    auto recusa = [&](const Classificacao::Violacao& violacao) {
        ui::MessageDlg(Traduzido(violacao.mensagem), Icone(violacao.gravidade), ui::mbOK);
        if (violacao.campo != QLatin1String("CODIGO_NATUREZA_OPERACAO")) DBEdtNatuReceNT->setFocus();
        ui::Abort();
    };
    // Only the first violation is looked at. If it names CODIGO_NATUREZA_RECEITA the post ends
    // here and the joined text keeps its old value; if it names CODIGO_NATUREZA_OPERACAO, the text
    // is joined first and the refusal comes at the end.
    if (!violacoes.empty() && violacoes.front().campo == QLatin1String("CODIGO_NATUREZA_RECEITA")) recusa(violacoes.front());
    DataSet.FieldByName(QStringLiteral("concat_natureza_receita_pc"))
        .SetAsString(texto("codigo_natureza_receita") + QStringLiteral(" - ") + texto("desc_natureza_receita_pc"));
    if (!violacoes.empty()) recusa(violacoes.front());
}

// ---------------------------------------------------------------------------------------------------
// Texts

void TVariacaoPisCofinsCfop::criaTraducao()
{
    siLang = nullptr;
    if (!DataModule_Library) return;
    using L = ui::TsiLang;
    const L::Property C = L::Caption;
    const L::Property H = L::Hint;
    siLang = new ui::TsiLang(
        this, QStringLiteral("siLang_") + lista_.formName, DataModule_Library->siLangDispatcher_Main,
        {
            {lista_.formName, C, lista_.caption},
            {"Label1", C, {"CFOP", "CFOP", "CFOP"}},
            {"b_CFOP", H, {"Pesquisa as naturezas de operação", "Busca las naturalezas de operación", "Searches the operation natures"}},
            {"Label2", C, {"Situação Tributária", "Situación Tributaria", "Tax situation"}},
            {"b_situacaoIpi", H,
             {"Pesquisa as situações tributárias de PIS/COFINS da operação do CFOP", "Busca las situaciones tributarias de PIS/COFINS de la operación del CFOP",
              "Searches the PIS/COFINS tax situations of the CFOP's operation"}},
            {"Label3", C, {"Alíquota PIS", "Alícuota PIS", "PIS rate"}},
            {"Label5", C, {"Alíquota COFINS", "Alícuota COFINS", "COFINS rate"}},
            {"Label7", C, {"Natureza Receita Não Tributada", "Naturaleza Ingreso No Tributado", "Nature of non-taxed revenue"}},
            {"BNatuReceNT", H, {"Pesquisa as naturezas de receita da situação", "Busca las naturalezas de ingreso de la situación", "Searches the revenue natures of the situation"}},
            {"lblObservacaoPisCofins", C, {"Observação PIS/COFINS", "Observación PIS/COFINS", "PIS/COFINS note"}},
            {"btnObservacaoPisCofins", H, {"Pesquisa as observações de PIS/COFINS", "Busca las observaciones de PIS/COFINS", "Searches the PIS/COFINS notes"}},
        });
}
