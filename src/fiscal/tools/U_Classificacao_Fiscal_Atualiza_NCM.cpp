/*
 * Compares the local copy of the NCM table with the tax classification register and lets the user
 * bring the register, then the materials and products, up to date. On the first activation after
 * showing, the copy is synchronised, both lists are opened and the button is enabled by rows and
 * rights. The user marks rows through the shared APLICAR column and, on the expired tab, picks a
 * replacement classification for each row. Both lists are cached-updates queries, so marks and
 * replacements live in memory and are lost on reload. Applying walks the marked rows through
 * CorrecaoEmLote, which runs a database block per row and is given the lock and reload callbacks
 * of this form.
 */
#include "fiscal/tools/U_Classificacao_Fiscal_Atualiza_NCM.h"

#include "db/Exceptions.h"
#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"
#include "fiscal/tools/ColunasEditaveis.h"
#include "fiscal/tools/CorrecaoEmLote.h"
#include "fiscal/tools/RodapeMarcacao.h"
#include "fiscal/sync/SincronizacaoNCM.h"
#include "forms/IncrementalSearch.h"
#include "forms/ListStatusLine.h"
#include "host/Permissoes.h"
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
#include "ui/grid/TcxGridDBTableView.h"
#include "ui/languages/TsiLang.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QHeaderView>
#include <QIcon>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The light yellow of the cells the user may change.
const QColor kEditavel(255, 255, 202);

// Mark column of both lists: 1 is marked, and both statements bring it as 0. The grids, the mark
// buttons and the batch all reach it by this name, so the alias in the two statements must agree.
const QString kAplicar = QStringLiteral("APLICAR");
// Key of the replacement in the expired list. sugere writes it, the before-post check judges it
// and AplicaNCMExpirado sends it; null or 0 means that the row has no replacement.
const QString kIdSugerido = QStringLiteral("ID_CLASSIFICACAO_SUGERIDO");

// Day zero of the TDateTime scale, 30/12/1899 at midnight, which stands for "no date" in the
// parameters.
const QDateTime& dataZero()
{
    // Built at the first call and kept for the life of the program, so returning a reference to it
    // is valid.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

// A field's value into a parameter of the same kind; an empty date goes as the zero date.
void comoNumero(db::TParam& param, const db::TField& field)
{
    // The type is set ahead of the null test, so both branches start from a Float parameter and a
    // null does not depend on what the previous row left there.
    param.SetDataType(db::TFieldType::Float);
    if (field.IsNull()) param.Clear();
    else param.SetAsFloat(field.AsFloat());
}
// Also used for the product and material codes. A null product code must stay null, because the
// block in AplicaNCMExpirado tests it to decide whether there is a product to update.
void comoTexto(db::TParam& param, const db::TField& field)
{
    param.SetDataType(db::TFieldType::String);
    if (field.IsNull()) param.Clear();
    else param.SetAsString(field.AsString());
}
// Unlike its two siblings it does not send null. A row to include has no end of validity, for
// instance, so its p_fim_vigencia goes as 30/12/1899; the package procedures receive that date and
// not a null.
void comoData(db::TParam& param, const db::TField& field)
{
    param.SetAsDateTime(field.IsNull() ? dataZero() : field.AsDateTime());
}

// A function and not a constant, so the text is chosen when a batch starts and not when the
// program loads. Both batches share it.
QString concluidoComSucesso()
{
    return Traduzido(QStringLiteral("Processo de atualização concluído com sucesso!"), QStringLiteral("¡Proceso de actualización concluido con éxito!"),
                     QStringLiteral("Update process finished successfully!"));
}

// Shared by both batches as the failure text handed to CorrecaoEmLote.
QString erroAoCorrigir()
{
    return Traduzido(QStringLiteral("Erro ao efetuar correções! Aguarde uns Minutos para Atualização dos Dados"),
                     QStringLiteral("¡Error al efectuar correcciones! Espere unos Minutos para la Actualización de los Datos"),
                     QStringLiteral("Error while applying the corrections! Wait a few minutes for the data to be updated"));
}

// One branch lists web codes in force that the register has in neither spelling; the other two
// list register rows whose dates differ, matched by plain or by formatted NCM. A comparison with a
// null date is not true, hence the separate test for a classification still open whose NCM has
// ended. Partitioning by OPERACAO keeps updates from using up proposed codes: with a highest code
// of 500, the first inclusion gets 501 + 1 = 502 and the next 503; an empty register starts at 0 +
// 1 = 1. The code tests the first letter of OPERACAO, so 'Incluir' and 'Atualizar' must keep
// theirs.
QStringList comandoDivergente()
{
    // Proposed codes for new classifications follow the highest code, numbered among the rows to
    // include in the order they are listed.
    return {"SELECT X.*,",
            "       CASE WHEN EXISTS (SELECT 1 FROM KELBA_FIS.CLASSIFICACAO_FISCAL F",
            "                          WHERE F.FIM_VIGENCIA IS NULL AND F.CODIGO_NCM LIKE '%.%') THEN 1 ELSE 0 END FORMATAR,",
            "       (SELECT NVL(MAX(M.CODIGO_CLASSIFICACAO) + 1, 0) FROM KELBA_FIS.CLASSIFICACAO_FISCAL M)",
            "         + ROW_NUMBER() OVER (PARTITION BY X.OPERACAO ORDER BY X.NCM_FORMATADO, X.ID_CLASSIFICACAO_FISCAL) CODIGO_CLASSIFICACAO,",
            "       CASE WHEN EXISTS (SELECT 1 FROM KELBA_FIS.CLASSIFICACAO_FISCAL E",
            "                          WHERE E.ID_CLASSIFICACAO_FISCAL = E.CODIGO_CLASSIFICACAO) THEN 1 ELSE 0 END IGUAL",
            "  FROM (SELECT NULL ID_CLASSIFICACAO_FISCAL, NULL CODIGO_CLASSIFICACAO_FISCAL, WS.NCM_FORMATADO DESC_CLASSIFICACAO_FISCAL,",
            "               WS.NCM_FORMATADO, WS.NCM, WS.DESCRICAO DESC_NCM, WS.INICIO_VIGENCIA, WS.FIM_VIGENCIA,",
            "               WS.CODIGO_SITUACAO_PC_FISICA CST_PIS, WS.ALIQUOTA_PIS_FISICA ALIQUOTA_PIS, WS.ALIQUOTA_COFINS_FISICA ALIQUOTA_COFINS,",
            "               'Incluir' OPERACAO, 0 APLICAR",
            "          FROM KELBA_FIS.NCM_WS WS",
            "         WHERE WS.FIM_VIGENCIA IS NULL",
            "           AND NOT EXISTS (SELECT 1 FROM KELBA_FIS.CLASSIFICACAO_FISCAL C WHERE C.CODIGO_NCM = WS.NCM)",
            "           AND NOT EXISTS (SELECT 1 FROM KELBA_FIS.CLASSIFICACAO_FISCAL C WHERE C.CODIGO_NCM = WS.NCM_FORMATADO)",
            "        UNION",
            "        SELECT C.ID_CLASSIFICACAO_FISCAL, C.CODIGO_CLASSIFICACAO, C.DESCRICAO,",
            "               WS.NCM_FORMATADO, WS.NCM, WS.DESCRICAO, WS.INICIO_VIGENCIA, WS.FIM_VIGENCIA,",
            "               WS.CODIGO_SITUACAO_PC_FISICA, WS.ALIQUOTA_PIS_FISICA, WS.ALIQUOTA_COFINS_FISICA,",
            "               'Atualizar', 0",
            "          FROM KELBA_FIS.NCM_WS WS, KELBA_FIS.CLASSIFICACAO_FISCAL C",
            "         WHERE C.CODIGO_NCM = WS.NCM",
            "           AND (C.INICIO_VIGENCIA <> WS.INICIO_VIGENCIA OR C.FIM_VIGENCIA <> WS.FIM_VIGENCIA",
            "                OR (C.FIM_VIGENCIA IS NULL AND WS.FIM_VIGENCIA IS NOT NULL))",
            "        UNION",
            "        SELECT C.ID_CLASSIFICACAO_FISCAL, C.CODIGO_CLASSIFICACAO, C.DESCRICAO,",
            "               WS.NCM_FORMATADO, WS.NCM, WS.DESCRICAO, WS.INICIO_VIGENCIA, WS.FIM_VIGENCIA,",
            "               WS.CODIGO_SITUACAO_PC_FISICA, WS.ALIQUOTA_PIS_FISICA, WS.ALIQUOTA_COFINS_FISICA,",
            "               'Atualizar', 0",
            "          FROM KELBA_FIS.NCM_WS WS, KELBA_FIS.CLASSIFICACAO_FISCAL C",
            "         WHERE C.CODIGO_NCM = WS.NCM_FORMATADO",
            "           AND (C.INICIO_VIGENCIA <> WS.INICIO_VIGENCIA OR C.FIM_VIGENCIA <> WS.FIM_VIGENCIA",
            "                OR (C.FIM_VIGENCIA IS NULL AND WS.FIM_VIGENCIA IS NOT NULL))) X",
            " ORDER BY X.NCM_FORMATADO"};
}

// The product's own classification wins over that of its material, and a validity ending today
// already counts as expired. NVL on PRINCIPAL lets through materials that have no product, as well
// as products where it is null. TIPO is decided in order: a material with TIPO_SERVICO = 1 shows
// 'Serviço' even when it has a product, unless TIPO_PRODUTO is 1 too.
QStringList comandoExpirado()
{
    // The last join compares with NULL, which is never true, so the four suggestion columns exist
    // but come empty in every row. They are there for sugere to fill on screen.
    return {"/* Materiais e produtos cuja classificação fiscal tem a vigência do NCM expirada, com a classificação que os substitui */",
            "SELECT X.*,",
            "       CF.CODIGO_NCM NCM_SUGERIDO,",
            "       CF.ID_CLASSIFICACAO_FISCAL ID_CLASSIFICACAO_SUGERIDO,",
            "       CF.CODIGO_CLASSIFICACAO CODIGO_CLASSIFICACAO_SUGERIDO,",
            "       CF.DESCRICAO DESC_CLASSIFICACAO_SUGERIDO",
            "  FROM (SELECT NVL(P.CODIGO_PRODUTO, M.CODIGO_MATERIAL) CODIGO,",
            "               NVL(P.DESCRICAO, M.NOME) DESC_PRODUTO_MATERIAL,",
            "               P.CODIGO_PRODUTO, M.CODIGO_MATERIAL,",
            "               CASE WHEN M.TIPO_PRODUTO = 1 THEN 'Produto'",
            "                    WHEN M.TIPO_SERVICO = 1 THEN 'Serviço'",
            "                    WHEN P.CODIGO_PRODUTO IS NOT NULL THEN 'Produto'",
            "                    ELSE 'Material' END TIPO,",
            "               C.CODIGO_NCM NCM_ATUAL, C.FIM_VIGENCIA FIM_VIGENCIA_ATUAL,",
            "               C.ID_CLASSIFICACAO_FISCAL, C.DESCRICAO DESC_CLASSIFICACAO_FISCAL,",
            "               0 APLICAR",
            "          FROM KELBA_MAT.MATERIAL M",
            "          LEFT JOIN KELBA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL",
            "          JOIN KELBA_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = NVL(P.ID_CLASSIFICACAO_FISCAL, M.ID_CLASSIFICACAO_FISCAL)",
            "         WHERE NVL(P.PRINCIPAL, 1) = 1",
            "           AND C.FIM_VIGENCIA <= TRUNC(SYSDATE)) X",
            "  LEFT JOIN KELBA_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = NULL",
            " ORDER BY X.CODIGO"};
}

// A classification by its key: key, code, description and NCM.
const QStringList kClassificacao{"select c.id_classificacao_fiscal, c.codigo_classificacao, c.descricao, c.codigo_ncm",
                                 "  from kelba_fis.classificacao_fiscal c",
                                 " where c.id_classificacao_fiscal = :p_id_classificacao_fiscal"};

// A cached-updates list whose update object writes nothing: marks and suggestions stay on screen.
db::TQuery* lista(QObject* owner, const QString& name, db::TUpdateSQL*& update, const QString& updateName, const QStringList& sql)
{
    // The list is created closed; CarregaListas opens it after the synchronisation.
    auto* q = new db::TQuery(owner, name);
    q->DatabaseName = QStringLiteral("Data_Base");
    q->SQL().SetLines(sql);
    // With cached updates a Post changes the row in memory, which is what lets the user mark and
    // suggest on the result of a joined statement.
    q->CachedUpdates = true;
    update = new db::TUpdateSQL(owner, updateName);
    q->UpdateObject = update;
    return q;
}

}  // namespace

// Builds the screen without reading data. The order matters: the queries and sources come before
// the tabs that bind to them, the button before the handler that enables it, and the footer before
// the fields that point into it.
TF_Classificacao_Fiscal_Atualiza_NCM::TF_Classificacao_Fiscal_Atualiza_NCM(QObject* owner)
    : TFilter5(owner, QStringLiteral("F_Classificacao_Fiscal_Atualiza_NCM"))
{
    setWindowTitle(QStringLiteral("Códigos NCM Divergentes"));
    resize(1000, 560);

    Q_NCM_Divergente = lista(this, QStringLiteral("Q_NCM_Divergente"), upd_NCM_Divergente, QStringLiteral("upd_NCM_Divergente"), comandoDivergente());
    DS_NCM_Divergente = new db::TDataSource(this, QStringLiteral("DS_NCM_Divergente"));
    DS_NCM_Divergente->SetDataSet(Q_NCM_Divergente);
    Q_NCM_Expirado = lista(this, QStringLiteral("Q_NCM_Expirado"), upd_NCM_Expirado, QStringLiteral("upd_NCM_Expirado"), comandoExpirado());
    // Runs on any post to this list, including that of a toggled mark, so a replacement is judged
    // again when its row is marked.
    Q_NCM_Expirado->BeforePost = [this](db::TQuery& q) { Q_NCM_ExpiradoBeforePost(q); };
    DS_NCM_Expirado = new db::TDataSource(this, QStringLiteral("DS_NCM_Expirado"));
    DS_NCM_Expirado->SetDataSet(Q_NCM_Expirado);
    SincronizacaoNCM = new TSincronizacaoNCM(this);
    SincronizacaoNCM->setObjectName(QStringLiteral("SincronizacaoNCM"));

    SpeedButton1->SetCaption(QStringLiteral("&Sair"));
    SpeedButton2->setVisible(false);
    btnAtualizar = ToolBar1->AddSpeedButton(QStringLiteral("btnAtualizar"), QStringLiteral("&Aplicar Correção"), QString());
    // Stays disabled until pgnAtualizaNCMChange finds an open list with rows and a user with a
    // right to apply it.
    btnAtualizar->setEnabled(false);
    btnAtualizar->OnClick = [this](QObject* sender) { btnAtualizarClick(sender); };

    QWidget* area = ClientArea();
    // The cast is not checked at run time: the client area of the base form must have a
    // QVBoxLayout.
    auto* coluna = static_cast<QVBoxLayout*>(area->layout());
    pgnAtualizaNCM = new QTabWidget(area);
    pgnAtualizaNCM->setObjectName(QStringLiteral("pgnAtualizaNCM"));
    coluna->addWidget(pgnAtualizaNCM, 1);
    // `ordem` is the column the list's statement orders by: its title shows the arrow, and typing
    // on the grid searches it.
    const auto aba = [&](QWidget*& page, const QString& name, const QString& caption, ui::TcxGridDBBandedTableView*& grid, const QString& gridName,
                         db::TDataSource* fonte, ListStatusLine*& status, const QString& ordem) {
        // The page, grid and status line arrive as references to the form's own pointers, so each
        // call both creates the widgets and fills the fields that the rest of the class uses.
        page = new QWidget;
        page->setObjectName(name);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(0);
        grid = new ui::TcxGridDBBandedTableView(page, gridName);
        ui::AddExportAction(grid);
        grid->SetDataSource(fonte);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->SetSortIndicator(ordem, Qt::AscendingOrder);
        // This callback outlives the constructor, so it copies the source and the column name;
        // capturing by reference, as the enclosing lambda does, would leave it with dangling
        // references.
        grid->OnIncrementalSearch = [fonte, ordem](const QString& typed) {
            // The lists are closed until the first load, and typing on the grid before that is
            // ignored.
            if (fonte->DataSet()->Active()) IncrementalSearch::GoTo(*fonte->DataSet(), {ordem, false}, typed);
        };
        layout->addWidget(grid);
        status = new ListStatusLine(page, grid);
        layout->addWidget(status);
        pgnAtualizaNCM->addTab(page, caption);
    };
    // The divergent tab comes first as it is the first step: applying it successfully leads the
    // user on to the expired tab.
    aba(tbsNCMDivergente, QStringLiteral("tbsNCMDivergente"), QStringLiteral("Códigos NCM Divergentes"), grdNCMDivergente,
        QStringLiteral("grdNCMDivergente"), DS_NCM_Divergente, StatusLineDivergente, QStringLiteral("NCM_FORMATADO"));
    aba(tbsNCMExpirado, QStringLiteral("tbsNCMExpirado"), QStringLiteral("Materiais e Produtos com a vigência do NCM expirada"), grdNCMExpirado,
        QStringLiteral("grdNCMExpirado"), DS_NCM_Expirado, StatusLineExpirado, QStringLiteral("CODIGO"));

    // The position of each column matters beyond its look: the mark delegate is set on column 7,
    // counted from 0, and poeBandas assigns the bands by position. The field names also serve as
    // translation keys in criaTraducao, so a column added or moved needs changes in all three
    // places.
    grdNCMDivergente->SetColumns({{"ID_CLASSIFICACAO_FISCAL", QStringLiteral("Código"), 60, Qt::AlignCenter},
                                  {"CODIGO_CLASSIFICACAO_FISCAL", QStringLiteral("Classificação"), 80, Qt::AlignCenter},
                                  {"DESC_NCM", QStringLiteral("Descrição"), 390, Qt::AlignCenter},
                                  {"NCM_FORMATADO", QStringLiteral("NCM"), 80, Qt::AlignCenter},
                                  {"INICIO_VIGENCIA", QStringLiteral("Ínicio"), 80, Qt::AlignCenter},
                                  {"FIM_VIGENCIA", QStringLiteral("Fim"), 80, Qt::AlignCenter},
                                  {"OPERACAO", QStringLiteral("Operação"), 70, Qt::AlignCenter},
                                  {"APLICAR", QStringLiteral(" Aplicar "), 60, Qt::AlignCenter}});
    // Toggles the mark of one grid row; both grids use it, each with its own query.
    const auto marca = [this](db::TQuery& q, int row) {
        if (!q.Active()) return;
        // Grid rows count from 0 and records from 1, so grid row 0 is record 1.
        q.SetRecNo(row + 1);
        db::TField& aplicar = q.FieldByName(kAplicar);
        q.Edit();
        // Anything other than 1 becomes 1, so the field holds just 0 or 1 after a toggle.
        aplicar.SetAsInteger(aplicar.AsInteger() == 1 ? 0 : 1);
        try {
            q.Post();
        } catch (...) {
            // A post can be refused by the before-post check. Cancelling takes the row out of edit
            // state and gives it back its former mark before the exception goes on.
            q.Cancel();
            throw;
        }
    };
    // The inner lambda copies marca, a local of the constructor that is gone by the time the user
    // clicks.
    grdNCMDivergente->setItemDelegateForColumn(7, new ColunasEditaveis::ColunaMarca(grdNCMDivergente, [this, marca](int row) { marca(*Q_NCM_Divergente, row); }));

    // Columns 5 (the replacement key) and 8 (the mark) get editors below by their index from 0. As
    // in the other grid, the bands follow these positions and the translation keys follow the
    // field names.
    grdNCMExpirado->SetColumns({{"CODIGO", QStringLiteral("Código"), 60, Qt::AlignCenter},
                                {"DESC_PRODUTO_MATERIAL", QStringLiteral("Descrição"), 180, Qt::AlignCenter},
                                {"TIPO", QStringLiteral("Tipo"), 60, Qt::AlignCenter},
                                {"NCM_ATUAL", QStringLiteral("NCM"), 75, Qt::AlignCenter},
                                {"FIM_VIGENCIA_ATUAL", QStringLiteral("Data Fim Vigência"), 100, Qt::AlignCenter},
                                {"ID_CLASSIFICACAO_SUGERIDO", QStringLiteral("Classificação Fiscal"), 110, Qt::AlignCenter},
                                {"DESC_CLASSIFICACAO_SUGERIDO", QStringLiteral("Descrição"), 150, Qt::AlignCenter},
                                {"NCM_SUGERIDO", QStringLiteral("NCM"), 75, Qt::AlignCenter},
                                {"APLICAR", QStringLiteral(" Aplicar "), 55, Qt::AlignCenter}});
    // The replacement can be given in two ways: the ellipsis button opens the search, and typed
    // text is taken as a key. Both end in sugere, so both pass the same validity check.
    grdNCMExpirado->setItemDelegateForColumn(
        5, new ColunasEditaveis::ColunaReticencias(
               grdNCMExpirado, [this](int row) { grdNCMExpiradoDBBandedTBClassificacaooFiscalSugeridoPropertiesButtonClick(row); },
               [this](int row, const QString& text) { grdNCMExpiradoDBBandedTBClassificacaooFiscalSugeridoPropertiesValidate(row, text); },
               kEditavel));
    grdNCMExpirado->setItemDelegateForColumn(
        8, new ColunasEditaveis::ColunaMarca(grdNCMExpirado, [this, marca](int row) { marca(*Q_NCM_Expirado, row); }, kEditavel));
    // Connected after both tabs are in place, because QTabWidget also emits currentChanged when
    // the first page is added.
    connect(pgnAtualizaNCM, &QTabWidget::currentChanged, this, [this] { ui::Dispatch([this] { pgnAtualizaNCMChange(pgnAtualizaNCM); }); });

    // The footer's buttons report a mode, which MarcaRegistros applies to the list of the current
    // tab.
    pnlRodape = new RodapeMarcacao(area, [this](const QString& modo) { MarcaRegistros(modo); });
    // These fields are just shortcuts to widgets that the footer created; trava uses the three
    // buttons through them. They must be set again if the footer is ever rebuilt.
    ProgressBar1 = pnlRodape->ProgressBar1;
    b_SelecionarTodosEtqOV = pnlRodape->b_SelecionarTodosEtqOV;
    b_DesmarcarTodosEtqOv = pnlRodape->b_DesmarcarTodosEtqOv;
    b_InverterSelecaoEtqOV = pnlRodape->b_InverterSelecaoEtqOV;
    pnlAguarde = pnlRodape->pnlAguarde;
    lblAguarde = pnlRodape->lblAguarde;
    coluna->addWidget(pnlRodape);

    OnShow = [this](QObject* sender) { FormShow(sender); };
    OnActivate = [this](QObject* sender) { FormActivate(sender); };
    OnClose = [this](QObject* sender, ui::TCloseAction& action) { FormClose(sender, action); };
    // Must come before poeBandas, which asks the translator for the active language and falls back
    // to Portuguese when there is none.
    criaTraducao();
    poeBandas();
    Glyphs::Apply(this);
    // The base's button closes this screen: it carries the exit glyph, not the cancel one.
    SpeedButton1->SetGlyph(QIcon(Glyphs::ResourceOf(QStringLiteral("B_Sair"))));
}

// Prepares each showing: the next activation will synchronise and load again, and the screen
// starts on the divergent tab.
void TF_Classificacao_Fiscal_Atualiza_NCM::FormShow(QObject*)
{
    ativado_ = false;
    // These copies serve to enable the button. The rights are checked again when the user applies.
    const TPermissoes permissoes = PermissoesDoUsuario();
    NO_Insert = permissoes.NO_Insert;
    NO_Update = permissoes.NO_Update;
    pgnAtualizaNCM->setCurrentWidget(tbsNCMDivergente);
}

void TF_Classificacao_Fiscal_Atualiza_NCM::FormActivate(QObject*)
{
    // Only the first activation after showing: the return from a dialog keeps the marks.
    if (ativado_) return;
    // Set before the work and not after it: the message processing and dialogs below can activate
    // the form again, and that would start a second synchronisation inside the first. It also
    // means that a failed synchronisation is not tried again until the form is next shown.
    ativado_ = true;
    ui::Dispatch([this] {
        // Lets the form paint itself before the synchronisation holds the thread.
        ui::Application().ProcessMessages();
        // Warns by itself where the lists may still be loaded; raises where they may not. The screen's
        // commands wait, locked, while the copy is written.
        trava(true);
        try {
            SincronizacaoNCM->AtualizaNCMWebService();
        } catch (...) {
            // Without this a failed synchronisation would leave the toolbar disabled, and with it
            // the exit button. The exception goes on, so the lists are not loaded.
            trava(false);
            throw;
        }
        trava(false);
        ui::Application().ProcessMessages();
        // Comes last because the divergent statement compares the register with the copy that has
        // just been brought up to date.
        CarregaListas();
    });
}

// Asks before leaving while either list has rows, marked or not. A closed list does not count, so
// after a synchronisation that failed on the first showing the form closes without a question. Any
// answer but yes turns the action into caNone, which keeps the form open.
void TF_Classificacao_Fiscal_Atualiza_NCM::FormClose(QObject*, ui::TCloseAction& Action)
{
    const bool restam = (Q_NCM_Divergente->Active() && !Q_NCM_Divergente->IsEmpty()) || (Q_NCM_Expirado->Active() && !Q_NCM_Expirado->IsEmpty());
    if (!restam) return;
    if (ui::MessageDlg(Traduzido(QStringLiteral("Ainda existem registros pra serem corrigidos! Deseja sair mesmo assim?"),
                                 QStringLiteral("¡Todavía existen registros por corregir! ¿Desea salir de todos modos?"),
                                 QStringLiteral("There are still records to be corrected! Do you want to leave anyway?")),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        Action = ui::TCloseAction::caNone;
}

// Closing and opening runs the statements again, which drops marks and suggestions not yet applied
// and brings new proposed codes. It is also the reload callback of the batches.
void TF_Classificacao_Fiscal_Atualiza_NCM::CarregaListas()
{
    for (db::TQuery* q : {Q_NCM_Divergente, Q_NCM_Expirado}) {
        q->Close();
        q->Open();
    }
    // Called directly because a reload does not change the tab, so no signal would update the
    // button although the number of rows may have changed.
    pgnAtualizaNCMChange(pgnAtualizaNCM);
}

// Decides whether the apply button is enabled for the current tab. A user who may insert but not
// update gets it on the divergent tab and not on the expired one; which of the marked rows he may
// apply is settled later by exigeDireitosDosMarcados.
void TF_Classificacao_Fiscal_Atualiza_NCM::pgnAtualizaNCMChange(QObject*)
{
    db::TQuery& q = listaDaAba();
    // Divergences are inclusions and updates; expired rows are moved, an update.
    const bool permitido = &q == Q_NCM_Expirado ? !NO_Update : !NO_Insert || !NO_Update;
    btnAtualizar->setEnabled(q.Active() && !q.IsEmpty() && permitido);
}

// The list that marking and enabling act on. A current page other than the expired one gives the
// divergent list.
db::TQuery& TF_Classificacao_Fiscal_Atualiza_NCM::listaDaAba()
{
    return pgnAtualizaNCM->currentWidget() == tbsNCMExpirado ? *Q_NCM_Expirado : *Q_NCM_Divergente;
}

// ---------------------------------------------------------------------------------------------------
// Marks

void TF_Classificacao_Fiscal_Atualiza_NCM::MarcaRegistros(const QString& Modo)
{
    // The lock callback keeps the user from changing tab or marks while the rows are being marked.
    MarcaTodas(listaDaAba(), kAplicar, Modo, *pnlRodape, [this](bool travada) { trava(travada); });
    // The marks are changed in the query and not through the grid, so the viewports are told to
    // repaint.
    for (ui::TcxGridDBBandedTableView* grid : {grdNCMDivergente, grdNCMExpirado}) grid->viewport()->update();
}

// ---------------------------------------------------------------------------------------------------
// Replacement classification of an expired row

QString TF_Classificacao_Fiscal_Atualiza_NCM::PesquisaClassificacao(const QString& SQL)
{
    // A null result means that nothing was chosen. It becomes an empty string, which the caller
    // takes as "leave the row alone".
    const QVariant escolhido = F_PesquisaGlobal5->Open(SQL, 1, 2, 3, pgWordSearch, QString());
    return escolhido.isNull() ? QString() : db::variantToText(escolhido);
}

// Offers classifications with no end of validity or whose end is not yet past. This narrows the
// choice but does not replace the check on post, since a typed key does not come through here.
QString TF_Classificacao_Fiscal_Atualiza_NCM::BuscaClassificacaoSugerida()
{
    return PesquisaClassificacao(QStringList{"select c.id_classificacao_fiscal \"Chave\", c.codigo_classificacao \"Código\",",
                                             "       substr(c.descricao, 1, 240) \"Descrição\", c.codigo_ncm \"NCM\"",
                                             "  from kelba_fis.classificacao_fiscal c",
                                             " where c.fim_vigencia is null or c.fim_vigencia >= trunc(sysdate)"}
                                     .join(QStringLiteral("\r\n")));
}

void TF_Classificacao_Fiscal_Atualiza_NCM::grdNCMExpiradoDBBandedTBClassificacaooFiscalSugeridoPropertiesButtonClick(int Row)
{
    if (!Q_NCM_Expirado->Active()) return;
    Q_NCM_Expirado->SetRecNo(Row + 1);
    const QString chave = BuscaClassificacaoSugerida();
    // Giving up the search keeps the replacement that the row already had, whereas clearing the
    // text of the cell removes it.
    if (!chave.isEmpty()) sugere(Row, chave);
}

// Takes the typed text as a classification key.
void TF_Classificacao_Fiscal_Atualiza_NCM::grdNCMExpiradoDBBandedTBClassificacaooFiscalSugeridoPropertiesValidate(int Row, const QString& Text)
{
    if (!Q_NCM_Expirado->Active()) return;
    bool valido = false;
    // "12" gives key 12. Empty text, or text that is no number such as "abc", gives an invalid
    // variant, and sugere then clears the replacement.
    const double id = Text.trimmed().toDouble(&valido);
    sugere(Row, valido ? QVariant(id) : QVariant());
}

// Puts the classification `id` (or none) as the row's replacement; the before-post check may
// refuse it, and the row then keeps the replacement it had.
void TF_Classificacao_Fiscal_Atualiza_NCM::sugere(int row, const QVariant& id)
{
    db::TQuery& q = *Q_NCM_Expirado;
    q.SetRecNo(row + 1);
    // These start as null, so whatever the branches below leave unset clears its field, and no
    // description or NCM of an earlier replacement stays beside a new key.
    QVariant chave, descricao, ncm;
    if (id.isValid() && id.toDouble() > 0) {
        db::TQuery leitura(nullptr, QStringLiteral("Q_Classificacao_Sugerida"));
        leitura.SQL().SetLines(kClassificacao);
        leitura.ParamByName(QStringLiteral("p_id_classificacao_fiscal")).SetAsFloat(id.toDouble());
        leitura.Open();
        // The column indexes follow the order in kClassificacao: 0 is the key, 2 the description,
        // 3 the NCM. A key that is not in the register becomes 0, which the check and the batch
        // both treat as no replacement; typing 999999 when it does not exist thus shows 0 with
        // empty texts.
        chave = leitura.IsEmpty() ? QVariant(0.0) : leitura.Fields(0).AsVariant();
        descricao = leitura.IsEmpty() ? QVariant() : leitura.Fields(2).AsVariant();
        ncm = leitura.IsEmpty() ? QVariant() : leitura.Fields(3).AsVariant();
    } else if (id.isValid()) {
        // A typed zero or negative number also ends as 0, without a query.
        chave = 0.0;
    }
    // The row may already be in edit state when the cell editor calls this.
    if (q.State() != db::TDataSetState::Edit) q.Edit();
    q.FieldByName(kIdSugerido).SetAsVariant(chave);
    q.FieldByName(QStringLiteral("DESC_CLASSIFICACAO_SUGERIDO")).SetAsVariant(descricao);
    q.FieldByName(QStringLiteral("NCM_SUGERIDO")).SetAsVariant(ncm);
    try {
        q.Post();
    } catch (...) {
        // Puts back key, description and NCM together, so the three never show different
        // classifications after a refusal.
        q.Cancel();
        throw;
    }
}

// Last gate for a replacement, however it was given. It reads the database at each post, so it
// judges the validity as it stands now and not as it stood when the list was loaded.
void TF_Classificacao_Fiscal_Atualiza_NCM::Q_NCM_ExpiradoBeforePost(db::TQuery& DataSet)
{
    const double id = DataSet.FieldByName(kIdSugerido).AsFloat();
    // Rows without a replacement pass, otherwise they could not be marked or cleared.
    if (id <= 0) return;
    db::TQuery vigencia(nullptr, QStringLiteral("Q_Vigencia_Sugerida"));
    // Expired as this screen lists expired classifications: its validity ends today or ended before.
    // One whose validity ends later is still in force and a valid replacement.
    vigencia.SQL().SetLines({"select 1", "  from kelba_fis.classificacao_fiscal c", " where c.id_classificacao_fiscal = :p_id_classificacao_fiscal",
                             "   and c.FIM_VIGENCIA <= TRUNC(SYSDATE)"});
    vigencia.ParamByName(QStringLiteral("p_id_classificacao_fiscal")).SetAsFloat(id);
    vigencia.Open();
    // The query looks for an expired classification, so finding no row means acceptance. A key
    // that does not exist would pass as well, which is why sugere turns unknown keys into 0
    // beforehand.
    if (vigencia.IsEmpty()) return;
    ui::MessageDlg(Traduzido(QStringLiteral("Não é possível gravar porque a Classificação Fiscal escolhida possui  NCM com vigência expirada! Por favor, "
                                            "efetue a correção para prosseguir."),
                             QStringLiteral("¡No es posible grabar porque la Clasificación Fiscal elegida tiene  NCM con vigencia expirada! Por favor, "
                                            "efectúe la corrección para continuar."),
                             QStringLiteral("It cannot be saved because the chosen tax classification has an  NCM whose validity has expired! Please "
                                            "correct it to go on.")),
                   ui::mtWarning, ui::mbOK);
    // Leaves by an exception, which stops the post. The user has already read the reason, and the
    // catch in sugere or in marca cancels the edit.
    ui::Abort();
}

// ---------------------------------------------------------------------------------------------------
// Applying

void TF_Classificacao_Fiscal_Atualiza_NCM::btnAtualizarClick(QObject*)
{
    if (pgnAtualizaNCM->currentWidget() == tbsNCMDivergente) AplicaNCMDivergente();
    else AplicaNCMExpirado();
}

// Makes a fresh batch for each run. Its callbacks hold this form and its footer, so the object
// must not outlive them; both callers keep it as a local.
CorrecaoEmLote TF_Classificacao_Fiscal_Atualiza_NCM::lote()
{
    return CorrecaoEmLote(*pnlRodape, [this](bool travada) { trava(travada); }, [this] { CarregaListas(); });
}

// Has three outcomes: false without a word when the list is closed or empty, true when at least
// one row is marked, and a warning followed by an abort when there are rows but no marks. In the
// last case the caller's code after it does not run.
bool TF_Classificacao_Fiscal_Atualiza_NCM::temOQueAplicar(db::TQuery& q)
{
    if (!q.Active() || q.IsEmpty()) return false;
    const int marca = q.FieldByName(kAplicar).Index();
    const int linhas = q.RecordCount();
    bool algum = false;
    // Reads by row and column index, without moving the current record, and stops at the first
    // mark: with marks 0, 0, 1, 0 it looks at three rows.
    for (int linha = 0; linha < linhas && !algum; ++linha) algum = q.valueAt(linha, marca).toInt() == 1;
    if (!algum) {
        ui::MessageDlg(Traduzido(QStringLiteral("Nenhum Registro Selecionado para fazer a Correção!"),
                                 QStringLiteral("¡Ningún Registro Seleccionado para hacer la Corrección!"), QStringLiteral("No record selected to be corrected!")),
                       ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
    return true;
}

// Works out which rights the marked rows call for before anything is written. Three marked updates
// call for the update right alone; one marked inclusion among them calls for the insert right too.
void TF_Classificacao_Fiscal_Atualiza_NCM::exigeDireitosDosMarcados()
{
    db::TQuery& q = *Q_NCM_Divergente;
    if (!q.Active()) return;
    const int marca = q.FieldByName(kAplicar).Index();
    const int operacao = q.FieldByName(QStringLiteral("OPERACAO")).Index();
    bool inclui = false, atualiza = false;
    for (int linha = 0; linha < q.RecordCount(); ++linha) {
        if (q.valueAt(linha, marca).toInt() != 1) continue;
        // The same first-letter test chooses the procedure in AplicaNCMDivergente, so the two must
        // change together or a row could run under the wrong right.
        const QString letra = q.valueAt(linha, operacao).toString().left(1);
        inclui = inclui || letra == QLatin1String("I");
        atualiza = atualiza || letra == QLatin1String("A");
    }
    // Read anew and not taken from the copies made in FormShow, so a right changed while the
    // screen is open counts.
    const TPermissoes permissoes = PermissoesDoUsuario();
    if (inclui && !Permite(permissoes, TDireito::Incluir)) RecusaSemDireito(TDireito::Incluir);
    if (atualiza && !Permite(permissoes, TDireito::Alterar)) RecusaSemDireito(TDireito::Alterar);
}

void TF_Classificacao_Fiscal_Atualiza_NCM::AplicaNCMDivergente()
{
    // Checked here, whatever enabled the button; the marks stay for the user to change.
    exigeDireitosDosMarcados();
    // Lives outside the block below so that the outcome is still known after Recarregando returns.
    // It stays false when there was nothing to apply.
    bool concluido = false;
    CorrecaoEmLote correcao = lote();
    correcao.Recarregando([&] {
        db::TQuery& q = *Q_NCM_Divergente;
        if (!temOQueAplicar(q)) return;
        // Both commands are set up once, and each row just gives them new parameter values. Each
        // parameter must therefore be set for every row, or it would keep the value of the one
        // before.
        db::TQuery atualiza(nullptr, QStringLiteral("Q_Atualiza_NCM"));
        atualiza.SQL().SetLines({"begin",
                                 "  kelba_fis.pkg_classificacao_fiscal.atualiza_ncm(:p_id_classificacao_fiscal, :p_inicio_vigencia, :p_fim_vigencia);",
                                 "end;"});
        db::TQuery inclui(nullptr, QStringLiteral("Q_Inclui_NCM"));
        inclui.SQL().SetLines({"begin",
                               "  kelba_fis.pkg_classificacao_fiscal.incluir_ncm(:p_desc_ncm, :p_igual_codigo, :p_codigo_classificacao, :p_ncm,",
                               "    :p_ncm_formatado, :p_formatar, :p_inicio_vigencia, :p_fim_vigencia, :p_cst_pis, :p_aliquota_pis, :p_aliquota_cofins);",
                               "end;"});
        const CorrecaoEmLote::Textos textos{
            Traduzido(QStringLiteral("Deseja aplicar a correção do NCM no Cadastro de Classificação Fiscal para todos os Códigos selecionados?"),
                      QStringLiteral("¿Desea aplicar la corrección del NCM en el Registro de Clasificación Fiscal para todos los Códigos seleccionados?"),
                      QStringLiteral("Do you want to apply the NCM correction to the tax classification register for every selected code?")),
            concluidoComSucesso(), erroAoCorrigir()};
        concluido = correcao.Aplica(q, kAplicar, textos, [&](db::TQuery& linha) {
            const auto campo = [&](const char* name) -> db::TField& { return linha.FieldByName(QString::fromLatin1(name)); };
            const QString operacao = campo("OPERACAO").AsString().left(1);
            if (operacao == QLatin1String("A")) {
                // An update sends the key and the two dates and nothing else, so the proposed code
                // that the list also numbers for these rows is not used.
                comoNumero(atualiza.ParamByName(QStringLiteral("p_id_classificacao_fiscal")), campo("ID_CLASSIFICACAO_FISCAL"));
                comoData(atualiza.ParamByName(QStringLiteral("p_inicio_vigencia")), campo("INICIO_VIGENCIA"));
                comoData(atualiza.ParamByName(QStringLiteral("p_fim_vigencia")), campo("FIM_VIGENCIA"));
                atualiza.ExecSQL();
            } else if (operacao == QLatin1String("I")) {
                comoTexto(inclui.ParamByName(QStringLiteral("p_desc_ncm")), campo("DESC_NCM"));
                // IGUAL and FORMATAR describe the register as a whole, not the row, so they are
                // the same in all rows of one load: whether some classification has its key equal
                // to its code, and whether some open one has a dotted NCM.
                comoNumero(inclui.ParamByName(QStringLiteral("p_igual_codigo")), campo("IGUAL"));
                // The number was fixed when the list was loaded and does not close up over
                // unmarked rows: of 502, 503 and 504, marking just the last one sends 504.
                comoNumero(inclui.ParamByName(QStringLiteral("p_codigo_classificacao")), campo("CODIGO_CLASSIFICACAO"));
                comoTexto(inclui.ParamByName(QStringLiteral("p_ncm")), campo("NCM"));
                comoTexto(inclui.ParamByName(QStringLiteral("p_ncm_formatado")), campo("NCM_FORMATADO"));
                comoNumero(inclui.ParamByName(QStringLiteral("p_formatar")), campo("FORMATAR"));
                comoData(inclui.ParamByName(QStringLiteral("p_inicio_vigencia")), campo("INICIO_VIGENCIA"));
                comoData(inclui.ParamByName(QStringLiteral("p_fim_vigencia")), campo("FIM_VIGENCIA"));
                comoTexto(inclui.ParamByName(QStringLiteral("p_cst_pis")), campo("CST_PIS"));
                comoNumero(inclui.ParamByName(QStringLiteral("p_aliquota_pis")), campo("ALIQUOTA_PIS"));
                comoNumero(inclui.ParamByName(QStringLiteral("p_aliquota_cofins")), campo("ALIQUOTA_COFINS"));
                inclui.ExecSQL();
            }
        });
    });
    // Changes tab after Recarregando has returned, since the classifications just closed may have
    // put materials and products on the expired list. If the batch was not completed, the user
    // stays on the divergent tab.
    if (concluido) pgnAtualizaNCM->setCurrentWidget(tbsNCMExpirado);
}

// Moves the product, when there is one, and its material to the chosen classification, one block
// per row.
void TF_Classificacao_Fiscal_Atualiza_NCM::AplicaNCMExpirado()
{
    // Moving materials and products to another classification is an update.
    ExigeDireito(TDireito::Alterar);
    CorrecaoEmLote correcao = lote();
    correcao.Recarregando([&] {
        db::TQuery& q = *Q_NCM_Expirado;
        if (!temOQueAplicar(q)) return;
        db::TQuery troca(nullptr, QStringLiteral("Q_Troca_Classificacao"));
        // The block commits by itself, product first and material after, so rows already done stay
        // done when a later one fails. A null product code skips the first update, as for a
        // material that has no product.
        troca.SQL().SetLines({"begin",
                              "  kelba.pkg_rpl.enable_replication_mode;",
                              "  if :codigo_produto is not null then",
                              "    update kelba_ven.produto p",
                              "       set p.id_classificacao_fiscal = :p_id_classificacao_fiscal",
                              "     where p.codigo_produto = :codigo_produto;",
                              "    commit;",
                              "  end if;",
                              "  update kelba_mat.material p",
                              "     set p.id_classificacao_fiscal = :p_id_classificacao_fiscal",
                              "   where p.codigo_material = :codigo_material;",
                              "  commit;",
                              "  kelba.pkg_rpl.disable_replication_mode;",
                              "end;"});
        const CorrecaoEmLote::Textos textos{
            Traduzido(QStringLiteral("Deseja aplicar a correção do NCM dos Materiais, Serviços e Produtos selecionados?"),
                      QStringLiteral("¿Desea aplicar la corrección del NCM de los Materiales, Servicios y Productos seleccionados?"),
                      QStringLiteral("Do you want to apply the NCM correction to the selected materials, services and products?")),
            concluidoComSucesso(), erroAoCorrigir()};
        correcao.Aplica(q, kAplicar, textos, [&](db::TQuery& linha) {
            // A marked row without a replacement stays as it is.
            db::TField& sugerido = linha.FieldByName(kIdSugerido);
            // Covers null as well as the 0 that sugere stores for an unknown key, so neither
            // reaches the two tables.
            if (sugerido.AsFloat() <= 0) return;
            comoNumero(troca.ParamByName(QStringLiteral("p_id_classificacao_fiscal")), sugerido);
            // Both codes are bound as text; a null product code goes as null and not as an empty
            // value.
            comoTexto(troca.ParamByName(QStringLiteral("codigo_produto")), linha.FieldByName(QStringLiteral("CODIGO_PRODUTO")));
            comoTexto(troca.ParamByName(QStringLiteral("codigo_material")), linha.FieldByName(QStringLiteral("CODIGO_MATERIAL")));
            troca.ExecSQL();
        });
    });
}

// A plain switch and not a counter: with nested calls, the first release unlocks. Releasing the
// toolbar does not enable the apply button if pgnAtualizaNCMChange had disabled it, as Qt keeps a
// widget's own disabled state apart from that of its parent.
void TF_Classificacao_Fiscal_Atualiza_NCM::trava(bool travada)
{
    // The buttons are locked one by one, not through the footer, so that its progress bar and
    // waiting label are not greyed out during the work. The list type is spelled out because the
    // pointers are of different classes.
    for (QWidget* widget : std::initializer_list<QWidget*>{Panel_ToolBar, pgnAtualizaNCM, b_SelecionarTodosEtqOV, b_DesmarcarTodosEtqOv, b_InverterSelecaoEtqOV})
        widget->setEnabled(!travada);
}

// ---------------------------------------------------------------------------------------------------
// Texts

void TF_Classificacao_Fiscal_Atualiza_NCM::poeBandas()
{
    // Language 2 is Spanish and 3 is English; any other number, or having no translator, gives
    // Portuguese.
    const int idioma = siLang_F_Classificacao_Fiscal_Atualiza_NCM ? siLang_F_Classificacao_Fiscal_Atualiza_NCM->ActiveLanguage() : 1;
    const auto texto = [idioma](const QString& pt, const QString& es, const QString& en) { return idioma == 2 ? es : idioma == 3 ? en : pt; };
    // The second list gives the band of each column by position, so it needs one number per
    // column: here the fifth and sixth, the two dates, fall under the validity band.
    grdNCMDivergente->SetBands({{QString()}, {texto(QStringLiteral("Vigência"), QStringLiteral("Vigencia"), QStringLiteral("Validity"))}, {QString()}},
                               {0, 0, 0, 0, 1, 1, 2, 2});
    // Nine columns: three describe the item, two its current NCM, three the replacement, and the
    // mark stands alone in an untitled band.
    grdNCMExpirado->SetBands(
        {{texto(QStringLiteral("Material/ Produto ou Serviço"), QStringLiteral("Material/ Producto o Servicio"), QStringLiteral("Material/ Product or Service"))},
         {texto(QStringLiteral("NCM Atual"), QStringLiteral("NCM Actual"), QStringLiteral("Current NCM"))},
         {texto(QStringLiteral("NCM Surgerido"), QStringLiteral("NCM Sugerido"), QStringLiteral("Suggested NCM"))},
         {QString()}},
        {0, 0, 0, 1, 1, 2, 2, 2, 3});
}

// Creates the translator and ties the bands to language changes. Without a data module it does
// neither, and the screen keeps the Portuguese texts set in the constructor.
void TF_Classificacao_Fiscal_Atualiza_NCM::criaTraducao()
{
    siLang_F_Classificacao_Fiscal_Atualiza_NCM = nullptr;
    if (!DataModule_Library) return;
    // The band titles have no entry in the table below, so they are built again at each language
    // change. Passing this as context ends the connection when the form is destroyed.
    connect(DataModule_Library->siLangDispatcher_Main, &ui::TsiLangDispatcher::languageChanged, this, [this] { poeBandas(); });
    using L = ui::TsiLang;
    const L::Property C = L::Caption;
    const L::Property H = L::Hint;
    // Each entry is keyed by object name, or by grid and field name for a column, with its texts
    // in the order Portuguese, Spanish, English. Renaming a control or a column means renaming its
    // key here.
    siLang_F_Classificacao_Fiscal_Atualiza_NCM = new ui::TsiLang(
        this, QStringLiteral("siLang_F_Classificacao_Fiscal_Atualiza_NCM"), DataModule_Library->siLangDispatcher_Main,
        {
            {"F_Classificacao_Fiscal_Atualiza_NCM", C, {"Códigos NCM Divergentes", "Códigos NCM Divergentes", "Divergent NCM Codes"}},
            {"SpeedButton1", C, {"&Sair", "&Salir", "E&xit"}},
            {"SpeedButton1", H, {"Fechar a tela", "Cerrar la pantalla", "Close the screen"}},
            {"btnAtualizar", C, {"&Aplicar Correção", "&Aplicar Corrección", "&Apply Correction"}},
            {"btnAtualizar", H,
             {"Aplica as correções dos registros marcados", "Aplica las correcciones de los registros marcados",
              "Applies the corrections of the marked records"}},
            {"tbsNCMDivergente", C, {"Códigos NCM Divergentes", "Códigos NCM Divergentes", "Divergent NCM Codes"}},
            {"tbsNCMExpirado", C,
             {"Materiais e Produtos com a vigência do NCM expirada", "Materiales y Productos con la vigencia del NCM expirada",
              "Materials and Products whose NCM has expired"}},
            {"grdNCMDivergente.ID_CLASSIFICACAO_FISCAL", C, {"Código", "Código", "Code"}},
            {"grdNCMDivergente.CODIGO_CLASSIFICACAO_FISCAL", C, {"Classificação", "Clasificación", "Classification"}},
            {"grdNCMDivergente.DESC_NCM", C, {"Descrição", "Descripción", "Description"}},
            {"grdNCMDivergente.NCM_FORMATADO", C, {"NCM", "NCM", "NCM"}},
            {"grdNCMDivergente.INICIO_VIGENCIA", C, {"Ínicio", "Inicio", "Start"}},
            {"grdNCMDivergente.FIM_VIGENCIA", C, {"Fim", "Fin", "End"}},
            {"grdNCMDivergente.OPERACAO", C, {"Operação", "Operación", "Operation"}},
            {"grdNCMDivergente.APLICAR", C, {" Aplicar ", " Aplicar ", " Apply "}},
            {"grdNCMExpirado.CODIGO", C, {"Código", "Código", "Code"}},
            {"grdNCMExpirado.DESC_PRODUTO_MATERIAL", C, {"Descrição", "Descripción", "Description"}},
            {"grdNCMExpirado.TIPO", C, {"Tipo", "Tipo", "Type"}},
            {"grdNCMExpirado.NCM_ATUAL", C, {"NCM", "NCM", "NCM"}},
            {"grdNCMExpirado.FIM_VIGENCIA_ATUAL", C, {"Data Fim Vigência", "Fecha Fin Vigencia", "End of Validity"}},
            {"grdNCMExpirado.ID_CLASSIFICACAO_SUGERIDO", C, {"Classificação Fiscal", "Clasificación Fiscal", "Tax Classification"}},
            {"grdNCMExpirado.DESC_CLASSIFICACAO_SUGERIDO", C, {"Descrição", "Descripción", "Description"}},
            {"grdNCMExpirado.NCM_SUGERIDO", C, {"NCM", "NCM", "NCM"}},
            {"grdNCMExpirado.APLICAR", C, {" Aplicar ", " Aplicar ", " Apply "}},
            {"b_SelecionarTodosEtqOV", H, {"Marcar todas", "Marcar todas", "Mark all"}},
            {"b_DesmarcarTodosEtqOv", H, {"Desmarcar todas", "Desmarcar todas", "Unmark all"}},
            {"b_InverterSelecaoEtqOV", H, {"Inverter", "Invertir", "Invert"}},
            {"lblAguarde", C, {"Aguarde!! ", "¡¡Espere!! ", "Please wait!! "}},
        });
}
