/*
 * Edits one tax classification and the lists that depend on it: IPI, PIS/COFINS and FCP variations
 * and customers with their own treatment. The header fields work on the caller's dataset through
 * fonte_, while the lists have queries of their own, keyed by the classification's id. Building
 * creates the queries first, then the controls bound to them, then the editors of single rows.
 * FormShow loads the lists for the current classification and brings the dependent controls into
 * line. Before a dependent row is added or changed, a pending classification is saved so that the
 * row has a parent to refer to.
 */
#include "fiscal/editor/U_Classificacao_Fiscal_Detalhe.h"

#include "fiscal/editor/DetalheControles.h"
#include "fiscal/editor/DetalheLado.h"
#include "fiscal/editor/U_ClassificacaoFiscalDetalheCliente.h"
#include "fiscal/editor/U_ClassificacaoFiscalDetalheFCP.h"
#include "fiscal/editor/U_ClassificacaoFiscalDetalhePISCOFINSCFOP.h"
#include "fiscal/editor/U_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica.h"
#include "fiscal/editor/U_Classificacao_Fiscal_Detalhe_IPI_CFOP.h"
#include "history/U_Historico_Alteracoes.h"
#include "db/TDataSource.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"
#include "forms/C_EntryGrid2.h"
#include "host/Permissoes.h"
#include "host/RotinasBanco.h"
#include "host/Traducao.h"
#include "resources/Glyphs.h"
#include "search/C_PesquisaGlobal2.h"
#include "ui/controls/TDBCheckBox.h"
#include "ui/controls/TDBDateEdit.h"
#include "ui/controls/TDBEdit.h"
#include "ui/controls/TDBLookupComboBox.h"
#include "ui/controls/TDBMemo.h"
#include "ui/controls/TDBNumEdit.h"
#include "ui/controls/TDBRadioGroup.h"
#include "ui/controls/TDBText.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TToolBar.h"
#include "ui/forms/TToolButton.h"
#include "ui/forms/TSpeedButton.h"
#include "ui/grid/TDBGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Detalhe;

// The two Lado objects are created in the initialiser list, so they exist before any control is
// built. The base receives the same value of when as Build below, which keeps both in agreement
// about the time of building.
TF_Classificacao_Fiscal_Detalhe::TF_Classificacao_Fiscal_Detalhe(QObject* owner, db::TDataSource* classificacao, ui::TBuild when)
    : TF_DetailGrid2(owner, QStringLiteral("F_Classificacao_Fiscal_Detalhe"), when),
      fonte_(classificacao),
      juridica_(std::make_unique<Lado>()),
      fisica_(std::make_unique<Lado>())
{
    // The lambda calls buildControls through this, so the members it relies on, fonte_ above all,
    // must be set by the time it runs; the initialiser list has done that.
    Build(when, [this] { buildControls(); });
}

// The order here matters: datasets, then controls, then translation and glyphs, which are applied
// once the controls are there, and at last the row editors.
void TF_Classificacao_Fiscal_Detalhe::buildControls()
{
    setWindowTitle(QStringLiteral("Detalhes Classificação Fiscal - Tabela TIPI"));
    resize(855, 615);

    // Grids and lookups receive the DS_ pointers as they are created, so the data sources must
    // exist before any tab or the header is made.
    criaDatasets();
    // The cast is not checked at run time: the client area must already have a box layout when
    // this line is reached.
    auto* area = static_cast<QBoxLayout*>(ClientArea()->layout());
    area->setContentsMargins(4, 4, 4, 4);
    Panel4 = new QWidget(ClientArea());
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // The header panel has stretch 1 and the tabs have none, so extra height goes to the panel,
    // and inside it to the row of the description memo.
    area->addWidget(Panel4, 1);
    criaCabecalho(Panel4);

    pgcImpostos = new QTabWidget(ClientArea());
    pgcImpostos->setObjectName(QStringLiteral("pgcImpostos"));
    pgcImpostos->setMinimumHeight(358);
    area->addWidget(pgcImpostos);
    // Pages appear in the order they are created. They are made empty here and filled by the
    // methods called below, which use them as parents for their controls.
    TSIpi = Pagina(pgcImpostos, QStringLiteral("TSIpi"), QStringLiteral("IPI"));
    TSPisCofins = Pagina(pgcImpostos, QStringLiteral("TSPisCofins"), QStringLiteral("PIS/COFINS "));
    TabSheet1 = Pagina(pgcImpostos, QStringLiteral("TabSheet1"), QStringLiteral("FCP - Fundo Combate Pobreza"));
    TSIBGE = Pagina(pgcImpostos, QStringLiteral("TSIBGE"), QStringLiteral("IBGE"));
    TbS_DIFAL = Pagina(pgcImpostos, QStringLiteral("TbS_DIFAL"), QStringLiteral("DIFAL"));
    criaAbaIpi();
    criaAbaPisCofins();
    criaAbasFcpIbgeDifal();

    // A tool button, not a speed button: the view-only switch leaves it enabled.
    B_Historico = ToolBar1->AddButton(QStringLiteral("B_Historico"), QStringLiteral("Histórico"),
                                      QStringLiteral("Histórico de alterações desta classificação"));
    B_Historico->OnClick = [this](QObject* sender) { B_HistoricoClick(sender); };
    OnShow = [this](QObject* sender) { FormShow(sender); };
    OnClose = [this](QObject* sender, ui::TCloseAction& action) { FormClose(sender, action); };
    FirstTabField = DBEdit2;
    criaTraducao();
    Glyphs::Apply(this);

    // The editors come last because they take the data sources made by criaDatasets, with the
    // datasets already attached: both PIS/COFINS editors call DataSet() on theirs while
    // constructing. They are created once and reused for the rows the user opens afterwards.
    F_Classificacao_Fiscal_Detalhe_IPI_CFOP = new TF_Classificacao_Fiscal_Detalhe_IPI_CFOP(this, DS_IPI_CFOP);
    F_ClassificacaoFiscalDetalhePISCOFINSCFOP = new TF_ClassificacaoFiscalDetalhePISCOFINSCFOP(this, DS_CFOP_PIS_COFINS);
    F_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica = new TF_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica(this, ds_CFOP_PIS_COFINS_FISICA);
    F_ClassificacaoFiscalDetalheCliente = new TF_ClassificacaoFiscalDetalheCliente(this, DS_ClientePisCofins);
    F_ClassificacaoFiscalDetalheFCP = new TF_ClassificacaoFiscalDetalheFCP(this, DS_FundoCombatePobreza);
}

// The destructor body runs before the members and the base class are torn down, so the editors are
// gone while the form they were constructed with is still whole.
TF_Classificacao_Fiscal_Detalhe::~TF_Classificacao_Fiscal_Detalhe()
{
    delete F_Classificacao_Fiscal_Detalhe_IPI_CFOP;
    delete F_ClassificacaoFiscalDetalhePISCOFINSCFOP;
    delete F_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica;
    delete F_ClassificacaoFiscalDetalheCliente;
    delete F_ClassificacaoFiscalDetalheFCP;
}

// ---------------------------------------------------------------------------------------------------
// Datasets

void TF_Classificacao_Fiscal_Detalhe::criaDatasets()
{
    // Creates a query and its data source as a pair. The query is returned and the source comes
    // back through the reference parameter, so one call fills both members. CachedUpdates is set
    // before the query is first opened, and writing the rows is then a matter for an update object
    // such as Upd_ClienteSuspensao.
    auto consulta = [this](const QString& name, const QString& sourceName, const QStringList& sql, db::TDataSource*& source) {
        auto* q = new db::TQuery(this, name);
        q->SQL().SetLines(sql);
        q->CachedUpdates = true;
        source = new db::TDataSource(this, sourceName);
        source->SetDataSet(q);
        return q;
    };

    // The (+) outer joins keep a variation in the list even when its CFOP or its IPI situation has
    // no matching row; the descriptions are then null. DECODE turns the stored type into text and
    // falls back to exempt: 1 gives '(1) Tributado', 3 gives '(3) Outros', and a null or an
    // unlisted 7 gives '(2) Isento'. The note is cut to its first 200 characters for the grid.
    Q_IPI_CFOP = consulta(QStringLiteral("Q_IPI_CFOP"), QStringLiteral("DS_IPI_CFOP"),
                          {"SELECT /*PRG #1501*/ CF_CFOP.ID_CLASSIFICACAO_FISCAL_CFOP,",
                           "       CF_CFOP.ID_CLASSIFICACAO_FISCAL,",
                           "       CF_CFOP.CODIGO_NATUREZA_OPERACAO,",
                           "       CF_CFOP.TIPO_TRIBUTACAO_IPI,",
                           "       CF_CFOP.ALIQUOTA_IPI,",
                           "       DECODE(CF_CFOP.TIPO_TRIBUTACAO_IPI, 1, '(1) Tributado', 2, '(2) Isento', 3, '(3) Outros', '(2) Isento')"
                           " DESCRICAO_TIPO_TRIBUTACAO_IPI,",
                           "       SUBSTR(CF_CFOP.OBSERVACAO, 1, 200) OBSERVACAO,",
                           "       N.NOME DESCRICAO_CFOP,",
                           "       CF_CFOP.CODIGO_SITUACAO_IPI,",
                           "       S.DESCRICAO DESCRICAO_SITUACAO_IPI",
                           "  FROM KELBA_FIS.CLASSIFICACAO_FISCAL_CFOP CF_CFOP, KELBA_MAT.NATUREZA_OPERACAO N, KELBA_FIS.SITUACAO_TRIBUTARIA_IPI S",
                           " WHERE CF_CFOP.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL",
                           "   AND CF_CFOP.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO(+)",
                           "   AND CF_CFOP.CODIGO_SITUACAO_IPI = S.CODIGO_SITUACAO_IPI (+)",
                           " ORDER BY CF_CFOP.CODIGO_NATUREZA_OPERACAO"},
                          DS_IPI_CFOP);
    // Rates are percentages: the edits refuse what is not one.
    Q_IPI_CFOP->AfterOpen = [](db::TQuery& q) {
        // Set on opening rather than once, because FormShow closes and reopens the query for the
        // classification being shown, and format and range are then applied to the fields of the
        // new result. A rate of 12.5 is displayed with two decimals, and both 0 and 100 are
        // accepted.
        q.FieldByName(QStringLiteral("ALIQUOTA_IPI")).SetDisplayFormat(QStringLiteral("##0.00"));
        q.FieldByName(QStringLiteral("ALIQUOTA_IPI")).SetRange(0, 100);
    };

    // The inner join brings in the customer's name, so a suspension is listed only if its customer
    // exists. CF.* also supplies the row's own key, which the delete statement below needs.
    Q_ClienteSuspensao = consulta(QStringLiteral("Q_ClienteSuspensao"), QStringLiteral("DS_ClienteSuspensao"),
                                  {"SELECT /*PRG #1501*/ CF.*, C.RAZAO_SOCIAL",
                                   "  FROM KELBA_FIS.CLASSIFICACAO_FIS_SEM_IPI CF, KELBA_FIN.CLIENTE C",
                                   " WHERE CF.CODIGO_CLIENTE = C.CODIGO_CLIENTE",
                                   "   AND CF.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL"},
                                  DS_ClienteSuspensao);
    // Supplies only an insert and a delete: the form adds and removes suspensions but never edits
    // one in place. Changing the customer of a suspension therefore means deleting the row and
    // adding another.
    Upd_ClienteSuspensao = new db::TUpdateSQL(this, QStringLiteral("Upd_ClienteSuspensao"));
    Upd_ClienteSuspensao->InsertSQL.SetText(QStringLiteral(
        "insert /*PRG #1501*/ into KELBA_FIS.CLASSIFICACAO_FIS_SEM_IPI\r\n  (id_classificacao_fis_sem_ipi, codigo_cliente, id_classificacao_fiscal)\r\n"
        "values\r\n  (:id_classificacao_fis_sem_ipi, :codigo_cliente, :id_classificacao_fiscal)"));
    // The OLD_ prefix binds the key value the row had when it was read, so the delete finds the
    // stored row whatever the current field holds.
    Upd_ClienteSuspensao->DeleteSQL.SetText(QStringLiteral(
        "delete /*PRG #1501*/ from KELBA_FIS.CLASSIFICACAO_FIS_SEM_IPI\r\nWHERE id_classificacao_fis_sem_ipi = :OLD_id_classificacao_fis_sem_ipi"));
    Q_ClienteSuspensao->UpdateObject = Upd_ClienteSuspensao;
    // The key and the parent id are filled as soon as a row is appended, so code that appends has
    // only the customer left to set.
    Q_ClienteSuspensao->AfterInsert = [this](db::TQuery& q) { Q_ClienteSuspensaoAfterInsert(q); };

    // The two PIS/COFINS-by-CFOP lists differ only in their table and key.
    auto porCfop = [](const char* table, const char* key) -> QStringList {
        // Table and key are joined into the text because a bind parameter cannot stand for an
        // identifier, so pass only fixed names; the id of the classification stays a parameter.
        // The CFOP is an inner join, while situation, revenue nature and note are left joins, so a
        // variation without them is still listed. In Oracle a null concatenates as nothing: code
        // 01 without a description gives '01 - ', and a missing code and description give just ' -
        // '.
        return {"select /*PRG #1501*/ t.*",
                "  from (select cf." + QString::fromLatin1(key) + ",",
                "               cf.id_classificacao_fiscal,",
                "               cf.codigo_natureza_operacao,",
                "               cf.codigo_situacao_pis_cofins,",
                "               op.nome natureza_operacao,",
                "               st.descricao situacao_tributaria,",
                "               cf.aliquota_pis,",
                "               cf.aliquota_cofins,",
                "               cf.codigo_situacao_pis_cofins || ' - ' || st.descricao concat_situacao,",
                "               cf.id_natureza_receita_pis_cofins,",
                "               nrpc.codigo_natureza_receita,",
                "               nrpc.descricao desc_natureza_receita_pc,",
                "               nrpc.codigo_natureza_receita || ' - ' || nrpc.descricao concat_natureza_receita_pc,",
                "               cf.id_observacao_pis_cofins,",
                "               substr(obs.observacao, 1, 250) desc_observacao_pis_cofins",
                "          from " + QString::fromLatin1(table) + " cf",
                "          join kelba_mat.natureza_operacao op on cf.codigo_natureza_operacao = op.codigo_natureza_operacao",
                "          left join kelba_fis.situacao_tributaria_pis_cofins st on st.codigo_situacao_pis_cofins = cf.codigo_situacao_pis_cofins",
                "          left join kelba_fis.natureza_receita_pis_cofins nrpc",
                "            on nrpc.id_natureza_receita_pis_cofins = cf.id_natureza_receita_pis_cofins",
                "          left join kelba_fis.observacao_pis_cofins obs on obs.id_observacao_pis_cofins = cf.id_observacao_pis_cofins",
                "         where cf.id_classificacao_fiscal = :id_classificacao_fiscal",
                "         order by cf.codigo_natureza_operacao) t"};
    };
    // The table and key must agree with those given to the matching editor, which writes the rows
    // this query reads. The same holds for the final-consumer list below.
    Q_CFOP_PIS_COFINS = consulta(QStringLiteral("Q_CFOP_PIS_COFINS"), QStringLiteral("DS_CFOP_PIS_COFINS"),
                                 porCfop("kelba_fis.classificacao_fiscal_pc", "id_classificacao_pc"), DS_CFOP_PIS_COFINS);
    Q_CFOP_PIS_COFINS_FISICA = consulta(QStringLiteral("Q_CFOP_PIS_COFINS_FISICA"), QStringLiteral("ds_CFOP_PIS_COFINS_FISICA"),
                                        porCfop("kelba_fis.classificacao_fiscal_pc_fisica", "id_classificacao_pc_fisica"),
                                        ds_CFOP_PIS_COFINS_FISICA);
    auto taxas = [](const char* format) {
        // The inner lambda keeps a copy of the format pointer, not of the text. That is sound
        // because the callers pass string literals, which live as long as the program; a pointer
        // to a temporary string would dangle by the time the query opens.
        return [format](db::TQuery& q) {
            for (const char* rate : {"ALIQUOTA_PIS", "ALIQUOTA_COFINS"}) {
                q.FieldByName(QString::fromLatin1(rate)).SetDisplayFormat(QString::fromLatin1(format));
                q.FieldByName(QString::fromLatin1(rate)).SetRange(0, 100);
            }
        };
    };
    // The lists differ only in displayed precision: a rate of 1.6525 shows all its decimals here
    // and only two in the final-consumer list. The accepted range of 0 to 100 is the same for
    // both.
    Q_CFOP_PIS_COFINS->AfterOpen = taxas("##0.0000");
    Q_CFOP_PIS_COFINS_FISICA->AfterOpen = taxas("##0.00");

    // Customer and tax situation are inner joins, so a row lacking either would not be listed.
    // Revenue nature and note are optional and use left joins. Both long texts are cut to 250
    // characters.
    Q_ClientePisCofins = consulta(QStringLiteral("Q_ClientePisCofins"), QStringLiteral("DS_ClientePisCofins"),
                                  {"select /*PRG #1501*/ cf.*,",
                                   "       cli.razao_social,",
                                   "       st.descricao desc_situacao_tributaria,",
                                   "       nr.codigo_natureza_receita,",
                                   "       substr(nr.observacao, 1, 250) obs_natureza_receita,",
                                   "       substr(obs.observacao, 1, 250) desc_observacao",
                                   "  from kelba_fis.classificacao_fiscal_cliente cf",
                                   "  join kelba_fin.cliente cli on cf.codigo_cliente = cli.codigo_cliente",
                                   "  join kelba_fis.situacao_tributaria_pis_cofins st on st.codigo_situacao_pis_cofins = cf.codigo_situacao_pis_cofins",
                                   "  left join kelba_fis.natureza_receita_pis_cofins nr on nr.id_natureza_receita_pis_cofins = cf.id_natureza_receita_pis_cofins",
                                   "  left join kelba_fis.observacao_pis_cofins obs on obs.id_observacao_pis_cofins = cf.id_observacao_pis_cofins",
                                   " where cf.id_classificacao_fiscal = :id_classificacao_fiscal"},
                                  DS_ClientePisCofins);

    // The state is an inner join that supplies its name, so a rate appears only if its UF is in
    // the state table. An empty aliquota_icms means the rate is not bound to an ICMS rate.
    Q_FundoCombatePobreza = consulta(QStringLiteral("Q_FundoCombatePobreza"), QStringLiteral("DS_FundoCombatePobreza"),
                                     {"select fcp.id_classificacao_fiscal_fcp,",
                                      "       fcp.id_classificacao_fiscal,",
                                      "       fcp.uf,",
                                      "       fcp.aliquota_fcp,",
                                      "       fcp.aliquota_icms,",
                                      "       est.Nome nome_estado",
                                      "  from kelba_fis.classificacao_fiscal_fcp fcp",
                                      "  join kelba_mat.estado est on est.uf = fcp.uf",
                                      " where fcp.id_classificacao_fiscal = :id_classificacao_fiscal"},
                                     DS_FundoCombatePobreza);
    // The same treatment as for the other rates, for both percentages of the row: two decimals and
    // a range of 0 to 100, applied again whenever FormShow reopens the query.
    Q_FundoCombatePobreza->AfterOpen = [](db::TQuery& q) {
        for (const char* rate : {"aliquota_fcp", "aliquota_icms"}) {
            q.FieldByName(QString::fromLatin1(rate)).SetDisplayFormat(QStringLiteral("##0.00"));
            q.FieldByName(QString::fromLatin1(rate)).SetRange(0, 100);
        }
    };

    // A fixed list offered as a query, so that the lookup combo can use it like a table. It is not
    // made through consulta, since its rows are only read and need neither cached updates nor the
    // classification's id.
    Q_Utrib = new db::TQuery(this, QStringLiteral("Q_Utrib"));
    Q_Utrib->DatabaseName = QStringLiteral("data_base");
    QStringList units;
    // Each unit becomes a one-row SELECT from DUAL, as in SELECT 'KG' UNIDADE FROM DUAL. The text
    // is placed between quotes as it stands, so a unit containing an apostrophe would need it
    // doubled. UNION ALL does not remove repeats: a unit listed twice would be offered twice.
    for (const char* unit : {"", "KG", "1000UN", "PARES", "M2", "M3", "QUILAT", "DUZIA", "TON", "G"})
        units << QStringLiteral("SELECT '%1' UNIDADE FROM DUAL").arg(QString::fromLatin1(unit));
    Q_Utrib->SQL().SetText(units.join(QStringLiteral("\r\nUNION ALL\r\n")));
    DS_Utrib = new db::TDataSource(this, QStringLiteral("DS_Utrib"));
    DS_Utrib->SetDataSet(Q_Utrib);
}

// ---------------------------------------------------------------------------------------------------
// Layout

void TF_Classificacao_Fiscal_Detalhe::criaCabecalho(QWidget* area)
{
    // Lays out the header in six columns. These controls are bound to fonte_, the caller's
    // dataset, so what is typed here belongs to the classification row itself and is saved with
    // it, not with the dependent lists.
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setColumnStretch(1, 1);

    grid->addWidget(Rotulo(area, QStringLiteral("Label_Codigo"), QStringLiteral("Código")), 0, 0);
    DBText1 = TextoDoCampo(area, QStringLiteral("DBText1"), fonte_, QStringLiteral("ID_CLASSIFICACAO_FISCAL"));
    grid->addWidget(DBText1, 0, 1);

    grid->addWidget(Rotulo(area, QStringLiteral("Label_Classificacao"), QStringLiteral("Classificação")), 1, 0);
    DBEdit2 = Edicao(area, QStringLiteral("DBEdit2"), fonte_, QStringLiteral("CODIGO_CLASSIFICACAO"));
    DBEdit2->setMaximumWidth(160);
    grid->addWidget(DBEdit2, 1, 1, Qt::AlignLeft);

    grid->addWidget(Rotulo(area, QStringLiteral("Label_Descricao"), QStringLiteral("Descrição")), 2, 0, Qt::AlignTop);
    DBMemo1 = new ui::TDBMemo(area, QStringLiteral("DBMemo1"));
    DBMemo1->SetDataSource(fonte_);
    DBMemo1->SetDataField(QStringLiteral("DESCRICAO"));
    // The memo spans the five columns after its label, and its row is the one that stretches, so a
    // taller window gives more room to the description.
    grid->addWidget(DBMemo1, 2, 1, 1, 5);
    grid->setRowStretch(2, 1);

    grid->addWidget(Rotulo(area, QStringLiteral("Label_NCM"), QStringLiteral("Código NCM")), 3, 0);
    DBEdit3 = Edicao(area, QStringLiteral("DBEdit3"), fonte_, QStringLiteral("CODIGO_NCM"));
    DBEdit3->setMaximumWidth(120);
    // Characters are filtered as they are typed, before they reach the field; the CEST edit below
    // has the same filter.
    DBEdit3->OnKeyPress = [this](QObject* sender, QChar& key) { DBEdit3KeyPress(sender, key); };
    grid->addWidget(DBEdit3, 3, 1, Qt::AlignLeft);

    grid->addWidget(Rotulo(area, QStringLiteral("Label_CEST"), QStringLiteral("Código CEST")), 3, 2);
    DBEdit1 = Edicao(area, QStringLiteral("DBEdit1"), fonte_, QStringLiteral("CODIGO_CEST"));
    DBEdit1->setMaximumWidth(100);
    DBEdit1->setToolTip(QStringLiteral("Código Especificador da Substituição Tributária"));
    DBEdit1->OnKeyPress = [this](QObject* sender, QChar& key) { DBEdit1KeyPress(sender, key); };
    btnCest = BotaoPesquisa(area, QStringLiteral("btnCest"));
    btnCest->OnClick = [this](QObject* sender) { btnCestClick(sender); };
    // The button has to exist before this line, because the key handler is built around it to
    // offer the same search from the keyboard.
    DBEdit1->OnKeyDown = TeclaF3(btnCest);
    grid->addLayout(Linha({DBEdit1, btnCest}), 3, 3);

    grid->addWidget(Rotulo(area, QStringLiteral("Label_Utrib"), QStringLiteral("Unidade Trib(Exterior)")), 4, 0);
    Combo_Utrib = new ui::TDBLookupComboBox(area, QStringLiteral("Combo_Utrib"));
    Combo_Utrib->SetDataSource(fonte_);
    Combo_Utrib->SetDataField(QStringLiteral("UNIDADE_TRIBUTAVEL"));
    // The same column serves as key and as displayed text, so UNIDADE_TRIBUTAVEL stores exactly
    // the unit the user sees, such as KG.
    Combo_Utrib->SetListSource(DS_Utrib, QStringLiteral("UNIDADE"), QStringLiteral("UNIDADE"));
    Combo_Utrib->setMinimumWidth(100);
    grid->addWidget(Combo_Utrib, 4, 1, Qt::AlignLeft);

    grid->addWidget(Rotulo(area, QStringLiteral("Label_InicioVigencia"), QStringLiteral("Início Vigência")), 4, 2);
    DBDT_InicioVigencia = new ui::TDBDateEdit(area, QStringLiteral("DBDT_InicioVigencia"));
    DBDT_InicioVigencia->SetDataSource(fonte_);
    DBDT_InicioVigencia->SetDataField(QStringLiteral("INICIO_VIGENCIA"));
    grid->addWidget(DBDT_InicioVigencia, 4, 3);
    grid->addWidget(Rotulo(area, QStringLiteral("Label_FimVigencia"), QStringLiteral("Fim Vigência")), 4, 4);
    DBDT_FimVigencia = new ui::TDBDateEdit(area, QStringLiteral("DBDT_FimVigencia"));
    DBDT_FimVigencia->SetDataSource(fonte_);
    DBDT_FimVigencia->SetDataField(QStringLiteral("FIM_VIGENCIA"));
    grid->addWidget(DBDT_FimVigencia, 4, 5);
}

// Builds the IPI page: the classification's own situation, type and rate on top, then the
// variations by CFOP, then the customers with suspension. The upper controls edit fonte_, while
// the two grids show the form's own queries.
void TF_Classificacao_Fiscal_Detalhe::criaAbaIpi()
{
    auto* page = new QVBoxLayout(TSIpi);
    GroupBox2 = new QGroupBox(TSIpi);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    page->addWidget(GroupBox2);
    auto* box = new QGridLayout(GroupBox2);

    box->addWidget(Rotulo(GroupBox2, QStringLiteral("Label_SituacaoIpi"), QStringLiteral("Situação Tributária")), 0, 0);
    dbEdtSituacaoTrib = Edicao(GroupBox2, QStringLiteral("dbEdtSituacaoTrib"), fonte_, QStringLiteral("CODIGO_SITUACAO_IPI"));
    dbEdtSituacaoTrib->setMaximumWidth(60);
    dbEdtSituacaoTrib->OnExit = [this](QObject* sender) { dbEdtSituacaoTribExit(sender); };
    b_situacaoIpi = BotaoPesquisa(GroupBox2, QStringLiteral("b_situacaoIpi"));
    b_situacaoIpi->OnClick = [this](QObject* sender) { b_situacaoIpiClick(sender); };
    // Assigned after the button is created, since the handler needs it. The field thus has two
    // ways to the search, and both end in b_situacaoIpiClick.
    dbEdtSituacaoTrib->OnKeyDown = TeclaF3(b_situacaoIpi);
    dbtSituacaoTrib = TextoDoCampo(GroupBox2, QStringLiteral("dbtSituacaoTrib"), fonte_, QStringLiteral("DESCRICAO_SITUACAO_IPI"));
    Destaca(dbtSituacaoTrib);
    box->addLayout(Linha({dbEdtSituacaoTrib, b_situacaoIpi, dbtSituacaoTrib}, true), 0, 1, 1, 3);

    cxDBRadioGroup1 = new ui::TDBRadioGroup(GroupBox2, QStringLiteral("cxDBRadioGroup1"), QStringLiteral("Tipo Tributação"));
    cxDBRadioGroup1->SetDataSource(fonte_);
    cxDBRadioGroup1->SetDataField(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"));
    // Captions and stored values are paired by position: Tributado stores 1, Isento 2 and Outros
    // 3, the same codes that Q_IPI_CFOP turns into text. Reordering one list without the other
    // would change the meaning of saved rows.
    cxDBRadioGroup1->SetItems({QStringLiteral("Tributado"), QStringLiteral("Isento"), QStringLiteral("Outros")},
                              {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, 3);
    // The handler captures the form and not the rate controls, because DBNumEdit1 and its labels
    // are created only a few lines further down.
    cxDBRadioGroup1->OnChange = [this](QObject* sender) { cxDBRadioGroup1PropertiesChange(sender); };
    box->addWidget(cxDBRadioGroup1, 1, 0, 1, 2);

    Label6 = Rotulo(GroupBox2, QStringLiteral("Label6"), QStringLiteral("Alíquota"));
    DBNumEdit1 = Numero(GroupBox2, QStringLiteral("DBNumEdit1"), fonte_, QStringLiteral("ALIQUOTA_IPI"), 2);
    Label7 = Rotulo(GroupBox2, QStringLiteral("Label7"), QStringLiteral("%"));
    box->addLayout(Linha({Label6, DBNumEdit1, Label7}, true), 1, 2, 1, 2);

    GroupBox1 = new QGroupBox(QStringLiteral("Variações IPI por CFOP"), GroupBox2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // The type column shows the text computed by DECODE, not the stored number, and the grid is
    // only a view: rows are changed through the editor opened by the buttons.
    grdVariacoes = Grade(GroupBox1, QStringLiteral("grdVariacoes"), DS_IPI_CFOP,
                         {{"CODIGO_NATUREZA_OPERACAO", QStringLiteral("CFOP"), 58, Qt::AlignCenter},
                          {"CODIGO_SITUACAO_IPI", QStringLiteral("Situação Tributária"), 95, Qt::AlignCenter},
                          {"DESCRICAO_TIPO_TRIBUTACAO_IPI", QStringLiteral("Tipo Tributação"), 90, Qt::AlignCenter},
                          {"ALIQUOTA_IPI", QStringLiteral("% Alíquota"), 64, Qt::AlignCenter},
                          {"OBSERVACAO", QStringLiteral("Observação"), 300, Qt::AlignCenter}});
    grdVariacoes->OnTitleClick = [this](const ui::TColumn& column) { OrdenaPorColuna(grdVariacoes, column); };
    B_NovoIPI = BotaoLateral(GroupBox1, QStringLiteral("B_NovoIPI"), QStringLiteral("Inclui Variação IPI por CFOP"));
    B_ModificaIPI = BotaoLateral(GroupBox1, QStringLiteral("B_ModificaIPI"), QStringLiteral("Altera Variação IPI por CFOP"));
    B_ExcluiIPI = BotaoLateral(GroupBox1, QStringLiteral("B_ExcluiIPI"), QStringLiteral("Exclui Variação IPI por CFOP"));
    ComBotoes(GroupBox1, grdVariacoes, {B_NovoIPI, B_ModificaIPI, B_ExcluiIPI});
    // This grid uses the popup menu the form already has, whose three items are given their IPI
    // actions at the end of this method. The customer grid gets a menu of its own, with no item
    // for changing.
    PopupMenu2->Attach(grdVariacoes);
    box->addWidget(GroupBox1, 2, 0, 1, 4);

    GroupBox3 = new QGroupBox(QStringLiteral("Clientes com Suspensão IPI"), GroupBox2);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    DBGrid1 = Grade(GroupBox3, QStringLiteral("DBGrid1"), DS_ClienteSuspensao,
                    {{"CODIGO_CLIENTE", QStringLiteral("Código"), 77, Qt::AlignCenter},
                     {"RAZAO_SOCIAL", QStringLiteral("Razão Social"), 421, Qt::AlignCenter}});
    b_NovoCliente = BotaoLateral(GroupBox3, QStringLiteral("b_NovoCliente"), QStringLiteral("Inclui Clientes com Suspensão IPI"));
    B_ExcluiCliente = BotaoLateral(GroupBox3, QStringLiteral("B_ExcluiCliente"), QStringLiteral("Exclui Clientes com Suspensão IPI"));
    b_NovoCliente->OnClick = [this](QObject* sender) { b_NovoClienteClick(sender); };
    B_ExcluiCliente->OnClick = [this](QObject* sender) { B_ExcluiClienteClick(sender); };
    ComBotoes(GroupBox3, DBGrid1, {b_NovoCliente, B_ExcluiCliente});
    ppmSuspensaoIpi = new ui::TPopupMenu(this, QStringLiteral("ppmSuspensaoIpi"));
    MenuItem1 = ppmSuspensaoIpi->Add(QStringLiteral("MenuItem1"), QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert));
    MenuItem3 = ppmSuspensaoIpi->Add(QStringLiteral("MenuItem3"), QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The menu items go through the buttons, so a right or a view-only mode that disables a button
    // also stops its menu item and shortcut. Calling the handler directly would bypass that.
    MenuItem1->OnClick = ClicaSeHabilitado(b_NovoCliente);
    MenuItem3->OnClick = ClicaSeHabilitado(B_ExcluiCliente);
    ppmSuspensaoIpi->Attach(DBGrid1);
    box->addWidget(GroupBox3, 3, 0, 1, 4);

    B_NovoIPI->OnClick = [this](QObject* sender) { B_NovoIPIClick(sender); };
    B_ModificaIPI->OnClick = [this](QObject* sender) { B_ModificaIPIClick(sender); };
    B_ExcluiIPI->OnClick = [this](QObject* sender) { B_ExcluiIPIClick(sender); };
    grdVariacoes->OnDblClick = [this](QObject* sender) { grdVariacoesDblClick(sender); };
    Adiciona1->OnClick = ClicaSeHabilitado(B_NovoIPI);
    Modifica1->OnClick = ClicaSeHabilitado(B_ModificaIPI);
    Exclui1->OnClick = ClicaSeHabilitado(B_ExcluiIPI);
}

// Fills the three remaining pages. FCP has a grid with its own query, whereas the IBGE and DIFAL
// controls edit fields of the classification itself through fonte_.
void TF_Classificacao_Fiscal_Detalhe::criaAbasFcpIbgeDifal()
{
    auto* fcp = new QVBoxLayout(TabSheet1);
    GroupBox7 = new QGroupBox(TabSheet1);
    GroupBox7->setObjectName(QStringLiteral("GroupBox7"));
    fcp->addWidget(GroupBox7);
    // The third column limits a rate: with FCP 2 and ICMS 18, the row is meant only for operations
    // taxed at 18% ICMS.
    dbgFundoCombatePobreza = Grade(GroupBox7, QStringLiteral("dbgFundoCombatePobreza"), DS_FundoCombatePobreza,
                                   {{"UF", QStringLiteral("Estado"), 64, Qt::AlignCenter},
                                    {"ALIQUOTA_FCP", QStringLiteral("% Alíquota"), 80, Qt::AlignCenter},
                                    {"ALIQUOTA_ICMS", QStringLiteral("Somente se Alíquota ICMS igual (%)"), 220, Qt::AlignCenter}});
    btnIncluirFundoCombatePobreza =
        BotaoLateral(GroupBox7, QStringLiteral("btnIncluirFundoCombatePobreza"), QStringLiteral("Inclui Variação Fundo de Combate a Pobreza"));
    btnAlteraFundoCombatePobreza =
        BotaoLateral(GroupBox7, QStringLiteral("btnAlteraFundoCombatePobreza"), QStringLiteral("Altera Variação Fundo de Combate a Pobreza"));
    btnExcluiFundoCombatePobreza =
        BotaoLateral(GroupBox7, QStringLiteral("btnExcluiFundoCombatePobreza"), QStringLiteral("Exclui Variação Fundo de Combate a Pobreza"));
    ComBotoes(GroupBox7, dbgFundoCombatePobreza, {btnIncluirFundoCombatePobreza, btnAlteraFundoCombatePobreza, btnExcluiFundoCombatePobreza});
    // The menu is derived from the buttons passed to it, so they must be created first and their
    // order is the order handed to the menu.
    ppmFundoCombatePobreza =
        MenuDeBotoes(this, QStringLiteral("ppmFundoCombatePobreza"), {btnIncluirFundoCombatePobreza, btnAlteraFundoCombatePobreza, btnExcluiFundoCombatePobreza});
    // Attached to the group as well as the grid, so the menu also opens from the area around the
    // rows.
    for (QWidget* control : std::initializer_list<QWidget*>{GroupBox7, dbgFundoCombatePobreza}) ppmFundoCombatePobreza->Attach(control);
    btnIncluirFundoCombatePobreza->OnClick = [this](QObject* sender) { btnIncluirFundoCombatePobrezaClick(sender); };
    btnAlteraFundoCombatePobreza->OnClick = [this](QObject* sender) { btnAlteraFundoCombatePobrezaClick(sender); };
    btnExcluiFundoCombatePobreza->OnClick = [this](QObject* sender) { btnExcluiFundoCombatePobrezaClick(sender); };

    auto* ibge = new QGridLayout(TSIBGE);
    ibge->addWidget(Rotulo(TSIBGE, QStringLiteral("Label_CodigoIBGE"), QStringLiteral("Código IBGE")), 0, 0);
    dbCodigoIBGE = Edicao(TSIBGE, QStringLiteral("dbCodigoIBGE"), fonte_, QStringLiteral("CODIGO_IBGE"));
    dbCodigoIBGE->setMaximumWidth(160);
    ibge->addWidget(dbCodigoIBGE, 0, 1, Qt::AlignLeft);
    ibge->addWidget(Rotulo(TSIBGE, QStringLiteral("Label_DescricaoIBGE"), QStringLiteral("Descrição IBGE")), 1, 0);
    dbDescricaoIBGE = Edicao(TSIBGE, QStringLiteral("dbDescricaoIBGE"), fonte_, QStringLiteral("DESCRICAO_IBGE"));
    dbDescricaoIBGE->SetUpperCase(true);
    ibge->addWidget(dbDescricaoIBGE, 1, 1);
    ibge->addWidget(Rotulo(TSIBGE, QStringLiteral("Label_UnidadeIBGE"), QStringLiteral("Unidade Medida IBGE")), 2, 0);
    dbMedUndIBGE = Edicao(TSIBGE, QStringLiteral("dbMedUndIBGE"), fonte_, QStringLiteral("UNIDADE_MEDIDA_IBGE"));
    dbMedUndIBGE->SetUpperCase(true);
    dbMedUndIBGE->setMaximumWidth(100);
    ibge->addWidget(dbMedUndIBGE, 2, 1, Qt::AlignLeft);
    ibge->setColumnStretch(1, 1);
    ibge->setRowStretch(3, 1);

    auto* difal = new QVBoxLayout(TbS_DIFAL);
    // Created before the check box but added to the layout after it: the order of addWidget
    // decides what is shown on top, and the check box controls whether this group can be used.
    RdG_FormaCalculoDifal = new ui::TDBRadioGroup(TbS_DIFAL, QStringLiteral("RdG_FormaCalculoDifal"), QStringLiteral("Forma Cálculo Difal"));
    RdG_FormaCalculoDifal->SetDataSource(fonte_);
    RdG_FormaCalculoDifal->SetDataField(QStringLiteral("FORMA_CALCULO_DIFAL"));
    // Captions pair with stored codes by position: the single base is saved as U and the double
    // base as D in FORMA_CALCULO_DIFAL.
    RdG_FormaCalculoDifal->SetItems({QStringLiteral("Base Única (Por Fora)"), QStringLiteral("Base Dupla (Por Dentro)")},
                                    {QStringLiteral("U"), QStringLiteral("D")}, 2);
    CkB_PossuiExcecaoDIFAL = new ui::TDBCheckBox(TbS_DIFAL, QStringLiteral("CkB_PossuiExcecaoDIFAL"),
                                                 QStringLiteral("Possui exceção para a regra de Cálculo do DIFAL"));
    CkB_PossuiExcecaoDIFAL->SetDataSource(fonte_);
    CkB_PossuiExcecaoDIFAL->SetDataField(QStringLiteral("POSSUI_EXCECAO_REGRA_DIFAL"));
    CkB_PossuiExcecaoDIFAL->OnClick = [this](QObject* sender) { CkB_PossuiExcecaoDIFALClick(sender); };
    difal->addWidget(CkB_PossuiExcecaoDIFAL);
    difal->addWidget(RdG_FormaCalculoDifal);
    auto* note = Rotulo(TbS_DIFAL, QStringLiteral("Label_ExcecaoDIFAL"),
                        QStringLiteral("* Marcar esse campo quando o NCM possuir exceção para regra de cálculo geral do DIFAL que fica no "
                                       "Cadastro de Fornecedor."));
    note->setWordWrap(true);
    difal->addWidget(note);
    difal->addStretch(1);
}

// ---------------------------------------------------------------------------------------------------
// Show and close

void TF_Classificacao_Fiscal_Detalhe::FormShow(QObject* Sender)
{
    // Runs on each showing, because the form is kept and reused for other classifications. The
    // first page and field are set before the base's own show, then come rights, data and the
    // state of the controls, in that order.
    FirstTabField = DBEdit2;
    pgcImpostos->setCurrentWidget(TSIpi);
    TF_DetailGrid2::FormShow(Sender);
    // This call sets the include and delete buttons to enabled or disabled outright, so a step
    // that disables them for another reason has to come after it, or its effect would be undone.
    aplicaDireitosNosDependentes();
    desabilitaCampos(QStringLiteral("T"));

    // The id travels as a double, which holds whole numbers exactly up to 2^53, far beyond what a
    // key needs here.
    const double id = fonte_->DataSet()->FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).AsFloat();
    // The queries are closed before the parameter is set, as a new value takes effect only when a
    // query is opened. One spelling of the parameter serves all six, although four of them write
    // it in lower case, so the lookup has to ignore case. A list added to this form must join this
    // loop, or it would keep showing the previous classification's rows.
    for (db::TQuery* q : {Q_IPI_CFOP, Q_ClienteSuspensao, Q_CFOP_PIS_COFINS, Q_CFOP_PIS_COFINS_FISICA, Q_ClientePisCofins, Q_FundoCombatePobreza}) {
        q->Close();
        q->ParamByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).SetAsFloat(id);
        q->Open();
    }
    // Kept out of the loop because this query has no parameter to set.
    Q_Utrib->Close();
    Q_Utrib->Open();

    // Each lookup below ends silently when its code is empty or unknown (having said so); the
    // steps after it still run, so that no control keeps the state the previous classification
    // left in it.
    auto passo = [](const std::function<void()>& step) {
        // Only db::EAbort is absorbed here. Another exception, such as a database error, still
        // leaves FormShow and skips the remaining steps.
        try {
            step();
        } catch (const db::EAbort&) {
        }
    };
    // Calls the exit handlers as if the user had just left the fields, so that descriptions and
    // rate controls reflect the codes that were loaded and not only those typed later.
    passo([&] { dbEdtSituacaoTribExit(Sender); });
    passo([&] { DBEdtSituacaoTribPISCOFINSExit(Sender); });
    passo([&] { DBEdtSituacaoTribPISCOFINSFisicaExit(Sender); });
    // Called directly since loading a record need not raise the check box's click event; without
    // it the group could keep the state of the classification shown before.
    habilitaFormaCalculoDifal(CkB_PossuiExcecaoDIFAL->isChecked());
    // In view-only mode the edit may be disabled, and a disabled widget cannot take the focus.
    if (DBEdit2->isEnabled()) DBEdit2->setFocus();
}

void TF_Classificacao_Fiscal_Detalhe::FormClose(QObject* Sender, ui::TCloseAction& Action)
{
    TF_DetailGrid2::FormClose(Sender, Action);
    // The base may turn the action into caNone, which means the form stays open. The lists must
    // then stay open too, or the user would return to empty grids.
    if (Action == ui::TCloseAction::caNone) return;
    for (db::TQuery* q : {Q_IPI_CFOP, Q_ClienteSuspensao, Q_CFOP_PIS_COFINS, Q_CFOP_PIS_COFINS_FISICA}) q->Close();
}

// Gives a dependent row a saved parent. In view-only mode, or when the classification is neither
// being inserted nor edited, there is nothing to save and it returns at once. Otherwise it saves
// and goes back to editing: a new classification leaves Insert through Grava and continues in
// Edit, so the user can go on typing. If Grava throws, the caller's next step does not run either,
// and no row is added to an unsaved classification.
void TF_Classificacao_Fiscal_Detalhe::gravaAntesDeDependente()
{
    if (SomenteVisualiza()) return;
    db::TQuery* classificacao = fonte_->DataSet();
    if (classificacao->State() != db::TDataSetState::Insert && classificacao->State() != db::TDataSetState::Edit) return;
    Grava();
    classificacao->Edit();
}

// Translates the user's rights into button states for the dependent lists. The buttons are set
// both ways, enabled as well as disabled, so nothing is left over from an earlier showing.
void TF_Classificacao_Fiscal_Detalhe::aplicaDireitosNosDependentes()
{
    // Changing a dependent row opens its editor, which shows it view-only to a user who may not update.
    for (ui::TSpeedButton* inclui : {B_NovoIPI, b_NovoCliente, BInserirPisCofinsCfop, btnIncluirCfopFisica, btnIncluiVariacaoCliente,
                                     btnIncluirFundoCombatePobreza})
        inclui->setEnabled(!NO_Insert);
    for (ui::TSpeedButton* exclui : {B_ExcluiIPI, B_ExcluiCliente, BExcluirPisCofinsCfop, btnExcluirCfopFisica, btnExcluiVariacaoCliente,
                                     btnExcluiFundoCombatePobreza})
        exclui->setEnabled(!NO_Delete);
}

// Deletes through the row's editor and decides what the user hears about a failure. It takes the
// base type, so an editor of another list by CFOP can be passed along with its dataset.
void TF_Classificacao_Fiscal_Detalhe::excluiVariacaoPorCfop(TF_DetailGrid2* editor, db::TQuery* dataset)
{
    try {
        // The db::EAbort handler has to stay ahead of the general one: if a refusal reached the
        // latter, the user would get a second message after the one already shown.
        editor->ExcluiRegistro(dataset);
    } catch (const db::EAbort&) {
        throw;   // a refusal that told the user why
    } catch (const std::exception&) {
        // The delete has been rolled back and the row is back in the grid.
        ui::MessageDlg(Traduzido(QStringLiteral("Problema ao excluir o registro"), QStringLiteral("Problema al borrar el registro"),
                                 QStringLiteral("Problem deleting the record")),
                       ui::mtError, ui::mbOK);
    }
}

// ---------------------------------------------------------------------------------------------------
// Header

void TF_Classificacao_Fiscal_Detalhe::DBEdit3KeyPress(QObject*, QChar& Key)
{
    // The key comes by reference, and replacing it with the null character discards it. Digits and
    // the point pass, so a code can be typed with its separators.
    if (!SoNumeroEPonto(Key)) Key = QChar();
}

void TF_Classificacao_Fiscal_Detalhe::DBEdit1KeyPress(QObject*, QChar& Key)
{
    // The same rule as for the NCM, applied to the CEST code.
    if (!SoNumeroEPonto(Key)) Key = QChar();
}

// Offers the CEST codes permitted for the classification's NCM. The first SELECT takes rows that
// must equal the NCM, with a null flag counting as 0; the second takes rows flagged 1, which hold
// only the beginning of one. For NCM 84713012, a flagged row of 8471 matches through LIKE '8471%',
// whereas an unflagged 8471 does not. Both sides pass through so_numero so that they are compared
// in the same form, and UNION drops rows found twice.
void TF_Classificacao_Fiscal_Detalhe::btnCestClick(QObject*)
{
    DBEdit1->setFocus();
    const QString ncm = fonte_->DataSet()->FieldByName(QStringLiteral("CODIGO_NCM")).AsString();
    const QString sql = QStringLiteral(
                            "select c.codigo_cest \"Código CEST\", substr(c.descricao, 1, 60) \"Descririção CEST\", cnp.codigo_ncm \"NCM\"\r\n"
                            "  from kelba_fis.cest c, kelba_fis.cest_ncm_permitido cnp\r\n"
                            " where c.id_cest = cnp.id_cest\r\n"
                            "   and nvl(cnp.ncm_iniciado_por, 0) = 0\r\n"
                            "   and kelba.so_numero(cnp.codigo_ncm) = kelba.so_numero(:codigo_ncm)\r\n"
                            "union\r\n"
                            "select substr(c.codigo_cest, 1, 9) codigo_cest, substr(c.descricao, 1, 60) descricao_cest, cnp.codigo_ncm\r\n"
                            "  from kelba_fis.cest c, kelba_fis.cest_ncm_permitido cnp\r\n"
                            " where c.id_cest = cnp.id_cest\r\n"
                            "   and kelba.so_numero(:codigo_ncm) like kelba.so_numero(cnp.codigo_ncm) || '%'\r\n"
                            "   and nvl(cnp.ncm_iniciado_por, 0) = 1");
    // The parameter appears in both halves of the statement but is supplied once, by name. Its
    // value is the NCM held by the dataset, not the text of the edit.
    const QVariant escolhido = F_PesquisaGlobal2->Open(sql, {{QStringLiteral("codigo_ncm"), ncm}}, 1, 2, 1, pgWordSearch);
    // A cancelled search leaves the code the user had.
    if (!escolhido.isNull()) Escreve(fonte_, QStringLiteral("CODIGO_CEST"), escolhido);
}

// ---------------------------------------------------------------------------------------------------
// IPI

void TF_Classificacao_Fiscal_Detalhe::b_situacaoIpiClick(QObject*)
{
    // The focus moves to the code field first, so the user is back there when the search closes,
    // whether or not something was chosen.
    dbEdtSituacaoTrib->setFocus();
    const QVariant escolhido = F_PesquisaGlobal2->Open(QStringLiteral("SELECT /*PRG #7424*/ S.CODIGO_SITUACAO_IPI \"Código\", S.DESCRICAO \"Descrição\"\r\n"
                                                                      "  FROM KELBA_FIS.SITUACAO_TRIBUTARIA_IPI S\r\n"
                                                                      " ORDER BY \"Código\""),
                                                       1, 2, 1, pgWordSearch);
    // A cancelled search stops here, before the field is written and before the exit handler could
    // report on a code the user did not touch.
    if (escolhido.isNull()) return;
    Escreve(fonte_, QStringLiteral("CODIGO_SITUACAO_IPI"), escolhido);
    // Writing the field does not make the edit lose the focus, so its exit handler is called by
    // hand to update the description, the type and the rate for the new code.
    dbEdtSituacaoTribExit(b_situacaoIpi);
}

// Works out what follows from the situation code, passing on the radio group and the rate controls
// it may affect. An empty or unknown code ends in db::EAbort, which is why FormShow wraps this
// call; elsewhere the abort goes on to the caller.
void TF_Classificacao_Fiscal_Detalhe::dbEdtSituacaoTribExit(QObject*)
{
    SituacaoIpi(fonte_, dbEdtSituacaoTrib, cxDBRadioGroup1, QStringLiteral("CODIGO_TIPO_TRIBUTACAO"), {DBNumEdit1, Label6, Label7},
                TributadoAliquotaZero);
}

// Applies the rate rule when the type changes. It is given the same controls and the same last
// argument as the exit handler above; keep the two alike, or the rate would behave differently
// depending on which field was changed.
void TF_Classificacao_Fiscal_Detalhe::cxDBRadioGroup1PropertiesChange(QObject*)
{
    RegraAliquotaIpi(fonte_, cxDBRadioGroup1, {DBNumEdit1, Label6, Label7}, TributadoAliquotaZero);
}

// Saves first, since the new variation carries the classification's id and needs that row in the
// database. If saving fails with an exception, the editor does not open.
void TF_Classificacao_Fiscal_Detalhe::B_NovoIPIClick(QObject*)
{
    gravaAntesDeDependente();
    F_Classificacao_Fiscal_Detalhe_IPI_CFOP->NovoRegistro(Q_IPI_CFOP);
}

// Also reached by a double click on the grid, through the button. In view-only mode the saving
// step returns at once, and the editor opens just to show the row.
void TF_Classificacao_Fiscal_Detalhe::B_ModificaIPIClick(QObject*)
{
    gravaAntesDeDependente();
    F_Classificacao_Fiscal_Detalhe_IPI_CFOP->AlteraRegistro(Q_IPI_CFOP);
}

// Needs no saving of the classification first: a variation that can be deleted already has its
// parent stored.
void TF_Classificacao_Fiscal_Detalhe::B_ExcluiIPIClick(QObject*) { excluiVariacaoPorCfop(F_Classificacao_Fiscal_Detalhe_IPI_CFOP, Q_IPI_CFOP); }

// Also in view-only mode, where the button is disabled: the variation then opens view-only.
void TF_Classificacao_Fiscal_Detalhe::grdVariacoesDblClick(QObject*) { B_ModificaIPI->Click(); }

// Adds a suspension without an editor: the search picks the customer and the row is written at
// once. The right is tested here as well as on the button, so the rule does not depend on the
// button's state alone.
void TF_Classificacao_Fiscal_Detalhe::b_NovoClienteClick(QObject*)
{
    if (NO_Insert) RecusaSemDireito(TDireito::Incluir);
    const double id = fonte_->DataSet()->FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).AsFloat();
    // NOT EXISTS leaves out customers already suspended for this classification, so the same one
    // cannot be picked twice from the list. Customers suspended only for other classifications are
    // still offered.
    const QVariant escolhido =
        F_PesquisaGlobal2->Open(QStringLiteral("SELECT /*PRG #7424*/ C.CODIGO_CLIENTE \"Código\", C.RAZAO_SOCIAL \"Razão Social\"\r\n"
                                               "  FROM KELBA_FIN.CLIENTE C\r\n"
                                               " WHERE NOT EXISTS (SELECT 1\r\n"
                                               "                     FROM KELBA_FIS.CLASSIFICACAO_FIS_SEM_IPI CF\r\n"
                                               "                    WHERE CF.CODIGO_CLIENTE = C.CODIGO_CLIENTE\r\n"
                                               "                      AND CF.ID_CLASSIFICACAO_FISCAL = :id_classificacao_fiscal)\r\n"
                                               " ORDER BY C.CODIGO_CLIENTE"),
                                {{QStringLiteral("id_classificacao_fiscal"), id}}, 1, 2, 1, pgWordSearch);
    if (escolhido.isNull()) return;
    // Saving waits until a customer has been chosen, so a cancelled search leaves the pending
    // classification as it was.
    gravaAntesDeDependente();
    // Append triggers Q_ClienteSuspensaoAfterInsert, which fills the key and the classification's
    // id; only the customer is left to set before posting. The three steps are passed as one piece
    // of work, and the last argument is null because nothing is to follow it.
    GravaNaHora(Q_ClienteSuspensao, [&] {
        Q_ClienteSuspensao->Append();
        Q_ClienteSuspensao->FieldByName(QStringLiteral("CODIGO_CLIENTE")).SetAsFloat(escolhido.toDouble());
        Q_ClienteSuspensao->Post();
    }, nullptr);
    // The appended row holds the customer's code but not the name, which comes from the join.
    // Reopening reads the list again with the names filled in, using the parameter still set by
    // FormShow.
    Q_ClienteSuspensao->Close();
    Q_ClienteSuspensao->Open();
}

// Takes the key from the sequence when the row is appended, not when it is saved. An Oracle
// sequence does not step back, so an abandoned insert just leaves a gap: if 501 is lost, a later
// row simply gets a higher number.
void TF_Classificacao_Fiscal_Detalhe::Q_ClienteSuspensaoAfterInsert(db::TQuery& DataSet)
{
    DataSet.FieldByName(QStringLiteral("id_classificacao_fis_sem_ipi")).SetAsFloat(ProximaSequencia(QStringLiteral("KELBA_FIS.SQ_CLASSIFICACAO_FIS_SEM_IPI")));
    DataSet.FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL"))
        .SetAsFloat(fonte_->DataSet()->FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).AsFloat());
}

// Checks in turn the right, whether there is a row, and the user's consent, and only then deletes.
// Anything but an explicit yes leaves the row alone.
void TF_Classificacao_Fiscal_Detalhe::B_ExcluiClienteClick(QObject*)
{
    if (NO_Delete) RecusaSemDireito(TDireito::Excluir);
    // Tested before the question, so the user is not asked to confirm the deletion of a row that
    // does not exist.
    if (Q_ClienteSuspensao->IsEmpty()) {
        ui::MessageDlg(Traduzido(QStringLiteral("Não há cliente com suspensão de IPI para excluir."),
                                 QStringLiteral("No hay cliente con suspensión de IPI para borrar."),
                                 QStringLiteral("There is no customer with IPI suspension to delete.")),
                       ui::mtInformation, ui::mbOK);
        return;
    }
    if (ui::MessageDlg(Traduzido(QStringLiteral("Deseja excluir registro?"), QStringLiteral("Desea borrar el registro?"),
                                 QStringLiteral("Do you delete record?")),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The second function tells whoever listens to OnCommit about the change. The event is
    // optional, so it is tested before the call.
    GravaNaHora(Q_ClienteSuspensao, [&] { Q_ClienteSuspensao->Delete(); }, [&] {
        if (OnCommit) OnCommit(true);
    });
}

// ---------------------------------------------------------------------------------------------------
// FCP

// Each acts only while its button is enabled: view-only mode disables them.
void TF_Classificacao_Fiscal_Detalhe::btnIncluirFundoCombatePobrezaClick(QObject*)
{
    if (!btnIncluirFundoCombatePobreza->isEnabled()) return;
    // The FCP row refers to the classification by id, so a new classification has to be stored
    // before the editor can add a rate to it.
    gravaAntesDeDependente();
    F_ClassificacaoFiscalDetalheFCP->NovoRegistro(Q_FundoCombatePobreza);
}

void TF_Classificacao_Fiscal_Detalhe::btnAlteraFundoCombatePobrezaClick(QObject*)
{
    if (!btnAlteraFundoCombatePobreza->isEnabled()) return;
    gravaAntesDeDependente();
    // The editor works on the current row of the same dataset the grid shows, so the row selected
    // in the grid is the one that opens.
    F_ClassificacaoFiscalDetalheFCP->AlteraRegistro(Q_FundoCombatePobreza);
}

void TF_Classificacao_Fiscal_Detalhe::btnExcluiFundoCombatePobrezaClick(QObject*)
{
    if (!btnExcluiFundoCombatePobreza->isEnabled()) return;
    gravaAntesDeDependente();
    // ExcluiRegistro needs a current row, so an empty list is answered with a message and the
    // method ends there.
    if (Q_FundoCombatePobreza->IsEmpty()) {
        ui::MessageDlg(Traduzido(QStringLiteral("Não há alíquota de FCP por estado para excluir."),
                                 QStringLiteral("No hay alícuota de FCP por estado para borrar."),
                                 QStringLiteral("There is no FCP rate by state to delete.")),
                       ui::mtInformation, ui::mbOK);
        return;
    }
    F_ClassificacaoFiscalDetalheFCP->ExcluiRegistro(Q_FundoCombatePobreza, true, 0);
}

// ---------------------------------------------------------------------------------------------------
// DIFAL

void TF_Classificacao_Fiscal_Detalhe::CkB_PossuiExcecaoDIFALClick(QObject*) { habilitaFormaCalculoDifal(CkB_PossuiExcecaoDIFAL->isChecked()); }

// Changes only whether the group can be used. A U or D chosen earlier stays in FORMA_CALCULO_DIFAL
// when the exception is unchecked. FormShow and the check box both come through here, so the rule
// is kept in one place.
void TF_Classificacao_Fiscal_Detalhe::habilitaFormaCalculoDifal(bool habilita) { RdG_FormaCalculoDifal->setEnabled(habilita); }

// Opens the change history of the current classification, found by its id. The code and the short
// description only form the title: 8471.30.12 and NOTEBOOK give "8471.30.12 - NOTEBOOK".
void TF_Classificacao_Fiscal_Detalhe::B_HistoricoClick(QObject*)
{
    db::TQuery& classificacao = *fonte_->DataSet();
    MostraHistoricoAlteracoes(this, classificacao.FieldByName(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).AsVariant(),
                              classificacao.FieldByName(QStringLiteral("CODIGO_CLASSIFICACAO")).AsString() + QStringLiteral(" - ") +
                                  classificacao.FieldByName(QStringLiteral("DESCRICAO_REDUZIDA")).AsString());
}
