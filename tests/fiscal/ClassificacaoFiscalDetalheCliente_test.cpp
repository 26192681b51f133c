// The per-customer PIS/COFINS variations of a classification, driven from the editor's "Clientes"
// sub-tab as a clerk drives them: adding, changing and deleting, each lookup, each save check.
#include "EditorFixture.h"

#include "fiscal/editor/U_ClassificacaoFiscalDetalheCliente.h"
#include "ui/forms/TMenuItem.h"

namespace {

// Shared by all the tests below: GoogleTest builds a new instance for each test, so each one
// starts with the rows seeded here. Steps run inside nested modal forms, first the
// classification's editor, then the variation's form opened from it. Checks inside the innermost
// step list see the form while it is open, and checks after an inModal or naAbaClientes call see
// what it left behind in the dataset, the tables and the dialogs shown.
class VariacaoCliente : public Editor {
protected:
    VariacaoCliente()
    {
        // Customer 3 starts without a variation, so it serves as the customer that can be found,
        // chosen in the search and used to repair a duplicate.
        exec("insert into kelba_fin.cliente (codigo_cliente, razao_social) values (3, 'Estância Três')");
        // Customer 2 already has a variation of classification 901.
        exec("insert into kelba_fis.classificacao_fiscal_cliente (id_cf_cliente, id_classificacao_fiscal, codigo_cliente, "
             "codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins) values (500, 901, 2, '01', 1, 2)");
        sub = editor->F_ClassificacaoFiscalDetalheCliente;
    }

    // Opens the editor on classification 901 at the customers' sub-tab and runs `steps` there.
    void naAbaClientes(std::initializer_list<std::function<void()>> steps)
    {
        // The list is shown and placed on 901 before the editor opens, because B_Altera is clicked
        // without naming a record.
        show();
        locate(901);
        // The tab switch becomes the first step, ahead of the caller's, so each step can count on
        // the customers' page being current. The lambdas capture by reference, which holds because
        // everything they use outlives the inEditor call.
        std::vector<std::function<void()>> all{[&] {
            editor->pgcImpostos->setCurrentWidget(editor->TSPisCofins);
            editor->pgcPisCofins->setCurrentWidget(editor->tbsClientes);
            settle();
        }};
        all.insert(all.end(), steps.begin(), steps.end());
        // One wrapping step runs the whole vector in order, since a braced list cannot be built
        // from a number of steps known only at run time.
        inEditor([&] { lista->B_Altera->click(); }, {[&] {
            for (const auto& step : all) step();
        }});
    }
    // Erases an edit's text as a user does.
    static void apaga(QLineEdit* edit)
    {
        // Backspace alone removes a selection or a single character, so the call to type has to
        // come first. The key event reaches the edit as user input, whereas QLineEdit::setText
        // would not emit textEdited.
        type(edit, "");
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    // Reads the dataset's current row rather than a widget, so it also covers fields without an
    // edit, and a null value can be told from a zero or an empty text.
    QVariant variacao(const char* name) const { return editor->Q_ClientePisCofins->FieldByName(name).AsVariant(); }

    // The same form object is reused at each opening; EachLookupFindsOrSaysWhatIsWrong opens it
    // once per case through this pointer.
    TF_ClassificacaoFiscalDetalheCliente* sub = nullptr;
};

// Follows one row through its whole life, checking the table by SQL after each save, so that a
// change held only in the dataset would not pass.
TEST_F(VariacaoCliente, AVariationIsAddedChangedAndDeleted)
{
    // Asking for the next number uses it up, so the form draws the one after: if 40 comes back
    // here, the new row gets 41. Another draw from this sequence before the click below would
    // break the check.
    const double key = ProximaSequencia("kelba_fis.sq_cf_cliente") + 1;
    naAbaClientes({[&] {
        inModal(sub, [&] { click(editor->btnIncluiVariacaoCliente); }, {[&] {
            EXPECT_EQ(sub->windowTitle(), "Variações PIS/COFINS por Cliente da Classificação Fiscal ");
            EXPECT_EQ(variacao("ID_CF_CLIENTE").toDouble(), key);
            EXPECT_EQ(variacao("ID_CLASSIFICACAO_FISCAL").toInt(), 901);
            EXPECT_EQ(sub->dbeAliquotaPis->text(), "0,00");
            EXPECT_EQ(QApplication::focusWidget(), sub->dbeCliente);
            type(sub->dbeCliente, "1");
            // The lookup runs when the edit loses focus, so a description can be checked only
            // after leaving the edit. The same holds for the situation and the observation below.
            leaveTo(sub->dbeSituacaoTributaria);
            EXPECT_EQ(sub->dbtCliente->text(), "Haras Boa Vista");
            type(sub->dbeSituacaoTributaria, "01");
            leaveTo(sub->dbeAliquotaPis);
            EXPECT_EQ(sub->dbtSituacaoTributaria->text(), "Tributável");
            // Situation 01 is taxed, and only untaxed or zero-rated ones take a nature.
            EXPECT_FALSE(sub->dbeNaturezaReceita->isEnabled());
            type(sub->dbeAliquotaPis, "1,65");
            type(sub->dbeAliquotaCofins, "7,6");
            type(sub->dbeObsPisCofins, "1");
            leaveTo(sub->dbeCliente);
            EXPECT_EQ(sub->dbetObsPisCofins->text(), "Observação um");
            click(sub->B_Grava);
        }});
        EXPECT_EQ(row(QString("select id_classificacao_fiscal, codigo_cliente, codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins, "
                              "id_observacao_pis_cofins from kelba_fis.classificacao_fiscal_cliente where id_cf_cliente = %1").arg(key)),
                  "901|1|01|1,65|7,6|1");
        // The double click and the delete below act on the current row, which without this could
        // be customer 2's seeded one. A failing ASSERT returns from this lambda only, so the
        // checks after naAbaClientes would still run.
        ASSERT_TRUE(editor->Q_ClientePisCofins->Locate({"ID_CF_CLIENTE"}, {key}));

        // The handler is called directly, without a mouse event, so no cell position matters.
        inModal(sub, [&] { editor->dbgVariacaoCliente->OnDblClick(editor->dbgVariacaoCliente); }, {[&] {
            EXPECT_EQ(sub->dbeCliente->text(), "1");
            type(sub->dbeAliquotaCofins, "3");
            leaveTo(sub->dbeCliente);
            click(sub->B_Grava);
        }});
        EXPECT_EQ(scalar(QString("select aliquota_cofins from kelba_fis.classificacao_fiscal_cliente where id_cf_cliente = %1").arg(key)), "3");

        // The answer is set up before the click because the question is asked while the click is
        // still being handled.
        dialogs.Answer(ui::mrYes);
        click(editor->btnExcluiVariacaoCliente);
    }});
    EXPECT_EQ(dialogs.texts().last(), "Deseja excluir registro?");
    EXPECT_EQ(scalar(QString("select count(*) from kelba_fis.classificacao_fiscal_cliente where id_cf_cliente = %1").arg(key)), "0");
    EXPECT_EQ(errors, QStringList());
    // Adding, changing and deleting must each have ended the transaction they used.
    EXPECT_FALSE(database.InTransaction());
}

// Each code edit: a code found fills its description, one not found says so and clears the code.
TEST_F(VariacaoCliente, EachLookupFindsOrSaysWhatIsWrong)
{
    struct Case {
        const char* name;
        std::function<ui::TDBEdit*()> edit;
        const char* situacao;   // typed first, so that the nature is taken
        const char* typed;
        const char* field;
        const char* description;   // the description field
        // When this is left unset and the message is empty too, as in "nature found", the expected
        // text is the 'Observação da 201' written by the update below.
        QVariant found;            // its value, or Null with `message`
        QString message;
    };
    // The two nature cases share situation 07: 201 is accepted and 101 refused, so the lookup has
    // to match the nature against the situation and not just find its code.
    const std::vector<Case> cases{
        {"customer found", [&] { return sub->dbeCliente; }, nullptr, "3", "CODIGO_CLIENTE", "RAZAO_SOCIAL", "Estância Três", {}},
        {"customer not found", [&] { return sub->dbeCliente; }, nullptr, "99", "CODIGO_CLIENTE", "RAZAO_SOCIAL", {},
         "ATENÇÃO: O cliente informado é inválido!"},
        {"situation found", [&] { return sub->dbeSituacaoTributaria; }, nullptr, "07", "CODIGO_SITUACAO_PIS_COFINS", "DESC_SITUACAO_TRIBUTARIA",
         "Isenta", {}},
        {"situation not found", [&] { return sub->dbeSituacaoTributaria; }, nullptr, "99", "CODIGO_SITUACAO_PIS_COFINS",
         "DESC_SITUACAO_TRIBUTARIA", {}, "Situação Tributária não cadastrada!"},
        {"nature found", [&] { return sub->dbeNaturezaReceita; }, "07", "201", "ID_NATUREZA_RECEITA_PIS_COFINS", "OBS_NATUREZA_RECEITA", {}, {}},
        {"nature of another situation", [&] { return sub->dbeNaturezaReceita; }, "07", "101", "ID_NATUREZA_RECEITA_PIS_COFINS",
         "OBS_NATUREZA_RECEITA", {}, "ATENÇÃO: A Natureza Receita Não Tributada informada é inválida!"},
        {"observation found", [&] { return sub->dbeObsPisCofins; }, nullptr, "1", "ID_OBSERVACAO_PIS_COFINS", "DESC_OBSERVACAO", "Observação um", {}},
        {"observation not found", [&] { return sub->dbeObsPisCofins; }, nullptr, "5", "ID_OBSERVACAO_PIS_COFINS", "DESC_OBSERVACAO", {},
         "ATENÇÃO: Observação PIS/COFINS inválida!"},
    };
    // Gives nature 201, whose id is 11, a text for its description field; it has to be there
    // before the lookup reads it.
    exec("update kelba_fis.natureza_receita_pis_cofins set observacao = 'Observação da 201' where id_natureza_receita_pis_cofins = 11");
    naAbaClientes({[&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // All cases add to one record of dialogs, so the count taken here separates this
            // case's messages from the earlier ones.
            const size_t before = dialogs.shown().size();
            inModal(sub, [&] { click(editor->btnIncluiVariacaoCliente); }, {[&] {
                if (c.situacao) {
                    type(sub->dbeSituacaoTributaria, c.situacao);
                    leaveTo(sub->dbeCliente);
                }
                type(c.edit(), c.typed);
                // The target must differ from the edit under test, or focus would not move and the
                // lookup would not run. Only the customer's own cases therefore leave to the
                // observation.
                leaveTo(c.edit() == sub->dbeCliente ? static_cast<QWidget*>(sub->dbeObsPisCofins) : sub->dbeCliente);
                settle();
                if (c.message.isEmpty()) {
                    EXPECT_EQ(newDialogs(before), QStringList());
                    EXPECT_FALSE(variacao(c.field).isNull());
                    EXPECT_EQ(variacao(c.description).toString(), c.found.isValid() ? c.found.toString() : QString("Observação da 201"));
                } else {
                    EXPECT_EQ(newDialogs(before), QStringList{c.message});
                    EXPECT_EQ(dialogs.shown().back().type, ui::mtInformation);
                    EXPECT_TRUE(variacao(c.description).isNull());
                    // For an unknown situation only the message and the null description are
                    // checked, not whether its code was cleared.
                    if (c.edit() != sub->dbeSituacaoTributaria) {
                        EXPECT_TRUE(variacao(c.field).isNull());
                    }
                }
                // Cancelling before leaving discards the unsaved row, so the next case starts from
                // a fresh insert and the table stays as seeded.
                editor->Q_ClientePisCofins->Cancel();
                click(sub->B_Sair);
            }});
        }
    }});
    EXPECT_EQ(errors, QStringList());
}

// A cancelled search clears its field and the texts that depend on it; the customer search offers
// only customers without a variation of this classification.
TEST_F(VariacaoCliente, SearchesChooseOrClear)
{
    naAbaClientes({[&] {
        inModal(sub, [&] { click(editor->btnIncluiVariacaoCliente); }, {[&] {
            // Starts at -1, a count no query can give, so the check below also fails if the search
            // never opened. The count is taken inside the step, while the search still holds its
            // query.
            int offered = -1;
            inModal(F_PesquisaGlobal2, [&] { click(sub->btnCliente); }, {[&] {
                offered = F_PesquisaGlobal2->Query->RecordCount();
                EXPECT_EQ(vinculados(), QStringList{"901"});
                F_PesquisaGlobal2->Query->Locate({"Código"}, {3});
                click(F_PesquisaGlobal2->B_OK);
            }});
            EXPECT_EQ(offered, 2);   // not customer 2, which has one
            EXPECT_EQ(variacao("RAZAO_SOCIAL").toString(), "Estância Três");
            // The field holds customer 3 at this point, so the null checks prove that cancelling
            // clears it, not that it was never filled.
            inModal(F_PesquisaGlobal2, [&] { click(sub->btnCliente); }, {[&] { click(F_PesquisaGlobal2->B_Cancela); }});
            EXPECT_TRUE(variacao("CODIGO_CLIENTE").isNull());
            EXPECT_TRUE(variacao("RAZAO_SOCIAL").isNull());

            inModal(F_PesquisaGlobal2, [&] { click(sub->btnSituacaoTributaria); }, {[&] {
                F_PesquisaGlobal2->Query->Locate({"Código"}, {"06"});
                click(F_PesquisaGlobal2->B_OK);
            }});
            EXPECT_EQ(variacao("DESC_SITUACAO_TRIBUTARIA").toString(), "Alíquota zero");
            int natures = -1;
            inModal(F_PesquisaGlobal2, [&] { click(sub->btnNaturezaReceita); }, {[&] {
                natures = F_PesquisaGlobal2->Query->RecordCount();
                EXPECT_EQ(vinculados(), QStringList{"6"});
                // No row is located first: with a single nature offered, OK takes that one, whose
                // id is 10.
                click(F_PesquisaGlobal2->B_OK);
            }});
            EXPECT_EQ(natures, 1);   // only the natures of situation 06
            EXPECT_EQ(variacao("ID_NATUREZA_RECEITA_PIS_COFINS").toInt(), 10);
            inModal(F_PesquisaGlobal2, [&] { click(sub->btnNaturezaReceita); }, {[&] { click(F_PesquisaGlobal2->B_Cancela); }});
            EXPECT_TRUE(variacao("ID_NATUREZA_RECEITA_PIS_COFINS").isNull());
            EXPECT_TRUE(variacao("CODIGO_NATUREZA_RECEITA").isNull());

            inModal(F_PesquisaGlobal2, [&] { click(sub->btnObsPisCofins); }, {[&] { click(F_PesquisaGlobal2->B_OK); }});
            EXPECT_EQ(variacao("DESC_OBSERVACAO").toString(), "Observação um");
            inModal(F_PesquisaGlobal2, [&] { click(sub->btnObsPisCofins); }, {[&] { click(F_PesquisaGlobal2->B_Cancela); }});
            EXPECT_TRUE(variacao("ID_OBSERVACAO_PIS_COFINS").isNull());
            EXPECT_TRUE(variacao("DESC_OBSERVACAO").isNull());
            editor->Q_ClientePisCofins->Cancel();
            click(sub->B_Sair);
        }});
    }});
    // Clearing a field through a cancelled search must not raise the "inválido" messages that a
    // wrong typed code does.
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(errors, QStringList());
}

// The situation rules the rates and the nature: exempt or taxed at zero zeroes and locks the rates
// and asks for a nature; a taxed one frees the rates and drops the nature; none frees the rates.
TEST_F(VariacaoCliente, TheSituationRulesRatesAndNature)
{
    naAbaClientes({[&] {
        inModal(sub, [&] { click(editor->btnIncluiVariacaoCliente); }, {[&] {
            // A new row already starts with a rate of 0, so a 2 is typed first; otherwise the zero
            // expected below would prove nothing.
            type(sub->dbeAliquotaPis, "2");
            type(sub->dbeSituacaoTributaria, "07");
            leaveTo(sub->dbeCliente);
            EXPECT_EQ(variacao("ALIQUOTA_PIS").toDouble(), 0);
            EXPECT_FALSE(sub->dbeAliquotaPis->isEnabled());
            EXPECT_FALSE(sub->dbeAliquotaCofins->isEnabled());
            EXPECT_TRUE(sub->dbeNaturezaReceita->isEnabled());
            // Filled so that the switch to situation 01 has a nature to drop.
            type(sub->dbeNaturezaReceita, "201");
            leaveTo(sub->dbeCliente);
            EXPECT_EQ(variacao("ID_NATUREZA_RECEITA_PIS_COFINS").toInt(), 11);

            type(sub->dbeSituacaoTributaria, "01");
            leaveTo(sub->dbeCliente);
            EXPECT_TRUE(sub->dbeAliquotaPis->isEnabled());
            EXPECT_FALSE(sub->dbeNaturezaReceita->isEnabled());
            EXPECT_FALSE(sub->btnNaturezaReceita->isEnabled());
            EXPECT_TRUE(variacao("ID_NATUREZA_RECEITA_PIS_COFINS").isNull());

            // Locks the rates again before the situation is erased. Coming straight from 01 they
            // would already be enabled, and the last check would pass without the erasing having
            // any effect.
            type(sub->dbeSituacaoTributaria, "06");   // taxed at zero rate
            leaveTo(sub->dbeCliente);
            EXPECT_FALSE(sub->dbeAliquotaPis->isEnabled());
            apaga(sub->dbeSituacaoTributaria);
            leaveTo(sub->dbeCliente);
            EXPECT_TRUE(sub->dbeAliquotaPis->isEnabled());
            EXPECT_TRUE(variacao("DESC_SITUACAO_TRIBUTARIA").isNull());
            editor->Q_ClientePisCofins->Cancel();
            click(sub->B_Sair);
        }});
    }});
}

// Each check of a variation about to be saved: its message and icon, the edit it leaves the user
// in, and the save going through once the field is right.
TEST_F(VariacaoCliente, EachSaveCheckRefusesThenLetsThrough)
{
    // Edits are given by object name, because typeInto finds them with findChild and the focus
    // check compares objectName. The entries are typed in order, so a situation can come before
    // what depends on it.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> typed;   // edit name, text
        QString message;
        ui::TMsgDlgType icon;
        const char* focus;
        std::vector<std::pair<const char*, const char*>> fix;
    };
    // Each case fills in just enough to reach the check it is about, and its fix supplies the
    // single field that was missing or wrong. The duplicate relies on the seeded variation of
    // customer 2, and moving to customer 3 resolves it.
    const std::vector<Case> cases{
        {"no customer", {{"dbeSituacaoTributaria", "01"}}, "ATENÇÃO: É necessário informar o campo Cliente! Por favor verifique.", ui::mtInformation,
         "dbeCliente", {{"dbeCliente", "1"}}},
        {"no situation", {{"dbeCliente", "1"}}, "ATENÇÃO: É necessário informar o campo Situacao Tributária! Por favor verifique.",
         ui::mtInformation, "dbeSituacaoTributaria", {{"dbeSituacaoTributaria", "01"}}},
        {"nature required", {{"dbeCliente", "1"}, {"dbeSituacaoTributaria", "07"}},
         "ATENÇÃO: É necessário informar o campo Natureza Receita Não Tributada! Por favor verifique.", ui::mtInformation, "dbeNaturezaReceita",
         {{"dbeNaturezaReceita", "201"}}},
        {"customer already has one", {{"dbeCliente", "2"}, {"dbeSituacaoTributaria", "01"}},
         "ATENÇÃO: O Cliente informado já foi cadastrado! Selecione outro cliente ou altere o registro existente.", ui::mtConfirmation,
         "dbeCliente", {{"dbeCliente", "3"}}},
    };
    naAbaClientes({[&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Removes what the previous case saved, so customers 1 and 3 are free again, while
            // customer 2 keeps the row that the duplicate case needs.
            exec("delete from kelba_fis.classificacao_fiscal_cliente where codigo_cliente <> 2");
            const size_t before = dialogs.shown().size();
            inModal(sub, [&] { click(editor->btnIncluiVariacaoCliente); }, {[&] {
                auto typeInto = [&](const std::vector<std::pair<const char*, const char*>>& edits) {
                    for (const auto& [name, text] : edits) {
                        type(sub->findChild<QWidget*>(name), text);
                        // Leaving after each text lets its lookup finish before the next edit is
                        // typed into, or before the save is clicked.
                        leaveTo(sub->dbeAliquotaCofins);
                    }
                };
                typeInto(c.typed);
                click(sub->B_Grava);
                // Exactly one message is expected, so a refused check must stop the save before
                // any later check speaks.
                EXPECT_EQ(newDialogs(before), QStringList{c.message});
                EXPECT_EQ(dialogs.shown().back().type, c.icon);
                EXPECT_TRUE(sub->isVisible());
                // With no focused widget this compares an empty name and fails, rather than
                // dereferencing null.
                EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), c.focus);
                typeInto(c.fix);
                click(sub->B_Grava);
            }});
            EXPECT_FALSE(sub->isVisible());
            // Still one dialog in total, so the second save went through without a further
            // message.
            EXPECT_EQ(newDialogs(before).size(), 1);
            // Customer 2's seeded row plus the one this case saved; a refused save that had
            // written its row anyway would make it three.
            EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_cliente"), "2");
        }
    }});
    EXPECT_EQ(errors, QStringList());
}

// Rates left empty are saved as 0.
TEST_F(VariacaoCliente, EmptyRatesAreSavedAsZero)
{
    naAbaClientes({[&] {
        inModal(sub, [&] { click(editor->btnIncluiVariacaoCliente); }, {[&] {
            type(sub->dbeCliente, "1");
            // A taxed situation keeps both rates editable, so they can be erased.
            type(sub->dbeSituacaoTributaria, "01");
            leaveTo(sub->dbeAliquotaPis);
            // The rates start at zero, so they must really be emptied; left untouched, they would
            // be stored as 0 without the empty case being tried.
            apaga(sub->dbeAliquotaPis);
            apaga(sub->dbeAliquotaCofins);
            leaveTo(sub->dbeCliente);
            click(sub->B_Grava);
        }});
    }});
    EXPECT_EQ(row("select aliquota_pis, aliquota_cofins from kelba_fis.classificacao_fiscal_cliente where codigo_cliente = 1"), "0|0");
}

// A new classification is saved before its first variation is added; when it cannot be saved the
// variation's editor does not open.
TEST_F(VariacaoCliente, ANewClassificationIsSavedFirstOrTheEditorStaysClosed)
{
    show();
    // The failing pass comes first, so its message is the first dialog of the test, which the
    // check by index 0 relies on. The passes use different codes, 300 and 301.
    for (const bool valid : {false, true}) {
        SCOPED_TRACE(valid ? "valid" : "without NCM");
        // Set only by the step inside the variation's form, so it tells whether that form really
        // opened.
        bool opened = false;
        inEditor([&] { lista->B_Novo->click(); }, {[&] {
            type(editor->DBEdit2, valid ? "301" : "300");
            type(editor->DBMemo1, "Potros");
            // The NCM is the only field the two passes differ in besides the code, so its absence
            // is what stops the save.
            if (valid) type(editor->DBEdit3, "01012900");
            leaveTo(editor->DBEdit2);
            editor->pgcImpostos->setCurrentWidget(editor->TSPisCofins);
            editor->pgcPisCofins->setCurrentWidget(editor->tbsClientes);
            inModal(sub, [&] { click(editor->btnIncluiVariacaoCliente); }, {[&] {
                opened = true;
                // Read by SQL while the variation's form is still open, which shows the
                // classification was stored before the form appeared and not on leaving it.
                EXPECT_EQ(scalar("select descricao from kelba_fis.classificacao_fiscal where codigo_classificacao = 301"), "Potros");
                EXPECT_EQ(variacao("ID_CLASSIFICACAO_FISCAL"), field("ID_CLASSIFICACAO_FISCAL"));
                editor->Q_ClientePisCofins->Cancel();
                click(sub->B_Sair);
            }});
            if (!valid) {
                // QStringList::value gives an empty string when there is no dialog, so a missing
                // message fails the comparison instead of reading past the end.
                EXPECT_EQ(dialogs.texts().value(0), "Por favor informe o código NCM da Classificação Fiscal!");
            }
            // The rejected classification is still being edited in the list's dataset, so it is
            // discarded before the editor is left.
            lista->Q_Classificacao_Fiscal->Cancel();
            click(editor->B_Sair);
        }});
        EXPECT_EQ(opened, valid);
    }
    EXPECT_EQ(errors, QStringList());
}

// A user who may not update sees the variations but cannot add, change or delete them.
TEST_F(VariacaoCliente, AViewOnlyUserCannotTouchTheVariations)
{
    // True for Update withholds the right here, as the disabled buttons below show; it is set
    // before the editor opens.
    hostdb::setPermission(*conn, "MARIA", "F_CLASSIFICACAO_FISCAL", hostdb::Action::Update, true);
    naAbaClientes({[&] {
        settle();
        // The seeded variation stays visible: the missing right blocks changes, not reading.
        EXPECT_EQ(editor->dbgVariacaoCliente->model()->rowCount(), 1);
        for (ui::TSpeedButton* b : {editor->btnIncluiVariacaoCliente, editor->btnAlteraVariacaoCliente, editor->btnExcluiVariacaoCliente})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        // These ways in do not pass through the three buttons, so disabling the buttons would not
        // be enough to keep the form closed.
        editor->dbgVariacaoCliente->OnDblClick(editor->dbgVariacaoCliente);
        editor->MenuItem2->trigger();
        editor->MenuItem8->trigger();
        // Gives a form opened with a delay the chance to appear before its absence is checked.
        settle();
        EXPECT_FALSE(sub->isVisible());
    }});
    // An empty list also rules out the delete question, which must not even be asked.
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_cliente"), "1");
}

}  // namespace
