// The FCP generation opened from the list's FCP button: the range and field checks, the question,
// the rows it adds (only to classifications without the state), one transaction for the run.
#include "EditorFixture.h"
#include "FalhaSimulada.h"

#include "fiscal/editor/U_ClassificacaoFiscalDetalheCliente.h"
#include "fiscal/editor/U_ClassificacaoFiscalDetalheFCP.h"
#include "fiscal/tools/U_ClassificacaoFiscalDetalheGeracaoFCP.h"
#include "host/U_Datamodule_Library.h"
#include "ui/languages/TsiLangDispatcher.h"
#include "ui/forms/TMenuItem.h"

#include <QProgressBar>

namespace {

// Runs the generation window from the list's button and checks the rows it leaves in the rate
// table. The path is `gera`: it opens the window, types the five fields, queues the answer, saves,
// and hands a window still open to a callback before closing it. fcpRows then gives one state's
// rows as a single string; with 120 seeded for SP, "120:9:9" means nothing was written. The lone
// decimal separator test opens the window itself, and the last test checks the screens' texts in
// three languages on another fixture.
class GeracaoFCP : public Editor {
protected:
    GeracaoFCP()
    {
        // SP is the state the tests generate for; XX is left out so that it can serve as the
        // unknown one.
        exec("insert into kelba_mat.estado (uf, nome) values ('SP', 'São Paulo')");
        exec("insert into kelba_mat.estado (uf, nome) values ('RJ', 'Rio de Janeiro')");
        // Classifications 110 to 150 besides 100 and 200; 120 already has SP, 130 has RJ.
        for (int code = 110; code <= 150; code += 10)
            exec(QString("insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm) "
                         "values (%1, 'Classe %2', %2, '01012900')").arg(code + 800).arg(code));
        // Keys are the code plus 800, so 920 is code 120 and 930 is code 130. The rates of 9 are
        // used by no run, so an overwritten row would show at once.
        exec("insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp, aliquota_icms) values (920, 'SP', 9, 9)");
        exec("insert into kelba_fis.classificacao_fiscal_fcp (id_classificacao_fiscal, uf, aliquota_fcp) values (930, 'RJ', 1)");
        // As the list made it: its controls are built when the list's button first opens it.
        geracao = static_cast<TF_ClassificacaoFiscalDetalheGeracaoFCP*>(lista->F_ClassificacaoFiscalDetalheGeracaoFCP.Object());
    }

    // Texts exactly as typed, rates with a decimal comma. An empty string stands for a field left
    // blank.
    struct Entrada {
        QString ini, fim, uf, fcp, icms;
    };
    // Opens the generation from the list, fills it as typed (leaving each edit) and runs it,
    // answering the question with `answer` (none: no question expected); `then` runs in the window
    // afterwards when it is still open.
    void gera(const Entrada& e, int answer = ui::mrYes, const std::function<void()>& then = {})
    {
        show();
        inModal(geracao, [&] { lista->B_FundoCombatePobreza->click(); }, {[&] {
            // The edits are listed here, inside the open window, because before the first opening
            // these pointers are still null.
            for (const auto& [edit, text] : {std::pair{geracao->dbeClassificacaoIni, e.ini}, {geracao->dbeClassificacaoFim, e.fim},
                                             {geracao->dbdtUF, e.uf}, {geracao->dbeAliquotaFCP, e.fcp}, {geracao->dbeAliquotaICMS, e.icms}}) {
                type(edit, text);
                // Each edit is left after typing, so that whatever it does on losing focus takes
                // place. Focus goes to the ICMS edit, or to the first edit when ICMS is the one
                // being left.
                leaveTo(geracao->dbeAliquotaICMS == edit ? geracao->dbeClassificacaoIni : geracao->dbeAliquotaICMS);
            }
            // With mrNone no answer is queued, for runs that must be stopped before the question.
            if (answer != ui::mrNone) dialogs.Answer(answer);
            click(geracao->B_Grava);
            // A successful run closes the window by itself; then neither the callback nor the exit
            // click takes place. A refused, declined or failed run leaves it open for both.
            if (then && geracao->isVisible()) then();
            if (geracao->isVisible()) click(geracao->B_Sair);
        }});
        // A queued answer left over would mean that the question never came up.
        EXPECT_EQ(dialogs.pendingAnswers(), 0u);
    }
    // Gives "code:fcp:icms" for each row, in code order and separated by spaces, with "-" for a
    // null ICMS rate: "120:9:9 130:1,5:-" is two rows. A rate of 0 would read 0, so null and zero
    // stay distinct.
    QString fcpRows(const char* uf)
    {
        db::TQuery q;
        q.SQL().SetText(QString("select c.codigo_classificacao, f.aliquota_fcp, f.aliquota_icms "
                                "from kelba_fis.classificacao_fiscal_fcp f join kelba_fis.classificacao_fiscal c "
                                "on c.id_classificacao_fiscal = f.id_classificacao_fiscal where f.uf = '%1' order by 1").arg(uf));
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next())
            rows << q.Fields(0).AsString() + ':' + q.Fields(1).AsString() + ':' + (q.Fields(2).IsNull() ? QString("-") : q.Fields(2).AsString());
        return rows.join(' ');
    }

    TF_ClassificacaoFiscalDetalheGeracaoFCP* geracao = nullptr;
};

// The range 100 to 140 holds five classifications. 120 has SP already and keeps its 9, so four are
// added; 150 and 200 lie beyond the end. The RJ row of 130 does not stop it from getting SP.
TEST_F(GeracaoFCP, OnlyClassificationsWithoutTheStateGetARow)
{
    // Must come before `gera`, which opens the window and so has its controls built.
    ASSERT_EQ(geracao->dbeClassificacaoIni, nullptr) << "built before it was first opened";
    gera({"100", "140", "SP", "2", "18"});
    EXPECT_EQ(fcpRows("SP"), "100:2:18 110:2:18 120:9:9 130:2:18 140:2:18");
    EXPECT_EQ(fcpRows("RJ"), "130:1:-");
    const QStringList shown = dialogs.texts();
    // An ASSERT, because the lines below index both texts.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], "Confirma a inserção da aliquota de FCP para o Estado de \"SP - São Paulo\" para todos os NCMs contidos no intervalo de "
                        "classificação informado?");
    EXPECT_EQ(dialogs.shown()[0].type, ui::mtConfirmation);
    EXPECT_EQ(shown[1], "Registros incluídos com sucesso!\nIncluídos: 4");
    // Success closes the window; it was `gera` that would otherwise have clicked the exit button.
    EXPECT_FALSE(geracao->isVisible());
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(errors, QStringList());
}

// A blank ICMS and a typed 0 both end up as null, shown as "-", while 12 is kept as it is. The
// seeded 120 lies outside the three ranges and stays unchanged.
TEST_F(GeracaoFCP, AnEmptyOrZeroIcmsRateIsStoredAsNull)
{
    gera({"110", "110", "SP", "1,5", ""});
    gera({"130", "130", "SP", "1,5", "0"});
    gera({"140", "140", "SP", "1,5", "12"});
    EXPECT_EQ(fcpRows("SP"), "110:1,5:- 120:9:9 130:1,5:- 140:1,5:12");   // equal codes: one classification each
}

// Each case has one thing wrong and expects one warning, with the focus put on the field to
// correct.
TEST_F(GeracaoFCP, AReversedRangeOrAMissingFieldIsRefusedBeforeAnythingIsWritten)
{
    struct Case {
        Entrada entrada;
        QString message;
        const char* focus;
    };
    // The code 999 and the state XX exist in no table, and get the same message as a blank field.
    // The reversed range 140 to 110 has both codes valid, so only their order is refused.
    const std::vector<Case> cases{
        {{"", "140", "SP", "2", ""}, "O campo \"Código Classificação Inicial\" deve ser preenchido.", "dbeClassificacaoIni"},
        {{"100", "", "SP", "2", ""}, "O campo \"Código Classificação Final\" deve ser preenchido.", "dbeClassificacaoFim"},
        {{"100", "140", "", "2", ""}, "O campo \"UF\" deve ser preenchido.", "dbdtUF"},
        {{"100", "140", "XX", "2", ""}, "O campo \"UF\" deve ser preenchido.", "dbdtUF"},   // an unknown state is erased
        {{"100", "140", "SP", "", ""}, "O campo \"Alíquota FCP\" deve ser preenchido.", "dbeAliquotaFCP"},
        {{"999", "140", "SP", "2", ""}, "O campo \"Código Classificação Inicial\" deve ser preenchido.", "dbeClassificacaoIni"},   // no such code
        {{"140", "110", "SP", "2", ""}, "O campo \"Código Classificação Inicial\" deve menor que o campo \"Código Classificação Final\".",
         "dbeClassificacaoIni"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const size_t before = dialogs.shown().size();
        QString focus;
        // Passing mrNone makes a question that comes up by mistake go without an answer. The focus
        // is read in the callback, while the window is still open; its name is kept because the
        // widget loses focus afterwards.
        gera(c.entrada, ui::mrNone, [&] { focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); });
        EXPECT_EQ(newDialogs(before).value(0), c.message);
        EXPECT_EQ(dialogs.shown()[before].type, ui::mtWarning);
        EXPECT_EQ(focus, c.focus);
    }
    // Over all the cases SP still has just its seeded row.
    EXPECT_EQ(fcpRows("SP"), "120:9:9");
}

// The rate edits take three digits before the comma; a rate is a percentage.
TEST_F(GeracaoFCP, ARateAboveAHundredIsRefusedBeforeAnythingIsWritten)
{
    // The messages quote the rate with two decimals, so a typed 150 appears as "150,00" and 100,5
    // as "100,50".
    const struct {
        Entrada entrada;
        const char* message;
        const char* focus;
    } cases[] = {
        {{"100", "140", "SP", "150", ""}, "O campo \"Alíquota FCP\" não aceita \"150,00\": informe um número de 0 a 100 com até 2 casas decimais.",
         "dbeAliquotaFCP"},
        {{"100", "140", "SP", "2", "100,5"},
         "O campo \"Somente se Alíquota ICMS igual\" não aceita \"100,50\": informe um número de 0 a 100 com até 2 casas decimais.",
         "dbeAliquotaICMS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const size_t before = dialogs.shown().size();
        QString focus;
        gera(c.entrada, ui::mrNone, [&] { focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); });
        // Compares the whole list, so leaving the edit and saving may give one message between
        // them, not two.
        EXPECT_EQ(newDialogs(before), QStringList{c.message});
        EXPECT_EQ(dialogs.shown()[before].type, ui::mtWarning);
        EXPECT_EQ(focus, c.focus);
    }
    // The limit itself is allowed: 100 is accepted in both rates, and the run adds its row.
    gera({"100", "100", "SP", "100", "100"});
    EXPECT_EQ(fcpRows("SP"), "100:100:100 120:9:9");
    EXPECT_EQ(errors, QStringList());
}

// A separator without digits is no rate: refused on leaving its edit and on saving, never read as 0.
TEST_F(GeracaoFCP, ALoneDecimalSeparatorIsRefusedNotTakenAsZero)
{
    // `edit` names the field under test; the fields after it are not typed at all.
    const struct {
        QString fcp, icms;
        const char* edit;
        const char* message;
    } cases[] = {
        {",", "", "dbeAliquotaFCP", "O campo \"Alíquota FCP\" não aceita \",\": informe um número de 0 a 100 com até 2 casas decimais."},
        {"2", ".", "dbeAliquotaICMS",
         "O campo \"Somente se Alíquota ICMS igual\" não aceita \".\": informe um número de 0 a 100 com até 2 casas decimais."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        QStringList onLeaving, onSaving;
        QString focus, kept;
        show();
        // `gera` is not used because it would type the remaining fields and save. This test has to
        // look at the window between leaving the edit and saving.
        inModal(geracao, [&] { lista->B_FundoCombatePobreza->click(); }, {[&] {
            auto* edit = geracao->findChild<QLineEdit*>(c.edit);
            // In the order they are filled; each edit is left towards the next one, and the last
            // towards the first.
            const std::pair<QLineEdit*, QString> campos[] = {{geracao->dbeClassificacaoIni, "100"}, {geracao->dbeClassificacaoFim, "140"},
                                                             {geracao->dbdtUF, "SP"}, {geracao->dbeAliquotaFCP, c.fcp},
                                                             {geracao->dbeAliquotaICMS, c.icms}};
            size_t before = 0;
            for (size_t i = 0; i < std::size(campos); ++i) {
                type(campos[i].first, campos[i].second);
                // Taken just before the edit is left, so that only the message caused by leaving
                // it counts.
                if (campos[i].first == edit) before = dialogs.shown().size();
                leaveTo(i + 1 < std::size(campos) ? campos[i + 1].first : geracao->dbeClassificacaoIni);
                // Stops at the edit under test. For "," that is the fourth field, and the ICMS
                // edit stays untouched; for "." it is the fifth and last.
                if (campos[i].first == edit) break;
            }
            settle();
            onLeaving = newDialogs(before);
            // The focus must be back on the refused edit, not on the one it was moved to.
            focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // The separator stays in the edit as typed and is not replaced by 0 or by a blank.
            kept = edit->text();
            // Counted anew, so that the message on saving is told apart from the one on leaving.
            before = dialogs.shown().size();
            click(geracao->B_Grava);
            onSaving = newDialogs(before);
            click(geracao->B_Sair);
        }});
        EXPECT_EQ(onLeaving, QStringList{c.message});
        EXPECT_EQ(focus, c.edit);
        EXPECT_EQ(kept, c.edit == QString("dbeAliquotaFCP") ? c.fcp : c.icms);
        EXPECT_EQ(onSaving, QStringList{c.message});
    }
    EXPECT_EQ(fcpRows("SP"), "120:9:9");
    EXPECT_EQ(errors, QStringList());
}

// The question is the only dialog: answering no gives neither a row nor a result message, over a
// range that would have added several.
TEST_F(GeracaoFCP, AnsweringNoWritesNothing)
{
    gera({"100", "200", "SP", "2", ""}, ui::mrNo);
    EXPECT_EQ(fcpRows("SP"), "120:9:9");
    EXPECT_EQ(dialogs.texts().size(), 1);
}

// A row the database refuses in the middle of the run undoes the rows already added: the error is
// shown and the window stays open with what was typed.
TEST_F(GeracaoFCP, ADatabaseErrorMidRunUndoesTheWholeRun)
{
    // Key 930 is code 130, in the middle of the range, with 100 and 110 below it as rows that
    // could already have been added. Only the insert for that one classification is made to fail.
    FalhaSimulada(*conn, "kelba_fis.classificacao_fiscal_fcp", "INSERT", "NEW.ID_CLASSIFICACAO_FISCAL = 930", "falha simulada na 130");
    QStringList typed;
    // The callback runs only in an open window, so a filled `typed` also proves that the window
    // stayed.
    gera({"100", "150", "SP", "2", ""}, ui::mrYes, [&] {
        for (QLineEdit* e : {geracao->dbeClassificacaoIni, geracao->dbeClassificacaoFim, geracao->dbdtUF, geracao->dbeAliquotaFCP}) typed << e->text();
        EXPECT_TRUE(geracao->B_Grava->isEnabled());
    });
    // Only the seeded row is left: none of the run's inserts outlives the failure.
    EXPECT_EQ(fcpRows("SP"), "120:9:9");
    const QStringList shown = dialogs.texts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].contains("falha simulada na 130")) << shown[1].toStdString();
    EXPECT_EQ(dialogs.shown()[1].type, ui::mtError);
    // The typed 2 reads "2,00" because the edit formats its rate when it is left.
    EXPECT_EQ(typed, QStringList({"100", "150", "SP", "2,00"}));
    EXPECT_FALSE(database.InTransaction());
    // The failure is shown by the window in a dialog and does not reach the general error
    // handler's list.
    EXPECT_EQ(errors, QStringList());
}

TEST_F(GeracaoFCP, AUserWhoMayNotInsertCannotRunIt)
{
    hostdb::setPermission(*conn, "MARIA", "F_CLASSIFICACAO_FISCAL", hostdb::Action::Insert, true);
    // Starts as true, so the check below fails if the callback never runs.
    bool enabled = true;
    gera({"100", "150", "SP", "2", ""}, ui::mrNone, [&] {
        enabled = geracao->B_Grava->isEnabled();
        // By now `gera` has already clicked the button. The menu item is the other way to the same
        // save, and it too must do nothing and stay silent.
        geracao->Grava1->trigger();
        settle();
    });
    EXPECT_FALSE(enabled);
    EXPECT_EQ(fcpRows("SP"), "120:9:9");
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_FALSE(geracao->B_Novo->isVisible());
}

// A run that finds every classification of the range with the state already adds nothing, and
// says so instead of a success, in the session's language.
TEST_F(GeracaoFCP, ARunThatAddsNothingSaysNoneWasAdded)
{
    TDataModule_Library module(nullptr);
    // `module` is a local of this test, so the global pointer is good only while the test runs.
    DataModule_Library = &module;
    const struct {
        int language;
        QString message;
    } cases[] = {
        {1, "Nenhum registro incluído: nenhuma classificação do intervalo está sem FCP para o Estado SP.\nIncluídos: 0"},
        {2, "Ningún registro incluido: ninguna clasificación del intervalo está sin FCP para el Estado SP.\nIncluidos: 0"},
        {3, "No record added: no classification in the range lacks an FCP rate for the state SP.\nAdded: 0"},
    };
    for (const auto& c : cases) {
        // Set before the run, since the message has to follow the language in force when the
        // window shows it.
        module.siLangDispatcher_Main->SetActiveLanguage(c.language);
        const size_t before = dialogs.shown().size();
        // The range is code 120 alone, which already has SP, so there is nothing to add.
        gera({"120", "120", "SP", "2", ""});
        // The question and then the result: the user is asked even when the run turns out to have
        // nothing to add.
        ASSERT_EQ(newDialogs(before).size(), 2);
        EXPECT_EQ(newDialogs(before)[1], c.message);
    }
    DataModule_Library = nullptr;
    EXPECT_EQ(fcpRows("SP"), "120:9:9");
    EXPECT_EQ(errors, QStringList());
}

// Codes need not be whole numbers: one that falls after the last whole code of a block of the run
// and before the next block's first still gets its row.
TEST_F(GeracaoFCP, ACodeBetweenTwoBlocksIsNotSkipped)
{
    int id = 5000;
    // With a range that starts at 100, the codes fit blocks of 1000: 1099 is the last whole code
    // of the first block and 1100 the first of the second, with 1099.5 between them. 2100 begins a
    // third block and is also the end of the range.
    for (const char* code : {"1099", "1099.5", "1100", "2100"})
        exec(QString("insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm) "
                     "values (%1, 'Classe %2', %2, '01012900')").arg(++id).arg(code));
    gera({"100", "2100", "SP", "2", ""});
    // Eleven rows, of which 120 was there before, so the message counts 10. Each code appears
    // once, so the edges of the blocks are not read twice either.
    EXPECT_EQ(fcpRows("SP"), "100:2:- 110:2:- 120:9:9 130:2:- 140:2:- 150:2:- 200:2:- 1099:2:- 1099,5:2:- 1100:2:- 2100:2:-");
    EXPECT_EQ(dialogs.texts().value(1), "Registros incluídos com sucesso!\nIncluídos: 10");
    EXPECT_EQ(errors, QStringList());
}

// A range longer than one reading of the classifications: every one gets its row once, and the
// progress bar reaches its end.
TEST_F(GeracaoFCP, ALongRangeIsReadInParts)
{
    // Adds 2500 classifications, codes 1000 to 3499. Their keys are the code plus 10000, clear of
    // the other keys. The table name with its dot is one quoted name here, unlike in the
    // statements given to `exec`.
    seed("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 3499) "
         "INSERT INTO \"kelba_fis.classificacao_fiscal\" (ID_CLASSIFICACAO_FISCAL, DESCRICAO, CODIGO_CLASSIFICACAO, CODIGO_NCM) "
         "SELECT i + 10000, 'Classe ' || i, i, '01012900' FROM n");
    // Every code divisible by 7 gets an SP rate of 7 beforehand. That is 357 rows spread over the
    // whole range, so each part read holds both classifications to skip and classifications to
    // fill.
    seed("INSERT INTO \"kelba_fis.classificacao_fiscal_fcp\" (ID_CLASSIFICACAO_FISCAL, UF, ALIQUOTA_FCP) "
         "SELECT ID_CLASSIFICACAO_FISCAL, 'SP', 7 FROM \"kelba_fis.classificacao_fiscal\" WHERE CODIGO_CLASSIFICACAO % 7 = 0 "
         "AND CODIGO_CLASSIFICACAO >= 1000");
    // Counts the 357 and the seeded row of 120, so `before` is 358.
    const int before = scalar("select count(*) from kelba_fis.classificacao_fiscal_fcp where uf = 'SP'").toInt();
    gera({"1000", "3499", "SP", "2", ""}, ui::mrYes);
    // Read after the window has closed; the list still owns the window, and the bar keeps its last
    // value.
    const int progress = geracao->pbGeracao->value();
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_fcp where uf = 'SP'").toInt(), 2500 + 1);   // and 120
    // The rows at 7 are as many as before, less the one of 120, whose rate is 9. The run typed 2,
    // so an overwritten row would be missing here.
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_fcp where uf = 'SP' and aliquota_fcp = 7").toInt(), before - 1);
    EXPECT_EQ(progress, geracao->pbGeracao->maximum());
    EXPECT_EQ(errors, QStringList());
}

}  // namespace

namespace {

// The three FCP and per-customer screens in each language: titles, labels and hints. With
// ERP_SCREENSHOTS set to a folder, each screen is also saved there as a picture in each language.
TEST_F(PluginTest, TheVariationAndGenerationScreensSpeakEachLanguage)
{
    TDataModule_Library module(nullptr);
    DataModule_Library = &module;
    TF_Classificacao_Fiscal lista(nullptr);
    // Made with the list, the editor (its tool bar too) and the generation have no control before
    // they are first asked for.
    for (QObject* made : {lista.F_Classificacao_Fiscal_Detalhe.Object(), lista.F_ClassificacaoFiscalDetalheGeracaoFCP.Object()})
        EXPECT_EQ(made->findChildren<QWidget*>().size(), 0) << made->objectName().toStdString();
    // The editor and the generation build their screens at first use: while the module is there, so
    // that they follow it.
    TF_ClassificacaoFiscalDetalheCliente* cliente = lista.F_Classificacao_Fiscal_Detalhe->F_ClassificacaoFiscalDetalheCliente;
    TF_ClassificacaoFiscalDetalheFCP* fcp = lista.F_Classificacao_Fiscal_Detalhe->F_ClassificacaoFiscalDetalheFCP;
    // Taken as a plain pointer and not through Object(): this is the access that has the window
    // built.
    TF_ClassificacaoFiscalDetalheGeracaoFCP* geracao = lista.F_ClassificacaoFiscalDetalheGeracaoFCP;
    // Cleared once the screens are built. `module` itself lives on to the end of the test, and its
    // dispatcher still changes their language below.
    DataModule_Library = nullptr;
    // Nothing is located in the list here, so the queries behind the editor's dependent grids are
    // opened by hand with 0 as the key.
    for (db::TQuery* q : {lista.F_Classificacao_Fiscal_Detalhe->Q_ClientePisCofins, lista.F_Classificacao_Fiscal_Detalhe->Q_FundoCombatePobreza}) {
        q->ParamByName("ID_CLASSIFICACAO_FISCAL").SetAsFloat(0);
        q->Open();
    }
    struct Language {
        int number;
        const char* name;
        QString cliente, natureza, fcp, icms, geracao, inicial, grava;
    };
    // Portuguese comes last, so its texts are checked after a switch back from English and not
    // merely as the screens were first built.
    const Language languages[] = {
        {2, "es", "Variaciones PIS/COFINS por Cliente de la Clasificación Fiscal ", "Naturaleza Ingreso No Tributado",
         "Variaciones Fondo Combate Pobreza de la Clasificación Fiscal ", "Solo si Alícuota ICMS igual",
         "Variaciones Fondo Combate Pobreza de la Clasificación Fiscal ", "Código Clasificación Inicial", "&Graba"},
        {3, "en", "PIS/COFINS Variations by Customer of the Tax Classification ", "Nature of non-taxed revenue",
         "Poverty Fund Variations of the Tax Classification ", "Only when the ICMS rate is", "Poverty Fund Variations of the Tax Classification ",
         "First classification code", "&Save"},
        {1, "pt", "Variações PIS/COFINS por Cliente da Classificação Fiscal ", "Natureza Receita Não Tributada",
         "Variações Fundo Combate Pobreza da Classificação Fiscal ", "Somente se Alíquota ICMS igual",
         "Variações Fundo Combate Pobreza da Classificação Fiscal ", "Código Classificação Inicial", "&Grava"},
    };
    const QString folder = qEnvironmentVariable("ERP_SCREENSHOTS");
    for (const Language& l : languages) {
        // The same three forms serve all the languages, so the change has to reach screens that
        // are already built.
        module.siLangDispatcher_Main->SetActiveLanguage(l.number);
        EXPECT_EQ(cliente->windowTitle(), l.cliente);
        EXPECT_EQ(cliente->lblNaturezaReceita->text(), l.natureza);
        EXPECT_EQ(fcp->windowTitle(), l.fcp);
        EXPECT_EQ(fcp->lblAliquotaICMS->text(), l.icms);
        EXPECT_EQ(geracao->windowTitle(), l.geracao);
        EXPECT_EQ(geracao->Label1->text(), l.inicial);
        EXPECT_EQ(geracao->B_Grava->text(), l.grava);
        EXPECT_EQ(fcp->b_UF->toolTip(), l.number == 2 ? "Busca los estados" : l.number == 3 ? "Searches the states" : "Pesquisa os estados");
        // Without the folder only the texts are checked and no form is shown.
        if (folder.isEmpty()) continue;
        for (ui::TForm* form : std::initializer_list<ui::TForm*>{cliente, fcp, geracao}) {
            form->show();
            // Lets the shown form handle its pending layout and paint events before the picture is
            // taken.
            QCoreApplication::processEvents();
            // The file name joins the form's object name and the language, as in "_es.png", so the
            // pictures of one form do not overwrite each other.
            form->grab().save(QString("%1/%2_%3.png").arg(folder, form->objectName(), l.name));
            form->hide();
        }
    }
}

}  // namespace
