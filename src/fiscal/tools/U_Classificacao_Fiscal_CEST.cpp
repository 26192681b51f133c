/*
 * Lists classifications whose CEST code differs from a suggested one and lets the user mark rows,
 * change the suggestion and write the marked suggestions to the classifications. The first
 * activation after showing loads the list; edits then stay in the query's cached rows until the
 * apply button hands that same query to CorrecaoEmLote. The grid, the footer's mark buttons and
 * the apply run therefore all work on Q_CEST_NCM, and handlers move its current record before they
 * read or write. A reload reopens the query and drops marks and suggestions not applied. The
 * user's update right decides whether applying is offered, and it is checked again on the click.
 */
#include "fiscal/tools/U_Classificacao_Fiscal_CEST.h"

#include "db/Exceptions.h"
#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"
#include "fiscal/tools/ColunasEditaveis.h"
#include "fiscal/tools/CorrecaoEmLote.h"
#include "fiscal/editor/MensagemDaRegra.h"
#include "fiscal/tools/RodapeMarcacao.h"
#include "forms/ListStatusLine.h"
#include "host/Permissoes.h"
#include "host/RotinasBanco.h"
#include "host/Traducao.h"
#include "host/U_Datamodule_Library.h"
#include "resources/Glyphs.h"
#include "search/C_PesquisaGlobal5.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/forms/TToolBar.h"
#include "ui/forms/TToolBarPanel.h"
#include "ui/grid/ExportAction.h"
#include "ui/grid/TDBGrid.h"
#include "ui/languages/TsiLang.h"

#include <QHeaderView>
#include <QIcon>
#include <QVBoxLayout>

namespace {

// Mark field of the list: 1 means marked. The single-row toggle, the mark-all run and the apply
// run share this name.
const QString kAtualiza = QStringLiteral("atualiza");
// Suggestion field: filled by the query, overwritten by the user's choice, and finally the value
// the correction writes.
const QString kSugerido = QStringLiteral("CODIGO_CEST_SUGERIDO");

}  // namespace

// Builds the dataset chain first, since the grid binds to it, then the grid, its status line and
// the footer from top to bottom. Nothing is queried here; the first load waits for FormActivate.
TF_Classificacao_Fiscal_CEST::TF_Classificacao_Fiscal_CEST(QObject* owner) : TFilter5(owner, QStringLiteral("F_Classificacao_Fiscal_CEST"))
{
    setWindowTitle(QStringLiteral("Código CEST Divergente"));
    resize(900, 520);

    Q_CEST_NCM = new db::TQuery(this, QStringLiteral("Q_CEST_NCM"));
    Q_CEST_NCM->DatabaseName = QStringLiteral("Data_Base");
    // Both binds must be set before each Open; CarregaCESTDivergente does that.
    Q_CEST_NCM->SQL().SetLines({"select c.*",
                                "  from table(kelba_fis.pkg_cest_ncm_permitido.ppl_cest_divergente(:p_codigo_ncm, :p_listar_todos)) c"});
    // Marks and suggestions live only here: the update object writes nothing back.
    Q_CEST_NCM->CachedUpdates = true;
    upd_CEST_NCM = new db::TUpdateSQL(this, QStringLiteral("upd_CEST_NCM"));
    Q_CEST_NCM->UpdateObject = upd_CEST_NCM;
    DS_CEST_NCM = new db::TDataSource(this, QStringLiteral("DS_CEST_NCM"));
    DS_CEST_NCM->SetDataSet(Q_CEST_NCM);

    SpeedButton1->SetCaption(QStringLiteral("&Sair"));
    SpeedButton2->setVisible(false);
    btnAtualizar = ToolBar1->AddSpeedButton(QStringLiteral("btnAtualizar"), QStringLiteral("&Aplicar Correção"),
                                            QStringLiteral("Substituir CEST incorreto pelo CEST Sugerido"));
    // Stays off until a load has found rows and the user may update.
    btnAtualizar->setEnabled(false);
    btnAtualizar->OnClick = [this](QObject* sender) { btnAtualizarClick(sender); };

    QWidget* area = ClientArea();
    auto* coluna = static_cast<QVBoxLayout*>(area->layout());
    grdCEST = new ui::TDBGrid(area, QStringLiteral("grdCEST"));
    ui::AddExportAction(grdCEST);
    grdCEST->SetDataSource(DS_CEST_NCM);
    grdCEST->SetColumns({{"id_classificacao_fiscal", QStringLiteral("Código"), 60, Qt::AlignCenter},
                         {"codigo_classificacao", QStringLiteral("Classificação"), 80, Qt::AlignCenter},
                         {"codigo_ncm", QStringLiteral("NCM"), 80, Qt::AlignCenter},
                         {"descricao", QStringLiteral("Descrição"), 330, Qt::AlignCenter},
                         {"CODIGO_CEST_ATUAL", QStringLiteral("Código CEST"), 90, Qt::AlignCenter},
                         {"CODIGO_CEST_SUGERIDO", QStringLiteral("CEST Sugerido"), 110, Qt::AlignCenter},
                         {"atualiza", QStringLiteral("Aplicar"), 60, Qt::AlignCenter}});
    grdCEST->horizontalHeader()->setStretchLastSection(true);
    // Delegates are attached by zero-based position in the SetColumns list above: 5 is
    // CODIGO_CEST_SUGERIDO and 6 is atualiza. Inserting or reordering columns there means changing
    // these two numbers as well.
    grdCEST->setItemDelegateForColumn(
        5, new ColunasEditaveis::ColunaReticencias(
               grdCEST, [this](int row) { grdCESTTBCestSugeridoPropertiesButtonClick(row); },
               [this](int row, const QString& text) { grdCESTTBCestSugeridoTyped(row, text); }));
    grdCEST->setItemDelegateForColumn(6, new ColunasEditaveis::ColunaMarca(grdCEST, [this](int row) { grdCESTTBAplicarClick(row); }));
    coluna->addWidget(grdCEST, 1);
    StatusLine = new ListStatusLine(area, grdCEST);
    coluna->addWidget(StatusLine);

    // The footer's buttons send their mode through this callback to MarcaRegistros. The members
    // assigned below are shortcuts to widgets the footer has already created, so they must come
    // after it.
    pnlRodape = new RodapeMarcacao(area, [this](const QString& modo) { MarcaRegistros(modo); });
    ProgressBar1 = pnlRodape->ProgressBar1;
    b_SelecionarTodosEtqOV = pnlRodape->b_SelecionarTodosEtqOV;
    b_DesmarcarTodosEtqOv = pnlRodape->b_DesmarcarTodosEtqOv;
    b_InverterSelecaoEtqOV = pnlRodape->b_InverterSelecaoEtqOV;
    pnlAguarde = pnlRodape->pnlAguarde;
    lblAguarde = pnlRodape->lblAguarde;
    coluna->addWidget(pnlRodape);

    OnShow = [this](QObject* sender) { FormShow(sender); };
    OnActivate = [this](QObject* sender) { FormActivate(sender); };
    criaTraducao();
    Glyphs::Apply(this);
    // The base's button closes this screen: it carries the exit glyph, not the cancel one.
    SpeedButton1->SetGlyph(QIcon(Glyphs::ResourceOf(QStringLiteral("B_Sair"))));
}

void TF_Classificacao_Fiscal_CEST::FormShow(QObject*)
{
    // Showing the screen again makes the next activation reload the list.
    ativado_ = false;
    // True means the user lacks the right to update. It is read before the load, which uses it to
    // decide on the apply button.
    NO_Update = PermissoesDoUsuario().NO_Update;
}

void TF_Classificacao_Fiscal_CEST::FormActivate(QObject*)
{
    // Only the first activation after showing loads: returning from the search dialog or a
    // message keeps the marks and suggestions made so far.
    if (ativado_) return;
    // Set before the load is dispatched: the load processes messages, and another activation
    // arriving meanwhile must not start a second one.
    ativado_ = true;
    ui::Dispatch([this] {
        ui::Application().ProcessMessages();
        // Only this opening load closes the screen when the list is empty. The reload after a
        // correction ignores the result, so the screen stays open even when nothing is left.
        if (CarregaCESTDivergente()) return;
        ui::Application().ProcessMessages();
        ui::MessageDlg(Traduzido(QStringLiteral("Não encontrado NCM com CEST divergente!"), QStringLiteral("¡No se encontró NCM con CEST divergente!"),
                                 QStringLiteral("No NCM with a divergent CEST was found!")),
                       ui::mtInformation, ui::mbOK);
        Close();
    });
}

// Runs the query afresh and returns whether it brought rows. It serves both the first activation
// and the reload after an apply run.
bool TF_Classificacao_Fiscal_CEST::CarregaCESTDivergente()
{
    // Turned off first, so that it stays off if the query fails.
    btnAtualizar->setEnabled(false);
    pnlAguarde->setVisible(true);
    // Lets the wait panel be painted before Open blocks the interface.
    ui::Application().ProcessMessages();
    try {
        // An open query has to be closed for the new run; its cached marks and suggestions go with
        // it.
        Q_CEST_NCM->Close();
        Q_CEST_NCM->ParamByName(QStringLiteral("p_codigo_ncm")).SetAsString(QStringLiteral("0"));
        Q_CEST_NCM->ParamByName(QStringLiteral("p_listar_todos")).SetAsFloat(0);
        Q_CEST_NCM->Open();
    } catch (...) {
        // The error still reaches the caller, but the wait panel must not stay on the screen
        // behind it.
        pnlAguarde->setVisible(false);
        throw;
    }
    const bool temLinhas = !Q_CEST_NCM->IsEmpty();
    // An empty list or a missing right each suffice to keep applying disabled.
    btnAtualizar->setEnabled(temLinhas && !NO_Update);
    pnlAguarde->setVisible(false);
    return temLinhas;
}

// ---------------------------------------------------------------------------------------------------
// Marks

void TF_Classificacao_Fiscal_CEST::MarcaRegistros(const QString& Modo)
{
    // The shared routine changes the rows and uses trava to lock the screen meanwhile; the repaint
    // afterwards makes the grid show the new marks.
    MarcaTodas(*Q_CEST_NCM, kAtualiza, Modo, *pnlRodape, [this](bool travada) { trava(travada); });
    grdCEST->viewport()->update();
}

// Toggles one row's mark in the cache. Grid rows count from 0 and records from 1, so a click on
// row 0 edits record 1. A value of 1 becomes 0 and anything else becomes 1.
void TF_Classificacao_Fiscal_CEST::grdCESTTBAplicarClick(int Row)
{
    db::TQuery& q = *Q_CEST_NCM;
    if (!q.Active()) return;
    q.SetRecNo(Row + 1);
    db::TField& marca = q.FieldByName(kAtualiza);
    q.Edit();
    marca.SetAsInteger(marca.AsInteger() == 1 ? 0 : 1);
    q.Post();
}

// ---------------------------------------------------------------------------------------------------
// Suggested CEST

QString TF_Classificacao_Fiscal_CEST::PesquisaCEST(const QString& SQL, const PesquisaDialog::Parametros& Params)
{
    // A null result, meaning nothing was chosen, becomes an empty string, which callers treat as
    // "change nothing".
    const QVariant escolhido = F_PesquisaGlobal5->Open(SQL, Params, 1, 2, 3, pgWordSearch, QString());
    return escolhido.isNull() ? QString() : escolhido.toString();
}

// Offers the CESTs permitted for the NCM of the current record, so the caller must position the
// query first. The first half of the union takes rules whose NCM equals the row's; the second
// takes rules flagged as prefixes. For a row with 84713012, a rule for 8471 matches if
// ncm_iniciado_por is 1, because 84713012 is like '8471%', but not if it is 0 or null. The union
// also drops rows found twice.
QString TF_Classificacao_Fiscal_CEST::BuscaCESTSugerido()
{
    const QString ncm = Q_CEST_NCM->FieldByName(QStringLiteral("CODIGO_NCM")).AsString();
    return PesquisaCEST(QStringList{
        "select c.codigo_cest \"Código CEST\", substr(c.descricao,1,60 ) \"Descririção CEST\", cnp.codigo_ncm \"NCM\"",
        "  from kelba_fis.cest c, kelba_fis.cest_ncm_permitido cnp",
        " where c.id_cest = cnp.id_cest",
        "   and nvl(cnp.ncm_iniciado_por, 0) = 0",
        "   and kelba.so_numero(cnp.codigo_ncm) = kelba.so_numero(:codigo_ncm)",
        "union",
        "select SUBSTR(c.codigo_cest, 1, 9), substr(c.descricao,1, 60), cnp.codigo_ncm",
        "  from kelba_fis.cest c, kelba_fis.cest_ncm_permitido cnp",
        " where c.id_cest = cnp.id_cest",
        "   and kelba.so_numero(:codigo_ncm) like kelba.so_numero(cnp.codigo_ncm) || '%'",
        "   and nvl(cnp.ncm_iniciado_por, 0) = 1"}
                           .join(QStringLiteral("\r\n")),
                        {{QStringLiteral("codigo_ncm"), ncm}});
}

// Moves to the clicked row before searching, because BuscaCESTSugerido reads the NCM from the
// current record. Leaving the dialog without a choice keeps the suggestion already there.
void TF_Classificacao_Fiscal_CEST::grdCESTTBCestSugeridoPropertiesButtonClick(int Row)
{
    if (!Q_CEST_NCM->Active()) return;
    Q_CEST_NCM->SetRecNo(Row + 1);
    const QString cest = BuscaCESTSugerido();
    if (!cest.isEmpty()) gravaSugestao(Row, cest);
}

void TF_Classificacao_Fiscal_CEST::grdCESTTBCestSugeridoTyped(int Row, const QString& Text)
{
    // What the classification's own save would refuse is not written through here either.
    const QString cest = Text.trimmed();
    // Checked after trimming, so surrounding blanks do not count. On a refusal Abort leaves by
    // exception, and gravaSugestao is not reached.
    if (!Classificacao::CestValido(cest)) {
        ui::MessageDlg(Traduzido(Classificacao::MensagemCestInvalido()), ui::mtError, ui::mbOK);
        ui::Abort();
    }
    gravaSugestao(Row, cest);
}

// Common end of the picker and of typing: stores the code in the cached row. It leaves the mark
// alone, so a new suggestion does not by itself select the row for the correction.
void TF_Classificacao_Fiscal_CEST::gravaSugestao(int row, const QString& cest)
{
    db::TQuery& q = *Q_CEST_NCM;
    if (!q.Active()) return;
    q.SetRecNo(row + 1);
    q.Edit();
    q.FieldByName(kSugerido).SetAsString(cest);
    q.Post();
}

// ---------------------------------------------------------------------------------------------------
// Applying

void TF_Classificacao_Fiscal_CEST::btnAtualizarClick(QObject*)
{
    // The corrections change classifications: checked here, whatever enabled the button.
    ExigeDireito(TDireito::Alterar);
    // Covers what the right alone does not: with an empty list or after a failed load the button
    // is off, and nothing must run.
    if (!btnAtualizar->isEnabled()) return;
    // The batch receives two callbacks: one to lock and unlock the screen, the other to reload the
    // list. Running aplica inside Recarregando ties that reload to the run, so the grid shows what
    // the database then holds.
    CorrecaoEmLote lote(*pnlRodape, [this](bool travada) { trava(travada); }, [this] { CarregaCESTDivergente(); });
    lote.Recarregando([&] { aplica(lote); });
}

// Prepares one statement and lets the batch execute it row by row with new parameter values.
void TF_Classificacao_Fiscal_CEST::aplica(CorrecaoEmLote& lote)
{
    db::TQuery correcao(nullptr, QStringLiteral("Q_Corrige_CEST"));
    correcao.DatabaseName = QStringLiteral("Data_Base");
    // The block commits within each execution, so every row is its own transaction: if the third
    // row fails, the first two stay corrected. The replication switch is made inside the same
    // block, around the update and its commit.
    correcao.SQL().SetLines({"begin",
                             "  kelba.pkg_rpl.enable_replication_mode;",
                             "  update kelba_fis.classificacao_fiscal cc",
                             "     set cc.codigo_cest = :p_cest",
                             "   where cc.id_classificacao_fiscal = :p_id_classificacao_fiscal;",
                             "  commit;",
                             "  kelba.pkg_rpl.disable_replication_mode;",
                             "end;"});
    // The texts go by position: the question before the run, the message on success, the message
    // on failure. Each is given in Portuguese, Spanish and English.
    const CorrecaoEmLote::Textos textos{
        Traduzido(QStringLiteral("Deseja Aplicar as Correções dos registros?"), QStringLiteral("¿Desea Aplicar las Correcciones de los registros?"),
                  QStringLiteral("Do you want to apply the corrections to the records?")),
        Traduzido(QStringLiteral("Processo Concluido! Aguarde uns Minutos para Atualização dos Dados"),
                  QStringLiteral("¡Proceso Concluido! Espere unos Minutos para la Actualización de los Datos"),
                  QStringLiteral("Process finished! Wait a few minutes for the data to be updated")),
        Traduzido(QStringLiteral("Erro ao efetuaar correções! Aguarde uns Minutos para Atualização dos Dados"),
                  QStringLiteral("¡Error al efectuar correcciones! Espere unos Minutos para la Actualización de los Datos"),
                  QStringLiteral("Error while applying the corrections! Wait a few minutes for the data to be updated")),
    };
    // Called with the list standing on the row to correct. It sends the suggestion as it is in the
    // cache at that moment, whether it came from the query, the search or typing.
    lote.Aplica(*Q_CEST_NCM, kAtualiza, textos, [&](db::TQuery& linha) {
        correcao.ParamByName(QStringLiteral("p_id_classificacao_fiscal")).SetAsFloat(linha.FieldByName(QStringLiteral("id_classificacao_fiscal")).AsFloat());
        correcao.ParamByName(QStringLiteral("p_cest")).SetAsString(db::variantToText(linha.FieldByName(kSugerido).AsVariant()));
        correcao.ExecSQL();
    });
}

// Locks or frees what could change the list during a mark-all or apply run. The footer's buttons
// are named one by one, so its progress bar and wait panel are not disabled with them. In Qt,
// enabling a parent again does not enable a child that was disabled explicitly, so a button in the
// toolbar panel that a load turned off stays off after unlocking.
void TF_Classificacao_Fiscal_CEST::trava(bool travada)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{Panel_ToolBar, grdCEST, b_SelecionarTodosEtqOV, b_DesmarcarTodosEtqOv, b_InverterSelecaoEtqOV})
        widget->setEnabled(!travada);
}

// ---------------------------------------------------------------------------------------------------
// Texts

void TF_Classificacao_Fiscal_CEST::criaTraducao()
{
    // Cleared before the early return, so that without a data module the pointer is null and the
    // Portuguese captions set in the constructor remain.
    siLang_F_Classificacao_Fiscal_CEST = nullptr;
    if (!DataModule_Library) return;
    using L = ui::TsiLang;
    const L::Property C = L::Caption;
    const L::Property H = L::Hint;
    // Entries are keyed by component name, and grid columns by "grdCEST." plus the field name as
    // spelled in SetColumns; renaming either means changing its key here. The texts of each entry
    // go in the order Portuguese, Spanish, English.
    siLang_F_Classificacao_Fiscal_CEST = new ui::TsiLang(
        this, QStringLiteral("siLang_F_Classificacao_Fiscal_CEST"), DataModule_Library->siLangDispatcher_Main,
        {
            {"F_Classificacao_Fiscal_CEST", C, {"Código CEST Divergente", "Código CEST Divergente", "Divergent CEST Code"}},
            {"SpeedButton1", C, {"&Sair", "&Salir", "E&xit"}},
            {"SpeedButton1", H, {"Fechar a tela", "Cerrar la pantalla", "Close the screen"}},
            {"btnAtualizar", C, {"&Aplicar Correção", "&Aplicar Corrección", "&Apply Correction"}},
            {"btnAtualizar", H,
             {"Substituir CEST incorreto pelo CEST Sugerido", "Sustituir CEST incorrecto por el CEST Sugerido",
              "Replace the wrong CEST with the suggested CEST"}},
            {"grdCEST.id_classificacao_fiscal", C, {"Código", "Código", "Code"}},
            {"grdCEST.codigo_classificacao", C, {"Classificação", "Clasificación", "Classification"}},
            {"grdCEST.codigo_ncm", C, {"NCM", "NCM", "NCM"}},
            {"grdCEST.descricao", C, {"Descrição", "Descripción", "Description"}},
            {"grdCEST.CODIGO_CEST_ATUAL", C, {"Código CEST", "Código CEST", "CEST Code"}},
            {"grdCEST.CODIGO_CEST_SUGERIDO", C, {"CEST Sugerido", "CEST Sugerido", "Suggested CEST"}},
            {"grdCEST.atualiza", C, {"Aplicar", "Aplicar", "Apply"}},
            {"b_SelecionarTodosEtqOV", H, {"Marcar todas", "Marcar todas", "Mark all"}},
            {"b_DesmarcarTodosEtqOv", H, {"Desmarcar todas", "Desmarcar todas", "Unmark all"}},
            {"b_InverterSelecaoEtqOV", H, {"Inverter", "Invertir", "Invert"}},
            {"lblAguarde", C, {"Aguarde!! ", "¡¡Espere!! ", "Please wait!! "}},
        });
}
