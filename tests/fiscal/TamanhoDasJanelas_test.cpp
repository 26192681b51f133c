// Every window of the classification screens at its designed size, showing the longest texts the
// demo data holds, in each language: it fits a 1366×768 screen, keeps its size whatever it shows or
// is typed into, long texts end with an ellipsis and carry the full text as their tooltip, and the
// short values (codes, dates, rates) show whole. With ERP_SCREENSHOTS set to a folder, each window is
// saved there as a picture in each language.
#include "EditorFixture.h"
#include "FerramentaFixture.h"

#include "accounting/U_ProcessarContabilizacaoInconsistencia.h"

#include "fiscal/editor/U_ClassificacaoFiscalDetalheCliente.h"
#include "fiscal/editor/U_ClassificacaoFiscalDetalheFCP.h"
#include "fiscal/tools/U_ClassificacaoFiscalDetalheGeracaoFCP.h"
#include "fiscal/editor/U_ClassificacaoFiscalDetalhePISCOFINSCFOP.h"
#include "fiscal/editor/U_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica.h"
#include "fiscal/tools/U_Classificacao_Fiscal_Atualiza_NCM.h"
#include "fiscal/tools/U_Classificacao_Fiscal_CEST.h"
#include "fiscal/editor/U_Classificacao_Fiscal_Detalhe_IPI_CFOP.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_Erro.h"
#include "ui/controls/ElidedLabel.h"
#include "ui/grid/TcxGridDBTableView.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStyleOptionFrame>

namespace {

// The longest revenue nature of the public table, as the demo keeps it (300 characters).
const char* const kNaturezaLonga =
    "Partes,peças,ferramentais,componentes,insumos,fluidos hidráulicos,tintas,anticorrosivos,lubrificantes,equipamentos,"
    "serviços e matérias-primas a serem empregados na manutenção,conservação,modernização,reparo,revisão,conversão e "
    "industrialização das aeronaves,seus motores,partes,componentes,ferramenta";

// A window manager's title bar and borders around the client area, which the offscreen screen lacks.
constexpr QSize kMoldura(16, 39);
const QSize kTela(1366, 768);

class TamanhoDasJanelas : public Editor {
protected:
    TamanhoDasJanelas()
    {
        const QString longo = QString::fromUtf8(kNaturezaLonga);
        const QString nome = QStringLiteral("Cooperativa Agroindustrial dos Produtores Rurais do Vale do Rio São Francisco e Região Ltda");
        for (const QString& sql : {
                 QStringLiteral("insert into kelba_mat.estado (uf, nome) values ('RN', 'Rio Grande do Norte')"),
                 QStringLiteral("insert into kelba_mat.natureza_operacao values (5102, '%1', 'S')").arg(longo),
                 QStringLiteral("insert into kelba_fis.natureza_receita_pis_cofins values (12, '202', '%1', null, '06')").arg(longo),
                 QStringLiteral("insert into kelba_fis.observacao_pis_cofins values (2, '%1')").arg(longo),
                 QStringLiteral("update kelba_fis.situacao_tributaria_ipi set descricao = '%1' where codigo_situacao_ipi = '50'").arg(longo.left(200)),
                 QStringLiteral("update kelba_fis.situacao_tributaria_pis_cofins set descricao = '%1' where codigo_situacao_pis_cofins = '06'")
                     .arg(longo.left(100)),
                 QStringLiteral("insert into kelba_fin.cliente (codigo_cliente, razao_social) values (3, '%1')").arg(nome),
                 QStringLiteral("insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm,"
                                " codigo_cest, inicio_vigencia, fim_vigencia, codigo_situacao_ipi, codigo_tipo_tributacao, aliquota_ipi,"
                                " codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins, id_natureza_receita_pis_cofins, id_observacao_pis_cofins,"
                                " codigo_situacao_pc_fisica, aliquota_pis_fisica, aliquota_cofins_fisica, id_natureza_receita_pc_fisica,"
                                " id_observacao_pc_fisica, descricao_ibge, unidade_medida_ibge, codigo_ibge)"
                                " values (2, '%1', 2, '0101.21.00', '01.001.00', to_date('01/01/2017', 'dd/mm/yyyy'),"
                                " to_date('31/12/2035', 'dd/mm/yyyy'), '50', 1, 15, '06', 0, 0, 12, 2, '06', 0, 0, 12, 2, '%2', 'UN', '1234567')")
                     .arg(longo + QStringLiteral(" ") + longo, longo.left(200).toUpper()),
                 QStringLiteral("insert into kelba_fis.classificacao_fiscal_cfop values (1, 2, 5102, 1, 10, '%1', '50')").arg(longo),
                 QStringLiteral("insert into kelba_fis.classificacao_fiscal_pc values (1, 2, 5102, '06', 0, 0, 12, 2)"),
                 QStringLiteral("insert into kelba_fis.classificacao_fiscal_pc_fisica values (1, 2, 5102, '06', 0, 0, 12, 2)"),
                 QStringLiteral("insert into kelba_fis.classificacao_fiscal_cliente values (1, 2, 3, '06', 0, 0, 12, 2)"),
                 QStringLiteral("insert into kelba_fis.classificacao_fis_sem_ipi values (1, 3, 2)"),
                 QStringLiteral("insert into kelba_fis.classificacao_fiscal_fcp values (1, 2, 'RN', 2, 18)")})
            exec(sql);
        // The screens again, now with their translators.
        lista.reset();
        DataModule_Library = &module;
        lista = std::make_unique<TF_Classificacao_Fiscal>(nullptr);
        // The editor and the FCP generation are built at first use: here, while the module is there,
        // so that they get their translators.
        editor = lista->F_Classificacao_Fiscal_Detalhe;
        lista->F_ClassificacaoFiscalDetalheGeracaoFCP->EnsureBuilt();
        DataModule_Library = nullptr;
    }
    ~TamanhoDasJanelas() override { lista.reset(); }   // before the translators' dispatcher goes

    // The window as the user sees it now, on every page of its tabs: the size it was designed with,
    // within the screen, nothing outside it, whole short values and long texts that say all in
    // their tooltips. `momento` tells the failure where the window was.
    void confere(QWidget* janela, QSize desenho, const QString& momento)
    {
        SCOPED_TRACE(QStringLiteral("%1 %2 (%3)").arg(janela->objectName(), momento, idioma).toStdString());
        settle();
        for (QTabWidget* abas : janela->findChildren<QTabWidget*>()) {
            if (!visivelSeMostrada(abas, janela)) continue;
            const int atual = abas->currentIndex();
            for (int i = 0; i < abas->count(); ++i) {
                mostra(abas, janela);
                abas->setCurrentIndex(i);
                settle();
                confereVista(janela, desenho, momento + QLatin1Char('_') + abas->objectName() + QString::number(i));
            }
            mostra(abas, janela);
            abas->setCurrentIndex(atual);
        }
        settle();
        confereVista(janela, desenho, momento);
    }

    // `vista` names the picture saved of it.
    void confereVista(QWidget* janela, QSize desenho, const QString& vista)
    {
        SCOPED_TRACE(vista.toStdString());
        const QPixmap imagem = janela->grab();   // paints every control, as the screen would
        if (!pasta.isEmpty()) imagem.save(QStringLiteral("%1/%2_%3_%4.png").arg(pasta, janela->objectName(), vista, idioma));
        EXPECT_EQ(janela->size(), desenho);
        const QSize moldura = janela->frameGeometry().size() == janela->size() ? janela->size() + kMoldura : janela->frameGeometry().size();
        EXPECT_LE(moldura.width(), kTela.width());
        EXPECT_LE(moldura.height(), kTela.height());
        for (QWidget* controle : janela->findChildren<QWidget*>()) {
            if (!controle->isVisibleTo(janela) || controle->isWindow()) continue;
            const QString nome = controle->objectName().isEmpty() ? QString::fromLatin1(controle->metaObject()->className()) : controle->objectName();
            const QRect onde(controle->mapTo(janela, QPoint(0, 0)), controle->size());
            EXPECT_TRUE(janela->rect().contains(onde)) << nome.toStdString() << " at " << onde.x() << "," << onde.y() << " " << onde.width()
                                                       << "x" << onde.height();
            if (auto* rotulo = qobject_cast<ui::ElidedLabel*>(controle); rotulo && rotulo->IsElided()) {
                EXPECT_EQ(rotulo->toolTip(), rotulo->text()) << nome.toStdString();
            }
            if (auto* edicao = qobject_cast<QLineEdit*>(controle); edicao && edicao->text().size() <= 12) {
                EXPECT_GE(larguraDoTexto(edicao), edicao->fontMetrics().horizontalAdvance(edicao->text()))
                    << nome.toStdString() << " shows \"" << edicao->text().toStdString() << "\" in " << edicao->width() << " pixels";
            }
        }
    }

    // The room an edit has for its text: inside its frame and margins.
    static int larguraDoTexto(QLineEdit* edicao)
    {
        QStyleOptionFrame opcao;
        opcao.initFrom(edicao);
        opcao.lineWidth = edicao->hasFrame() ? edicao->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, edicao) : 0;
        const QRect conteudo = edicao->style()->subElementRect(QStyle::SE_LineEditContents, &opcao, edicao);
        const QMargins margens = edicao->textMargins();
        return conteudo.width() - margens.left() - margens.right() - 4;   // QLineEdit keeps 2 pixels on each side
    }

    // The pages of tabs around `controle` made current, so that it shows.
    static void mostra(QWidget* controle, QWidget* janela)
    {
        for (QWidget* w = controle; w && w != janela; w = w->parentWidget())
            if (auto* pilha = qobject_cast<QStackedWidget*>(w->parentWidget()))
                if (auto* abas = qobject_cast<QTabWidget*>(pilha->parentWidget())) abas->setCurrentWidget(w);
    }
    static bool visivelSeMostrada(QWidget* controle, QWidget* janela)
    {
        for (QWidget* w = controle; w && w != janela; w = w->parentWidget())
            if (w->isHidden() && !qobject_cast<QStackedWidget*>(w->parentWidget())) return false;
        return true;
    }

    TDataModule_Library module{nullptr};
    QString idioma;
    const QString pasta = qEnvironmentVariable("ERP_SCREENSHOTS");
};

const struct {
    int numero;
    const char* nome;
} kIdiomas[] = {{1, "pt"}, {2, "es"}, {3, "en"}};

TEST_F(TamanhoDasJanelas, TheEditorAndItsSubEditorsKeepTheirSizeWithTheLongestTexts)
{
    for (const auto& l : kIdiomas) {
        idioma = QString::fromLatin1(l.nome);
        module.siLangDispatcher_Main->SetActiveLanguage(l.numero);
        show();
        confere(lista.get(), QSize(882, 411), "lista");
        locate(2);
        inEditor([&] { lista->B_Altera->click(); }, {[&] {
            EXPECT_EQ(editor->DBTDescNatuReceNT->text(), QString::fromUtf8(kNaturezaLonga));
            confere(editor, QSize(855, 615), "classificacao2");
            const struct {
                ui::TForm* janela;
                ui::TSpeedButton* botao;
                QSize desenho;
            } subs[] = {
                {editor->F_Classificacao_Fiscal_Detalhe_IPI_CFOP, editor->B_ModificaIPI, QSize(535, 300)},
                {editor->F_ClassificacaoFiscalDetalhePISCOFINSCFOP, editor->BEditPisCofinsCfop, QSize(600, 260)},
                {editor->F_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica, editor->btnAlteraCfopFisica, QSize(600, 260)},
                {editor->F_ClassificacaoFiscalDetalheCliente, editor->btnAlteraVariacaoCliente, QSize(525, 347)},
                {editor->F_ClassificacaoFiscalDetalheFCP, editor->btnAlteraFundoCombatePobreza, QSize(525, 347)},
            };
            for (const auto& s : subs) {
                mostra(s.botao, editor);
                settle();
                inModal(s.janela, [&] { click(s.botao); }, {[&] { confere(s.janela, s.desenho, "variacao"); }});
            }
            // The revenue natures' search lists the longest one.
            mostra(editor->B_NatuReceNT, editor);
            settle();
            inModal(F_PesquisaGlobal2, [&] { click(editor->B_NatuReceNT); }, {[&] { confere(F_PesquisaGlobal2, QSize(560, 380), "pesquisa"); }});
            confere(editor, QSize(855, 615), "depois");
        }});
        EXPECT_EQ(errors, QStringList());
    }
}

// Typing a range whose classifications have the longest descriptions, and a state, into the FCP
// generation: the window stays as designed and the codes stay whole.
TEST_F(TamanhoDasJanelas, TheFcpGenerationKeepsItsSizeWhileTyping)
{
    TF_ClassificacaoFiscalDetalheGeracaoFCP* geracao = lista->F_ClassificacaoFiscalDetalheGeracaoFCP;
    for (const auto& l : kIdiomas) {
        idioma = QString::fromLatin1(l.nome);
        module.siLangDispatcher_Main->SetActiveLanguage(l.numero);
        show();
        inModal(geracao, [&] { lista->B_FundoCombatePobreza->click(); }, {[&] {
            confere(geracao, QSize(525, 347), "vazia");
            const auto lugares = [&] {
                QStringList onde;
                for (QWidget* w : std::initializer_list<QWidget*>{geracao->dbeClassificacaoIni, geracao->B_ClassificacaoIni, geracao->lb_ClassificacaoIni,
                                                                 geracao->dbeClassificacaoFim, geracao->dbdtUF, geracao->lb_NomeEstado,
                                                                 geracao->dbeAliquotaFCP, geracao->dbeAliquotaICMS})
                    onde << QStringLiteral("%1 %2,%3 %4x%5").arg(w->objectName()).arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
                return onde;
            };
            const QStringList antes = lugares();
            type(geracao->dbeClassificacaoIni, "2");
            leaveTo(geracao->dbeClassificacaoFim);
            type(geracao->dbeClassificacaoFim, "200");
            leaveTo(geracao->dbdtUF);
            type(geracao->dbdtUF, "rn");
            leaveTo(geracao->dbeAliquotaFCP);
            type(geracao->dbeAliquotaFCP, "2,5");
            leaveTo(geracao->dbeAliquotaICMS);
            EXPECT_TRUE(geracao->lb_ClassificacaoIni->text().startsWith(QString::fromUtf8(kNaturezaLonga).left(20).toUpper()));
            EXPECT_EQ(geracao->lb_NomeEstado->text(), "Rio Grande do Norte");
            confere(geracao, QSize(525, 347), "digitada");
            EXPECT_EQ(lugares(), antes);   // nothing moved under the pointer
            click(geracao->B_Sair);
        }});
        EXPECT_EQ(errors, QStringList());
    }
}

// The CEST correction listing a classification whose permitted CEST has a long description.
TEST_F(TamanhoDasJanelas, TheCestCorrectionKeepsItsSize)
{
    exec(QStringLiteral("insert into kelba_fis.cest values (4, '0100300', '%1', null)").arg(QString::fromUtf8(kNaturezaLonga).left(200)));
    exec("insert into kelba_fis.cest_ncm_permitido values (4, '0101.21.00', 0)");
    exec("update kelba_fis.classificacao_fiscal set codigo_cest = '0900900' where id_classificacao_fiscal = 2");
    for (const auto& l : kIdiomas) {
        idioma = QString::fromLatin1(l.nome);
        module.siLangDispatcher_Main->SetActiveLanguage(l.numero);
        DataModule_Library = &module;
        TF_Classificacao_Fiscal_CEST tela(nullptr);
        DataModule_Library = nullptr;
        tela.Show();
        settle();
        EXPECT_GT(tela.grdCEST->model()->rowCount(), 0);
        confere(&tela, QSize(900, 520), "divergentes");
        tela.hide();
    }
}

// The NCM update lists codes to include and materials whose classification expired, all with long
// descriptions. Showing it runs the synchronisation: with no service address it only warns.
TEST_F(TamanhoDasJanelas, TheNcmUpdateKeepsItsSizeOnBothTabs)
{
    const QString longo = QString::fromUtf8(kNaturezaLonga).left(250);
    exec(QStringLiteral("insert into kelba_fis.ncm_ws values ('22029900', '2202.99.00', '%1', '2022-04-01 00:00:00', null,"
                        " '01', 1.65, 7.6, '2025-01-10 08:00:00')")
             .arg(longo));
    exec(QStringLiteral("insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm, fim_vigencia)"
                        " values (904, '%1', 400, '2202.10.00', '2020-06-30 00:00:00')")
             .arg(longo));
    exec(QStringLiteral("insert into kelba_mat.material (codigo_material, nome, id_classificacao_fiscal) values ('M2', '%1', 904)").arg(longo.left(200)));
    for (const auto& l : kIdiomas) {
        idioma = QString::fromLatin1(l.nome);
        module.siLangDispatcher_Main->SetActiveLanguage(l.numero);
        show();
        DataModule_Library = &module;
        bool vista = false;
        NaFerramenta<TF_Classificacao_Fiscal_Atualiza_NCM>(
            *lista, *lista->btnNCM, [](TF_Classificacao_Fiscal_Atualiza_NCM& tela) { return tela.Q_NCM_Expirado->Active(); },
            [&](TF_Classificacao_Fiscal_Atualiza_NCM& tela) {
                vista = true;
                EXPECT_GT(tela.grdNCMDivergente->model()->rowCount(), 0);
                EXPECT_GT(tela.grdNCMExpirado->model()->rowCount(), 0);
                confere(&tela, QSize(1000, 560), "ncm");
            },
            [&](TF_Classificacao_Fiscal_Atualiza_NCM&) { dialogs.Answer(ui::mrYes); });
        DataModule_Library = nullptr;
        EXPECT_TRUE(vista);
    }
}

// The accounting inconsistencies with an error text far longer than its column, and the error
// window with a database message of many lines.
TEST_F(TamanhoDasJanelas, TheAccountingAndErrorWindowsKeepTheirSize)
{
    const QString longo = QString::fromUtf8(kNaturezaLonga);
    exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (1, 'Haras Boa Vista')");
    exec("BEGIN kelba.pkg_kelba.set_empresa(1); END;");
    exec(QStringLiteral("insert into kelba_fis.inconsistencia_contabilizacao values (1, '2025-01-10 08:00:00', 123456789, 'NF-e', '000123456/001', '%1')")
             .arg(longo + longo));
    for (const auto& l : kIdiomas) {
        idioma = QString::fromLatin1(l.nome);
        module.siLangDispatcher_Main->SetActiveLanguage(l.numero);
        DataModule_Library = &module;
        TF_ProcessarContabilizacaoInconsistencia inconsistencias(nullptr);
        TF_Erro erro(nullptr);
        DataModule_Library = nullptr;
        inconsistencias.Show();
        settle();
        EXPECT_EQ(inconsistencias.cxGrid1DBTableView1->model()->rowCount(), 1);
        confere(&inconsistencias, QSize(760, 420), "inconsistencias");
        inconsistencias.hide();

        inModal(&erro, [&] { erro.Translate(nullptr, std::runtime_error((longo + QStringLiteral("\n")).repeated(6).toStdString())); },
                {[&] {
                    EXPECT_FALSE(erro.Memo1->toPlainText().isEmpty());
                    confere(&erro, QSize(479, 208), "erro");
                }});
    }
}

}  // namespace
