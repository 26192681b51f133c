/*
 * Shows the fiscal classifications in a grid and opens the windows that edit, generate, correct or
 * trace them. Everything works on one query, Q_Classificacao_Fiscal: the grid reads it through
 * DS_Classificacao_Fiscal, and the detail window receives the same data source and edits its
 * current record. An insertion is given its key and defaults in AfterInsert. A save passes through
 * BeforePost, which first posts the pending variations of the detail window, then validates the
 * record, and either lets it through or stops it with a message. The statements for writing are
 * built from the column list kColumns, so the select, the update and the insert have to agree on
 * those names.
 */
#include "U_Classificacao_Fiscal.h"

#include "db/TDataSource.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"
#include "fiscal/editor/U_Classificacao_Fiscal_Detalhe.h"
#include "fiscal/tools/U_ClassificacaoFiscalDetalheGeracaoFCP.h"
#include "fiscal/tools/U_Classificacao_Fiscal_Atualiza_NCM.h"
#include "fiscal/tools/U_Classificacao_Fiscal_CEST.h"
#include "fiscal/editor/MensagemDaRegra.h"
#include "history/U_Historico_Alteracoes.h"
#include "host/RotinasBanco.h"
#include "host/Traducao.h"
#include "host/U_Datamodule_Library.h"
#include "resources/Glyphs.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/grid/ExportAction.h"
#include "ui/grid/TDBGrid.h"
#include "ui/controls/TDBEdit.h"
#include "ui/controls/TDBNumEdit.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TToolBar.h"
#include "ui/languages/TsiLang.h"

#include <QLayout>
#include <QTabWidget>

#include <memory>

// Cleared by the destructor when it still points to the window being destroyed.
TF_Classificacao_Fiscal* F_Classificacao_Fiscal = nullptr;

namespace {

// The columns of KELBA_FIS.CLASSIFICACAO_FISCAL in the order the insert names them.
const QStringList kColumns{
    "ID_CLASSIFICACAO_FISCAL",     "DESCRICAO",                     "CODIGO_CLASSIFICACAO",        "DESCRICAO_SIF",
    "CODIGO_NCM",                  "CODIGO_TIPO_TRIBUTACAO",        "ALIQUOTA_IPI",                "CODIGO_SITUACAO_IPI",
    "ISENCAO_PIS_COFINS",          "CREDITO_PRESUMIDO_PIS_COFINS",  "CODIGO_SITUACAO_PIS_COFINS",  "ALIQUOTA_PIS",
    "ALIQUOTA_COFINS",             "ID_NATUREZA_RECEITA_PIS_COFINS", "ISENCAO_PIS_COFINS_FISICA",  "CREDITO_PRESUMIDO_PC_FISICA",
    "CODIGO_SITUACAO_PC_FISICA",   "ALIQUOTA_PIS_FISICA",           "ALIQUOTA_COFINS_FISICA",      "ID_NATUREZA_RECEITA_PC_FISICA",
    "ID_OBSERVACAO_PIS_COFINS",    "ID_OBSERVACAO_PC_FISICA",       "METODO_AJUSTE_PIS_COFINS_A",  "METODO_AJUSTE_PIS_COFINS_B",
    "METODO_AJUSTE_PIS_COFINS_C",  "CODIGO_CEST",                   "UNIDADE_TRIBUTAVEL",          "CODIGO_IBGE",
    "DESCRICAO_IBGE",              "UNIDADE_MEDIDA_IBGE",           "INICIO_VIGENCIA",             "FIM_VIGENCIA",
    "POSSUI_EXCECAO_REGRA_DIFAL",  "FORMA_CALCULO_DIFAL"};

// The left joins keep a classification in the list even when it has no revenue nature, situation
// or observation. The nature, PIS/COFINS situation and observation tables are each joined twice,
// once for the general columns and once for those of natural persons, hence the separate aliases.
// DESCRICAO_REDUZIDA is computed here and is no column of the table, so it is absent from kColumns
// and is never written back.
QStringList mainStatement()
{
    return {
        "SELECT /*PRG #1500*/ TMP.*",
        "  FROM (SELECT /*PRG #1500*/ C.*,",
        "               NRPC.CODIGO_NATUREZA_RECEITA,",
        "               NRPC.DESCRICAO DESC_NATUREZA_RECEITA_PC,",
        "               NRPF.CODIGO_NATUREZA_RECEITA CODIGO_NATUREZA_RECEITA_FISICA,",
        "               NRPF.DESCRICAO DESC_NAT_RECEITA_PC_FISICA,",
        "               S.DESCRICAO DESCRICAO_SITUACAO_IPI,",
        "               TPC.DESCRICAO DESCRICAO_PIS_COFINS,",
        "               SPCF.DESCRICAO DESCRICAO_PIS_COFINS_FISICA,",
        "               SUBSTR(C.DESCRICAO, 1, 255) DESCRICAO_REDUZIDA,",
        "               SUBSTR(OBS.OBSERVACAO, 1, 255) DESC_OBSERVACAO_PIS_COFINS,",
        "               SUBSTR(OBSF.OBSERVACAO, 1, 255) DESC_OBSERVACAO_PC_FISICA",
        "          FROM KELBA_FIS.CLASSIFICACAO_FISCAL C",
        "          LEFT JOIN KELBA_FIS.NATUREZA_RECEITA_PIS_COFINS NRPC",
        "            ON NRPC.ID_NATUREZA_RECEITA_PIS_COFINS = C.ID_NATUREZA_RECEITA_PIS_COFINS",
        "          LEFT JOIN KELBA_FIS.NATUREZA_RECEITA_PIS_COFINS NRPF",
        "            ON NRPF.ID_NATUREZA_RECEITA_PIS_COFINS = C.ID_NATUREZA_RECEITA_PC_FISICA",
        "          LEFT JOIN KELBA_FIS.SITUACAO_TRIBUTARIA_IPI S ON S.CODIGO_SITUACAO_IPI = C.CODIGO_SITUACAO_IPI",
        "          LEFT JOIN KELBA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS TPC",
        "            ON TPC.CODIGO_SITUACAO_PIS_COFINS = C.CODIGO_SITUACAO_PIS_COFINS",
        "          LEFT JOIN KELBA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SPCF",
        "            ON SPCF.CODIGO_SITUACAO_PIS_COFINS = C.CODIGO_SITUACAO_PC_FISICA",
        "          LEFT JOIN KELBA_FIS.OBSERVACAO_PIS_COFINS OBS ON OBS.ID_OBSERVACAO_PIS_COFINS = C.ID_OBSERVACAO_PIS_COFINS",
        "          LEFT JOIN KELBA_FIS.OBSERVACAO_PIS_COFINS OBSF ON OBSF.ID_OBSERVACAO_PIS_COFINS = C.ID_OBSERVACAO_PC_FISICA",
        "         ORDER BY C.ID_CLASSIFICACAO_FISCAL, C.CODIGO_CLASSIFICACAO, C.CODIGO_NCM) TMP"};
}

// Sets each column from the parameter of the same name; both places of %1 are filled by one arg,
// as in "CODIGO_NCM = :CODIGO_NCM". A column added to kColumns must therefore also be a column of
// the table and a field of the select.
QString modifyStatement()
{
    QStringList sets;
    for (const QString& c : kColumns) sets << QStringLiteral("       %1 = :%1").arg(c);
    // The trim removes the indentation of the first item, which follows "set " on the same line.
    // The row is found by the OLD_ parameter, because the statement also sets the key column
    // itself.
    return QStringLiteral("update /*PRG #1500*/ KELBA_FIS.CLASSIFICACAO_FISCAL\r\n   set ") + sets.join(QStringLiteral(",\r\n")).trimmed() +
           QStringLiteral("\r\n where ID_CLASSIFICACAO_FISCAL = :OLD_ID_CLASSIFICACAO_FISCAL");
}

// Names and parameters come from the same list in the same order, so each value lands in its own
// column whatever order kColumns has.
QString insertStatement()
{
    QStringList binds;
    for (const QString& c : kColumns) binds << QLatin1Char(':') + c;
    return QStringLiteral("insert /*PRG #1500*/ into KELBA_FIS.CLASSIFICACAO_FISCAL\r\n  (") + kColumns.join(QStringLiteral(", ")) +
           QStringLiteral(")\r\nvalues\r\n  (") + binds.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// The rules checked once the short description is set: a revenue nature of another situation, the
// validity dates.
bool verificadaDepoisDaDescricao(const Classificacao::Violacao& violacao)
{
    // Q_Classificacao_FiscalBeforePost uses this to choose the moment of the refusal: for these
    // three fields the short description is written first, for the others the save stops before
    // that.
    return violacao.campo == QLatin1String("ID_NATUREZA_RECEITA_PIS_COFINS") || violacao.campo == QLatin1String("ID_NATUREZA_RECEITA_PC_FISICA") ||
           violacao.campo == QLatin1String("FIM_VIGENCIA");
}

// Shows a refused save's message and ends the post silently. A missing revenue nature takes the focus
// to its side's edit; a nature of another situation also shows its page first. The header's fields
// are in sight and keep the focus where it is.
[[noreturn]] void recusa(const Classificacao::Violacao& violacao, TF_Classificacao_Fiscal_Detalhe* detalhe)
{
    // The message comes before any change of page or focus, so the user reads it while the window
    // is still as it was when saving.
    ui::MessageDlg(Traduzido(violacao.mensagem), Icone(violacao.gravidade), ui::mbOK);
    const QString& campo = violacao.campo;
    // Picks the natural persons' edit and page instead of the general ones. The CODIGO_ names
    // report a missing nature, the ID_ names a nature that belongs to another situation.
    const bool fisica = campo == QLatin1String("CODIGO_NATUREZA_RECEITA_FISICA") || campo == QLatin1String("ID_NATUREZA_RECEITA_PC_FISICA");
    const bool outraSituacao = campo == QLatin1String("ID_NATUREZA_RECEITA_PIS_COFINS") || campo == QLatin1String("ID_NATUREZA_RECEITA_PC_FISICA");
    if (outraSituacao) {
        // The outer page has to be shown first, because the edit on it would otherwise not be
        // visible and the test below would skip the focus. The inner page is switched for the
        // natural persons' side; for the general side it is left as it stands.
        detalhe->pgcImpostos->setCurrentIndex(1);
        if (fisica) detalhe->pgcPisCofins->setCurrentWidget(detalhe->tbsPessoaFisica);
    }
    if (outraSituacao || fisica || campo == QLatin1String("CODIGO_NATUREZA_RECEITA")) {
        ui::TDBEdit* edit = fisica ? detalhe->DBEdtNatuReceNTFisica : detalhe->DBEdtNatuReceNT;
        // A hidden or disabled edit is left alone; the message has been shown in either case.
        if (edit->isVisible() && edit->isEnabled()) edit->setFocus();
    }
    // Control does not come back from here, so in BeforePost the lines after a call of recusa run
    // just for a record that was not refused.
    ui::Abort();
}

}  // namespace

// Builds the window in dependency order: the query with its statements and events, the data source
// on it, the grid on that, then the buttons and menu items, the secondary windows and at last the
// translations and glyphs, which refer to components made before them.
TF_Classificacao_Fiscal::TF_Classificacao_Fiscal(QObject* owner) : TF_EntryGrid2(owner, QStringLiteral("F_Classificacao_Fiscal"))
{
    setWindowTitle(QStringLiteral("Classificação Fiscal - Tabela TIPI"));
    resize(882, 411);

    Q_Classificacao_Fiscal = new db::TQuery(this, QStringLiteral("Q_Classificacao_Fiscal"));
    Q_Classificacao_Fiscal->DatabaseName = QStringLiteral("Data_Base");
    Q_Classificacao_Fiscal->SQL().SetLines(mainStatement());
    Q_Classificacao_Fiscal->CachedUpdates = true;
    // The select joins several tables, while these three statements touch CLASSIFICACAO_FISCAL
    // alone. The joined descriptions are thus for display, and editing them would change nothing
    // in their own tables.
    Upd_Classificacao_Fiscal = new db::TUpdateSQL(this, QStringLiteral("Upd_Classificacao_Fiscal"));
    Upd_Classificacao_Fiscal->ModifySQL.SetText(modifyStatement());
    Upd_Classificacao_Fiscal->InsertSQL.SetText(insertStatement());
    Upd_Classificacao_Fiscal->DeleteSQL.SetText(QStringLiteral(
        "delete /*PRG #1500*/ from KELBA_FIS.CLASSIFICACAO_FISCAL\r\n where ID_CLASSIFICACAO_FISCAL = :OLD_ID_CLASSIFICACAO_FISCAL"));
    Q_Classificacao_Fiscal->UpdateObject = Upd_Classificacao_Fiscal;
    // The events are set before anything here opens the query, so display formats and ranges are
    // in place from the first opening.
    Q_Classificacao_Fiscal->AfterOpen = [this](db::TQuery& q) { Q_Classificacao_FiscalAfterOpen(q); };
    Q_Classificacao_Fiscal->AfterInsert = [this](db::TQuery& q) { Q_Classificacao_FiscalAfterInsert(q); };
    Q_Classificacao_Fiscal->BeforePost = [this](db::TQuery& q) { Q_Classificacao_FiscalBeforePost(q); };

    DS_Classificacao_Fiscal = new db::TDataSource(this, QStringLiteral("DS_Classificacao_Fiscal"));
    DS_Classificacao_Fiscal->SetDataSet(Q_Classificacao_Fiscal);

    DBGrid1 = new ui::TDBGrid(ClientArea(), QStringLiteral("DBGrid1"));
    ui::AddExportAction(DBGrid1, QKeySequence(Qt::CTRL | Qt::Key_E));
    ClientArea()->layout()->addWidget(DBGrid1);
    DBGrid1->SetDataSource(DS_Classificacao_Fiscal);
    // The field names serve again as keys in the translation table below, such as
    // "DBGrid1.CODIGO_NCM". Renaming or replacing a column here means changing its entry there.
    // The description column shows the shortened text, not the full DESCRICAO.
    DBGrid1->SetColumns({{"ID_CLASSIFICACAO_FISCAL", QStringLiteral("Código"), 64, Qt::AlignCenter},
                         {"CODIGO_CLASSIFICACAO", QStringLiteral("Classificação"), 69, Qt::AlignCenter},
                         {"CODIGO_NCM", QStringLiteral("NCM"), 80, Qt::AlignCenter},
                         {"DESCRICAO_REDUZIDA", QStringLiteral("Descrição"), 541, Qt::AlignCenter},
                         {"CODIGO_CEST", QStringLiteral("Código CEST"), 86, Qt::AlignCenter}});
    DBGrid1->OnTitleClick = [this](const ui::TColumn& column) { OnCliqueTitulo(DBGrid1, column); };
    DBGrid1->OnDblClick = [this](QObject* sender) { DBGrid1DblClick(sender); };
    // Tells the base class which grid is this window's own.
    Grid = DBGrid1;

    // These buttons come from the base class and are hidden rather than removed, so the
    // translation table can still name B_Print.
    ToolButton5->setVisible(false);
    B_Print->setVisible(false);
    ToolButton6->setVisible(false);
    // The component names given here and to the buttons after it are the keys by which the
    // translation table finds them.
    B_FundoCombatePobreza = ToolBar1->AddButton(
        QStringLiteral("B_FundoCombatePobreza"), QStringLiteral("FCP - Fundo Combate Pobreza"),
        QStringLiteral("Insere os registros referentes ao Fundo de Combate a Pobreza por faixa de Código de Classificação"));
    btnCEST = ToolBar1->AddButton(QStringLiteral("btnCEST"), QStringLiteral("CEST"), QStringLiteral("Corrigir Códigos CEST Divergentes"));
    btnNCM = ToolBar1->AddButton(QStringLiteral("btnNCM"), QStringLiteral("NCM"), QStringLiteral("Atualizar tabela de NCM"));
    B_Historico = ToolBar1->AddButton(QStringLiteral("B_Historico"), QStringLiteral("Histórico"),
                                      QStringLiteral("Histórico de alterações da classificação corrente"));
    ToolButton3 = ToolBar1->AddDivider(QStringLiteral("ToolButton3"));
    B_FundoCombatePobreza->OnClick = [this](QObject* sender) { B_FundoCombatePobrezaClick(sender); };
    btnCEST->OnClick = [this](QObject* sender) { btnCESTClick(sender); };
    btnNCM->OnClick = [this](QObject* sender) { btnNCMClick(sender); };
    B_Historico->OnClick = [this](QObject* sender) { B_HistoricoClick(sender); };
    PopupMenu1->AddSeparator(QStringLiteral("N4"));
    // The first item does the same as the toolbar button B_Historico; the second shows the history
    // without regard to the current row.
    HistoricoClassificacao1 = PopupMenu1->Add(QStringLiteral("HistoricoClassificacao1"), QStringLiteral("Histórico de Alterações da Classificação"));
    HistoricoTodas1 = PopupMenu1->Add(QStringLiteral("HistoricoTodas1"), QStringLiteral("Histórico de Alterações de Todas"));
    HistoricoClassificacao1->OnClick = [this](QObject* sender) { B_HistoricoClick(sender); };
    HistoricoTodas1->OnClick = [this](QObject* sender) { HistoricoTodas1Click(sender); };

    // The base class gets the query as its main table, the same one that the grid and the detail
    // window use.
    MainTable = Q_Classificacao_Fiscal;
    B_Novo->OnClick = [this](QObject* sender) { B_NovoClick(sender); };
    // The detail window works on this window's data source, so it must not outlive it. The FCP
    // window is owned by the application instead, so the end of this window would not release it
    // by ownership; the destructor deletes both explicitly.
    F_Classificacao_Fiscal_Detalhe = new TF_Classificacao_Fiscal_Detalhe(this, DS_Classificacao_Fiscal, ui::TBuild::OnFirstUse);
    F_ClassificacaoFiscalDetalheGeracaoFCP = new TF_ClassificacaoFiscalDetalheGeracaoFCP(&ui::Application(), ui::TBuild::OnFirstUse);

    // Without the library module there is no dispatcher to register with: the Portuguese texts set
    // above stay, and the pointer is null. Each entry lists its texts as Portuguese, Spanish,
    // English, and that order must be kept for new ones.
    if (DataModule_Library)
        siLang_F_Classificacao_Fiscal = new ui::TsiLang(
            this, QStringLiteral("siLang_F_Classificacao_Fiscal"), DataModule_Library->siLangDispatcher_Main,
            {{"F_Classificacao_Fiscal", ui::TsiLang::Caption,
              {"Classificação Fiscal - Tabela TIPI", "Clasificación Fiscal - Tabla TIPI", "Tax Classification - TIPI Table"}},
             {"B_Novo", ui::TsiLang::Caption, {"&Novo", "&Nuevo", "&New"}},
             {"B_Exclui", ui::TsiLang::Caption, {"&Exclui", "&Borra", "&Delete"}},
             {"B_Filtro", ui::TsiLang::Caption, {"&Filtro", "&Filtro", "&Filter"}},
             {"B_Print", ui::TsiLang::Caption, {"&Imprime", "&Imprime", "&Print"}},
             {"B_Sair", ui::TsiLang::Caption, {"&Sair", "&Salir", "E&xit"}},
             {"B_Novo", ui::TsiLang::Hint, {"Cria um novo registro", "Crea un nuevo registro", "Creates a new record"}},
             {"B_Altera", ui::TsiLang::Hint, {"Altera o registro corrente", "Modifica el registro actual", "Changes the current record"}},
             {"B_Exclui", ui::TsiLang::Hint, {"Exclui o registro corrente", "Elimina el registro actual", "Deletes the current record"}},
             {"B_Filtro", ui::TsiLang::Hint, {"Filtra os dados", "Filtra los datos", "Filters the data"}},
             {"B_Print", ui::TsiLang::Hint,
              {"Imprime relatório de conferência", "Imprime informe de conferencia", "Prints a checking report"}},
             {"B_Sair", ui::TsiLang::Hint, {"Fechar a tela", "Cerrar la pantalla", "Close the screen"}},
             {"B_FundoCombatePobreza", ui::TsiLang::Caption,
              {"FCP - Fundo Combate Pobreza", "FCP - Fondo Combate Pobreza", "FCP - Poverty Fund"}},
             {"B_FundoCombatePobreza", ui::TsiLang::Hint,
              {"Insere os registros referentes ao Fundo de Combate a Pobreza por faixa de Código de Classificação",
               "Inserta los registros del Fondo de Combate a la Pobreza por rango de Código de Clasificación",
               "Inserts the Poverty Fund (FCP) records for a range of classification codes"}},
             {"btnCEST", ui::TsiLang::Caption, {"CEST", "CEST", "CEST"}},
             {"btnCEST", ui::TsiLang::Hint,
              {"Corrigir Códigos CEST Divergentes", "Corregir Códigos CEST Divergentes", "Fix divergent CEST codes"}},
             {"btnNCM", ui::TsiLang::Caption, {"NCM", "NCM", "NCM"}},
             {"btnNCM", ui::TsiLang::Hint, {"Atualizar tabela de NCM", "Actualizar tabla de NCM", "Update the NCM table"}},
             {"B_Historico", ui::TsiLang::Caption, {"Histórico", "Historial", "History"}},
             {"B_Historico", ui::TsiLang::Hint,
              {"Histórico de alterações da classificação corrente", "Historial de cambios de la clasificación actual",
               "Change history of the current classification"}},
             {"HistoricoClassificacao1", ui::TsiLang::Caption,
              {"Histórico de Alterações da Classificação", "Historial de Cambios de la Clasificación", "Change History of the Classification"}},
             {"HistoricoTodas1", ui::TsiLang::Caption,
              {"Histórico de Alterações de Todas", "Historial de Cambios de Todas", "Change History of All"}},
             {"DBGrid1.ID_CLASSIFICACAO_FISCAL", ui::TsiLang::Caption, {"Código", "Código", "Code"}},
             {"DBGrid1.CODIGO_CLASSIFICACAO", ui::TsiLang::Caption, {"Classificação", "Clasificación", "Classification"}},
             {"DBGrid1.CODIGO_NCM", ui::TsiLang::Caption, {"NCM", "NCM", "NCM"}},
             {"DBGrid1.DESCRICAO_REDUZIDA", ui::TsiLang::Caption, {"Descrição", "Descripción", "Description"}},
             {"DBGrid1.CODIGO_CEST", ui::TsiLang::Caption, {"Código CEST", "Código CEST", "CEST Code"}},
             {"Novo1", ui::TsiLang::Caption, {"&Novo", "&Nuevo", "&New"}},
             {"Altera1", ui::TsiLang::Caption, {"&Altera", "&Modifica", "&Change"}},
             {"Exclui1", ui::TsiLang::Caption, {"&Exclui", "&Borra", "&Delete"}},
             {"Filtro1", ui::TsiLang::Caption, {"&Filtro", "&Filtro", "&Filter"}},
             {"Imprime1", ui::TsiLang::Caption, {"&Imprime", "&Imprime", "&Print"}},
             {"Sair1", ui::TsiLang::Caption, {"&Sair", "&Salir", "E&xit"}},
             {"Permisses1", ui::TsiLang::Caption, {"Permissões", "Permisos", "Permissions"}}});
    else
        siLang_F_Classificacao_Fiscal = nullptr;
    // Runs last, when the toolbar buttons and menu items added above exist.
    Glyphs::Apply(this);
}

TF_Classificacao_Fiscal::~TF_Classificacao_Fiscal()
{
    // With a second window of this class open, the global may point to that one, and then it has
    // to stay.
    if (F_Classificacao_Fiscal == this) F_Classificacao_Fiscal = nullptr;
    // Deleted while this window's query and data source still exist, because the detail window was
    // built on them.
    delete F_Classificacao_Fiscal_Detalhe.Object();
    delete F_ClassificacaoFiscalDetalheGeracaoFCP.Object();
}

void TF_Classificacao_Fiscal::B_NovoClick(QObject*) { F_Classificacao_Fiscal_Detalhe->NovoRegistro(Q_Classificacao_Fiscal); }

// The base handler runs first; if it throws, the record is not opened for editing.
void TF_Classificacao_Fiscal::B_AlteraClick(QObject* Sender)
{
    TF_EntryGrid2::B_AlteraClick(Sender);
    F_Classificacao_Fiscal_Detalhe->AlteraRegistro(Q_Classificacao_Fiscal);
}

void TF_Classificacao_Fiscal::DBGrid1DblClick(QObject*) { F_Classificacao_Fiscal_Detalhe->AlteraRegistro(Q_Classificacao_Fiscal); }

// As with the change button, the base handler comes first, and an exception from it keeps the
// record from being deleted.
void TF_Classificacao_Fiscal::B_ExcluiClick(QObject* Sender)
{
    TF_EntryGrid2::B_ExcluiClick(Sender);
    F_Classificacao_Fiscal_Detalhe->ExcluiRegistro(Q_Classificacao_Fiscal);
}

void TF_Classificacao_Fiscal::B_FundoCombatePobrezaClick(QObject*)
{
    // The window is kept and reused between clicks, so its permissions are read anew before each
    // showing instead of once at its creation.
    F_ClassificacaoFiscalDetalheGeracaoFCP->LePermissoes();
    F_ClassificacaoFiscalDetalheGeracaoFCP->ShowModal();
    // An insertion or edit still open on the main query after the window closes is discarded. Left
    // open, it would be posted or refused later, at some unrelated action of the user.
    if (Q_Classificacao_Fiscal->State() == db::TDataSetState::Insert || Q_Classificacao_Fiscal->State() == db::TDataSetState::Edit)
        Q_Classificacao_Fiscal->Cancel();
}

void TF_Classificacao_Fiscal::btnCESTClick(QObject*)
{
    // A window of its own for each opening, released when it closes, also when showing it fails.
    const std::unique_ptr<TF_Classificacao_Fiscal_CEST> tela = std::make_unique<TF_Classificacao_Fiscal_CEST>(this);
    tela->ShowModal();
}

void TF_Classificacao_Fiscal::btnNCMClick(QObject*)
{
    // Created anew for each click and destroyed on leaving the method, like the CEST window, so
    // nothing of an earlier use remains.
    const std::unique_ptr<TF_Classificacao_Fiscal_Atualiza_NCM> tela = std::make_unique<TF_Classificacao_Fiscal_Atualiza_NCM>(this);
    tela->ShowModal();
}

void TF_Classificacao_Fiscal::B_HistoricoClick(QObject* Sender)
{
    // With no rows there is no current classification to ask about, so the history of all is shown
    // instead.
    if (Q_Classificacao_Fiscal->IsEmpty()) return HistoricoTodas1Click(Sender);
    // The key selects the history and the text is its title: code "22030000" with description
    // "Cervejas" gives "22030000 - Cervejas". The short description keeps the title to a bounded
    // length.
    MostraHistoricoAlteracoes(this, Q_Classificacao_Fiscal->FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).AsVariant(),
                              Q_Classificacao_Fiscal->FieldByName(QStringLiteral("CODIGO_CLASSIFICACAO")).AsString() + QStringLiteral(" - ") +
                                  Q_Classificacao_Fiscal->FieldByName(QStringLiteral("DESCRICAO_REDUZIDA")).AsString());
}

// A null key stands for all classifications, and there is no title to go with it.
void TF_Classificacao_Fiscal::HistoricoTodas1Click(QObject*) { MostraHistoricoAlteracoes(this, QVariant(), QString()); }

// Runs after each opening, as the settings belong to the fields of the opened query. The four
// PIS/COFINS rates show two decimals, so 7.6 appears with a trailing zero; the IPI rate keeps its
// own format but shares the range of 0 to 100.
void TF_Classificacao_Fiscal::Q_Classificacao_FiscalAfterOpen(db::TQuery& DataSet)
{
    for (const char* name : {"ALIQUOTA_PIS", "ALIQUOTA_COFINS", "ALIQUOTA_PIS_FISICA", "ALIQUOTA_COFINS_FISICA"})
        DataSet.FieldByName(QString::fromLatin1(name)).SetDisplayFormat(QStringLiteral("##0.00"));
    // Rates are percentages: the edits refuse what is not one.
    for (const char* name : {"ALIQUOTA_IPI", "ALIQUOTA_PIS", "ALIQUOTA_COFINS", "ALIQUOTA_PIS_FISICA", "ALIQUOTA_COFINS_FISICA"})
        DataSet.FieldByName(QString::fromLatin1(name)).SetRange(0, 100);
}

void TF_Classificacao_Fiscal::Q_Classificacao_FiscalAfterInsert(db::TQuery& DataSet)
{
    // The key is drawn when the insertion starts, not when it is saved, so it is known while the
    // record is being filled in. A cancelled insertion leaves a gap in the numbering, and code
    // must not count on consecutive keys.
    DataSet.FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).SetAsFloat(ProximaSequencia(QStringLiteral("KELBA_FIS.SQ_CLASSIFICACAO_FISCAL")));
    DataSet.FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).SetAsFloat(1);
    // The flags start as an explicit 0, so a record saved without touching them holds "no" and not
    // null.
    for (const char* flag : {"ISENCAO_PIS_COFINS", "CREDITO_PRESUMIDO_PIS_COFINS", "CREDITO_PRESUMIDO_PC_FISICA", "ISENCAO_PIS_COFINS_FISICA",
                             "METODO_AJUSTE_PIS_COFINS_A", "METODO_AJUSTE_PIS_COFINS_B", "METODO_AJUSTE_PIS_COFINS_C",
                             "POSSUI_EXCECAO_REGRA_DIFAL"})
        DataSet.FieldByName(QString::fromLatin1(flag)).SetAsFloat(0);
    DataSet.FieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).SetAsString(QStringLiteral("U"));
}

// The last step before a record is stored. The order matters: variations are posted first, then
// the IPI rate is settled, then the rules are checked on the resulting values, and the short
// description is written between the two groups of rules. Leaving through recusa or through an
// exception from a Post stops the save.
void TF_Classificacao_Fiscal::Q_Classificacao_FiscalBeforePost(db::TQuery& DataSet)
{
    TF_Classificacao_Fiscal_Detalhe* detalhe = F_Classificacao_Fiscal_Detalhe;
    // A variation still being typed in one of the three child queries would otherwise remain
    // pending while its classification is saved. Queries merely browsing are skipped, since they
    // have nothing to post.
    for (db::TQuery* variacoes : {detalhe->Q_IPI_CFOP, detalhe->Q_CFOP_PIS_COFINS, detalhe->Q_CFOP_PIS_COFINS_FISICA})
        if (variacoes->State() == db::TDataSetState::Insert || variacoes->State() == db::TDataSetState::Edit) variacoes->Post();
    // When the edit's value is zero, the field gets an explicit 0, so the rate is stored as a
    // number. This must precede the validation, which reads the field from the query.
    if (detalhe->DBNumEdit1->Value() == 0) DataSet.FieldByName(QStringLiteral("ALIQUOTA_IPI")).SetAsFloat(0);

    // Reads the record as it now stands, without changing it. Of the violations found, the first
    // alone is reported; the user meets the next one when saving again.
    const std::vector<Classificacao::Violacao> violacoes = Classificacao::Valida(Classificacao::Registro::Le(DataSet));
    // The short description follows the description once the codes and the required natures pass.
    if (!violacoes.empty() && !verificadaDepoisDaDescricao(violacoes.front())) recusa(violacoes.front(), detalhe);
    // Cut to 255 characters like the SUBSTR in the select, so the grid shows the new text without
    // reopening the query: a description of 300 characters keeps its first 255.
    DataSet.FieldByName(QStringLiteral("DESCRICAO_REDUZIDA")).SetAsString(DataSet.FieldByName(QStringLiteral("DESCRICAO")).AsString().left(255));
    // Reached with a violation just when it is one of the three late ones, such as an invalid
    // FIM_VIGENCIA. An empty list lets the post go on.
    if (!violacoes.empty()) recusa(violacoes.front(), detalhe);
}
