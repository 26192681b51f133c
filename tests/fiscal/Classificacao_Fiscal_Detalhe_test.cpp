// The classification editor driven as a clerk drives it: from the list's buttons, typing into its
// fields, leaving them, searching, saving and answering its questions; then the database.
#include "EditorFixture.h"

#include "db/TUpdateSQL.h"
#include "ui/controls/TDBCheckBox.h"

#include <QRadioButton>

namespace {

// Runs the whole insert path: the list's button opens the editor on a blank record, the typed
// values reach the record as the focus moves on, and B_Grava saves and closes. The final select
// reads the table itself, so a value that only reached the screen would not pass.
TEST_F(Editor, ANewClassificationTypedAndSavedIsInTheDatabase)
{
    show();
    // The new row's key is worked out before the editor opens, as one past the number
    // ProximaSequencia returns. Nothing else may draw from that sequence before the save, or the
    // select at the end looks for the wrong row.
    const double next = ProximaSequencia("KELBA_FIS.SQ_CLASSIFICACAO_FISCAL") + 1;
    inEditor([&] { lista->B_Novo->click(); }, {[&] {
        EXPECT_EQ(editor->windowTitle(), "Detalhes Classificação Fiscal - Tabela TIPI");
        EXPECT_EQ(editor->pgcImpostos->currentWidget(), editor->TSIpi);
        type(editor->DBEdit2, "300");
        type(editor->DBMemo1, "Eguas de raca");
        type(editor->DBEdit3, "0101.29.00");
        type(editor->dbEdtSituacaoTrib, "50");
        // The description of situation 50 is expected only once the edit loses the focus, so the
        // focus has to move before the label is read.
        leaveTo(editor->DBEdit2);
        EXPECT_EQ(editor->dbtSituacaoTrib->text(), "Saída tributada");
        // The rate comes after the situation on purpose: leaving the situation edit can set the
        // rate to zero and hide its control, as situation 51 does, and a rate typed earlier could
        // be lost.
        type(editor->DBNumEdit1, "10,5");
        leaveTo(editor->DBEdit2);
        click(editor->B_Grava);
    }});
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(errors, QStringList());
    // Two of the expected values were never typed: the taxation type 1 and the 'U' of
    // forma_calculo_difal have to come from the screen or its record. The rate reads back as 10,5,
    // with the decimal comma it was typed with.
    EXPECT_EQ(row(QString("select codigo_classificacao, descricao, codigo_ncm, codigo_situacao_ipi, codigo_tipo_tributacao, aliquota_ipi, "
                          "forma_calculo_difal from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = %1").arg(next)),
              "300|Eguas de raca|0101.29.00|50|1|10,5|U");
    EXPECT_FALSE(database.InTransaction());
}

// Closes the same changed record twice. Cancel has to leave the editor open with the typed text
// and the change still pending, because the second close must ask again and its Yes must write
// that very text.
TEST_F(Editor, ChangingARowAndClosingAsksCancelKeepsTheEditorYesSaves)
{
    show();
    locate(901);
    inEditor([&] { lista->DBGrid1->OnDblClick(lista->DBGrid1); }, {[&] {
        EXPECT_EQ(editor->DBEdit3->text(), "0101.21.00");
        type(editor->DBMemo1, "Cavalos de corrida");
        leaveTo(editor->DBEdit2);
        // The answer is queued before the click because the question opens inside the click;
        // queued afterwards, it would come too late.
        dialogs.Answer(ui::mrCancel);
        click(editor->B_Sair);
    }, [&] {
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->DBMemo1->toPlainText(), "Cavalos de corrida");
        EXPECT_EQ(editor->grdVariacoes->model()->rowCount(), 0);
        dialogs.Answer(ui::mrYes);
        click(editor->B_Sair);
    }});
    // One question for each click on B_Sair: the Cancel given to the first does not count as an
    // answer for the second.
    EXPECT_EQ(dialogs.texts(), QStringList({"Dados alterados. Deseja gravar o registro?", "Dados alterados. Deseja gravar o registro?"}));
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(scalar("select descricao from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 901"), "Cavalos de corrida");
}

// A new record asks on closing only when the user changed it: the values its insert step and the
// show step put in are not the user's. A search left without a choice changes nothing either, and a
// value typed before it still asks.
TEST_F(Editor, ClosingANewRecordAsksOnlyWhenTheUserChangedIt)
{
    const QString pergunta = "Dados alterados. Deseja gravar o registro?";
    const auto digita = [&] {
        type(editor->DBMemo1, "Eguas de raca");
        leaveTo(editor->DBEdit2);
    };
    // The empty list of steps means nobody picks a row: the search opens over the editor and is
    // left as it came up.
    const auto pesquisaDeixada = [&] { inModal(F_PesquisaGlobal2, [&] { click(editor->b_situacaoIpi); }, {}); };
    // On a filled-in record, B_Novo saves it without a question and goes on to a blank one. The
    // cases using this therefore end with one row more, and what they check is whether the second,
    // blank record counts as changed.
    const auto salvaENovo = [&] {
        type(editor->DBEdit2, "300");
        type(editor->DBEdit3, "0101.29.00");
        digita();
        click(editor->B_Novo);
    };
    const struct {
        const char* what;
        std::function<void()> user;
        QStringList dialogs;
        // How many rows the case adds to the table. The question is answered No, so a record that
        // was only typed adds 0; the 1 comes from the save made by B_Novo, which a later No does
        // not take back.
        int saved;
    } cases[] = {
        {"untouched", [] {}, {}, 0},
        {"a search left", pesquisaDeixada, {}, 0},
        {"typed", digita, {pergunta}, 0},
        {"typed, then a search left", [&] { digita(); pesquisaDeixada(); }, {pergunta}, 0},
        {"the next new record, untouched", salvaENovo, {}, 1},
        {"the next new record, typed", [&] { salvaENovo(); digita(); }, {pergunta}, 1},
    };
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last two cases both save a row with code 300, and a code already in the table is
        // refused. Without this delete, the row left by the fifth case would stop the save of the
        // sixth.
        exec("delete from kelba_fis.classificacao_fiscal where codigo_classificacao = 300");
        const int before = scalar("select count(*) from kelba_fis.classificacao_fiscal").toInt();
        const size_t shown = dialogs.shown().size();
        inEditor([&] { lista->B_Novo->click(); }, {[&] { c.user(); }, [&] {
            // An answer is queued only where a question is expected. If the question fails to
            // come, the answer stays in the queue and the check on pendingAnswers catches it; a
            // question that should not come shows up in newDialogs.
            if (!c.dialogs.isEmpty()) dialogs.Answer(ui::mrNo);
            click(editor->B_Sair);
        }});
        EXPECT_EQ(newDialogs(shown), c.dialogs);
        EXPECT_EQ(dialogs.pendingAnswers(), 0u);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal").toInt(), before + c.saved);
    }
    EXPECT_EQ(errors, QStringList());
}

// A double click on "Novo", or a click that comes while its save runs, saves what was typed once
// and starts one blank record: a second save of that blank record would be refused for its NCM.
TEST_F(Editor, ASecondClickOnNovoWhileTheFirstRunsIsDropped)
{
    // Posts the event instead of sending it, so it waits in the queue until the event loop next
    // runs, as a real click made during a save would. The release carries NoButton as its held
    // buttons, since Qt reports there the state after the event.
    const auto clique = [](QWidget* button, QEvent::Type type) {
        QCoreApplication::postEvent(button, new QMouseEvent(type, QPointF(button->rect().center()), button->mapToGlobal(QPointF(button->rect().center())),
                                                            Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                                            Qt::NoModifier));
    };
    const struct {
        const char* what;
        std::function<void()> clicks;
    } cases[] = {
        // Through the window, as the window system delivers it: Qt makes the second press a double click.
        {"double click",
         [&] { QTest::mouseDClick(editor->windowHandle(), Qt::LeftButton, {}, editor->B_Novo->mapTo(editor, editor->B_Novo->rect().center())); }},
        {"a click during the save",
         [&] {
             // The query's own handler is kept so that the replacement can still call it, and so
             // that it can be put back once the click is over.
             const db::TQuery::Event depois = lista->Q_Classificacao_Fiscal->AfterPost;
             // AfterPost runs in the middle of the save started by the first click, which places
             // the second press and release exactly where the case needs them: after the row is
             // posted and before B_Novo has finished its work.
             lista->Q_Classificacao_Fiscal->AfterPost = [&, depois](db::TQuery& q) {
                 if (depois) depois(q);
                 clique(editor->B_Novo, QEvent::MouseButtonPress);
                 clique(editor->B_Novo, QEvent::MouseButtonRelease);
             };
             click(editor->B_Novo);
             // The replacement holds references to locals of this test and posts a click at each
             // save, so it must not stay on the query beyond this case.
             lista->Q_Classificacao_Fiscal->AfterPost = depois;
         }},
    };
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from kelba_fis.classificacao_fiscal where codigo_classificacao = 300");
        const int before = scalar("select count(*) from kelba_fis.classificacao_fiscal").toInt();
        // Both starting values are ones the checks at the end reject, so a second step that never
        // ran cannot pass for a blank new record.
        QString codigo = "-";
        bool novo = false;
        inEditor([&] { lista->B_Novo->click(); }, {[&] {
            type(editor->DBEdit2, "300");
            type(editor->DBMemo1, "Eguas de raca");
            type(editor->DBEdit3, "0101.29.00");
            // Moves the focus off the last edit, so the NCM is in the record before the clicks
            // arrive and the save does not depend on the button taking the focus.
            leaveTo(editor->DBEdit2);
            c.clicks();
            settle();
        }, [&] {
            // Read in a second step, after the posted clicks have been handled. An empty code in
            // Insert state means one blank record was started, and the enabled button shows that
            // clicks are dropped only while the first one runs.
            codigo = editor->DBEdit2->text();
            novo = lista->Q_Classificacao_Fiscal->State() == db::TDataSetState::Insert;
            EXPECT_TRUE(editor->B_Novo->isEnabled());
        }});
        EXPECT_EQ(errors, QStringList());
        EXPECT_EQ(dialogs.texts(), QStringList());
        EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal").toInt(), before + 1);
        EXPECT_EQ(scalar("select descricao from kelba_fis.classificacao_fiscal where codigo_classificacao = 300"), "Eguas de raca");
        EXPECT_TRUE(novo);
        EXPECT_EQ(codigo, "");
    }
}

TEST_F(Editor, AUserWhoMayNotUpdateOnlyViews)
{
    // The last argument withdraws the right: true denies the update and false gives it back. It is
    // set before show() because the caption of B_Altera is checked as soon as the list is up.
    hostdb::setPermission(*conn, "MARIA", "F_CLASSIFICACAO_FISCAL", hostdb::Action::Update, true);
    show();
    EXPECT_EQ(lista->B_Altera->text(), "&Visualiza");
    locate(901);
    inEditor([&] { lista->B_Altera->click(); }, {[&] {
        settle();
        EXPECT_TRUE(editor->B_Sair->isEnabled());
        for (ui::TSpeedButton* off : {editor->B_Grava, editor->B_Novo, editor->b_NovoCliente, editor->btnCest, editor->b_situacaoIpi})
            EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
        EXPECT_TRUE(editor->DBGrid1->ReadOnly());
        type(editor->DBMemo1, "Nao deve gravar");
        leaveTo(editor->DBEdit2);
        click(editor->B_Sair);   // asks nothing
    }, [&] { ADD_FAILURE() << "still open"; }});
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_FALSE(editor->isVisible());
    // Viewing must not leave the shared query in Edit: the list goes on using the same dataset
    // after the editor closes.
    EXPECT_EQ(lista->Q_Classificacao_Fiscal->State(), db::TDataSetState::Browse);
    EXPECT_EQ(scalar("select descricao from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 901"), "Cavalos reprodutores");
}

// Viewing only, the editor takes no input at all: every data-aware control is read-only, so typing,
// clicking a choice or ticking a box changes neither the screen nor the record. The next new
// classification takes input again.
TEST_F(Editor, AViewOnlyEditorTakesNoInput)
{
    hostdb::setPermission(*conn, "MARIA", "F_CLASSIFICACAO_FISCAL", hostdb::Action::Update, true);
    show();
    locate(901);
    QStringList editaveis;
    inEditor([&] { lista->B_Altera->click(); }, {[&] {
        settle();
        // Goes over the components themselves instead of a fixed list of names, so a data-aware
        // control added later is checked too. The widget test has to come before the cast, and
        // TDBText is left out because it only displays. The names are collected so that a failure
        // tells which controls still take input.
        for (QObject* c : editor->Components()) {
            ui::TDBControl* control = c->isWidgetType() ? ui::TDBControl::Of(static_cast<QWidget*>(c)) : nullptr;
            if (control && !qobject_cast<ui::TDBText*>(c) && !control->ReadOnly()) editaveis << c->objectName();
        }
        type(editor->DBEdit2, "999");
        type(editor->DBMemo1, "Nao deve aparecer");
        type(editor->DBNumEdit1, "7");
        // Sent apart from the digits, so that a key which could change only the sign is covered as
        // well.
        QTest::keyClick(editor->DBNumEdit1, Qt::Key_Minus);
        QTest::mouseClick(editor->cxDBRadioGroup1->findChildren<QRadioButton*>().at(1), Qt::LeftButton);   // "Isento"
        leaveTo(editor->DBEdit3);
        // The check box sits on the DIFAL page, which has to be the current one before a mouse
        // click can land on it.
        editor->pgcImpostos->setCurrentWidget(editor->TbS_DIFAL);
        settle();
        QTest::mouseClick(editor->CkB_PossuiExcecaoDIFAL, Qt::LeftButton);
        settle();
        EXPECT_EQ(editor->DBEdit2->text(), "100");
        EXPECT_EQ(editor->DBMemo1->toPlainText(), "Cavalos reprodutores");
        EXPECT_EQ(editor->cxDBRadioGroup1->ItemIndex(), 0);
        EXPECT_FALSE(editor->CkB_PossuiExcecaoDIFAL->isChecked());
        // The controls and the record are checked separately, because a control could go back to
        // its old text while the field behind it kept the new value.
        EXPECT_EQ(field("CODIGO_CLASSIFICACAO").toString(), "100");
        EXPECT_EQ(field("ALIQUOTA_IPI").toDouble(), 5);
        EXPECT_EQ(field("CODIGO_TIPO_TRIBUTACAO").toInt(), 1);
        EXPECT_EQ(field("POSSUI_EXCECAO_REGRA_DIFAL").toInt(), 0);
        click(editor->B_Sair);
    }});
    EXPECT_EQ(editaveis, QStringList());
    EXPECT_EQ(dialogs.texts(), QStringList());

    // The right comes back without a new show(), so the next opening has to lift the read-only
    // state that the previous one put on the same editor.
    hostdb::setPermission(*conn, "MARIA", "F_CLASSIFICACAO_FISCAL", hostdb::Action::Update, false);
    QString digitado;
    inEditor([&] { lista->B_Novo->click(); }, {[&] {
        type(editor->DBEdit2, "777");
        leaveTo(editor->DBEdit3);
        digitado = field("CODIGO_CLASSIFICACAO").toString();
    }});
    EXPECT_EQ(digitado, "777");
}

// Goes through the three ends of a delete: refused by the user, carried out, and refused by the
// database. The count of 2 after the No stands for rows 901 and 902, both still there; 901 then
// goes, and 902 has to survive.
TEST_F(Editor, DeletingAsksFirstAndARefusedDeleteKeepsTheRow)
{
    show();
    locate(901);
    dialogs.Answer(ui::mrNo);
    lista->B_Exclui->click();
    settle();
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal"), "2");

    dialogs.Answer(ui::mrYes);
    lista->B_Exclui->click();
    settle();
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 901"), "0");
    EXPECT_EQ(errors, QStringList());

    // Still used by a material: the database refuses, the error reaches the error window.
    locate(902);
    dialogs.Answer(ui::mrYes);
    lista->B_Exclui->click();
    settle();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 902"), "1");
    // After the refusal the list is back on row 902 with no transaction open and nothing pending.
    // A deletion still pending could go out again with the next save.
    EXPECT_EQ(field("ID_CLASSIFICACAO_FISCAL").toInt(), 902);
    EXPECT_FALSE(database.InTransaction());
    EXPECT_FALSE(lista->Q_Classificacao_Fiscal->UpdatesPending());
}

// Saves twice from one opening of the editor: first with a code already taken, then with a free
// one. The refusal has to end the transaction but keep the typed values, so that the user corrects
// one field instead of starting again.
TEST_F(Editor, ADatabaseRefusalLeavesTheEditorOpenWithWhatWasTyped)
{
    show();
    inEditor([&] { lista->B_Novo->click(); }, {[&] {
        type(editor->DBEdit2, "100");   // the code of classification 901
        type(editor->DBEdit3, "01012900");
        type(editor->DBMemo1, "Duplicada");
        leaveTo(editor->DBEdit2);
        click(editor->B_Grava);
        EXPECT_EQ(errors.size(), 1);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(database.InTransaction());
        EXPECT_EQ(editor->DBMemo1->toPlainText(), "Duplicada");
        EXPECT_EQ(field("CODIGO_NCM").toString(), "01012900");
        EXPECT_EQ(lista->Q_Classificacao_Fiscal->State(), db::TDataSetState::Edit);   // with the new row's values
        // Only the code changes. Although the query is now in Edit, the next save still has to
        // insert, because the refused row never reached the table; the select for code 101 proves
        // that it did.
        type(editor->DBEdit2, "101");
        leaveTo(editor->DBEdit3);
        click(editor->B_Grava);
    }});
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(scalar("select descricao from kelba_fis.classificacao_fiscal where codigo_classificacao = 101"), "Duplicada");
}

// Each check of a classification about to be saved: its message, where it leaves the user, and
// that correcting the field lets the save through.
TEST_F(Editor, EachSaveCheckStopsWithItsMessageWhereTheFieldIs)
{
    struct Case {
        const char* name;
        // Values written straight to the record before the save, as pairs of field and value. A
        // null variant stands for an empty field.
        std::vector<std::pair<const char*, QVariant>> wrong;
        QString message;
        int page;                  // -1: the page stays as it was
        const char* subPage;       // of the PIS/COFINS page, or null
        const char* focus;         // the control that gets the focus, or null
        // Holds only what must change for the save to pass; the other wrong values stay. In the
        // last case the start remains 2 May and only the end moves from 1 to 2 May, so equal dates
        // are accepted.
        std::vector<std::pair<const char*, QVariant>> right;
    };
    // The order matters, since every case edits and saves row 901 and the next one starts from
    // what it left. Situation 07 is saved with nature 11; the following case moves to 06, where 11
    // no longer belongs, and is corrected to nature 10. Dots do not count as digits: "0101.21.0"
    // has 7 and is refused, while "0101.21.00" has 8 and "01" has 2, both accepted.
    const std::vector<Case> cases{
        {"ncm empty", {{"CODIGO_NCM", QVariant()}}, "Por favor informe o código NCM da Classificação Fiscal!", -1, nullptr, nullptr,
         {{"CODIGO_NCM", "01"}}},
        {"ncm of 7 digits", {{"CODIGO_NCM", "0101.21.0"}}, "Código NCM inválido, é necessário informar 8 ou 2 digitos!", -1, nullptr, nullptr,
         {{"CODIGO_NCM", "0101.21.00"}}},
        {"cest of 6 digits", {{"CODIGO_CEST", "01.001.0"}}, "Código CEST inválido, é necessário informar 7 digitos!", -1, nullptr, nullptr,
         {{"CODIGO_CEST", "01.001.00"}}},
        {"nature required", {{"CODIGO_SITUACAO_PIS_COFINS", "07"}},
         "Para Situação Tributária de PIS/Cofins de Saída \"Tributada com alíquota Zero\" ou \"Isenta\"  é obrigatório informar a Natureza "
         "Receita Não Tributada!",
         -1, nullptr, nullptr, {{"ID_NATUREZA_RECEITA_PIS_COFINS", 11}, {"CODIGO_NATUREZA_RECEITA", "201"}}},
        {"nature of another situation", {{"CODIGO_SITUACAO_PIS_COFINS", "06"}, {"ID_NATUREZA_RECEITA_PIS_COFINS", 11}, {"CODIGO_NATUREZA_RECEITA", "201"}},
         "ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária de PIS/COFINS informada. Por favor Verifique",
         1, "tbsPessoaJuridica", "DBEdtNatuReceNT", {{"ID_NATUREZA_RECEITA_PIS_COFINS", 10}, {"CODIGO_NATUREZA_RECEITA", "101"}}},
        {"natural person's nature of another situation",
         {{"CODIGO_SITUACAO_PC_FISICA", "07"}, {"ID_NATUREZA_RECEITA_PC_FISICA", 10}, {"CODIGO_NATUREZA_RECEITA_FISICA", "101"}},
         "ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária de PIS/COFINS(Consumidor Final/Pessoa Física) "
         "informada. Por favor Verifique",
         1, "tbsPessoaFisica", "DBEdtNatuReceNTFisica", {{"ID_NATUREZA_RECEITA_PC_FISICA", 11}, {"CODIGO_NATUREZA_RECEITA_FISICA", "201"}}},
        {"validity ends before it starts", {{"INICIO_VIGENCIA", QDateTime(QDate(2026, 5, 2), {})}, {"FIM_VIGENCIA", QDateTime(QDate(2026, 5, 1), {})}},
         "ATENÇÃO: Data de vigência inicial maior que a data de vigência final. Por favor Verifique", -1, nullptr, nullptr,
         {{"FIM_VIGENCIA", QDateTime(QDate(2026, 5, 2), {})}}},
    };
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        locate(901);
        const size_t before = dialogs.shown().size();
        inEditor([&] { lista->B_Altera->click(); }, {[&] {
            db::TQuery& q = *lista->Q_Classificacao_Fiscal;
            for (const auto& [name, value] : c.wrong) q.FieldByName(name).SetAsVariant(value);
            // Fields set by code do not pass through the edits, so the enabling that follows a
            // situation has to be called for. Without it the nature edit, disabled while the
            // situation is 01, could not take the focus that the check gives it.
            editor->desabilitaCampos("T");   // as leaving the situation edits does
            click(editor->B_Grava);
            settle();
            EXPECT_EQ(newDialogs(before), QStringList{c.message});
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(errors, QStringList());
            if (c.page >= 0) {
                EXPECT_EQ(editor->pgcImpostos->currentIndex(), c.page);
            }
            if (c.subPage) {
                EXPECT_EQ(editor->pgcPisCofins->currentWidget()->objectName(), c.subPage);
            }
            if (c.focus) {
                EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), c.focus);
            }
            for (const auto& [name, value] : c.right) q.FieldByName(name).SetAsVariant(value);
            click(editor->B_Grava);
        }});
        // Still one dialog after the second save: the corrected record went through without
        // raising another message.
        EXPECT_EQ(newDialogs(before).size(), 1);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_FALSE(lista->Q_Classificacao_Fiscal->UpdatesPending());
    }
    // Shows that the corrections really were written one on top of the other: the NCM of the
    // second case, the CEST of the third, company nature 10 and natural person's nature 11.
    EXPECT_EQ(row("select codigo_ncm, codigo_cest, id_natureza_receita_pis_cofins, id_natureza_receita_pc_fisica "
                  "from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 901"),
              "0101.21.00|01.001.00|10|11");
}

// Types four situations in one opening of the editor, so each starts from the state left by the
// one before: 52 has to unlock the type that 51 locked, and 53 has to lead back to the first type.
TEST_F(Editor, TheIpiSituationFixesTheTypeAndHidesAZeroRate)
{
    show();
    locate(901);
    inEditor([&] { lista->B_Altera->click(); }, {[&] {
        EXPECT_TRUE(editor->DBNumEdit1->isVisible());
        EXPECT_FALSE(editor->cxDBRadioGroup1->isEnabled());
        type(editor->dbEdtSituacaoTrib, "51");   // exempt
        leaveTo(editor->DBEdit2);
        EXPECT_EQ(editor->cxDBRadioGroup1->ItemIndex(), 1);
        EXPECT_FALSE(editor->cxDBRadioGroup1->isEnabled());
        EXPECT_FALSE(editor->DBNumEdit1->isVisible());
        // The rate of this row was 5. Hiding the control is not enough; the record itself must
        // hold 0, or the old rate would be saved unseen.
        EXPECT_EQ(field("ALIQUOTA_IPI").toDouble(), 0);

        type(editor->dbEdtSituacaoTrib, "52");   // the user chooses the type
        leaveTo(editor->DBEdit2);
        EXPECT_TRUE(editor->cxDBRadioGroup1->isEnabled());
        EXPECT_EQ(field("DESCRICAO_SITUACAO_IPI").toString(), "Tipo livre");

        type(editor->dbEdtSituacaoTrib, "53");   // taxed at zero rate
        leaveTo(editor->DBEdit2);
        EXPECT_EQ(editor->cxDBRadioGroup1->ItemIndex(), 0);
        EXPECT_FALSE(editor->DBNumEdit1->isVisible());
        // Situation 53 has the same type as ordinary taxation, index 0, so the type alone cannot
        // explain the hidden rate; this flag marks the difference.
        EXPECT_EQ(editor->TributadoAliquotaZero, 1);

        type(editor->dbEdtSituacaoTrib, "99");
        leaveTo(editor->DBEdit2);
        EXPECT_EQ(dialogs.texts().value(0), "Situação Tributária não cadastrada!");
        // An unknown code pulls the focus back to its edit, even though leaveTo had just moved it
        // to DBEdit2.
        EXPECT_EQ(QApplication::focusWidget(), editor->dbEdtSituacaoTrib);
    }});
}

// Follows one record from taxed to exempt and back. The situation decides which controls are open:
// the rates while it is taxed, the nature while it is exempt on an output. What the closed ones
// held is cleared from the record, not merely disabled.
TEST_F(Editor, ThePisCofinsSituationLocksTheRatesAndRulesTheNature)
{
    show();
    locate(901);
    inEditor([&] { lista->B_Altera->click(); }, {[&] {
        editor->pgcImpostos->setCurrentWidget(editor->TSPisCofins);
        settle();
        EXPECT_EQ(editor->pgcPisCofins->currentWidget(), editor->tbsPessoaJuridica);
        EXPECT_FALSE(editor->DBEdtNatuReceNT->isEnabled());   // '01' is taxed: no nature
        EXPECT_EQ(editor->DBNumEdit3->Decimals(), 4);
        EXPECT_EQ(editor->DBEAliquotaPisFisica->Decimals(), 2);

        type(editor->DBEdtSituacaoTribPISCOFINS, "07");   // exempt
        leaveTo(editor->DBEdit2);
        EXPECT_EQ(field("ALIQUOTA_PIS").toDouble(), 0);
        EXPECT_EQ(field("ALIQUOTA_COFINS").toDouble(), 0);
        EXPECT_FALSE(editor->DBNumEdit3->isEnabled());
        EXPECT_TRUE(editor->DBEdtNatuReceNT->isEnabled());

        // Code 101 does exist, as nature 10, but the lookup also goes by the situation, so under
        // 07 it counts as not registered. The key has to stay null; code 201 then gives nature 11.
        type(editor->DBEdtNatuReceNT, "101");   // a nature of situation 06, not 07
        leaveTo(editor->DBEdit2);
        EXPECT_EQ(dialogs.texts().value(0), "Natureza Receita Não Tributada Não Cadastrada!");
        EXPECT_TRUE(field("ID_NATUREZA_RECEITA_PIS_COFINS").isNull());
        type(editor->DBEdtNatuReceNT, "201");
        leaveTo(editor->DBEdit2);
        EXPECT_EQ(field("ID_NATUREZA_RECEITA_PIS_COFINS").toInt(), 11);
        EXPECT_EQ(editor->DBTDescNatuReceNT->text(), "Natureza da 07");

        type(editor->DBEdtSituacaoTribPISCOFINS, "01");   // taxed again: the nature goes
        leaveTo(editor->DBEdit2);
        EXPECT_TRUE(editor->DBNumEdit3->isEnabled());
        EXPECT_FALSE(editor->DBEdtNatuReceNT->isEnabled());
        EXPECT_TRUE(field("ID_NATUREZA_RECEITA_PIS_COFINS").isNull());
        EXPECT_TRUE(field("CODIGO_NATUREZA_RECEITA").isNull());

        type(editor->DBEdtSituacaoTribPISCOFINS, "70");   // exempt, but of an input operation
        leaveTo(editor->DBEdit2);
        EXPECT_FALSE(editor->DBEdtNatuReceNT->isEnabled());

        type(editor->dbeObservacaoPisCofins, "5");
        leaveTo(editor->DBEdit2);
        // mid(1) drops the message about the nature raised earlier, leaving only what came after
        // it.
        EXPECT_EQ(dialogs.texts().mid(1), QStringList{"ATENÇÃO: Observação PIS/COFINS inválida!"});
        EXPECT_TRUE(field("ID_OBSERVACAO_PIS_COFINS").isNull());
        type(editor->dbeObservacaoPisCofins, "1");
        leaveTo(editor->DBEdit2);
        EXPECT_EQ(field("DESC_OBSERVACAO_PIS_COFINS").toString(), "Observação um");
    }});
}

// The CEST search lists the codes allowed for the row's NCM, exact or by prefix, with or without
// dots; the chosen code goes into the field.
TEST_F(Editor, TheCestSearchOffersTheCodesOfTheNcm)
{
    show();
    // The same NCM written with and without dots must give the same list of two: 0100100, allowed
    // for this NCM, and 0100200, allowed for the prefix 0101.
    for (const char* ncm : {"0101.21.00", "01012100"}) {
        SCOPED_TRACE(ncm);
        locate(901);
        int listed = -1;
        inEditor([&] { lista->B_Altera->click(); }, {[&] {
            // Set on the record and not saved, so the search has to work from the row as it stands
            // in the editor, not from the table.
            lista->Q_Classificacao_Fiscal->FieldByName("CODIGO_NCM").SetAsString(ncm);
            inModal(F_PesquisaGlobal2, [&] { click(editor->btnCest); }, {[&] {
                listed = F_PesquisaGlobal2->Query->RecordCount();
                // No row is picked first, so OK takes the one the list opens on, which has to be
                // 0100100.
                click(F_PesquisaGlobal2->B_OK);
            }});
            EXPECT_EQ(field("CODIGO_CEST").toString(), "0100100");
        }});
        EXPECT_EQ(listed, 2);
    }
}

TEST_F(Editor, SuspensionCustomersAreAddedFromTheSearchAndDeleted)
{
    show();
    locate(901);
    inEditor([&] { lista->B_Altera->click(); }, {[&] {
        inModal(F_PesquisaGlobal2, [&] { click(editor->b_NovoCliente); }, {[&] {
            F_PesquisaGlobal2->Word_Search->setFocus();
            // The apostrophe is deliberate: it would end a quoted SQL text early if the search
            // pasted the typed words into its statement.
            QTest::keyClicks(F_PesquisaGlobal2->Word_Search, "O'Neil");
            QTest::keyClick(F_PesquisaGlobal2->Word_Search, Qt::Key_Return);
            settle();
            EXPECT_EQ(F_PesquisaGlobal2->Query->RecordCount(), 1);
            click(F_PesquisaGlobal2->B_OK);
        }});
        EXPECT_EQ(editor->Q_ClienteSuspensao->RecordCount(), 1);
        EXPECT_EQ(editor->Q_ClienteSuspensao->FieldByName("RAZAO_SOCIAL").AsString(), "Cocheira O'Neil");
        int offered = -1;
        // The search is opened again only to count what it offers. Row 901 starts with two
        // customers to choose from; with one already added, one is left.
        inModal(F_PesquisaGlobal2, [&] { click(editor->b_NovoCliente); }, {[&] { offered = F_PesquisaGlobal2->Query->RecordCount(); }});
        EXPECT_EQ(offered, 1);   // the customer already listed is not offered again
        dialogs.Answer(ui::mrYes);
        click(editor->B_ExcluiCliente);
        EXPECT_EQ(editor->Q_ClienteSuspensao->RecordCount(), 0);
    }});
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fis_sem_ipi"), "0");
    EXPECT_EQ(errors, QStringList());
}

}  // namespace

// Each lookup takes the row's value as a bound parameter: the search statement carries no value of
// the row, and the list it shows is the one the value selects.
TEST_F(Editor, TheLookupsBindTheRowsValueInsteadOfPastingIt)
{
    struct Caso {
        const char* nome;
        const char* campo;   // set on the row before the lookup; empty: the row's own key
        const char* valor;
        // The handler is called directly through this pointer, so a case needs neither the page of
        // its button in front nor the button enabled.
        void (TF_Classificacao_Fiscal_Detalhe::*botao)(QObject*);
        int linhas;
    };
    const Caso casos[] = {
        {"CEST of the NCM", "CODIGO_NCM", "0101.21.00", &TF_Classificacao_Fiscal_Detalhe::btnCestClick, 2},
        {"suspension customer", "", "901", &TF_Classificacao_Fiscal_Detalhe::b_NovoClienteClick, 2},
        {"nature, company", "CODIGO_SITUACAO_PIS_COFINS", "07", &TF_Classificacao_Fiscal_Detalhe::B_NatuReceNTClick, 1},
        {"nature, person", "CODIGO_SITUACAO_PC_FISICA", "06", &TF_Classificacao_Fiscal_Detalhe::btnPesquisaNaturezaReceitaFisicaClick, 1},
    };
    show();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        locate(901);
        QString texto;
        QVariantList valores;
        int linhas = -1;
        inEditor([&] { lista->B_Altera->click(); }, {[&] {
            // An empty campo leaves the record as it is; the customer lookup goes by the row's
            // key, 901, which locate has already chosen.
            if (*caso.campo) lista->Q_Classificacao_Fiscal->FieldByName(caso.campo).SetAsString(caso.valor);
            inModal(F_PesquisaGlobal2, [&] { (editor->*caso.botao)(nullptr); }, {[&] {
                db::TQuery& q = *F_PesquisaGlobal2->Query;
                // Statement, parameters and row count are read while the lookup is open, since
                // they belong to its query. No row is chosen, so the record is left alone.
                texto = q.SQL().Text();
                for (int i = 0; i < q.Params().Count(); ++i) valores << q.Params().Items(i).Value();
                linhas = q.RecordCount();
            }});
        }});
        // This is a plain text search over the whole statement, so an unrelated literal containing
        // 07 or 06 in a lookup's SQL would fail it as well.
        EXPECT_FALSE(texto.contains(QString::fromLatin1(caso.valor))) << texto.toStdString();
        ASSERT_EQ(valores.size(), 1);
        // Both sides are compared as text, because a key may be bound as a number while the table
        // of cases holds "901".
        EXPECT_EQ(db::variantToText(valores[0]), caso.valor);
        EXPECT_EQ(linhas, caso.linhas);
    }
    EXPECT_EQ(errors, QStringList());
}

// Every modify statement of the list and its editors is one the save guard reads: each checks the
// columns it sets, so none can be refused when the user first saves.
TEST_F(Editor, EveryModifyStatementOfTheScreensIsGuarded)
{
    QStringList guarded;
    // findChildren goes down through the whole tree, so the update objects of editors owned by the
    // list are found too, and no screen has to be opened.
    for (db::TUpdateSQL* update : lista->findChildren<db::TUpdateSQL*>()) {
        if (update->ModifySQL.Count() == 0) continue;
        SCOPED_TRACE(update->objectName().toStdString());
        const db::GuardedModify& g = update->Guarded();
        EXPECT_FALSE(g.checked.isEmpty());
        EXPECT_FALSE(g.key.isEmpty());
        // Oracle's DECODE treats two nulls as equal, which a plain = does not. A column that was
        // empty and still is therefore counts as unchanged.
        EXPECT_TRUE(g.sql.contains("DECODE(")) << g.sql.toStdString();
        guarded << update->objectName();
    }
    // Without these names the test would pass even if the loop above had found nothing to check.
    for (const char* name : {"Upd_Classificacao_Fiscal", "Updt_IPI_CFOP"})
        EXPECT_TRUE(guarded.contains(name)) << name << " " << guarded.join(' ').toStdString();
}
