/*
 * Edits one IPI variation by CFOP of a classification, working on the caller's query instead of
 * opening one of its own. The constructor gives that query its SQL statements and its insert and
 * post events, then builds controls bound to the same data source. A code reaches the row by
 * typing or through a search button, and in both cases the field's exit handler looks it up and
 * completes the row. The exit handler of the tax situation and the change handler of the taxation
 * type share TributadoAliquotaZero, which is why the situation is looked up again when the form is
 * shown. Before a post the row is normalised and then validated, and a violation stops the post.
 */
#include "fiscal/editor/U_Classificacao_Fiscal_Detalhe_IPI_CFOP.h"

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
#include "ui/controls/TDBMemo.h"
#include "ui/controls/TDBRadioGroup.h"
#include "ui/controls/TDBText.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/languages/TsiLang.h"

#include <QGridLayout>
#include <QLabel>

using namespace Detalhe;

// Takes the query out of `variacoes`, so the data source must already have its dataset when the
// editor is created. `owner` is kept as detalhe_ because new rows read the classification's key
// from its main table.
TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::TF_Classificacao_Fiscal_Detalhe_IPI_CFOP(TDetailForm* owner, db::TDataSource* variacoes)
    : TF_DetailGrid2(owner, QStringLiteral("F_Classificacao_Fiscal_Detalhe_IPI_CFOP")),
      Q_IPI_CFOP(variacoes->DataSet()),
      DS_IPI_CFOP(variacoes),
      detalhe_(owner)
{
    setWindowTitle(QStringLiteral("Variações IPI por CFOP da Classificação Fiscal - Tabela TIPI"));
    resize(535, 300);

    Updt_IPI_CFOP = new db::TUpdateSQL(this, QStringLiteral("Updt_IPI_CFOP"));
    // The key in the where clause is the OLD_ value, the one the row had when it was read.
    // ID_CLASSIFICACAO_FISCAL is missing from the set list, so an update cannot move a variation
    // to another classification. The DESCRICAO_ fields this editor fills in are for display and
    // appear in none of the three statements.
    Updt_IPI_CFOP->ModifySQL.SetText(QStringLiteral("update /*PRG #1501*/ KELBA_FIS.CLASSIFICACAO_FISCAL_CFOP\r\n"
                                                    "set\r\n"
                                                    "  CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO,\r\n"
                                                    "  TIPO_TRIBUTACAO_IPI = :TIPO_TRIBUTACAO_IPI,\r\n"
                                                    "  ALIQUOTA_IPI = :ALIQUOTA_IPI,\r\n"
                                                    "  OBSERVACAO = :OBSERVACAO,\r\n"
                                                    "  CODIGO_SITUACAO_IPI = :CODIGO_SITUACAO_IPI\r\n"
                                                    "where\r\n"
                                                    "  ID_CLASSIFICACAO_FISCAL_CFOP = :OLD_ID_CLASSIFICACAO_FISCAL_CFOP"));
    // Both keys come from the row itself, so they must be filled before the post;
    // Q_IPI_CFOPAfterInsert does that.
    Updt_IPI_CFOP->InsertSQL.SetText(QStringLiteral("insert /*PRG #1501*/ into KELBA_FIS.CLASSIFICACAO_FISCAL_CFOP\r\n"
                                                    "  (ID_CLASSIFICACAO_FISCAL_CFOP, ID_CLASSIFICACAO_FISCAL, CODIGO_NATUREZA_OPERACAO, "
                                                    "TIPO_TRIBUTACAO_IPI, ALIQUOTA_IPI, OBSERVACAO, CODIGO_SITUACAO_IPI)\r\n"
                                                    "values\r\n"
                                                    "  (:ID_CLASSIFICACAO_FISCAL_CFOP, :ID_CLASSIFICACAO_FISCAL, :CODIGO_NATUREZA_OPERACAO, "
                                                    ":TIPO_TRIBUTACAO_IPI, :ALIQUOTA_IPI, :OBSERVACAO, :CODIGO_SITUACAO_IPI)"));
    Updt_IPI_CFOP->DeleteSQL.SetText(QStringLiteral("delete /*PRG #1501*/ from KELBA_FIS.CLASSIFICACAO_FISCAL_CFOP\r\n"
                                                    "where\r\n"
                                                    "  ID_CLASSIFICACAO_FISCAL_CFOP = :OLD_ID_CLASSIFICACAO_FISCAL_CFOP"));
    Q_IPI_CFOP->UpdateObject = Updt_IPI_CFOP;
    // The events sit on the caller's query, so they also run when code outside this editor inserts
    // or posts through it. They capture this editor and depend on it being alive.
    Q_IPI_CFOP->AfterInsert = [this](db::TQuery& q) { Q_IPI_CFOPAfterInsert(q); };
    Q_IPI_CFOP->BeforePost = [this](db::TQuery& q) { Q_IPI_CFOPBeforePost(q); };

    // Must come before FirstTabField is set, since it creates dbEdtCFOP.
    criaControles();
    OnShow = [this](QObject* sender) { FormShow(sender); };
    FirstTabField = dbEdtCFOP;
    criaTraducao();
    Glyphs::Apply(this);
}

void TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::criaControles()
{
    QWidget* area = ClientArea();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 8, 8, 8);
    // The cast is unchecked: the client area's layout has to be a QBoxLayout. The stretch of 1
    // lets the grid take the spare height.
    static_cast<QBoxLayout*>(area->layout())->addLayout(grid, 1);

    Label1 = Rotulo(area, QStringLiteral("Label1"), QStringLiteral("CFOP"));
    dbEdtCFOP = Edicao(area, QStringLiteral("dbEdtCFOP"), DS_IPI_CFOP, QStringLiteral("CODIGO_NATUREZA_OPERACAO"));
    dbEdtCFOP->setMaximumWidth(70);
    b_CFOP = BotaoPesquisa(area, QStringLiteral("b_CFOP"));
    dbtCFOP = TextoDoCampo(area, QStringLiteral("dbtCFOP"), DS_IPI_CFOP, QStringLiteral("DESCRICAO_CFOP"));
    Destaca(dbtCFOP);
    grid->addWidget(Label1, 0, 0);
    // A lookup row holds the code, its search button and the description, which is bound to a
    // field of the same dataset. Writing that field is therefore enough to refresh the text.
    grid->addLayout(Linha({dbEdtCFOP, b_CFOP, dbtCFOP}, true), 0, 1);

    Label3 = Rotulo(area, QStringLiteral("Label3"), QStringLiteral("Situação Tributária"));
    dbEdtSituacaoTrib = Edicao(area, QStringLiteral("dbEdtSituacaoTrib"), DS_IPI_CFOP, QStringLiteral("CODIGO_SITUACAO_IPI"));
    dbEdtSituacaoTrib->setMaximumWidth(70);
    b_situacaoIpi = BotaoPesquisa(area, QStringLiteral("b_situacaoIpi"));
    dbtSituacaoTrib = TextoDoCampo(area, QStringLiteral("dbtSituacaoTrib"), DS_IPI_CFOP, QStringLiteral("DESCRICAO_SITUACAO_IPI"));
    Destaca(dbtSituacaoTrib);
    grid->addWidget(Label3, 1, 0);
    grid->addLayout(Linha({dbEdtSituacaoTrib, b_situacaoIpi, dbtSituacaoTrib}, true), 1, 1);

    Label2 = Rotulo(area, QStringLiteral("Label2"), QStringLiteral("Tipo Tributação"));
    rdTipoTrib = new ui::TDBRadioGroup(area, QStringLiteral("rdTipoTrib"), QString());
    rdTipoTrib->setFlat(true);
    rdTipoTrib->setStyleSheet(QStringLiteral("QGroupBox { border: 0; margin-top: 0; padding-top: 0; }"));
    rdTipoTrib->SetDataSource(DS_IPI_CFOP);
    rdTipoTrib->SetDataField(QStringLiteral("TIPO_TRIBUTACAO_IPI"));
    // The second list holds the stored values, paired by position with the captions: "Isento"
    // stores 2. Q_IPI_CFOPBeforePost uses the same numbers, so a change here has to be made there
    // too.
    rdTipoTrib->SetItems({QStringLiteral("Tributado"), QStringLiteral("Isento"), QStringLiteral("Outros")},
                         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 3);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(rdTipoTrib, 2, 1);

    lblAliquota = Rotulo(area, QStringLiteral("lblAliquota"), QStringLiteral("Alíquota"));
    dbEdtAliquota = Edicao(area, QStringLiteral("dbEdtAliquota"), DS_IPI_CFOP, QStringLiteral("ALIQUOTA_IPI"));
    dbEdtAliquota->setMaximumWidth(70);
    lblPorcentagem = Rotulo(area, QStringLiteral("lblPorcentagem"), QStringLiteral("%"));
    grid->addWidget(lblAliquota, 3, 0);
    grid->addLayout(Linha({dbEdtAliquota, lblPorcentagem}, true), 3, 1);

    Label4 = Rotulo(area, QStringLiteral("Label4"), QStringLiteral("Observações"));
    DBMemo1 = new ui::TDBMemo(area, QStringLiteral("DBMemo1"));
    DBMemo1->SetDataSource(DS_IPI_CFOP);
    DBMemo1->SetDataField(QStringLiteral("OBSERVACAO"));
    grid->addWidget(Label4, 4, 0, Qt::AlignTop);
    grid->addWidget(DBMemo1, 4, 1);
    // The notes row takes the extra height when the window grows, and the column of the controls
    // takes the extra width.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);

    // Each call starts from the control where the previous one ended, which makes one chain from
    // the CFOP to the notes. The search buttons are not part of it.
    QWidget::setTabOrder(dbEdtCFOP, dbEdtSituacaoTrib);
    QWidget::setTabOrder(dbEdtSituacaoTrib, rdTipoTrib);
    QWidget::setTabOrder(rdTipoTrib, dbEdtAliquota);
    QWidget::setTabOrder(dbEdtAliquota, DBMemo1);

    dbEdtCFOP->OnExit = [this](QObject* sender) { dbEdtCFOPExit(sender); };
    dbEdtCFOP->OnKeyDown = TeclaF3(b_CFOP);
    b_CFOP->OnClick = [this](QObject* sender) { b_CFOPClick(sender); };
    dbEdtSituacaoTrib->OnExit = [this](QObject* sender) { dbEdtSituacaoTribExit(sender); };
    dbEdtSituacaoTrib->OnKeyDown = TeclaF3(b_situacaoIpi);
    b_situacaoIpi->OnClick = [this](QObject* sender) { b_situacaoIpiClick(sender); };
    rdTipoTrib->OnChange = [this](QObject* sender) { cxDBRadioGroup1PropertiesChange(sender); };
}

void TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::FormShow(QObject* Sender)
{
    FirstTabField = dbEdtCFOP;
    dbEdtCFOP->setFocus();
    TF_DetailGrid2::FormShow(Sender);
    // A variation without a situation (a new one) keeps the group and the rate as they were.
    try {
        // Runs the situation lookup for the row now shown, so the taxation type and the rate
        // controls do not keep the state left by the row edited before. Only EAbort is absorbed;
        // another exception still leaves this method.
        dbEdtSituacaoTribExit(nullptr);
    } catch (const db::EAbort&) {
    }
}

// ---------------------------------------------------------------------------------------------------
// Lookups

void TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::b_CFOPClick(QObject*)
{
    dbEdtCFOP->setFocus();
    const QVariant escolhido = F_PesquisaGlobal2->Open(QStringLiteral("SELECT /*PRG #7424*/ N.CODIGO_NATUREZA_OPERACAO \"CFOP\", N.NOME \"Descrição\"\r\n"
                                                                      "  FROM KELBA_MAT.NATUREZA_OPERACAO N\r\n"
                                                                      " ORDER BY \"CFOP\""),
                                                       1, 2, 1, pgWordSearch);
    // A null result means nothing was chosen, and the row stays as it was.
    if (escolhido.isNull()) return;
    Escreve(DS_IPI_CFOP, QStringLiteral("CODIGO_NATUREZA_OPERACAO"), escolhido);
    // The exit handler reads the code from the dataset field, so the field is written first.
    // Calling it here fills in the description at once, as if the user had typed the code and left
    // the edit.
    dbEdtCFOPExit(b_CFOP);
}

void TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::b_situacaoIpiClick(QObject*)
{
    dbEdtSituacaoTrib->setFocus();
    const QVariant escolhido = F_PesquisaGlobal2->Open(QStringLiteral("SELECT /*PRG #7424*/ S.CODIGO_SITUACAO_IPI \"Código\", S.DESCRICAO \"Descrição\"\r\n"
                                                                      "  FROM KELBA_FIS.SITUACAO_TRIBUTARIA_IPI S\r\n"
                                                                      " ORDER BY \"Código\""),
                                                       1, 2, 1, pgWordSearch);
    if (escolhido.isNull()) return;
    Escreve(DS_IPI_CFOP, QStringLiteral("CODIGO_SITUACAO_IPI"), escolhido);
    // Besides the description, this applies the situation's effect on the taxation type and the
    // rate, which writing the code alone would not do.
    dbEdtSituacaoTribExit(b_situacaoIpi);
}

void TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::dbEdtCFOPExit(QObject*)
{
    // An empty code is accepted here and just clears the description, so the user can leave the
    // field without being held in it.
    if (dbEdtCFOP->text().isEmpty()) {
        Escreve(DS_IPI_CFOP, QStringLiteral("DESCRICAO_CFOP"), QString());
        return;
    }
    // Emptiness is tested on the edit's text, but the search uses the dataset field, so the typed
    // code must have reached the field by now.
    const QVariant nome = BuscaValor(QStringLiteral("KELBA_MAT.NATUREZA_OPERACAO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_NATUREZA_OPERACAO"),
                                     QString(), Q_IPI_CFOP->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO")).AsVariant());
    if (nome.isNull()) {
        ui::MessageDlg(Traduzido(QStringLiteral("Natureza de Operação não encontrada !"), QStringLiteral("¡Naturaleza de Operación no encontrada!"),
                                 QStringLiteral("Operation nature not found!")),
                       ui::mtWarning, ui::mbOK);
        dbEdtCFOP->setFocus();
        // The abort ends the handler before the description is written and also stops the caller,
        // such as b_CFOPClick. Focus is already back on the code for correction.
        ui::Abort();
    }
    Escreve(DS_IPI_CFOP, QStringLiteral("DESCRICAO_CFOP"), nome);
}

void TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::dbEdtSituacaoTribExit(QObject*)
{
    // The rate edit, its caption and the percent sign are passed together, as in
    // cxDBRadioGroup1PropertiesChange, so that both rules act on the same three controls.
    SituacaoIpi(DS_IPI_CFOP, dbEdtSituacaoTrib, rdTipoTrib, QStringLiteral("TIPO_TRIBUTACAO_IPI"), {dbEdtAliquota, lblAliquota, lblPorcentagem},
                TributadoAliquotaZero);
}

void TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::cxDBRadioGroup1PropertiesChange(QObject*)
{
    // Uses the flag of the situation looked up last, so the outcome depends on the situation as
    // well as on the type selected.
    RegraAliquotaIpi(DS_IPI_CFOP, rdTipoTrib, {dbEdtAliquota, lblAliquota, lblPorcentagem}, TributadoAliquotaZero);
}

// ---------------------------------------------------------------------------------------------------
// Record events of Q_IPI_CFOP

void TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::Q_IPI_CFOPAfterInsert(db::TQuery& DataSet)
{
    // The key is assigned on insert, not on post, so the row is identified while it is still being
    // edited.
    DataSet.FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL_CFOP"))
        .SetAsFloat(ProximaSequencia(QStringLiteral("KELBA_FIS.SQ_CLASSIFICACAO_FISCAL_CFOP")));
    // Links the variation to the classification on the current row of the owner's main table,
    // which must therefore be the one being edited at this moment.
    DataSet.FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL"))
        .SetAsFloat(detalhe_->MainTable->FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).AsFloat());
    // A new row starts as type 2, "Isento", with rate 0, a pair that already agrees with the rule
    // applied before the post.
    DataSet.FieldByName(QStringLiteral("TIPO_TRIBUTACAO_IPI")).SetAsFloat(2);
    DataSet.FieldByName(QStringLiteral("ALIQUOTA_IPI")).SetAsFloat(0);
}

void TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::Q_IPI_CFOPBeforePost(db::TQuery& DataSet)
{
    // The grid shows the type's text before the dataset is read again.
    const db::TField& tipo = DataSet.FieldByName(QStringLiteral("TIPO_TRIBUTACAO_IPI"));
    // A null type becomes 0, which matches none of the cases below: description and rate stay
    // untouched and the row goes on to validation as it is.
    const int tipoTributacao = tipo.IsNull() ? 0 : tipo.AsInteger();
    static const char* const descricoes[] = {"(1) Tributado", "(2) Isento", "(3) Outros"};
    // The range test also guards the array index: type 2 reads descricoes[1], "(2) Isento", while
    // 0 or 4 would fall outside the three texts.
    if (tipoTributacao >= 1 && tipoTributacao <= 3)
        DataSet.FieldByName(QStringLiteral("DESCRICAO_TIPO_TRIBUTACAO_IPI")).SetAsString(QString::fromLatin1(descricoes[tipoTributacao - 1]));
    // Only type 1 may keep a rate among the three. With type 3 and a rate of 5, the row is saved
    // with 0.
    if (tipoTributacao == 2 || tipoTributacao == 3) DataSet.FieldByName(QStringLiteral("ALIQUOTA_IPI")).SetAsFloat(0);

    // Validation comes after the rate is adjusted, so it judges the values that would be saved and
    // not the ones typed.
    const std::vector<Classificacao::Violacao> violacoes = Classificacao::Valida(
        Classificacao::LinhaPorCfop::Le(DataSet, QStringLiteral("KELBA_FIS.CLASSIFICACAO_FISCAL_CFOP"), QStringLiteral("ID_CLASSIFICACAO_FISCAL_CFOP")));
    if (!violacoes.empty()) {
        // Only the first violation is shown, so a row with two problems reports the second on the
        // next attempt. The severity just picks the icon: a violation of any severity aborts the
        // post.
        ui::MessageDlg(Traduzido(violacoes.front().mensagem), Icone(violacoes.front().gravidade), ui::mbOK);
        ui::Abort();
    }
}

// ---------------------------------------------------------------------------------------------------
// Texts

void TF_Classificacao_Fiscal_Detalhe_IPI_CFOP::criaTraducao()
{
    // Set first so that the member has a defined value when there is no library data module; the
    // captions then stay in the Portuguese given by criaControles.
    siLang_F_Classificacao_Fiscal_Detalhe_IPI_CFOP = nullptr;
    if (!DataModule_Library) return;
    using L = ui::TsiLang;
    const L::Property C = L::Caption;
    const L::Property H = L::Hint;
    // Entries are matched by control name, so renaming a control means renaming its entry. The
    // texts go in the order Portuguese, Spanish, English. The suffix of rdTipoTrib is the item's
    // position from zero, not its stored value: rdTipoTrib.0 is the item that stores 1.
    siLang_F_Classificacao_Fiscal_Detalhe_IPI_CFOP = new ui::TsiLang(
        this, QStringLiteral("siLang_F_Classificacao_Fiscal_Detalhe_IPI_CFOP"), DataModule_Library->siLangDispatcher_Main,
        {
            {"F_Classificacao_Fiscal_Detalhe_IPI_CFOP", C,
             {"Variações IPI por CFOP da Classificação Fiscal - Tabela TIPI", "Variaciones IPI por CFOP de la Clasificación Fiscal - Tabla TIPI",
              "IPI variations by CFOP of the Tax Classification - TIPI Table"}},
            {"Label1", C, {"CFOP", "CFOP", "CFOP"}},
            {"b_CFOP", H, {"Pesquisa as naturezas de operação", "Busca las naturalezas de operación", "Searches the operation natures"}},
            {"Label3", C, {"Situação Tributária", "Situación Tributaria", "Tax situation"}},
            {"b_situacaoIpi", H, {"Pesquisa as situações tributárias de IPI", "Busca las situaciones tributarias de IPI", "Searches the IPI tax situations"}},
            {"Label2", C, {"Tipo Tributação", "Tipo Tributación", "Taxation type"}},
            {"rdTipoTrib.0", C, {"Tributado", "Tributado", "Taxed"}},
            {"rdTipoTrib.1", C, {"Isento", "Exento", "Exempt"}},
            {"rdTipoTrib.2", C, {"Outros", "Otros", "Other"}},
            {"lblAliquota", C, {"Alíquota", "Alícuota", "Rate"}},
            {"Label4", C, {"Observações", "Observaciones", "Notes"}},
        });
}
