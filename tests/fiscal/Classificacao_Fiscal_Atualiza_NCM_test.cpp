// The NCM update opened from the list's NCM button, with no fiscal service configured (the
// synchronisation only warns): NCM codes to include and validity dates to update, expired
// materials and products moved to a replacement classification, marks, checks and messages.
#include "EditorFixture.h"
#include "FalhaSimulada.h"
#include "FerramentaFixture.h"
#include "ServicoRoteirizado.h"

#include "fiscal/tools/ColunasEditaveis.h"
#include "fiscal/tools/U_Classificacao_Fiscal_Atualiza_NCM.h"
#include "forms/ListStatusLine.h"
#include "host/U_Datamodule_Library.h"
#include "search/C_PesquisaGlobal5.h"
#include "ui/grid/TcxGridDBTableView.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>

#include <deque>
#include <QTabWidget>

namespace {

using Tela = TF_Classificacao_Fiscal_Atualiza_NCM;

const QString kSemEndereco = "É necessário parametrizar a URL Base no Config.";
const QString kAindaRestam = "Ainda existem registros pra serem corrigidos! Deseja sair mesmo assim?";

class AtualizacaoNCM : public Editor {
protected:
    AtualizacaoNCM()
    {
        for (const char* sql : {
                 // 901 (0101.21.00, code 100) starts earlier than the copy says; 902 (09011100) has
                 // no end while the copy's ended; 903 holds 0101.90.00 formatted only, as the copy.
                 "update kelba_fis.classificacao_fiscal set inicio_vigencia = '2020-01-01 00:00:00' where id_classificacao_fiscal = 901",
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm, inicio_vigencia)"
                 " values (903, 'Outros equinos', 300, '0101.90.00', '2022-04-01 00:00:00')",
                 // Expired, used by materials and products; and a replacement ending in the future.
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm, fim_vigencia)"
                 " values (904, 'Refrigerantes antigos', 400, '2202.10.00', '2020-06-30 00:00:00')",
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm, fim_vigencia)"
                 " values (905, 'Bebidas até 2035', 500, '2202.99.00', '2035-12-31 00:00:00')",
                 "insert into kelba_fis.ncm_ws values ('01012100', '0101.21.00', 'Reprodutores de raça pura', '2022-04-01 00:00:00', null,"
                 " '01', 1.65, 7.6, '2025-01-10 08:00:00')",
                 "insert into kelba_fis.ncm_ws values ('09011100', '0901.11.00', 'Café não torrado', '2022-04-01 00:00:00', '2024-12-31 00:00:00',"
                 " '01', 1.65, 7.6, '2025-01-10 08:00:00')",
                 "insert into kelba_fis.ncm_ws values ('01013000', '0101.30.00', 'Asininos', '2022-04-01 00:00:00', null,"
                 " '06', 0, 0, '2025-01-10 08:00:00')",
                 "insert into kelba_fis.ncm_ws values ('01019000', '0101.90.00', 'Outros', '2022-04-01 00:00:00', null,"
                 " '01', 1.65, 7.6, '2025-01-10 08:00:00')",
                 "insert into kelba_fis.ncm_ws values ('02011000', '0201.10.00', 'Carcaças', '2010-01-01 00:00:00', '2020-01-01 00:00:00',"
                 " '01', 1.65, 7.6, '2025-01-10 08:00:00')",
                 "insert into kelba_mat.material (codigo_material, nome, id_classificacao_fiscal) values ('M2', 'Xarope', 904)",
                 "insert into kelba_mat.material (codigo_material, nome, tipo_servico, id_classificacao_fiscal) values ('M4', 'Envase', 1, 904)",
                 "insert into kelba_mat.material (codigo_material, nome, id_classificacao_fiscal) values ('M3', 'Refrigerante', 902)",
                 "insert into kelba_ven.produto (codigo_produto, codigo_material, descricao, principal, id_classificacao_fiscal)"
                 " values ('P3', 'M3', 'Refrigerante lata', 1, 904)"})
            exec(sql);
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5(nullptr, ui::TBuild::OnFirstUse);   // as the library makes it
    }
    ~AtualizacaoNCM() override
    {
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
    }

    // Opens the screen and runs the steps once its lists are loaded (or `ready` says so); leaving
    // it, a question about rows left is answered yes.
    void naTela(const std::function<void(Tela&)>& steps, std::function<bool(Tela&)> ready = {})
    {
        show();
        if (!ready) ready = [](Tela& tela) { return tela.Q_NCM_Expirado->Active(); };
        NaFerramenta<Tela>(*lista, *lista->btnNCM, ready, steps, [this](Tela& tela) {
            if (!tela.Q_NCM_Divergente->IsEmpty() || !tela.Q_NCM_Expirado->IsEmpty()) dialogs.Answer(ui::mrYes);
        });
        EXPECT_EQ(dialogs.pendingAnswers(), 0u);
    }

    // Opens the screen and, once its lists are loaded, runs each step in a turn of its own of the
    // screen's modal loop, so that a close one step asks for is settled before the next runs. Steps
    // left when the screen closes are dropped; a screen left open after the last step is closed.
    void passoAPasso(std::vector<std::function<void(Tela&)>> passos)
    {
        show();
        struct Estado {
            std::deque<std::function<void(Tela&)>> fila;
            bool fim = false;
            bool fechando = false;
        };
        auto estado = std::make_shared<Estado>(Estado{{passos.begin(), passos.end()}, false, false});
        auto tique = std::make_shared<std::function<void()>>();
        *tique = [this, estado, fraca = std::weak_ptr<std::function<void()>>(tique)] {
            if (estado->fim) return;
            Tela* tela = lista->findChild<Tela*>();
            if (tela && tela->isVisible() && tela->Q_NCM_Expirado->Active()) {
                QApplication::setActiveWindow(tela);
                if (estado->fila.empty()) {
                    if (!estado->fechando) dialogs.Answer(ui::mrYes);
                    estado->fechando = true;
                    tela->SetModalResult(ui::mrCancel);
                } else {
                    std::function<void(Tela&)> passo = std::move(estado->fila.front());
                    estado->fila.pop_front();
                    passo(*tela);
                }
            }
            if (auto proximo = fraca.lock()) QTimer::singleShot(5, [proximo] { (*proximo)(); });
        };
        QTimer::singleShot(0, [tique] { (*tique)(); });
        lista->btnNCM->click();
        estado->fim = true;
    }

    // The rows of a grid, each as the values of the given columns joined by blanks.
    static QStringList linhas(ui::TDBGrid* grid, std::initializer_list<int> columns)
    {
        QStringList rows;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            QStringList values;
            for (int column : columns) values << grid->model()->index(row, column).data().toString();
            rows << values.join(' ');
        }
        return rows;
    }
    static void clicaMarca(ui::TDBGrid* grid, int row, int column)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, column)).center());
        settle();
    }
    static void clicaReticencias(Tela& tela, int row)
    {
        const QRect botao = ColunasEditaveis::ColunaReticencias::Botao(tela.grdNCMExpirado->visualRect(tela.grdNCMExpirado->model()->index(row, 5)));
        QTest::mouseClick(tela.grdNCMExpirado->viewport(), Qt::LeftButton, {}, botao.center());
        settle();
    }
    static void digitaSugerida(Tela& tela, int row, const QString& text)
    {
        QApplication::setActiveWindow(&tela);   // back from a dialog
        tela.grdNCMExpirado->setCurrentIndex(tela.grdNCMExpirado->model()->index(row, 5));
        tela.grdNCMExpirado->setFocus();
        settle();
        QTest::keyClick(tela.grdNCMExpirado, text[0].toLatin1());
        settle();
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    }
    static void expirados(Tela& tela)
    {
        tela.pgnAtualizaNCM->setCurrentWidget(tela.tbsNCMExpirado);
        settle();
    }
    QString classificacaoDe(const char* tabela, const char* chave, const char* codigo)
    {
        return scalar(QString("select id_classificacao_fiscal from %1 where %2 = '%3'").arg(tabela, chave, codigo));
    }
};

TEST_F(AtualizacaoNCM, WithoutAServiceAddressItWarnsAndListsWhatDiverges)
{
    QStringList divergentes, expirados;
    bool aplicar = false, primeiraAba = false;
    naTela([&](Tela& tela) {
        primeiraAba = tela.pgnAtualizaNCM->currentWidget() == tela.tbsNCMDivergente;
        aplicar = tela.btnAtualizar->isEnabled();
        divergentes = linhas(tela.grdNCMDivergente, {0, 3, 5, 6, 7});
        expirados = linhas(tela.grdNCMExpirado, {0, 2, 3, 5, 8});
    });
    EXPECT_TRUE(primeiraAba);
    EXPECT_TRUE(aplicar);
    // 0101.90.00 is held formatted only and 0201.10.00 has ended: neither is to be included.
    EXPECT_EQ(divergentes, QStringList({"901 0101.21.00  Atualizar 0", " 0101.30.00  Incluir 0", "902 0901.11.00 31/12/2024 Atualizar 0"}));
    EXPECT_EQ(expirados, QStringList({"M2 Material 2202.10.00  0", "M4 Serviço 2202.10.00  0", "P3 Produto 2202.10.00  0"}));
    EXPECT_EQ(dialogs.texts(), QStringList({kSemEndereco, kAindaRestam}));
    EXPECT_EQ(dialogs.shown()[0].type, ui::mtWarning);
    EXPECT_EQ(errors, QStringList());
    EXPECT_TRUE(lista->findChildren<Tela*>().isEmpty());   // released on close
}

// Under each grid the number of its rows; typing on a grid goes to the first row whose ordered
// column (the NCM, the code) begins with the text, whatever column the user stands on.
TEST_F(AtualizacaoNCM, TheStatusLinesCountAndTypingFindsTheOrderedColumn)
{
    QString contagemDivergentes, contagemExpirados, ncmAchado, codigoAchado;
    int setaDivergentes = -1, setaExpirados = -1;
    const int intervalo = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(60000);   // however slow the machine, these keys follow quickly
    naTela([&](Tela& tela) {
        settle();
        contagemDivergentes = tela.StatusLineDivergente->Contagem->text();
        setaDivergentes = tela.grdNCMDivergente->SortColumn();
        tela.grdNCMDivergente->setCurrentIndex(tela.grdNCMDivergente->model()->index(0, 0));
        tela.grdNCMDivergente->setFocus();
        QTest::keyClicks(tela.grdNCMDivergente, "0901");
        ncmAchado = tela.Q_NCM_Divergente->FieldByName("NCM_FORMATADO").AsString();
        expirados(tela);
        contagemExpirados = tela.StatusLineExpirado->Contagem->text();
        setaExpirados = tela.grdNCMExpirado->SortColumn();
        tela.grdNCMExpirado->setCurrentIndex(tela.grdNCMExpirado->model()->index(0, 2));
        tela.grdNCMExpirado->setFocus();
        QTest::keyClicks(tela.grdNCMExpirado, "m4");
        codigoAchado = tela.Q_NCM_Expirado->FieldByName("CODIGO").AsString();
    });
    QApplication::setKeyboardInputInterval(intervalo);
    EXPECT_EQ(contagemDivergentes, "3 registros");
    EXPECT_EQ(setaDivergentes, 3);
    EXPECT_EQ(ncmAchado, "0901.11.00");
    EXPECT_EQ(contagemExpirados, "3 registros");
    EXPECT_EQ(setaExpirados, 0);
    EXPECT_EQ(codigoAchado, "M4");
    EXPECT_EQ(errors, QStringList());
}

// Including takes the proposed code after the highest one and stores the NCM formatted when the
// classifications in force are so, else as digits; updating takes the copy's dates.
TEST_F(AtualizacaoNCM, IncludesAndUpdatesTheMarkedCodes)
{
    struct Case {
        const char* name;
        bool formatados;
        QString ncmIncluido;
    };
    const Case cases[] = {{"formatted", true, "0101.30.00"}, {"digits", false, "01013000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.formatados) {
            exec("delete from kelba_fis.classificacao_fiscal where descricao = 'Asininos'");
            exec("update kelba_fis.classificacao_fiscal set codigo_ncm = '01012100' where id_classificacao_fiscal = 901");
            exec("update kelba_fis.classificacao_fiscal set fim_vigencia = '2030-01-01 00:00:00' where id_classificacao_fiscal = 903");
        }
        const size_t before = dialogs.shown().size();
        bool abaExpirados = false;
        QStringList divergentesDepois;
        naTela([&](Tela& tela) {
            click(tela.b_SelecionarTodosEtqOV);
            dialogs.Answer(ui::mrYes);
            click(tela.btnAtualizar);
            abaExpirados = tela.pgnAtualizaNCM->currentWidget() == tela.tbsNCMExpirado;
            divergentesDepois = linhas(tela.grdNCMDivergente, {3, 6});
        });
        // The highest code is 500.
        EXPECT_EQ(row("select codigo_classificacao, codigo_ncm, codigo_situacao_pc_fisica, aliquota_pis_fisica, inicio_vigencia, fim_vigencia"
                      "  from kelba_fis.classificacao_fiscal where descricao = 'Asininos'"),
                  "502|" + c.ncmIncluido + "|06|0|01/04/2022|");
        EXPECT_EQ(row("select inicio_vigencia from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 901"), "01/04/2022");
        EXPECT_EQ(row("select fim_vigencia from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 902"), "31/12/2024");
        EXPECT_TRUE(abaExpirados);
        EXPECT_EQ(divergentesDepois, QStringList());
        const QStringList shown = newDialogs(before);
        ASSERT_GE(shown.size(), 3);
        EXPECT_EQ(shown[1], "Deseja aplicar a correção do NCM no Cadastro de Classificação Fiscal para todos os Códigos selecionados?");
        EXPECT_EQ(shown[2], "Processo de atualização concluído com sucesso!");
    }
    EXPECT_EQ(errors, QStringList());
}

// Where the installation keeps keys and codes equal, a new classification's code is its key.
TEST_F(AtualizacaoNCM, WhereKeysEqualCodesTheNewCodeIsItsKey)
{
    exec("update kelba_fis.classificacao_fiscal set codigo_classificacao = 903 where id_classificacao_fiscal = 903");
    naTela([&](Tela& tela) {
        clicaMarca(tela.grdNCMDivergente, 1, 7);
        dialogs.Answer(ui::mrYes);
        click(tela.btnAtualizar);
    });
    EXPECT_EQ(row("select count(*), max(case when codigo_classificacao = id_classificacao_fiscal then 1 else 0 end)"
                  "  from kelba_fis.classificacao_fiscal where descricao = 'Asininos'"),
              "1|1");
    EXPECT_EQ(errors, QStringList());
}

TEST_F(AtualizacaoNCM, ApplyingWithNothingMarkedOrAnsweringNoChangesNothing)
{
    QStringList marcas;
    naTela([&](Tela& tela) {
        click(tela.btnAtualizar);
        clicaMarca(tela.grdNCMDivergente, 1, 7);
        dialogs.Answer(ui::mrNo);
        click(tela.btnAtualizar);
        marcas = linhas(tela.grdNCMDivergente, {7});
    });
    EXPECT_EQ(marcas, QStringList({"0", "0", "0"}));   // the lists were loaded again
    EXPECT_EQ(dialogs.texts().mid(1, 2),
              QStringList({"Nenhum Registro Selecionado para fazer a Correção!",
                           "Deseja aplicar a correção do NCM no Cadastro de Classificação Fiscal para todos os Códigos selecionados?"}));
    EXPECT_EQ(dialogs.shown()[1].type, ui::mtWarning);
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal"), "5");
    EXPECT_EQ(row("select inicio_vigencia from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 901"), "01/01/2020");
}

// Replacements picked in the search or typed; an expired one is refused and the row keeps what it
// had; a marked row without a replacement is left alone; a product row moves both
// the product and its material.
TEST_F(AtualizacaoNCM, ExpiredRowsMoveToTheirReplacementClassification)
{
    QStringList sugeridos, oferecidos;
    naTela([&](Tela& tela) {
        expirados(tela);
        inModal(F_PesquisaGlobal5, [&] { clicaReticencias(tela, 2); }, {[&] {
            for (F_PesquisaGlobal5->Query->First(); !F_PesquisaGlobal5->Query->Eof(); F_PesquisaGlobal5->Query->Next())
                oferecidos << F_PesquisaGlobal5->Query->Fields(0).AsString();
            ASSERT_TRUE(F_PesquisaGlobal5->Query->Locate({"Chave"}, {901}));
            click(F_PesquisaGlobal5->B_OK);
        }});
        digitaSugerida(tela, 0, "903");
        digitaSugerida(tela, 0, "904");     // expired in 2020: refused, 903 stays
        digitaSugerida(tela, 1, "99999");   // no such classification: none
        sugeridos = linhas(tela.grdNCMExpirado, {0, 5, 7});
        click(tela.b_SelecionarTodosEtqOV);
        dialogs.Answer(ui::mrYes);
        click(tela.btnAtualizar);
    });
    // The search gives no order: which classifications are offered is what counts.
    oferecidos.sort();
    EXPECT_EQ(oferecidos, QStringList({"901", "902", "903", "905"}));
    EXPECT_EQ(sugeridos, QStringList({"M2 903 0101.90.00", "M4 0 ", "P3 901 0101.21.00"}));
    EXPECT_EQ(classificacaoDe("kelba_mat.material", "codigo_material", "M2"), "903");
    EXPECT_EQ(classificacaoDe("kelba_mat.material", "codigo_material", "M4"), "904");
    EXPECT_EQ(classificacaoDe("kelba_ven.produto", "codigo_produto", "P3"), "901");
    EXPECT_EQ(classificacaoDe("kelba_mat.material", "codigo_material", "M3"), "901");
    const QStringList shown = dialogs.texts();
    EXPECT_TRUE(shown.contains("Não é possível gravar porque a Classificação Fiscal escolhida possui  NCM com vigência expirada! Por favor, efetue a "
                               "correção para prosseguir."));
    EXPECT_TRUE(shown.contains("Deseja aplicar a correção do NCM dos Materiais, Serviços e Produtos selecionados?"));
    EXPECT_EQ(modoReplicacao(), 0);
    EXPECT_EQ(errors, QStringList());
}

// The replacement picked in the lookup of a cell is the row the user picks, however he picks it: a
// click on the row then OK, a double click, or a click then Enter.
TEST_F(AtualizacaoNCM, TheLookupOfACellTakesTheRowPicked)
{
    struct Caso {
        const char* como;
        std::function<void(ui::TDBGrid*, int)> escolhe;
    };
    const auto clicaLinha = [](ui::TDBGrid* grid, int linha) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(linha, 1)).center());
        settle();
    };
    const Caso casos[] = {
        {"click and OK", [&](ui::TDBGrid* grid, int linha) {
             clicaLinha(grid, linha);
             QTest::mouseClick(F_PesquisaGlobal5->B_OK, Qt::LeftButton);
         }},
        {"double click", [](ui::TDBGrid* grid, int linha) {
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(linha, 1)).center());
         }},
        {"click and Enter", [&](ui::TDBGrid* grid, int linha) {
             clicaLinha(grid, linha);
             QTest::keyClick(grid, Qt::Key_Return);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.como);
        QString escolhido;
        QStringList sugeridos;
        naTela([&](Tela& tela) {
            expirados(tela);
            inModal(F_PesquisaGlobal5, [&] { clicaReticencias(tela, 1); }, {[&] {
                ui::TDBGrid* grid = F_PesquisaGlobal5->DBGrid1;
                // The last row offered that is in force beyond today.
                int linha = grid->model()->rowCount() - 1;
                while (linha > 0 && grid->model()->index(linha, 0).data().toString() == "905") --linha;
                escolhido = grid->model()->index(linha, 0).data().toString();
                c.escolhe(grid, linha);
            }});
            sugeridos = linhas(tela.grdNCMExpirado, {5});
        });
        EXPECT_NE(escolhido, "");
        EXPECT_EQ(sugeridos, QStringList({"", escolhido, ""}));
    }
    EXPECT_EQ(errors, QStringList());
}

// A row the database refuses stops the run: earlier rows stay moved, the user reads the warning and
// the error, the session leaves the replication mode, and the lists are loaded again.
TEST_F(AtualizacaoNCM, AFailingRowKeepsTheRowsBeforeIt)
{
    FalhaSimulada(*conn, "kelba_mat.material", "UPDATE", "NEW.CODIGO_MATERIAL = 'M4'", "falha simulada no M4");
    QStringList depois;
    naTela([&](Tela& tela) {
        expirados(tela);
        for (int row : {0, 1, 2}) digitaSugerida(tela, row, "901");
        click(tela.b_SelecionarTodosEtqOV);
        dialogs.Answer(ui::mrYes);
        click(tela.btnAtualizar);
        depois = linhas(tela.grdNCMExpirado, {0, 5, 8});
    });
    EXPECT_EQ(classificacaoDe("kelba_mat.material", "codigo_material", "M2"), "901");
    EXPECT_EQ(classificacaoDe("kelba_mat.material", "codigo_material", "M4"), "904");
    EXPECT_EQ(classificacaoDe("kelba_ven.produto", "codigo_produto", "P3"), "904");
    EXPECT_EQ(depois, QStringList({"M4  0", "P3  0"}));
    EXPECT_TRUE(dialogs.texts().contains("Erro ao efetuar correções! Aguarde uns Minutos para Atualização dos Dados"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("falha simulada no M4")) << errors[0].toStdString();
    EXPECT_EQ(modoReplicacao(), 0);
    EXPECT_FALSE(database.InTransaction());
}

// A synchronisation that ends in an error (here the configuration cannot be read) reaches the
// error handler, and the lists are not loaded: nothing to apply, nothing to ask on leaving.
// While the synchronisation writes the copy, the window paints but none of its commands can be used;
// they come back once the lists are loaded.
TEST_F(AtualizacaoNCM, TheCommandsAreLockedWhileTheCopyIsWritten)
{
    QJsonArray objetos;
    for (int i = 0; i < 450; ++i)
        objetos.append(QJsonObject{{"ncm", QStringLiteral("3000%1").arg(i, 4, 10, QLatin1Char('0'))}, {"ncm_formatado", "3000"}, {"descricao", "Item"},
                                   {"inicio_vigencia", "2024-01-01 00:00:00"}, {"fim_vigencia", QJsonValue()}, {"codigo_situacao_pc_fisica", "01"},
                                   {"aliquota_pis_fisica", 1.65}, {"aliquota_cofins_fisica", 7.6}, {"data_ultima_atualizacao", "2025-02-01 00:00:00"}});
    ServicoRoteirizado servico;
    servico.resposta = ServicoRoteirizado::Http(
        200, QJsonDocument(QJsonObject{{"result", QJsonArray{objetos}}}).toJson(QJsonDocument::Compact));
    exec(QStringLiteral("insert into kelba.config_kelba (id_config, url_base_webservice_fiscal) values (1, '%1')").arg(servico.url()));

    int escrevendo = 0;
    QStringList livres;
    QTimer espiao;
    QObject::connect(&espiao, &QTimer::timeout, [&] {
        Tela* tela = lista ? lista->findChild<Tela*>() : nullptr;
        const int linhas = scalar(QStringLiteral("select count(*) from kelba_fis.ncm_ws")).toInt();
        if (!tela || linhas <= 5 || linhas >= 455)
            return;   // not in the middle of the writing
        ++escrevendo;
        for (QWidget* comando : std::initializer_list<QWidget*>{tela->SpeedButton1, tela->btnAtualizar, tela->pgnAtualizaNCM, tela->b_SelecionarTodosEtqOV,
                                                               tela->b_DesmarcarTodosEtqOv, tela->b_InverterSelecaoEtqOV})
            if (comando->isEnabled() && !livres.contains(comando->objectName()))
                livres << comando->objectName();
    });
    espiao.start(0);
    bool liberada = false;
    naTela([&](Tela& tela) { liberada = tela.SpeedButton1->isEnabled() && tela.pgnAtualizaNCM->isEnabled() && tela.b_SelecionarTodosEtqOV->isEnabled(); });
    espiao.stop();
    EXPECT_GT(escrevendo, 0);
    EXPECT_EQ(livres, QStringList());
    EXPECT_TRUE(liberada);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from kelba_fis.ncm_ws")), "455");
}

TEST_F(AtualizacaoNCM, AfterAFailedSynchronisationTheListsStayClosed)
{
    seed("DROP TABLE \"kelba.config_kelba\"");
    bool carregadas = true, aplicar = true;
    naTela(
        [&](Tela& tela) {
            carregadas = tela.Q_NCM_Divergente->Active() || tela.Q_NCM_Expirado->Active();
            aplicar = tela.btnAtualizar->isEnabled();
        },
        [this](Tela&) { return !errors.isEmpty(); });
    EXPECT_FALSE(carregadas);
    EXPECT_FALSE(aplicar);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("config_kelba")) << errors[0].toStdString();
    EXPECT_EQ(dialogs.texts(), QStringList());
}

TEST_F(AtualizacaoNCM, LeavingAsksOnlyWhileRowsRemain)
{
    bool ficaAberta = false;
    naTela([&](Tela& tela) {
        ui::TCloseAction action = ui::TCloseAction::caHide;
        dialogs.Answer(ui::mrNo);
        tela.FormClose(&tela, action);
        ficaAberta = action == ui::TCloseAction::caNone;
    });
    EXPECT_TRUE(ficaAberta);
    EXPECT_EQ(dialogs.texts(), QStringList({kSemEndereco, kAindaRestam, kAindaRestam}));   // No, then Yes on leaving

    exec("delete from kelba_fis.ncm_ws");
    exec("update kelba_fis.classificacao_fiscal set fim_vigencia = null");
    const size_t before = dialogs.shown().size();
    naTela([&](Tela& tela) { click(tela.SpeedButton1); });
    EXPECT_EQ(newDialogs(before), QStringList({kSemEndereco}));
    EXPECT_EQ(errors, QStringList());
}

// The exit button and the window's close box both ask while rows remain; No keeps the screen open,
// Yes leaves it.
TEST_F(AtualizacaoNCM, EveryWayOfLeavingAsksWhileRowsRemain)
{
    const std::vector<std::pair<const char*, std::function<void(Tela&)>>> saidas{
        {"exit button", [](Tela& tela) { click(tela.SpeedButton1); }},
        {"close box", [](Tela& tela) { tela.close(); }},
    };
    for (const auto& [como, sai] : saidas) {
        SCOPED_TRACE(como);
        const size_t before = dialogs.shown().size();
        bool ficouAberta = false;
        passoAPasso({[&, sai = sai](Tela& tela) {
                         dialogs.Answer(ui::mrNo);
                         sai(tela);
                     },
                     [&, sai = sai](Tela& tela) {
                         ficouAberta = true;
                         dialogs.Answer(ui::mrYes);
                         sai(tela);
                     },
                     [&](Tela&) { ADD_FAILURE() << "Yes did not close the screen"; }});
        EXPECT_TRUE(ficouAberta);
        EXPECT_EQ(newDialogs(before), QStringList({kSemEndereco, kAindaRestam, kAindaRestam}));
        EXPECT_EQ(dialogs.pendingAnswers(), 0u);
    }
    EXPECT_EQ(errors, QStringList());
}

// Including an NCM inserts a classification, updating its validity or moving materials off an
// expired one changes classifications: each needs its right. Without it the apply button of the tab
// is off (on the divergence tab, off only without both rights), and the apply step, reached all the
// same, refuses before writing and says which right is missing.
TEST_F(AtualizacaoNCM, EachApplicationNeedsItsRight)
{
    for (hostdb::Action a : {hostdb::Action::Insert, hostdb::Action::Update, hostdb::Action::Delete})
        hostdb::setPermission(*conn, "CONSULTA", "F_CLASSIFICACAO_FISCAL", a, true);
    hostdb::setPermission(*conn, "ALTERACAO", "F_CLASSIFICACAO_FISCAL", hostdb::Action::Insert, true);
    const QString semIncluir = "Você não tem permissão para incluir registros nesta tela.";
    const QString semAlterar = "Você não tem permissão para alterar registros nesta tela.";
    const QString incluidas = "select count(*) from kelba_fis.classificacao_fiscal where descricao = 'Asininos'";
    const QString inicio901 = "select inicio_vigencia from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 901";
    const QString materialM2 = "select id_classificacao_fiscal from kelba_mat.material where codigo_material = 'M2'";
    struct Caso {
        const char* usuario;
        const char* acao;
        bool expirados;   // the tab
        int linha;        // the row marked
        QString efeito;   // what applying changes
        bool habilitado;
        QString recusa;   // empty: applied
    };
    const Caso casos[] = {
        {"CONSULTA", "include", false, 1, incluidas, false, semIncluir},
        {"CONSULTA", "update", false, 0, inicio901, false, semAlterar},
        {"CONSULTA", "move", true, 0, materialM2, false, semAlterar},
        {"ALTERACAO", "include", false, 1, incluidas, true, semIncluir},
        {"ALTERACAO", "update", false, 0, inicio901, true, QString()},
        {"ALTERACAO", "move", true, 0, materialM2, true, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + " " + c.acao);
        exec(QString("BEGIN kelba.pkg_kelba.set_usuario('%1'); END;").arg(c.usuario));
        const QString antes = scalar(c.efeito);
        const size_t mensagens = dialogs.shown().size();
        bool habilitado = !c.habilitado;
        naTela([&](Tela& tela) {
            if (c.expirados) {
                expirados(tela);
                digitaSugerida(tela, c.linha, "903");
            }
            habilitado = tela.btnAtualizar->isEnabled();
            clicaMarca(c.expirados ? tela.grdNCMExpirado : tela.grdNCMDivergente, c.linha, c.expirados ? 8 : 7);
            if (c.recusa.isEmpty()) dialogs.Answer(ui::mrYes);
            ui::Dispatch([&] { tela.btnAtualizarClick(tela.btnAtualizar); });
            settle();
        });
        EXPECT_EQ(habilitado, c.habilitado);
        const QStringList mostradas = newDialogs(mensagens);
        if (c.recusa.isEmpty()) {
            EXPECT_NE(scalar(c.efeito), antes);
            EXPECT_TRUE(mostradas.contains("Processo de atualização concluído com sucesso!")) << mostradas.join('|').toStdString();
        } else {
            EXPECT_EQ(scalar(c.efeito), antes);
            EXPECT_TRUE(mostradas.contains(c.recusa)) << mostradas.join('|').toStdString();
            EXPECT_FALSE(mostradas.join('|').contains("Deseja aplicar")) << mostradas.join('|').toStdString();
        }
    }
    EXPECT_EQ(errors, QStringList());
}

// The screen in each language: title, tabs, buttons, hints and column titles. With ERP_SCREENSHOTS
// set to a folder, both tabs are also saved there as pictures in each language.
TEST_F(AtualizacaoNCM, SpeaksEachLanguage)
{
    TDataModule_Library module(nullptr);
    DataModule_Library = &module;
    Tela tela(nullptr);
    DataModule_Library = nullptr;
    tela.CarregaListas();
    struct Language {
        int number;
        const char* name;
        QString titulo, abaExpirados, fim, marcar, bandaSugerida;
    };
    const Language languages[] = {
        {2, "es", "Códigos NCM Divergentes", "Materiales y Productos con la vigencia del NCM expirada", "Fecha Fin Vigencia", "Marcar todas",
         "NCM Sugerido"},
        {3, "en", "Divergent NCM Codes", "Materials and Products whose NCM has expired", "End of Validity", "Mark all", "Suggested NCM"},
        {1, "pt", "Códigos NCM Divergentes", "Materiais e Produtos com a vigência do NCM expirada", "Data Fim Vigência", "Marcar todas",
         "NCM Surgerido"},
    };
    const QString folder = qEnvironmentVariable("ERP_SCREENSHOTS");
    for (const Language& l : languages) {
        module.siLangDispatcher_Main->SetActiveLanguage(l.number);
        EXPECT_EQ(tela.windowTitle(), l.titulo);
        EXPECT_EQ(tela.pgnAtualizaNCM->tabText(1), l.abaExpirados);
        EXPECT_EQ(tela.grdNCMExpirado->model()->headerData(4, Qt::Horizontal).toString(), l.fim);
        EXPECT_EQ(tela.b_SelecionarTodosEtqOV->toolTip(), l.marcar);
        EXPECT_EQ(tela.grdNCMExpirado->Bands().at(2).Caption, l.bandaSugerida);
        if (folder.isEmpty()) continue;
        for (QWidget* aba : {tela.tbsNCMDivergente, tela.tbsNCMExpirado}) {
            tela.show();
            tela.pgnAtualizaNCM->setCurrentWidget(aba);
            QCoreApplication::processEvents();
            tela.grab().save(QString("%1/%2_%3_%4.png").arg(folder, tela.objectName(), aba->objectName(), l.name));
            tela.hide();
        }
    }
}

}  // namespace
