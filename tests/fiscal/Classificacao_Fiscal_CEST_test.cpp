// The CEST correction opened from the list's CEST button: the divergent classifications, marks
// made on the grid, suggestions picked or typed, and the corrections written one commit per row.
#include "EditorFixture.h"
#include "FalhaSimulada.h"
#include "FerramentaFixture.h"
#include "GridWork.h"

#include "fiscal/tools/ColunasEditaveis.h"
#include "fiscal/tools/U_Classificacao_Fiscal_CEST.h"
#include "forms/ListStatusLine.h"
#include "host/U_Datamodule_Library.h"
#include "search/C_PesquisaGlobal5.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QLabel>
#include <QProgressBar>

namespace {

class CorrecaoCEST : public Editor {
protected:
    CorrecaoCEST()
    {
        // Divergent: 903 (prefix 0101 permits 0100200), 904 (0901.11.00 permits 0900900), 906 (a CEST
        // missing from the CEST table, an NCM with a quote), 907 (no CEST to suggest). 905 fits.
        for (const char* sql : {
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm, codigo_cest)"
                 " values (903, 'Cavalos de corrida', 300, '0101.29.00', '0900900')",
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm, codigo_cest)"
                 " values (904, 'Café torrado', 400, '0901.11.00', '0100100')",
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm, codigo_cest)"
                 " values (905, 'Cavalos de raça', 500, '0101.21.00', '0100100')",
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm, codigo_cest)"
                 " values (906, 'Pôneis', 600, '0101.29''00', '1234567')",
                 "insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm, codigo_cest)"
                 " values (907, 'Sem sugestão', 700, '2201.10.00', '0100100')"})
            exec(sql);
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5(nullptr, ui::TBuild::OnFirstUse);   // as the library makes it
    }
    ~CorrecaoCEST() override
    {
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
    }

    void naTela(const std::function<void(TF_Classificacao_Fiscal_CEST&)>& steps)
    {
        show();
        NaFerramenta<TF_Classificacao_Fiscal_CEST>(
            *lista, *lista->btnCEST, [](TF_Classificacao_Fiscal_CEST& tela) { return tela.Q_CEST_NCM->Active() && !tela.Q_CEST_NCM->IsEmpty(); }, steps);
        EXPECT_EQ(dialogs.pendingAnswers(), 0u);
    }

    static QModelIndex celula(TF_Classificacao_Fiscal_CEST& tela, int row, int column) { return tela.grdCEST->model()->index(row, column); }
    static void clicaMarca(TF_Classificacao_Fiscal_CEST& tela, int row)
    {
        QTest::mouseClick(tela.grdCEST->viewport(), Qt::LeftButton, {}, tela.grdCEST->visualRect(celula(tela, row, 6)).center());
        settle();
    }
    // A click on a row of a grid, as the user's mouse makes it.
    static void clicaLinha(ui::TDBGrid* grid, int row)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
        settle();
    }
    static void clicaReticencias(TF_Classificacao_Fiscal_CEST& tela, int row)
    {
        const QRect botao = ColunasEditaveis::ColunaReticencias::Botao(tela.grdCEST->visualRect(celula(tela, row, 5)));
        QTest::mouseClick(tela.grdCEST->viewport(), Qt::LeftButton, {}, botao.center());
        settle();
    }
    // One column of every row of the list, as the grid shows it.
    static QStringList coluna(TF_Classificacao_Fiscal_CEST& tela, int column)
    {
        QStringList values;
        for (int row = 0; row < tela.grdCEST->model()->rowCount(); ++row) values << celula(tela, row, column).data().toString();
        return values;
    }
    QString cest(int id) { return scalar(QString("select codigo_cest from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = %1").arg(id)); }
};

TEST_F(CorrecaoCEST, ListsTheDivergentClassificationsWithTheirSuggestions)
{
    QStringList ids, sugeridos;
    bool aplicar = false;
    naTela([&](TF_Classificacao_Fiscal_CEST& tela) {
        ids = coluna(tela, 0);
        sugeridos = coluna(tela, 5);
        aplicar = tela.btnAtualizar->isEnabled();
    });
    EXPECT_EQ(ids, QStringList({"903", "904", "906", "907"}));
    EXPECT_EQ(sugeridos, QStringList({"0100200", "0900900", "0100200", ""}));
    EXPECT_TRUE(aplicar);
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_TRUE(lista->findChildren<TF_Classificacao_Fiscal_CEST*>().isEmpty());   // released on close
}

TEST_F(CorrecaoCEST, TheStatusLineCountsTheDivergentClassifications)
{
    QString contagem;
    bool visivel = false;
    naTela([&](TF_Classificacao_Fiscal_CEST& tela) {
        settle();
        visivel = tela.StatusLine->isVisible();
        contagem = tela.StatusLine->Contagem->text();
    });
    EXPECT_TRUE(visivel);
    EXPECT_EQ(contagem, "4 registros");
}

TEST_F(CorrecaoCEST, WithNothingDivergentTheScreenSaysSoAndCloses)
{
    exec("delete from kelba_fis.classificacao_fiscal where id_classificacao_fiscal in (903, 904, 906, 907)");
    bool stepsRan = false;
    naTela([&](TF_Classificacao_Fiscal_CEST&) { stepsRan = true; });
    EXPECT_FALSE(stepsRan);
    EXPECT_EQ(dialogs.texts(), QStringList({"Não encontrado NCM com CEST divergente!"}));
    EXPECT_EQ(dialogs.shown()[0].type, ui::mtInformation);
    EXPECT_EQ(errors, QStringList());
}

// Marks set by clicks on the check boxes, then the three buttons, each on the marks the step
// before left.
TEST_F(CorrecaoCEST, MarkUnmarkAndInvertEveryRow)
{
    struct Passo {
        const char* acao;
        QStringList marcas;
    };
    const Passo passos[] = {
        {"clique 0 e 2", {"1", "0", "1", "0"}},
        {"I", {"0", "1", "0", "1"}},
        {"M", {"1", "1", "1", "1"}},
        {"clique 1", {"1", "0", "1", "1"}},
        {"D", {"0", "0", "0", "0"}},
    };
    naTela([&](TF_Classificacao_Fiscal_CEST& tela) {
        for (const Passo& p : passos) {
            SCOPED_TRACE(p.acao);
            const QString acao = p.acao;
            if (acao == "clique 0 e 2") {
                clicaMarca(tela, 0);
                clicaMarca(tela, 2);
            } else if (acao == "clique 1") {
                clicaMarca(tela, 1);
            } else {
                // The grid does not follow the walk over the rows: it goes, at most, to the first row
                // where the marking leaves the list.
                GridWork work(tela.grdCEST);
                click(acao == "M" ? tela.b_SelecionarTodosEtqOV : acao == "D" ? tela.b_DesmarcarTodosEtqOv : tela.b_InverterSelecaoEtqOV);
                EXPECT_LE(work.visited().size(), 1);
                for (int row : work.visited()) EXPECT_EQ(row, 0);
                EXPECT_FALSE(tela.pnlAguarde->isVisible());
                EXPECT_EQ(tela.ProgressBar1->value(), 0);
            }
            EXPECT_EQ(coluna(tela, 6), p.marcas);
        }
    });
    EXPECT_EQ(cest(903), "0900900");   // marks alone write nothing
    EXPECT_EQ(errors, QStringList());
}

TEST_F(CorrecaoCEST, ApplyWritesTheSuggestionOfEveryMarkedRowAndReloads)
{
    QStringList depois;
    naTela([&](TF_Classificacao_Fiscal_CEST& tela) {
        clicaMarca(tela, 0);
        clicaMarca(tela, 3);   // no suggestion: the CEST is cleared
        dialogs.Answer(ui::mrYes);
        click(tela.btnAtualizar);
        depois = coluna(tela, 0);
    });
    EXPECT_EQ(cest(903), "0100200");
    EXPECT_EQ(cest(904), "0100100");
    EXPECT_EQ(cest(907), "<null>");
    EXPECT_EQ(depois, QStringList({"904", "906"}));
    EXPECT_EQ(dialogs.texts(), QStringList({"Deseja Aplicar as Correções dos registros?",
                                            "Processo Concluido! Aguarde uns Minutos para Atualização dos Dados"}));
    EXPECT_EQ(dialogs.shown()[0].type, ui::mtConfirmation);
    EXPECT_EQ(modoReplicacao(), 0);
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(errors, QStringList());
}

TEST_F(CorrecaoCEST, AnsweringNoReloadsAndDropsMarksAndPickedSuggestions)
{
    QStringList marcas, sugeridos;
    naTela([&](TF_Classificacao_Fiscal_CEST& tela) {
        click(tela.b_SelecionarTodosEtqOV);
        inModal(F_PesquisaGlobal5, [&] { clicaReticencias(tela, 2); }, {[&] {
            ASSERT_TRUE(F_PesquisaGlobal5->Query->Locate({"Código CEST"}, {"0100200"}));
            click(F_PesquisaGlobal5->B_OK);
        }});
        dialogs.Answer(ui::mrNo);
        click(tela.btnAtualizar);
        marcas = coluna(tela, 6);
        sugeridos = coluna(tela, 5);
    });
    EXPECT_EQ(marcas, QStringList({"0", "0", "0", "0"}));
    EXPECT_EQ(sugeridos, QStringList({"0100200", "0900900", "0100200", ""}));
    EXPECT_EQ(cest(903), "0900900");
    EXPECT_EQ(dialogs.texts(), QStringList({"Deseja Aplicar as Correções dos registros?"}));
}

// The lookup offers the CEST permitted for the row's NCM, exactly or by prefix, even when the NCM
// holds a quote; the one picked replaces that row's suggestion and leaves its mark alone.
TEST_F(CorrecaoCEST, APickedCestReplacesTheSuggestionOfItsRowOnly)
{
    QStringList oferecidos, sugeridos, marcas, vinculados;
    QString instrucao;
    naTela([&](TF_Classificacao_Fiscal_CEST& tela) {
        clicaMarca(tela, 1);
        // Row 3 (NCM 2201.10.00) has nothing to offer: the lookup comes back empty and nothing changes.
        inModal(F_PesquisaGlobal5, [&] { clicaReticencias(tela, 3); }, {[&] { click(F_PesquisaGlobal5->B_OK); }});
        inModal(F_PesquisaGlobal5, [&] { clicaReticencias(tela, 2); }, {[&] {
            instrucao = F_PesquisaGlobal5->Query->SQL().Text();
            for (int i = 0; i < F_PesquisaGlobal5->Query->Params().Count(); ++i) vinculados << F_PesquisaGlobal5->Query->Params().Items(i).AsString();
            for (F_PesquisaGlobal5->Query->First(); !F_PesquisaGlobal5->Query->Eof(); F_PesquisaGlobal5->Query->Next())
                oferecidos << F_PesquisaGlobal5->Query->Fields(0).AsString() + "/" + F_PesquisaGlobal5->Query->Fields(2).AsString();
            ASSERT_TRUE(F_PesquisaGlobal5->Query->Locate({"Código CEST"}, {"0100200"}));
            click(F_PesquisaGlobal5->B_OK);
        }});
        // Cancelled: the suggestion stays.
        inModal(F_PesquisaGlobal5, [&] { clicaReticencias(tela, 1); }, {[&] { click(F_PesquisaGlobal5->B_Cancela); }});
        sugeridos = coluna(tela, 5);
        marcas = coluna(tela, 6);
    });
    EXPECT_EQ(oferecidos, QStringList({"0100200/0101"}));
    // The row's NCM is bound, never pasted into the statement.
    ASSERT_EQ(vinculados.size(), 1);
    EXPECT_TRUE(vinculados[0].contains('\'')) << vinculados[0].toStdString();
    EXPECT_FALSE(instrucao.contains(vinculados[0])) << instrucao.toStdString();
    EXPECT_EQ(sugeridos, QStringList({"0100200", "0900900", "0100200", ""}));
    EXPECT_EQ(marcas, QStringList({"0", "1", "0", "0"}));   // the return from the dialogs loaded nothing again
    EXPECT_EQ(errors, QStringList());
}

TEST_F(CorrecaoCEST, ATypedSuggestionIsKeptOnlyWithSevenDigits)
{
    QStringList sugeridos;
    naTela([&](TF_Classificacao_Fiscal_CEST& tela) {
        const auto digita = [&](int row, const QString& text) {
            tela.grdCEST->setCurrentIndex(celula(tela, row, 5));
            tela.grdCEST->setFocus();
            settle();
            // The first key opens the cell's editor, which takes the rest.
            QTest::keyClick(tela.grdCEST, text[0].toLatin1());
            settle();
            QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settle();
        };
        digita(3, "1234567");
        digita(0, "12345");
        sugeridos = coluna(tela, 5);
        dialogs.Answer(ui::mrYes);
        clicaMarca(tela, 3);
        click(tela.btnAtualizar);
    });
    EXPECT_EQ(sugeridos, QStringList({"0100200", "0900900", "0100200", "1234567"}));
    EXPECT_EQ(dialogs.texts().value(0), "Código CEST inválido, é necessário informar 7 digitos!");
    EXPECT_EQ(cest(907), "1234567");
}

// A row the database refuses stops the run: the rows before it stay corrected (each was committed
// by itself), the user is told and shown the error, the session leaves the replication mode, and
// the list shows what the database holds.
TEST_F(CorrecaoCEST, AFailingRowKeepsTheRowsBeforeItAndLeavesTheReplicationMode)
{
    FalhaSimulada(*conn, "kelba_fis.classificacao_fiscal", "UPDATE", "NEW.ID_CLASSIFICACAO_FISCAL = 904", "falha simulada na 904");
    QStringList depois, marcas;
    naTela([&](TF_Classificacao_Fiscal_CEST& tela) {
        click(tela.b_SelecionarTodosEtqOV);
        dialogs.Answer(ui::mrYes);
        click(tela.btnAtualizar);
        depois = coluna(tela, 0);
        marcas = coluna(tela, 6);
    });
    EXPECT_EQ(cest(903), "0100200");
    EXPECT_EQ(cest(904), "0100100");
    EXPECT_EQ(cest(906), "1234567");
    EXPECT_EQ(depois, QStringList({"904", "906", "907"}));
    EXPECT_EQ(marcas, QStringList({"0", "0", "0"}));
    const QStringList shown = dialogs.texts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], "Erro ao efetuaar correções! Aguarde uns Minutos para Atualização dos Dados");
    EXPECT_EQ(dialogs.shown()[1].type, ui::mtWarning);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("falha simulada na 904")) << errors[0].toStdString();
    EXPECT_EQ(modoReplicacao(), 0);
    EXPECT_FALSE(database.InTransaction());
}

// The CEST picked in the lookup of a cell is the row the user picks, however he picks it: a click
// on the row then OK, a double click, or a click then Enter.
TEST_F(CorrecaoCEST, TheLookupOfACellTakesTheRowPicked)
{
    exec("insert into kelba_fis.cest values (4, '0100300', 'Cavalos de corrida', null)");
    exec("insert into kelba_fis.cest_ncm_permitido values (4, '0101.29.00', 0)");
    struct Caso {
        const char* como;
        std::function<void(ui::TDBGrid*)> escolhe;
    };
    const Caso casos[] = {
        {"click and OK", [](ui::TDBGrid* grid) {
             clicaLinha(grid, 1);
             QTest::mouseClick(F_PesquisaGlobal5->B_OK, Qt::LeftButton);
         }},
        {"double click", [](ui::TDBGrid* grid) {
             const QPoint at = grid->visualRect(grid->model()->index(1, 1)).center();
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
         }},
        {"click and Enter", [](ui::TDBGrid* grid) {
             clicaLinha(grid, 1);
             QTest::keyClick(grid, Qt::Key_Return);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.como);
        QString escolhido, sugerido;
        naTela([&](TF_Classificacao_Fiscal_CEST& tela) {
            inModal(F_PesquisaGlobal5, [&] { clicaReticencias(tela, 0); }, {[&] {
                ui::TDBGrid* grid = F_PesquisaGlobal5->DBGrid1;
                ASSERT_EQ(grid->model()->rowCount(), 2);
                escolhido = grid->model()->index(1, 0).data().toString();
                c.escolhe(grid);
            }});
            sugerido = coluna(tela, 5).value(0);
        });
        EXPECT_FALSE(escolhido.isEmpty());
        EXPECT_EQ(sugerido, escolhido);
    }
    EXPECT_EQ(errors, QStringList());
}

// The corrections change classifications: only a user who may update applies them. Without the
// right the button is off, and the apply step, reached all the same, refuses and says why.
TEST_F(CorrecaoCEST, OnlyAUserWhoMayUpdateAppliesTheCorrections)
{
    for (hostdb::Action a : {hostdb::Action::Insert, hostdb::Action::Update, hostdb::Action::Delete})
        hostdb::setPermission(*conn, "CONSULTA", "F_CLASSIFICACAO_FISCAL", a, true);
    hostdb::setPermission(*conn, "ESTAGIARIO", "F_CLASSIFICACAO_FISCAL", hostdb::Action::Delete, true);
    struct Caso {
        const char* usuario;
        bool permitido;
    };
    for (const Caso& c : {Caso{"CONSULTA", false}, Caso{"ESTAGIARIO", true}}) {
        SCOPED_TRACE(c.usuario);
        exec(QString("BEGIN kelba.pkg_kelba.set_usuario('%1'); END;").arg(c.usuario));
        const size_t antes = dialogs.shown().size();
        bool habilitado = !c.permitido;
        naTela([&](TF_Classificacao_Fiscal_CEST& tela) {
            habilitado = tela.btnAtualizar->isEnabled();
            clicaMarca(tela, 0);
            if (c.permitido) dialogs.Answer(ui::mrYes);
            ui::Dispatch([&] { tela.btnAtualizarClick(tela.btnAtualizar); });
            settle();
        });
        EXPECT_EQ(habilitado, c.permitido);
        EXPECT_EQ(cest(903), c.permitido ? "0100200" : "0900900");
        if (!c.permitido) {
            EXPECT_EQ(newDialogs(antes), QStringList({"Você não tem permissão para alterar registros nesta tela."}));
        }
    }
    EXPECT_EQ(errors, QStringList());
}

// The screen in each language: title, buttons, hints and column titles. With ERP_SCREENSHOTS set
// to a folder, it is also saved there as a picture in each language.
TEST_F(CorrecaoCEST, SpeaksEachLanguage)
{
    TDataModule_Library module(nullptr);
    DataModule_Library = &module;
    TF_Classificacao_Fiscal_CEST tela(nullptr);
    DataModule_Library = nullptr;
    tela.CarregaCESTDivergente();
    struct Language {
        int number;
        const char* name;
        QString titulo, aplicar, sugerido, inverter;
    };
    const Language languages[] = {
        {2, "es", "Código CEST Divergente", "&Aplicar Corrección", "CEST Sugerido", "Invertir"},
        {3, "en", "Divergent CEST Code", "&Apply Correction", "Suggested CEST", "Invert"},
        {1, "pt", "Código CEST Divergente", "&Aplicar Correção", "CEST Sugerido", "Inverter"},
    };
    const QString folder = qEnvironmentVariable("ERP_SCREENSHOTS");
    for (const Language& l : languages) {
        module.siLangDispatcher_Main->SetActiveLanguage(l.number);
        EXPECT_EQ(tela.windowTitle(), l.titulo);
        EXPECT_EQ(tela.btnAtualizar->text(), l.aplicar);
        EXPECT_EQ(tela.grdCEST->model()->headerData(5, Qt::Horizontal).toString(), l.sugerido);
        EXPECT_EQ(tela.b_InverterSelecaoEtqOV->toolTip(), l.inverter);
        if (folder.isEmpty()) continue;
        tela.show();
        QCoreApplication::processEvents();
        tela.grab().save(QString("%1/%2_%3.png").arg(folder, tela.objectName(), l.name));
        tela.hide();
    }
}

}  // namespace
