/*
 * Edits one state's poverty-fund (FCP) rate variation of a tax classification, on the current row
 * of a query that belongs to the caller. The constructor gives that query its SQL and record
 * events and binds the controls to the same data source, so the controls and the events work on
 * one shared row. A new row takes its classification key from the owner's main table, is validated
 * before it is posted, and is then written to the database and read back. The state can be typed
 * or picked from a search, and both ways end in the same lookup of the state's name.
 */
#include "fiscal/editor/U_ClassificacaoFiscalDetalheFCP.h"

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

// `aliquotas` must already have its dataset, which is used at once. The query should be opened
// after this runs, because the rates get their format and limits in AfterOpen.
TF_ClassificacaoFiscalDetalheFCP::TF_ClassificacaoFiscalDetalheFCP(TDetailForm* owner, db::TDataSource* aliquotas)
    : TF_DetailGrid5(owner, QStringLiteral("F_ClassificacaoFiscalDetalheFCP")), detalhe_(owner), fonte_(aliquotas)
{
    setWindowTitle(QStringLiteral("Variações Fundo Combate Pobreza da Classificação Fiscal "));

    db::TQuery* q = aliquotas->DataSet();
    UPD_FundoCombatePobreza = new db::TUpdateSQL(owner, QStringLiteral("UPD_FundoCombatePobreza"));
    // The row is found by the key as it was read (OLD_). ID_CLASSIFICACAO_FISCAL is not among the
    // columns set, so an edit cannot move a variation to another classification.
    UPD_FundoCombatePobreza->ModifySQL.SetText(QStringLiteral(
        "update kelba_fis.classificacao_fiscal_fcp\r\n"
        "   set UF = :UF,\r\n"
        "       ALIQUOTA_FCP = :ALIQUOTA_FCP,\r\n"
        "       ALIQUOTA_ICMS = :ALIQUOTA_ICMS\r\n"
        " where ID_CLASSIFICACAO_FISCAL_FCP = :OLD_ID_CLASSIFICACAO_FISCAL_FCP"));
    // The key of a new row is empty: the database gives it one.
    UPD_FundoCombatePobreza->InsertSQL.SetText(QStringLiteral(
        "insert into kelba_fis.classificacao_fiscal_fcp\r\n"
        "  (ID_CLASSIFICACAO_FISCAL_FCP, ID_CLASSIFICACAO_FISCAL, UF, ALIQUOTA_FCP, ALIQUOTA_ICMS)\r\n"
        "values\r\n"
        "  (:ID_CLASSIFICACAO_FISCAL_FCP, :ID_CLASSIFICACAO_FISCAL, :UF, :ALIQUOTA_FCP, :ALIQUOTA_ICMS)"));
    UPD_FundoCombatePobreza->DeleteSQL.SetText(QStringLiteral(
        "delete from kelba_fis.classificacao_fiscal_fcp\r\n where ID_CLASSIFICACAO_FISCAL_FCP = :OLD_ID_CLASSIFICACAO_FISCAL_FCP"));
    q->UpdateObject = UPD_FundoCombatePobreza;
    // The handlers hold a pointer to this editor, so the query must not fire them once the editor
    // is destroyed.
    q->AfterOpen = [this](db::TQuery& d) { Q_FundoCombatePobrezaAfterOpen(d); };
    q->OnNewRecord = [this](db::TQuery& d) { Q_FundoCombatePobrezaNewRecord(d); };
    q->BeforePost = [this](db::TQuery& d) { Q_FundoCombatePobrezaBeforePost(d); };
    q->AfterPost = [this](db::TQuery& d) { Q_FundoCombatePobrezaAfterPost(d); };

    QWidget* area = ClientArea();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setColumnStretch(1, 1);
    // The cast is unchecked: the client area's layout has to be a box layout. The stretch added
    // after the grid takes the spare height and keeps the fields at the top.
    static_cast<QBoxLayout*>(area->layout())->addLayout(grid);
    static_cast<QBoxLayout*>(area->layout())->addStretch(1);

    lblUF = Rotulo(area, QStringLiteral("lblUF"), QStringLiteral("UF"));
    dbdtUF = Edicao(area, QStringLiteral("dbdtUF"), fonte_, QStringLiteral("UF"));
    dbdtUF->SetUpperCase(true);
    dbdtUF->setMaxLength(2);
    dbdtUF->setMaximumWidth(50);
    b_UF = BotaoPesquisa(area, QStringLiteral("b_UF"));
    dbt_NomeEstado = TextoDoCampo(area, QStringLiteral("dbt_NomeEstado"), fonte_, QStringLiteral("NOME_ESTADO"));
    Destaca(dbt_NomeEstado);
    grid->addWidget(lblUF, 0, 0, 1, 2);
    grid->addLayout(Linha({dbdtUF, b_UF, dbt_NomeEstado}, true), 1, 0, 1, 2);

    lblAliquotaFCP = Rotulo(area, QStringLiteral("lblAliquotaFCP"), QStringLiteral("Alíquota FCP"));
    dbeAliquotaFCP = Numero(area, QStringLiteral("dbeAliquotaFCP"), fonte_, QStringLiteral("ALIQUOTA_FCP"), 2);
    lblPercentualAliquotaPis = Rotulo(area, QStringLiteral("lblPercentualAliquotaPis"), QStringLiteral("%"));
    grid->addWidget(lblAliquotaFCP, 2, 0, 1, 2);
    grid->addLayout(Linha({dbeAliquotaFCP, lblPercentualAliquotaPis}, true), 3, 0, 1, 2);

    lblAliquotaICMS = Rotulo(area, QStringLiteral("lblAliquotaICMS"), QStringLiteral("Somente se Alíquota ICMS igual"));
    dbeAliquotaICMS = Numero(area, QStringLiteral("dbeAliquotaICMS"), fonte_, QStringLiteral("ALIQUOTA_ICMS"), 2);
    lblPercentualAliquotaCofins = Rotulo(area, QStringLiteral("lblPercentualAliquotaCofins"), QStringLiteral("%"));
    grid->addWidget(lblAliquotaICMS, 4, 0, 1, 2);
    grid->addLayout(Linha({dbeAliquotaICMS, lblPercentualAliquotaCofins}, true), 5, 0, 1, 2);

    // The chain runs from the state to the FCP rate and then to the ICMS rate, without naming the
    // search button.
    setTabOrder(dbdtUF, dbeAliquotaFCP);
    setTabOrder(dbeAliquotaFCP, dbeAliquotaICMS);
    dbdtUF->OnExit = [this](QObject* sender) { dbdtUFExit(sender); };
    dbdtUF->OnKeyDown = TeclaF3(b_UF);
    b_UF->OnClick = [this](QObject* sender) { b_UFClick(sender); };

    OnShow = [this](QObject* sender) { FormShow(sender); };
    FirstTabField = dbdtUF;
    // Comes after the controls are built, since the translation entries refer to them by object
    // name.
    criaTraducao();
    Glyphs::Apply(this);
}

void TF_ClassificacaoFiscalDetalheFCP::FormShow(QObject* Sender)
{
    // The base class goes first, so that the focus set here is the one that remains.
    TF_DetailGrid5::FormShow(Sender);
    if (PodeFocar(dbdtUF)) dbdtUF->setFocus();
}

QVariant TF_ClassificacaoFiscalDetalheFCP::PesquisaUF()
{
    // The caller stores the result in UF, so the search has to return the state's abbreviation and
    // not its name, although the name is the first column and sorts the list.
    return F_PesquisaGlobal2->Open(QStringLiteral("SELECT E.NOME \"Estado\", E.UF \"UF\"\r\n"
                                                  "  FROM KELBA_MAT.ESTADO E\r\n"
                                                  " ORDER BY E.NOME"),
                                   2, 1, 1, pgWordSearch);
}

void TF_ClassificacaoFiscalDetalheFCP::b_UFClick(QObject*)
{
    dbdtUF->setFocus();
    const QVariant escolhido = PesquisaUF();
    // Null means nothing was chosen, and the row keeps the state it had.
    if (escolhido.isNull()) return;
    Escreve(fonte_, QStringLiteral("UF"), escolhido.toString());
    // Writing the field from code does not fire the control's exit event. Without this call,
    // changing SP to MG would leave the name of SP beside MG until the user left the field.
    dbdtUFExit(b_UF);
}

void TF_ClassificacaoFiscalDetalheFCP::dbdtUFExit(QObject*)
{
    // A state that is not registered only loses its name; the database refuses it at save.
    const QVariant nome = BuscaValor(QStringLiteral("KELBA_MAT.ESTADO"), QStringLiteral("NOME"), QStringLiteral("UF"), QString(),
                                     fonte_->DataSet()->FieldByName(QStringLiteral("UF")).AsString());
    // NOME_ESTADO is for display: neither the insert nor the update statement writes it, so it has
    // to be refreshed here whenever UF changes.
    Escreve(fonte_, QStringLiteral("NOME_ESTADO"), nome);
}

// ---------------------------------------------------------------------------------------------------
// Record events of Q_FundoCombatePobreza

void TF_ClassificacaoFiscalDetalheFCP::Q_FundoCombatePobrezaAfterOpen(db::TQuery& DataSet)
{
    // Runs again after each post, because AfterPost reopens the query. With this format a rate of
    // 2 shows two decimals, and 100 is still accepted.
    for (const char* rate : {"aliquota_fcp", "aliquota_icms"}) {
        DataSet.FieldByName(QString::fromLatin1(rate)).SetDisplayFormat(QStringLiteral("##0.00"));
        DataSet.FieldByName(QString::fromLatin1(rate)).SetRange(0, 100);   // a percentage
    }
}

void TF_ClassificacaoFiscalDetalheFCP::Q_FundoCombatePobrezaNewRecord(db::TQuery& DataSet)
{
    // This is the only place that links the row to its classification, so the main table must be
    // on the right record, with its key filled, when a row is added.
    DataSet.FieldByName(QStringLiteral("id_classificacao_fiscal"))
        .SetAsFloat(detalhe_->MainTable->FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).AsFloat());
    // The ICMS rate gets no starting value and stays null until the user fills it.
    DataSet.FieldByName(QStringLiteral("aliquota_fcp")).SetAsFloat(0);
}

void TF_ClassificacaoFiscalDetalheFCP::Q_FundoCombatePobrezaBeforePost(db::TQuery& DataSet)
{
    const std::vector<Classificacao::Violacao> violacoes = Classificacao::Valida(
        Classificacao::AliquotaFcp::Le(DataSet, detalhe_->MainTable->FieldByName(QStringLiteral("DESCRICAO")).AsString()));
    // Any violation stops the post, whatever its gravity, which only picks the icon. Just the
    // first is shown; with two, the second appears at the next attempt, once the first is
    // corrected.
    if (violacoes.empty()) return;
    const Classificacao::Violacao& primeira = violacoes.front();
    ui::MessageDlg(Traduzido(primeira.mensagem), Icone(primeira.gravidade), ui::mbOK);
    // A repeated state takes the user to the state; the missing rate leaves the focus where it is.
    if (primeira.campo == QLatin1String("uf") && PodeFocar(dbdtUF)) dbdtUF->setFocus();
    // Abort leaves by a silent exception, so the post is cancelled, AfterPost does not run and the
    // row stays open for correction.
    ui::Abort();
}

void TF_ClassificacaoFiscalDetalheFCP::Q_FundoCombatePobrezaAfterPost(db::TQuery& DataSet)
{
    // Written at once and read again, so that a new row shows the key the database gave it.
    DataSet.ApplyUpdates();
    // The order matters: the pending change is sent first, then cleared from the cache, and only
    // then is the query closed, since closing would discard a change still pending. If sending
    // raises an error, the steps after it are skipped.
    DataSet.CommitUpdates();
    DataSet.Close();
    DataSet.Open();
}

// ---------------------------------------------------------------------------------------------------
// Texts

void TF_ClassificacaoFiscalDetalheFCP::criaTraducao()
{
    siLang_F_ClassificacaoFiscalDetalheFCP = nullptr;
    // Without the data module there is no dispatcher to attach to, and the Portuguese texts set in
    // the constructor remain.
    if (!DataModule_Library) return;
    using L = ui::TsiLang;
    const L::Property C = L::Caption;
    const L::Property H = L::Hint;
    // Each entry gives its texts in the order Portuguese, Spanish, English. The Portuguese
    // captions repeat those of the constructor, so change both together. The "%" labels need no
    // entry.
    siLang_F_ClassificacaoFiscalDetalheFCP = new ui::TsiLang(
        this, QStringLiteral("siLang_F_ClassificacaoFiscalDetalheFCP"), DataModule_Library->siLangDispatcher_Main,
        {
            {"F_ClassificacaoFiscalDetalheFCP", C,
             {"Variações Fundo Combate Pobreza da Classificação Fiscal ", "Variaciones Fondo Combate Pobreza de la Clasificación Fiscal ",
              "Poverty Fund Variations of the Tax Classification "}},
            {"lblUF", C, {"UF", "UF", "State"}},
            {"b_UF", H, {"Pesquisa os estados", "Busca los estados", "Searches the states"}},
            {"lblAliquotaFCP", C, {"Alíquota FCP", "Alícuota FCP", "FCP rate"}},
            {"lblAliquotaICMS", C, {"Somente se Alíquota ICMS igual", "Solo si Alícuota ICMS igual", "Only when the ICMS rate is"}},
        });
}
