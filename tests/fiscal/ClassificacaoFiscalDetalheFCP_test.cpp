// The FCP rates by state of a classification, driven from the editor's FCP tab: adding, changing
// and deleting a rate, the state lookup, the save checks and the key the database gives a new row.
#include "EditorFixture.h"

#include "fiscal/editor/U_ClassificacaoFiscalDetalheFCP.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TPopupMenu.h"

namespace {

// Drives the rates tab of the classification editor and the form `sub` opened from it, against a
// database seeded with three states and one RJ rate on classification 901. All tests but the one
// on a new classification enter through naAbaFcp. There inModal takes a lambda that opens a form
// and another that works inside it. Query, form and tables are shared, so a test reads the result
// in three places: the query's current row, what the form shows and what a select returns.
class FundoCombatePobreza : public Editor {
protected:
    FundoCombatePobreza()
    {
        // These three states are all that the lookup and the search can find beyond what the base
        // fixture holds. The tests use XX as the code that names none of them.
        exec("insert into kelba_mat.estado (uf, nome) values ('SP', 'São Paulo')");
        exec("insert into kelba_mat.estado (uf, nome) values ('RJ', 'Rio de Janeiro')");
        exec("insert into kelba_mat.estado (uf, nome) values ('MG', 'Minas Gerais')");
        // The one rate there at the start. The counts in the tests build on it: 1 when nothing was
        // added, 2 once a second state is saved.
        exec("insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal_fcp, id_classificacao_fiscal, uf, aliquota_fcp) "
             "values (70, 901, 'RJ', 2)");
        // Borrowed from the editor; the fixture does not delete it.
        sub = editor->F_ClassificacaoFiscalDetalheFCP;
    }

    // Opens the editor on classification 901 at the FCP tab and runs `steps` there.
    void naAbaFcp(const std::function<void()>& steps)
    {
        // The list is shown and placed on 901 first, because its change button opens the editor on
        // the current row.
        show();
        locate(901);
        // `steps` runs inside the open editor and before naAbaFcp returns, so callers can capture
        // their locals by reference.
        inEditor([&] { lista->B_Altera->click(); }, {[&] {
            editor->pgcImpostos->setCurrentWidget(editor->TabSheet1);
            settle();
            steps();
        }});
    }
    // Reads the query's current row, so the answer depends on where the cursor stands. During an
    // insert that is the unsaved row; after a save the tests call Locate first.
    QVariant fcp(const char* name) const { return editor->Q_FundoCombatePobreza->FieldByName(name).AsVariant(); }

    TF_ClassificacaoFiscalDetalheFCP* sub = nullptr;
};

TEST_F(FundoCombatePobreza, ARateIsAddedWithItsDatabaseKeyChangedAndDeleted)
{
    naAbaFcp([&] {
        inModal(sub, [&] { click(editor->btnIncluirFundoCombatePobreza); }, {[&] {
            EXPECT_EQ(sub->windowTitle(), "Variações Fundo Combate Pobreza da Classificação Fiscal ");
            // A new row starts with its owner's key (901) and a rate of 0, while its own key is
            // still null: the database supplies that one at the save.
            EXPECT_EQ(fcp("ID_CLASSIFICACAO_FISCAL").toInt(), 901);
            EXPECT_EQ(fcp("ALIQUOTA_FCP").toDouble(), 0);
            EXPECT_TRUE(fcp("ID_CLASSIFICACAO_FISCAL_FCP").isNull());
            EXPECT_EQ(QApplication::focusWidget(), sub->dbdtUF);
            // Typed in lower case on purpose: once the edit is left it must read SP, with the name
            // found in the state table.
            type(sub->dbdtUF, "sp");
            leaveTo(sub->dbeAliquotaFCP);
            EXPECT_EQ(sub->dbdtUF->text(), "SP");
            EXPECT_EQ(sub->dbt_NomeEstado->text(), "São Paulo");
            type(sub->dbeAliquotaFCP, "2,5");
            type(sub->dbeAliquotaICMS, "18");
            // The last rate edit is left before the save is clicked, so this path does not cover
            // saving while an edit is still being typed in.
            leaveTo(sub->dbdtUF);
            click(sub->B_Grava);
        }});
        EXPECT_FALSE(sub->isVisible());
        // The test cannot know the new key beforehand, so it asks the database by state and
        // compares that with the query's row.
        const QString key = scalar("select id_classificacao_fiscal_fcp from kelba_fis.classificacao_fiscal_fcp where uf = 'SP'");
        // A failed ASSERT inside a lambda returns from the lambda only; the checks after naAbaFcp
        // still run.
        ASSERT_TRUE(editor->Q_FundoCombatePobreza->Locate({"UF"}, {"SP"}));
        EXPECT_EQ(fcp("ID_CLASSIFICACAO_FISCAL_FCP").toString(), key);   // the grid shows the row as the database keeps it
        // The seeded RJ and the new SP.
        EXPECT_EQ(editor->dbgFundoCombatePobreza->model()->rowCount(), 2);
        EXPECT_EQ(row("select aliquota_fcp, aliquota_icms from kelba_fis.classificacao_fiscal_fcp where uf = 'SP'"), "2,5|18");

        inModal(sub, [&] { click(editor->btnAlteraFundoCombatePobreza); }, {[&] {
            // On a change the state's name is there from the start, before anything is typed.
            EXPECT_EQ(sub->dbt_NomeEstado->text(), "São Paulo");
            type(sub->dbeAliquotaFCP, "3");
            leaveTo(sub->dbdtUF);
            click(sub->B_Grava);
        }});
        EXPECT_EQ(scalar("select aliquota_fcp from kelba_fis.classificacao_fiscal_fcp where uf = 'SP'"), "3");

        ASSERT_TRUE(editor->Q_FundoCombatePobreza->Locate({"UF"}, {"SP"}));
        // Queued before the click, because the question comes up while the click is being handled.
        dialogs.Answer(ui::mrYes);
        click(editor->btnExcluiFundoCombatePobreza);
    });
    EXPECT_EQ(dialogs.texts(), QStringList{"Deseja excluir registro?"});
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_fcp where uf = 'SP'"), "0");
    // RJ is left, so the delete took the chosen row and no other.
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_fcp"), "1");
    EXPECT_EQ(errors, QStringList());
    // Insert, change and delete have each ended their transaction.
    EXPECT_FALSE(database.InTransaction());
}

// The state search writes the chosen code and its name; a code typed that names no state only loses
// its name, without a message.
TEST_F(FundoCombatePobreza, TheStateIsSearchedOrTypedUnknownWithoutAMessage)
{
    naAbaFcp([&] {
        inModal(sub, [&] { click(editor->btnIncluirFundoCombatePobreza); }, {[&] {
            // F3 in the state edit opens the search; further down the button b_UF opens the same
            // one.
            inModal(F_PesquisaGlobal2, [&] { QTest::keyClick(sub->dbdtUF, Qt::Key_F3); settle(); }, {[&] {
                F_PesquisaGlobal2->Word_Search->setFocus();
                // "Minas" fits only one of the three seeded names, so OK takes MG whatever the
                // order of the results.
                QTest::keyClicks(F_PesquisaGlobal2->Word_Search, "Minas");
                QTest::keyClick(F_PesquisaGlobal2->Word_Search, Qt::Key_Return);
                settle();
                click(F_PesquisaGlobal2->B_OK);
            }});
            EXPECT_EQ(fcp("UF").toString(), "MG");
            EXPECT_EQ(sub->dbt_NomeEstado->text(), "Minas Gerais");
            inModal(F_PesquisaGlobal2, [&] { click(sub->b_UF); }, {[&] { click(F_PesquisaGlobal2->B_Cancela); }});
            EXPECT_EQ(fcp("UF").toString(), "MG");   // a cancelled search changes nothing

            QApplication::setActiveWindow(sub);   // back from the search
            type(sub->dbdtUF, "XX");
            leaveTo(sub->dbeAliquotaFCP);
            // The unknown code stays in the row as typed; only the name looked up from it goes
            // null.
            EXPECT_EQ(fcp("UF").toString(), "XX");
            EXPECT_TRUE(fcp("NOME_ESTADO").isNull());
            // The XX row was never saved. Cancelling the insert drops it before the form is left.
            editor->Q_FundoCombatePobreza->Cancel();
            click(sub->B_Sair);
        }});
    });
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(errors, QStringList());
}

// A rate of zero and a state the classification already has refuse the save, each with its
// message; once corrected the row is saved.
TEST_F(FundoCombatePobreza, EachSaveCheckRefusesThenLetsThrough)
{
    // A case types `uf` and `rate`, expects `message` with `icon`, then types the `fix` pair,
    // which must save.
    struct Case {
        const char* name;
        const char* uf;
        const char* rate;
        QString message;
        ui::TMsgDlgType icon;
        const char* fixUf;
        const char* fixRate;
    };
    // An empty rate and a rate of 0 get the same message. Only the last case changes the state in
    // its correction, since there the state itself is what was refused: RJ is seeded, MG is free.
    const std::vector<Case> cases{
        {"no rate", "SP", "", "ATENÇÃO: É necessário informar o campo \"% Aliquota\"! Por favor verifique.", ui::mtInformation, "SP", "1"},
        {"zero rate", "SP", "0", "ATENÇÃO: É necessário informar o campo \"% Aliquota\"! Por favor verifique.", ui::mtInformation, "SP", "1"},
        {"state already there", "RJ", "1", "ATENÇÃO: A UF informada já foi cadastrada para Classificação Fiscal: (901) Cavalos reprodutores.",
         ui::mtWarning, "MG", "1"},
    };
    naAbaFcp([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Takes away the SP or MG row saved by the case before, so that each case starts from
            // RJ alone and ends with 2 rows.
            exec("delete from kelba_fis.classificacao_fiscal_fcp where uf <> 'RJ'");
            // Dialogs pile up over the whole test; the count taken here lets newDialogs return
            // just those of this case.
            const size_t before = dialogs.shown().size();
            inModal(sub, [&] { click(editor->btnIncluirFundoCombatePobreza); }, {[&] {
                type(sub->dbdtUF, c.uf);
                type(sub->dbeAliquotaFCP, c.rate);
                // An empty string has no keys to type, so in that case the Backspace is what edits
                // the field.
                if (QString(c.rate).isEmpty()) QTest::keyClick(sub->dbeAliquotaFCP, Qt::Key_Backspace);
                leaveTo(sub->dbdtUF);
                click(sub->B_Grava);
                // Checked right after the refused click. The same form stays open and takes the
                // correction, so no second insert is started.
                EXPECT_EQ(newDialogs(before), QStringList{c.message});
                EXPECT_EQ(dialogs.shown().back().type, c.icon);
                EXPECT_TRUE(sub->isVisible());
                type(sub->dbdtUF, c.fixUf);
                type(sub->dbeAliquotaFCP, c.fixRate);
                leaveTo(sub->dbdtUF);
                click(sub->B_Grava);
            }});
            EXPECT_FALSE(sub->isVisible());
            // Still the one message from the refusal: the corrected save must bring up none.
            EXPECT_EQ(newDialogs(before).size(), 1);
            EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_fcp"), "2");
        }
    });
    EXPECT_EQ(errors, QStringList());
}

// The database refuses a second row of the same state on a change (the editor checks only new
// rows): the error is shown, the editor stays open with what was typed and nothing is written.
TEST_F(FundoCombatePobreza, ADatabaseRefusalKeepsTheEditorOpen)
{
    // No key is given, so the database assigns it here too. 901 now has RJ and SP.
    exec("insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp) values (901, 'SP', 1)");
    naAbaFcp([&] {
        // The change button works on the query's current row, so the cursor is put on SP first.
        ASSERT_TRUE(editor->Q_FundoCombatePobreza->Locate({"UF"}, {"SP"}));
        inModal(sub, [&] { click(editor->btnAlteraFundoCombatePobreza); }, {[&] {
            type(sub->dbdtUF, "RJ");
            leaveTo(sub->dbeAliquotaFCP);
            click(sub->B_Grava);
            // The database's refusal arrives in `errors`, unlike the form's own checks, which show
            // up in `dialogs`.
            EXPECT_EQ(errors.size(), 1);
            EXPECT_TRUE(sub->isVisible());
            EXPECT_EQ(sub->dbdtUF->text(), "RJ");
            // The failed write must not leave its transaction open, even though the form stays up
            // with the row still being edited.
            EXPECT_FALSE(database.InTransaction());
            // MG is free, so a second save from the same form must work after the failure; it
            // turns the SP row into MG.
            type(sub->dbdtUF, "MG");
            leaveTo(sub->dbeAliquotaFCP);
            click(sub->B_Grava);
        }});
    });
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_fcp where uf = 'MG'"), "1");
}

// A new classification is saved before its first FCP rate is added; when it cannot be saved the
// FCP editor does not open.
TEST_F(FundoCombatePobreza, ANewClassificationIsSavedFirstOrTheEditorStaysClosed)
{
    show();
    for (const bool valid : {false, true}) {
        SCOPED_TRACE(valid ? "valid" : "without NCM");
        // Set only inside the form's lambda, so it stays false when the form never opens.
        bool opened = false;
        inEditor([&] { lista->B_Novo->click(); }, {[&] {
            type(editor->DBEdit2, "301");
            type(editor->DBMemo1, "Potros");
            // The NCM is the one difference between the two passes.
            if (valid) type(editor->DBEdit3, "01012900");
            leaveTo(editor->DBEdit2);
            editor->pgcImpostos->setCurrentWidget(editor->TabSheet1);
            inModal(sub, [&] { click(editor->btnIncluirFundoCombatePobreza); }, {[&] {
                opened = true;
                // Read with a select while the rate form is open: the classification is in its
                // table by now, not just in the editor's query.
                EXPECT_EQ(scalar("select descricao from kelba_fis.classificacao_fiscal where codigo_classificacao = 301"), "Potros");
                // The rate must carry the key its classification has just been given, otherwise it
                // would hang on no parent.
                EXPECT_EQ(fcp("ID_CLASSIFICACAO_FISCAL"), field("ID_CLASSIFICACAO_FISCAL"));
                editor->Q_FundoCombatePobreza->Cancel();
                click(sub->B_Sair);
            }});
            // In the refused pass the new classification is still pending in the list's query; it
            // is dropped here before the editor is left.
            lista->Q_Classificacao_Fiscal->Cancel();
            click(editor->B_Sair);
        }});
        EXPECT_EQ(opened, valid);
    }
    // The refusal belongs to the first pass. value(0) yields an empty string when no dialog came,
    // so the check fails instead of reading past the end.
    EXPECT_EQ(dialogs.texts().value(0), "Por favor informe o código NCM da Classificação Fiscal!");
    EXPECT_EQ(errors, QStringList());
}

// Losing the update right alone turns off all three buttons, insert and delete included, while the
// rates remain visible in the grid.
TEST_F(FundoCombatePobreza, AViewOnlyUserCannotTouchTheRates)
{
    // The final `true` withholds the right. No set_usuario call is made here, so this relies on
    // MARIA being the user the fixture starts with.
    hostdb::setPermission(*conn, "MARIA", "F_CLASSIFICACAO_FISCAL", hostdb::Action::Update, true);
    naAbaFcp([&] {
        settle();
        EXPECT_EQ(editor->dbgFundoCombatePobreza->model()->rowCount(), 1);
        for (ui::TSpeedButton* b : {editor->btnIncluirFundoCombatePobreza, editor->btnAlteraFundoCombatePobreza, editor->btnExcluiFundoCombatePobreza})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        // The context menu is a second way to the same steps. No answer is queued, since neither a
        // form nor a question may come up.
        for (QAction* item : editor->ppmFundoCombatePobreza->actions()) item->trigger();
        settle();
        EXPECT_FALSE(sub->isVisible());
    });
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_fcp"), "1");
}

// The editor's dependent grids obey the user's rights on the screen: a button the user may not use
// is off, and its step, reached all the same, refuses and says which right is missing.
TEST_F(FundoCombatePobreza, DependentGridsObeyTheUsersRights)
{
    // With the seeded RJ rate, each of the three dependent tables now has a row on 901, so an
    // unchanged count after a refused delete means something.
    exec("insert into kelba_mat.natureza_operacao values (5101, 'Venda de produção', 'S')");
    exec("insert into kelba_fis.classificacao_fiscal_cfop (id_classificacao_fiscal_cfop, id_classificacao_fiscal, codigo_natureza_operacao,"
         " tipo_tributacao_ipi, aliquota_ipi) values (1001, 901, 5101, 2, 0)");
    exec("insert into kelba_fis.classificacao_fis_sem_ipi (id_classificacao_fis_sem_ipi, codigo_cliente, id_classificacao_fiscal) values (1, 1, 901)");
    hostdb::setPermission(*conn, "ESTAGIARIO", "F_CLASSIFICACAO_FISCAL", hostdb::Action::Delete, true);
    hostdb::setPermission(*conn, "CADASTRO", "F_CLASSIFICACAO_FISCAL", hostdb::Action::Insert, true);
    const QString semExcluir = "Você não tem permissão para excluir registros nesta tela.";
    const QString semIncluir = "Você não tem permissão para incluir registros nesta tela.";
    const QString fcps = "select count(*) from kelba_fis.classificacao_fiscal_fcp";
    const QString ipis = "select count(*) from kelba_fis.classificacao_fiscal_cfop";
    const QString clientes = "select count(*) from kelba_fis.classificacao_fis_sem_ipi";
    // `botao` is a function because the editor builds its controls at first use; it is called only
    // with the editor open. A null `passo` checks the button alone.
    struct Caso {
        const char* usuario;
        const char* acao;
        std::function<ui::TSpeedButton*()> botao;
        std::function<void()> passo;   // the step itself, as a button or menu would run it
        QString linhas;                // rows the step would change
        bool permitido;
    };
    // MARIA's case is last because its delete goes through and removes the only FCP row, which the
    // earlier cases need.
    const Caso casos[] = {
        {"ESTAGIARIO", "FCP delete", [&] { return editor->btnExcluiFundoCombatePobreza; },
         [&] { sub->ExcluiRegistro(editor->Q_FundoCombatePobreza, false, ui::mrYes); }, fcps, false},
        {"ESTAGIARIO", "IPI by CFOP delete", [&] { return editor->B_ExcluiIPI; }, [&] { editor->B_ExcluiIPIClick(nullptr); }, ipis, false},
        {"ESTAGIARIO", "IPI suspension delete", [&] { return editor->B_ExcluiCliente; }, [&] { editor->B_ExcluiClienteClick(nullptr); }, clientes,
         false},
        {"ESTAGIARIO", "FCP insert", [&] { return editor->btnIncluirFundoCombatePobreza; }, nullptr, fcps, true},
        {"CADASTRO", "FCP insert", [&] { return editor->btnIncluirFundoCombatePobreza; },
         [&] { sub->NovoRegistro(editor->Q_FundoCombatePobreza); }, fcps, false},
        {"CADASTRO", "IPI by CFOP insert", [&] { return editor->B_NovoIPI; }, [&] { editor->B_NovoIPIClick(nullptr); }, ipis, false},
        {"CADASTRO", "IPI suspension insert", [&] { return editor->b_NovoCliente; }, [&] { editor->b_NovoClienteClick(nullptr); }, clientes, false},
        {"CADASTRO", "FCP delete", [&] { return editor->btnExcluiFundoCombatePobreza; }, nullptr, fcps, true},
        {"MARIA", "FCP delete", [&] { return editor->btnExcluiFundoCombatePobreza; },
         [&] { sub->ExcluiRegistro(editor->Q_FundoCombatePobreza, false, ui::mrYes); }, fcps, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + " " + c.acao);
        // The user is switched before the editor opens, so that it opens under that user's rights.
        exec(QString("BEGIN kelba.pkg_kelba.set_usuario('%1'); END;").arg(c.usuario));
        const QString antes = scalar(c.linhas);
        const size_t mensagens = dialogs.shown().size();
        // Starts as the opposite of what is expected, so the check fails if the steps in the
        // editor never run.
        bool habilitado = !c.permitido;
        naAbaFcp([&] {
            habilitado = c.botao()->isEnabled();
            // Runs the step even when its button is off, which shows that the step makes its own
            // check.
            if (c.passo) ui::Dispatch(c.passo);
            settle();
        });
        EXPECT_EQ(habilitado, c.permitido);
        if (!c.passo) continue;
        if (c.permitido) {
            EXPECT_NE(scalar(c.linhas), antes);
        } else {
            EXPECT_EQ(scalar(c.linhas), antes);
            // The wording is picked from the end of `acao`, so a case's label must go on ending in
            // "delete" or "insert".
            EXPECT_EQ(newDialogs(mensagens), QStringList({QString(c.acao).endsWith("delete") ? semExcluir : semIncluir}));
            EXPECT_EQ(dialogs.shown().back().type, ui::mtWarning);
        }
    }
    EXPECT_EQ(errors, QStringList());
}

}  // namespace
