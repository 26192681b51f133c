// The IPI and PIS/COFINS variations by CFOP, driven as a clerk drives them: from the classification
// editor's buttons, grids and menus into their editors, typing, leaving fields, searching, saving
// and answering; then the database.
#include "EditorFixture.h"

#include "fiscal/editor/U_ClassificacaoFiscalDetalhePISCOFINSCFOP.h"
#include "fiscal/editor/U_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica.h"
#include "fiscal/editor/U_Classificacao_Fiscal_Detalhe_IPI_CFOP.h"
#include "host/U_Datamodule_Library.h"
#include "ui/forms/TMenuItem.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QDir>

#include <QRadioButton>

namespace {

// Opens a variation editor from within the classification editor, so two modal windows are usually
// nested: the steps given to inClassification run in the outer one, and those given to inModal in
// the inner one. The helpers here imitate the user's small actions in both.
class Variacoes : public Editor {
protected:
    // Two output CFOPs ('S') and one input CFOP ('E'), enough to tell the two operations apart.
    // The CFOP search is expected to offer exactly these three, so a row added here changes that
    // count too.
    Variacoes()
    {
        for (const char* sql : {
                 "insert into kelba_mat.natureza_operacao values (5101, 'Venda de produção', 'S')",
                 "insert into kelba_mat.natureza_operacao values (5102, 'Venda de mercadoria', 'S')",
                 "insert into kelba_mat.natureza_operacao values (1101, 'Compra para industrialização', 'E')"})
            exec(sql);
        ipi = editor->F_Classificacao_Fiscal_Detalhe_IPI_CFOP;
    }

    // Changes classification 901 in the editor and runs `steps` there.
    void inClassification(std::initializer_list<std::function<void()>> steps)
    {
        show();
        locate(901);
        inEditor([&] { lista->B_Altera->click(); }, steps);
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    // Empties an edit as a user does: selects its text and deletes it.
    static void erase(QLineEdit* edit)
    {
        // The focus is settled before the text is selected, so the whole text is selected when the
        // key arrives. The edit is not left: a lookup tied to leaving waits for the next leaveTo.
        edit->setFocus();
        settle();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    // Reads the newest dialog, so one must already have been shown.
    ui::TMsgDlgType lastIcon() const { return dialogs.shown().back().type; }
    // Back in `form` once a search dialog over it has closed, as the user's next click would be.
    static void backTo(QWidget* form)
    {
        // The application's focus widget is the one in its active window, so later focus and
        // typing in the form depend on its being active again.
        QApplication::setActiveWindow(form);
        settle();
    }

    // Belongs to the editor, not to this fixture. A test that rebuilds the list must take it
    // again.
    TF_Classificacao_Fiscal_Detalhe_IPI_CFOP* ipi = nullptr;
};

// --- IPI by CFOP --------------------------------------------------------------------------------

TEST_F(Variacoes, AnIpiVariationIsAddedChangedAndDeletedFromTheEditorsButtons)
{
    // Asking for the sequence spends a number, so the row the editor creates next gets the one
    // after: if this call returns 41, the new row is expected to be 42. Nothing else may draw from
    // the sequence in between.
    const double id = ProximaSequencia("KELBA_FIS.SQ_CLASSIFICACAO_FISCAL_CFOP") + 1;
    inClassification({[&] {
        inModal(ipi, [&] { click(editor->B_NovoIPI); }, {[&] {
            EXPECT_EQ(ipi->windowTitle(), "Variações IPI por CFOP da Classificação Fiscal - Tabela TIPI");
            EXPECT_EQ(focused(), ipi->dbEdtCFOP);
            EXPECT_EQ(ipi->Q_IPI_CFOP->State(), db::TDataSetState::Insert);
            EXPECT_EQ(ipi->Q_IPI_CFOP->FieldByName("ID_CLASSIFICACAO_FISCAL_CFOP").AsFloat(), id);
            EXPECT_EQ(ipi->Q_IPI_CFOP->FieldByName("ID_CLASSIFICACAO_FISCAL").AsInteger(), 901);
            EXPECT_EQ(ipi->rdTipoTrib->ItemIndex(), 1);   // "Isento"
            // Compared as a variant, so that a null rate would not pass for zero as it could when
            // read as a number.
            EXPECT_EQ(ipi->Q_IPI_CFOP->FieldByName("ALIQUOTA_IPI").AsVariant(), QVariant(0.0));
            type(ipi->dbEdtCFOP, "5101");
            // The description is looked up when the CFOP box is left, not while typing, hence a
            // leaveTo before it is read.
            leaveTo(ipi->DBMemo1);
            EXPECT_EQ(ipi->dbtCFOP->text(), "Venda de produção");
            type(ipi->dbEdtSituacaoTrib, "50");   // taxed: fixes type 1
            leaveTo(ipi->DBMemo1);
            EXPECT_EQ(ipi->dbtSituacaoTrib->text(), "Saída tributada");
            EXPECT_EQ(ipi->rdTipoTrib->ItemIndex(), 0);
            // The situation dictates the type, so the user may not choose another; the index is
            // one less than the type stored.
            EXPECT_FALSE(ipi->rdTipoTrib->isEnabled());
            EXPECT_TRUE(ipi->dbEdtAliquota->isVisible());
            type(ipi->dbEdtAliquota, "5,5");
            type(ipi->DBMemo1, "Venda tributada");
            click(ipi->B_Grava);
        }});
        EXPECT_FALSE(ipi->isVisible());
        // The grid in the classification editor already shows the row once the variation's editor
        // has closed, without reopening anything.
        EXPECT_EQ(editor->grdVariacoes->model()->rowCount(), 1);
        EXPECT_EQ(editor->Q_IPI_CFOP->FieldByName("DESCRICAO_TIPO_TRIBUTACAO_IPI").AsString(), "(1) Tributado");

        // Runs the grid's double-click handler directly; it opens the same form on the grid's
        // current row, here the only one.
        inModal(ipi, [&] { editor->grdVariacoes->OnDblClick(editor->grdVariacoes); }, {[&] {
            EXPECT_EQ(ipi->dbtCFOP->text(), "Venda de produção");
            type(ipi->dbEdtSituacaoTrib, "51");   // exempt: type 2, no rate
            leaveTo(ipi->DBMemo1);
            EXPECT_EQ(ipi->rdTipoTrib->ItemIndex(), 1);
            EXPECT_FALSE(ipi->dbEdtAliquota->isVisible());
            EXPECT_FALSE(ipi->lblAliquota->isVisible());
            click(ipi->B_Grava);
        }});
        EXPECT_EQ(editor->Q_IPI_CFOP->FieldByName("DESCRICAO_TIPO_TRIBUTACAO_IPI").AsString(), "(2) Isento");
    }});
    // The 5,5 typed earlier is gone: changing to the exempt situation 51 hid the rate and set it
    // to 0, while the note survived the change. The key is printed with 'f' and no decimals
    // because the default format shortens large doubles, turning 1000001 into "1e+06".
    EXPECT_EQ(row("select codigo_natureza_operacao, codigo_situacao_ipi, tipo_tributacao_ipi, aliquota_ipi, observacao, id_classificacao_fiscal "
                  "from kelba_fis.classificacao_fiscal_cfop where id_classificacao_fiscal_cfop = " + QString::number(id, 'f', 0)),
              "5101|51|2|0|Venda tributada|901");

    inClassification({[&] {
        // The answer is queued before the click, since the question comes up and is answered while
        // the delete is running.
        dialogs.Answer(ui::mrYes);
        editor->Exclui1->Click();   // the grid's menu
        settle();
        EXPECT_EQ(editor->grdVariacoes->model()->rowCount(), 0);
    }});
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_cfop"), "0");
    EXPECT_EQ(errors, QStringList());
    EXPECT_FALSE(database.InTransaction());
}

// Walks one unsaved new row through failed lookups, emptied boxes and the two searches. Each check
// of dialogs.texts() skips the messages already accounted for, so an extra message at any point
// makes a later check fail.
TEST_F(Variacoes, IpiLookupsSayWhatWasNotFoundAndKeepTheUserThere)
{
    const double key = ProximaSequencia("KELBA_FIS.SQ_CLASSIFICACAO_FISCAL_CFOP") + 1;
    inClassification({[&] {
        inModal(ipi, [&] { click(editor->B_NovoIPI); }, {[&] {
            type(ipi->dbEdtCFOP, "9999");
            leaveTo(ipi->DBMemo1);
            EXPECT_EQ(dialogs.texts(), QStringList{"Natureza de Operação não encontrada !"});
            EXPECT_EQ(lastIcon(), ui::mtWarning);
            EXPECT_EQ(focused(), ipi->dbEdtCFOP);
            EXPECT_EQ(ipi->dbEdtCFOP->text(), "9999");

            erase(ipi->dbEdtCFOP);
            leaveTo(ipi->DBMemo1);   // empty: no message, no description
            // Still just the message about 9999: leaving an empty box is allowed and clears the
            // description instead of refusing.
            EXPECT_EQ(dialogs.texts().size(), 1);
            EXPECT_EQ(ipi->dbtCFOP->text(), "");

            type(ipi->dbEdtSituacaoTrib, "99");
            leaveTo(ipi->DBMemo1);
            EXPECT_EQ(dialogs.texts().mid(1), QStringList{"Situação Tributária não cadastrada!"});
            // An unknown situation is marked as an error, whereas an unknown CFOP above is marked
            // as a warning.
            EXPECT_EQ(lastIcon(), ui::mtError);
            EXPECT_EQ(focused(), ipi->dbEdtSituacaoTrib);
            erase(ipi->dbEdtSituacaoTrib);   // empty: nothing said

            // F3 opens the search; the chosen CFOP is looked up as if typed.
            inModal(F_PesquisaGlobal2, [&] {
                // The key goes to the CFOP box itself, so it needs the focus; the search that
                // opens is the one for that box.
                ipi->dbEdtCFOP->setFocus();
                QTest::keyClick(ipi->dbEdtCFOP, Qt::Key_F3);
            }, {[&] {
                EXPECT_EQ(F_PesquisaGlobal2->Query->RecordCount(), 3);
                // The OK button takes the row the search is standing on, so Locate plays the part
                // of the user's choice.
                F_PesquisaGlobal2->Query->Locate({"CFOP"}, {5102});
                click(F_PesquisaGlobal2->B_OK);
            }});
            EXPECT_EQ(ipi->Q_IPI_CFOP->FieldByName("CODIGO_NATUREZA_OPERACAO").AsString(), "5102");
            EXPECT_EQ(ipi->dbtCFOP->text(), "Venda de mercadoria");
            // No leaveTo follows this search: the description is expected as soon as the chosen
            // situation has been taken over.
            inModal(F_PesquisaGlobal2, [&] { click(ipi->b_situacaoIpi); }, {[&] {
                F_PesquisaGlobal2->Query->Locate({"Código"}, {"53"});
                click(F_PesquisaGlobal2->B_OK);
            }});
            EXPECT_EQ(ipi->dbtSituacaoTrib->text(), "Tributada alíquota zero");
        }});
    }});
    EXPECT_EQ(errors, QStringList());
    // The variation was never saved; its key is spent all the same.
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_cfop"), "0");
    // With 41 drawn at the start, key is 42 and the abandoned row took it, so the next number must
    // be 43.
    EXPECT_EQ(ProximaSequencia("KELBA_FIS.SQ_CLASSIFICACAO_FISCAL_CFOP"), key + 1);
}

// The situation rules the taxation type and the rate: a fixed type locks the group, a zero-rate
// situation hides the rate even when taxed, and choosing exempt or other zeroes it.
TEST_F(Variacoes, TheIpiSituationAndTypeRuleTheRate)
{
    inClassification({[&] {
        inModal(ipi, [&] { click(editor->B_NovoIPI); }, {[&] {
            // Reads the dataset rather than the box, because the rate can be hidden and still hold
            // a value.
            db::TField& aliquota = ipi->Q_IPI_CFOP->FieldByName("ALIQUOTA_IPI");
            type(ipi->dbEdtSituacaoTrib, "52");   // the user chooses the type
            leaveTo(ipi->DBMemo1);
            EXPECT_TRUE(ipi->rdTipoTrib->isEnabled());
            EXPECT_EQ(ipi->rdTipoTrib->ItemIndex(), 1);   // the new row's "Isento" stays
            EXPECT_FALSE(ipi->dbEdtAliquota->isVisible());
            // The buttons come in the order they were created, so position 0 is the first type;
            // settle lets the change reach the form before its effect is read.
            ipi->rdTipoTrib->findChildren<QRadioButton*>().at(0)->click();   // "Tributado"
            settle();
            EXPECT_TRUE(ipi->dbEdtAliquota->isVisible());
            type(ipi->dbEdtAliquota, "8");
            // The typed rate reaches the field when its box is left; read before that, the field
            // could still hold the former 0.
            leaveTo(ipi->DBMemo1);
            EXPECT_EQ(aliquota.AsFloat(), 8);
            ipi->rdTipoTrib->findChildren<QRadioButton*>().at(2)->click();   // "Outros"
            settle();
            EXPECT_FALSE(ipi->dbEdtAliquota->isVisible());
            // The 8 does not linger behind the hidden box, so it could not be saved unseen.
            EXPECT_EQ(aliquota.AsFloat(), 0);

            type(ipi->dbEdtSituacaoTrib, "53");   // taxed at zero rate
            leaveTo(ipi->DBMemo1);
            EXPECT_EQ(ipi->rdTipoTrib->ItemIndex(), 0);
            EXPECT_FALSE(ipi->rdTipoTrib->isEnabled());
            // The type is taxed, which alone would show the rate; the situation's zero-rate mark
            // overrules it.
            EXPECT_FALSE(ipi->dbEdtAliquota->isVisible());
            EXPECT_EQ(ipi->TributadoAliquotaZero, 1);
        }});
    }});
}

// Each editor's rate rule follows the IPI situation that editor looked up: a taxed situation looked
// up in the CFOP editor does not show the classification's rate, which its own situation taxes at
// zero, and the classification's zero-rate situation does not hide the CFOP editor's rate.
TEST_F(Variacoes, EachEditorsRateRuleFollowsItsOwnIpiSituation)
{
    // The null type leaves the radio group free while the zero-rate mark is on. Both are needed:
    // with a fixed type the group would be locked and could not be clicked below.
    exec("insert into kelba_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, codigo_tipo_tributacao, tributado_aliquota_zero)"
         " values ('54', 'Alíquota zero, tipo livre', null, 1)");
    exec("update kelba_fis.classificacao_fiscal set codigo_situacao_ipi = '54', aliquota_ipi = 0 where id_classificacao_fiscal = 901");
    const auto escolhe = [](ui::TDBRadioGroup* group, int item) {
        group->findChildren<QRadioButton*>().at(item)->click();
        settle();
    };
    // Each starts at the opposite of what is expected at the end, so a step that never runs makes
    // the test fail instead of passing unnoticed.
    bool taxaNaVariacao = false, taxaNaVariacaoDepois = false, taxaNaClassificacao = true;
    inClassification({[&] {
        EXPECT_FALSE(editor->DBNumEdit1->isVisible());
        inModal(ipi, [&] { click(editor->B_NovoIPI); }, {[&] {
            // No situation has been looked up in this editor yet, so choosing taxed shows the rate
            // even though the classification behind it is at zero rate.
            escolhe(ipi->rdTipoTrib, 0);   // "Tributado"
            taxaNaVariacao = ipi->dbEdtAliquota->isVisible();
            inModal(F_PesquisaGlobal2, [&] { click(ipi->b_situacaoIpi); }, {[&] {
                // Situation 50 is taxed at an ordinary rate. Looking it up sets the mark of the
                // variation's editor to 0 and must leave the classification's at 1.
                F_PesquisaGlobal2->Query->Locate({"Código"}, {"50"});
                click(F_PesquisaGlobal2->B_OK);
            }});
            taxaNaVariacaoDepois = ipi->dbEdtAliquota->isVisible();
            // The new row is unsaved, so leaving asks a question; its answer has to be waiting
            // before the click.
            dialogs.Answer(ui::mrNo);
            click(ipi->B_Sair);
        }});
        backTo(editor);
        // Goes to another type and back, because clicking the type already chosen changes nothing
        // and the rule for the rate would not run again.
        escolhe(editor->cxDBRadioGroup1, 1);   // "Isento"
        escolhe(editor->cxDBRadioGroup1, 0);   // "Tributado" again
        taxaNaClassificacao = editor->DBNumEdit1->isVisible();
    }});
    EXPECT_TRUE(taxaNaVariacao);
    EXPECT_TRUE(taxaNaVariacaoDepois);
    EXPECT_FALSE(taxaNaClassificacao);
    // Each form keeps a mark of its own, and the two end up different: 1 from situation 54 here, 0
    // from situation 50 in the variation.
    EXPECT_EQ(editor->TributadoAliquotaZero, 1);
    EXPECT_EQ(ipi->TributadoAliquotaZero, 0);
    EXPECT_EQ(errors, QStringList());
}

// Uniqueness is per classification and does not count the row being saved. The test tries a true
// duplicate, a CFOP used by another classification, and an existing row saved again unchanged.
TEST_F(Variacoes, ASecondIpiVariationOfTheSameCfopIsRefused)
{
    // Row 1001 occupies 5101 for classification 901, and row 1002 occupies 5102 for 902. The first
    // must block a new 5101 in 901; the second must not block 5102 there.
    exec("insert into kelba_fis.classificacao_fiscal_cfop (id_classificacao_fiscal_cfop, id_classificacao_fiscal, codigo_natureza_operacao,"
         " tipo_tributacao_ipi, aliquota_ipi) values (1001, 901, 5101, 2, 0)");
    exec("insert into kelba_fis.classificacao_fiscal_cfop (id_classificacao_fiscal_cfop, id_classificacao_fiscal, codigo_natureza_operacao,"
         " tipo_tributacao_ipi, aliquota_ipi) values (1002, 902, 5102, 2, 0)");
    inClassification({[&] {
        inModal(ipi, [&] { click(editor->B_NovoIPI); }, {[&] {
            type(ipi->dbEdtCFOP, "5101");
            leaveTo(ipi->DBMemo1);
            click(ipi->B_Grava);
            EXPECT_EQ(dialogs.texts(), QStringList{"ATENÇÃO: CFOP já Cadastrado. Por favor Verifique"});
            EXPECT_TRUE(ipi->isVisible());
            EXPECT_EQ(ipi->Q_IPI_CFOP->State(), db::TDataSetState::Insert);   // the new row, to correct
            type(ipi->dbEdtCFOP, "5102");   // recorded only for another classification
            leaveTo(ipi->DBMemo1);
            click(ipi->B_Grava);
        }});
        EXPECT_FALSE(ipi->isVisible());
        // The existing row saved again with its own CFOP.
        ASSERT_TRUE(editor->Q_IPI_CFOP->Locate({"ID_CLASSIFICACAO_FISCAL_CFOP"}, {1001}));
        inModal(ipi, [&] { click(editor->B_ModificaIPI); }, {[&] {
            type(ipi->DBMemo1, "Sem mudar o CFOP");
            click(ipi->B_Grava);
        }});
        EXPECT_FALSE(ipi->isVisible());
    }});
    // The count is still the one refusal: neither 5102 nor the row saved over itself was taken for
    // a duplicate.
    EXPECT_EQ(dialogs.texts().size(), 1);
    // The original 5101 and the 5102 added above; the refused attempt left no third row.
    EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_cfop where id_classificacao_fiscal = 901"), "2");
    EXPECT_EQ(scalar("select observacao from kelba_fis.classificacao_fiscal_cfop where id_classificacao_fiscal_cfop = 1001"), "Sem mudar o CFOP");
}

// --- PIS/COFINS by CFOP, both lists -------------------------------------------------------------

struct Lista {
    // Goes into the trace of a failure, to tell which of the two lists was running.
    const char* name;
    // A function rather than a pointer to member, because the two forms have different classes and
    // are returned here as their common base.
    TVariacaoPisCofinsCfop* (*form)(TF_Classificacao_Fiscal_Detalhe*);
    // Pointers to members name a control without tying it to an object; they are applied to the
    // current editor as editor->*l.novo.
    ui::TSpeedButton* TF_Classificacao_Fiscal_Detalhe::*novo;
    ui::TSpeedButton* TF_Classificacao_Fiscal_Detalhe::*altera;
    ui::TSpeedButton* TF_Classificacao_Fiscal_Detalhe::*exclui;
    ui::TDBGrid* TF_Classificacao_Fiscal_Detalhe::*grade;
    db::TQuery* TF_Classificacao_Fiscal_Detalhe::*dataset;
    const char* caption;
    // The table, its key column and the sequence that feeds that key must belong together: the
    // tests draw from the sequence and then look the row up by that key.
    const char* table;
    const char* key;
    const char* sequence;
    const char* pisShown;   // 1.65 as the grid shows it
};
// The order counts: a test below recognises the legal entity's list by its being the first entry.
// The two grids also format the same rate differently, "1,6500" against "1,65".
const Lista listas[] = {
    {"legal entity", [](TF_Classificacao_Fiscal_Detalhe* e) -> TVariacaoPisCofinsCfop* { return e->F_ClassificacaoFiscalDetalhePISCOFINSCFOP; },
     &TF_Classificacao_Fiscal_Detalhe::BInserirPisCofinsCfop, &TF_Classificacao_Fiscal_Detalhe::BEditPisCofinsCfop,
     &TF_Classificacao_Fiscal_Detalhe::BExcluirPisCofinsCfop, &TF_Classificacao_Fiscal_Detalhe::DBGrid2,
     &TF_Classificacao_Fiscal_Detalhe::Q_CFOP_PIS_COFINS, "Variações PIS/COFINS por CFOP da Classificação Fiscal",
     "kelba_fis.classificacao_fiscal_pc", "id_classificacao_pc", "KELBA_FIS.SQ_CLASSIFICACAO_FISCAL_PC", "1,6500"},
    {"natural person",
     [](TF_Classificacao_Fiscal_Detalhe* e) -> TVariacaoPisCofinsCfop* { return e->F_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica; },
     &TF_Classificacao_Fiscal_Detalhe::btnIncluirCfopFisica, &TF_Classificacao_Fiscal_Detalhe::btnAlteraCfopFisica,
     &TF_Classificacao_Fiscal_Detalhe::btnExcluirCfopFisica, &TF_Classificacao_Fiscal_Detalhe::dbgPisCofinsFisica,
     &TF_Classificacao_Fiscal_Detalhe::Q_CFOP_PIS_COFINS_FISICA,
     "Variações PIS/COFINS por CFOP da Classificação Fiscal - Consumidor Final/Pessoa Fisica", "kelba_fis.classificacao_fiscal_pc_fisica",
     "id_classificacao_pc_fisica", "KELBA_FIS.SQ_CLASSIFICACAO_FISCAL_PC_FIS", "1,65"},
};

// Runs one life of a row per list: added as taxable, changed to exempt from the grid, read from
// the table, and deleted in a second session of the classification editor.
TEST_F(Variacoes, APisCofinsVariationIsAddedChangedAndDeletedInEachList)
{
    for (const Lista& l : listas) {
        SCOPED_TRACE(l.name);
        TVariacaoPisCofinsCfop* form = l.form(editor);
        const double key = ProximaSequencia(l.sequence) + 1;
        // Messages of the first list are still recorded when the second runs, so each pass counts
        // from its own start.
        const size_t before = dialogs.texts().size();
        inClassification({[&] {
            inModal(form, [&] { click(editor->*l.novo); }, {[&] {
                EXPECT_EQ(form->windowTitle(), l.caption);
                EXPECT_EQ(focused(), form->dbEdtCFOP);
                db::TQuery* q = editor->*l.dataset;
                EXPECT_EQ(q->FieldByName(l.key).AsFloat(), key);
                EXPECT_EQ(q->FieldByName("ID_CLASSIFICACAO_FISCAL").AsInteger(), 901);
                EXPECT_EQ(q->FieldByName("ALIQUOTA_PIS").AsVariant(), QVariant(0.0));
                EXPECT_EQ(q->FieldByName("ALIQUOTA_COFINS").AsVariant(), QVariant(0.0));
                // With no situation given yet, no revenue nature can be required and its box is
                // closed.
                EXPECT_FALSE(form->DBEdtNatuReceNT->isEnabled());
                type(form->dbEdtCFOP, "5101");
                leaveTo(form->dbeObservacaoPisCofins);
                EXPECT_EQ(form->dbtCFOP->text(), "Venda de produção");
                type(form->dbEdtSituacaoTrib, "01");
                leaveTo(form->dbeObservacaoPisCofins);
                EXPECT_EQ(form->dbtSituacaoTrib->text(), "Tributável");
                // Situation 01 is taxable and opens both rate boxes; they have to be open before
                // the rates are typed.
                EXPECT_TRUE(form->dbEdtAliquota->isEnabled());
                type(form->dbEdtAliquota, "1,65");
                type(form->DBEdit1, "7,6");
                type(form->dbeObservacaoPisCofins, "1");
                // The focus is in the observation box itself, so another field serves as the place
                // to leave to; the lookup runs on leaving.
                leaveTo(form->dbEdtCFOP);
                EXPECT_EQ(form->dbtObservacaoPisCofins->text(), "Observação um");
                click(form->B_Grava);
            }});
            EXPECT_FALSE(form->isVisible());
            ui::TDBGrid* grid = editor->*l.grade;
            ASSERT_EQ(grid->model()->rowCount(), 1);
            // Columns are counted from 0; this one joins the code and the description of the
            // situation.
            EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "01 - Tributável");
            EXPECT_EQ(grid->model()->index(0, 2).data().toString(), l.pisShown);

            // Exempt: rates zeroed and locked, and the revenue nature required before saving.
            inModal(form, [&] { grid->OnDblClick(grid); }, {[&] {
                type(form->dbEdtSituacaoTrib, "07");
                leaveTo(form->dbeObservacaoPisCofins);
                EXPECT_FALSE(form->dbEdtAliquota->isEnabled());
                EXPECT_FALSE(form->DBEdit1->isEnabled());
                EXPECT_TRUE(form->DBEdtNatuReceNT->isEnabled());
                // Saved on purpose without a nature. The refusal keeps the form open and puts the
                // focus where the answer is missing, which the next lines check.
                click(form->B_Grava);
                EXPECT_EQ(dialogs.texts().mid(qsizetype(before)),
                          QStringList{"Para Situação Tributária de PIS/Cofins de Saída \"Tributada com alíquota Zero\" ou \"Isenta\"  é obrigatório "
                                      "informar a Natureza Receita Não Tributada!"});
                EXPECT_EQ(focused(), form->DBEdtNatuReceNT);
                type(form->DBEdtNatuReceNT, "201");
                leaveTo(form->dbeObservacaoPisCofins);
                EXPECT_EQ(form->DBTNatuReceNT->text(), "Natureza da 07");
                click(form->B_Grava);
            }});
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(grid->model()->index(0, 4).data().toString(), "201 - Natureza da 07");
        }});
        // The rates 1,65 and 7,6 were set to zero by situation 07. The nature typed as 201 is
        // stored by its id, 11, not by its code, and the CFOP and the observation from the first
        // save are unchanged.
        EXPECT_EQ(row(QString("select codigo_natureza_operacao, codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins, id_natureza_receita_pis_cofins,"
                              " id_observacao_pis_cofins, id_classificacao_fiscal from %1 where %2 = %3")
                          .arg(l.table, l.key, QString::number(key, 'f', 0))),
                  "5101|07|0|0|11|1|901");

        inClassification({[&] {
            dialogs.Answer(ui::mrYes);
            click(editor->*l.exclui);
        }});
        EXPECT_EQ(scalar(QString("select count(*) from %1").arg(l.table)), "0");
        // The first message of this pass was the missing nature, skipped by the + 1; the delete
        // adds its question and nothing more, so it succeeded without complaint.
        EXPECT_EQ(dialogs.texts().mid(qsizetype(before) + 1), QStringList{"Deseja excluir registro?"});
    }
    EXPECT_EQ(errors, QStringList());
}

// Sends one unknown value to each of the four lookups, and checks that what a search offers
// depends on what is already typed: the situations on the CFOP, the natures on the situation.
TEST_F(Variacoes, PisCofinsLookupsSayWhatWasNotFound)
{
    for (const Lista& l : listas) {
        SCOPED_TRACE(l.name);
        TVariacaoPisCofinsCfop* form = l.form(editor);
        db::TQuery* q = editor->*l.dataset;
        const size_t before = dialogs.shown().size();
        // Gives the messages since this list's pass began. The mid(1), mid(2) and mid(3) below
        // skip those already checked, so each expects exactly one new message.
        auto said = [&] { return newDialogs(before); };
        inClassification({[&] {
            inModal(form, [&] { click(editor->*l.novo); }, {[&] {
                type(form->dbEdtCFOP, "9999");
                leaveTo(form->dbeObservacaoPisCofins);
                EXPECT_EQ(said(), QStringList{"Natureza de Operação não encontrada !"});
                EXPECT_EQ(focused(), form->dbEdtCFOP);
                type(form->dbEdtCFOP, "5101");
                leaveTo(form->dbeObservacaoPisCofins);

                // A situation only of the other operation (input) does not exist for an output CFOP.
                type(form->dbEdtSituacaoTrib, "70");
                leaveTo(form->dbeObservacaoPisCofins);
                EXPECT_EQ(said().mid(1), QStringList{"Situação Tributária não cadastrada!"});
                EXPECT_EQ(focused(), form->dbEdtSituacaoTrib);
                // -1 cannot be a record count, so a search that never opened is told apart from
                // one that opened empty.
                int offered = -1;
                QStringList bound;
                inModal(F_PesquisaGlobal2, [&] { click(form->b_situacaoIpi); }, {[&] {
                    offered = F_PesquisaGlobal2->Query->RecordCount();
                    // The values bound to the search's query, copied out here because the search
                    // is closed by the time they are checked.
                    bound = vinculados();
                }});
                backTo(form);
                EXPECT_EQ(offered, 3);   // the output situations
                // The CFOP typed in the form is what limits the search to output situations.
                EXPECT_EQ(bound, QStringList{"5101"});
                type(form->dbEdtSituacaoTrib, "07");
                leaveTo(form->dbeObservacaoPisCofins);

                type(form->DBEdtNatuReceNT, "101");   // a nature of situation 06
                // 101 exists but belongs to situation 06, while the form has 07, so it is refused
                // like an unknown code.
                leaveTo(form->dbeObservacaoPisCofins);
                EXPECT_EQ(said().mid(2), QStringList{"Natureza Receita Não Tributada Não Cadastrada!"});
                EXPECT_EQ(lastIcon(), ui::mtError);
                // The refused code stays out of the row: the id is null, so no nature of another
                // situation could be saved.
                EXPECT_TRUE(q->FieldByName("ID_NATUREZA_RECEITA_PIS_COFINS").IsNull());
                EXPECT_EQ(focused(), form->DBEdtNatuReceNT);
                inModal(F_PesquisaGlobal2, [&] { click(form->BNatuReceNT); }, {[&] {
                    EXPECT_EQ(F_PesquisaGlobal2->Query->RecordCount(), 1);   // the natures of 07
                    // The situation typed as "07" reaches the query as the number 7.
                    EXPECT_EQ(vinculados(), QStringList{"7"});
                    click(F_PesquisaGlobal2->B_OK);
                }});
                EXPECT_EQ(q->FieldByName("ID_NATUREZA_RECEITA_PIS_COFINS").AsInteger(), 11);
                // Focus has to return to the form after the search, or the typing that follows
                // would not go through its boxes as a user's would.
                backTo(form);

                type(form->dbeObservacaoPisCofins, "5");
                leaveTo(form->dbEdtCFOP);
                // An unknown observation is marked as information, not as an error or a warning,
                // and its id is left null.
                EXPECT_EQ(said().mid(3), QStringList{"ATENÇÃO: Observação PIS/COFINS inválida!"});
                EXPECT_EQ(lastIcon(), ui::mtInformation);
                EXPECT_TRUE(q->FieldByName("ID_OBSERVACAO_PIS_COFINS").IsNull());
                // The search's current row is taken as it stands, observation 1, with no Locate
                // needed.
                inModal(F_PesquisaGlobal2, [&] { click(form->btnObservacaoPisCofins); }, {[&] { click(F_PesquisaGlobal2->B_OK); }});
                EXPECT_EQ(form->dbtObservacaoPisCofins->text(), "Observação um");
                // A cancelled observation search clears the observation.
                inModal(F_PesquisaGlobal2, [&] { click(form->btnObservacaoPisCofins); }, {});
                backTo(form);
                // The cancel clears both the stored id and the description beside it, though
                // observation 1 had been chosen a moment before.
                EXPECT_TRUE(q->FieldByName("ID_OBSERVACAO_PIS_COFINS").IsNull());
                EXPECT_EQ(form->dbtObservacaoPisCofins->text(), "");

                // An input CFOP takes the input situation.
                type(form->dbEdtCFOP, "1101");
                // Typing here moves the focus out of the CFOP box, so 1101 is looked up first and
                // 70 is then sought among input situations. The same 70 was refused above under
                // 5101.
                type(form->dbEdtSituacaoTrib, "70");
                leaveTo(form->dbeObservacaoPisCofins);
                EXPECT_EQ(form->dbtSituacaoTrib->text(), "Entrada isenta");
                EXPECT_FALSE(form->DBEdtNatuReceNT->isEnabled());   // an input situation never requires a nature
                EXPECT_TRUE(q->FieldByName("CODIGO_NATUREZA_RECEITA").IsNull());
            }});
        }});
        // One refusal for each of CFOP, situation, nature and observation; the searches and the
        // change to an input CFOP added none.
        EXPECT_EQ(said().size(), 4);
    }
    EXPECT_EQ(errors, QStringList());
}

// Checks made on saving, as opposed to those made on leaving a box: the nature must belong to the
// situation, and the CFOP must be new to the classification within its own list. Both refusals
// leave the form open to be corrected and saved again.
TEST_F(Variacoes, PisCofinsSaveChecksRefuseThenLetThrough)
{
    // Already recorded for 901 in the legal-entity list only.
    exec("insert into kelba_fis.classificacao_fiscal_pc (id_classificacao_pc, id_classificacao_fiscal, codigo_natureza_operacao,"
         " codigo_situacao_pis_cofins, aliquota_pis, aliquota_cofins) values (1001, 901, 5102, '01', 1, 1)");
    const QString otherSituation =
        "ATENÇÃO: O código de Natureza Receita Não Tributada não pertence a Situação Tributária informada. Por favor Verifique";
    const QString duplicate = "ATENÇÃO: CFOP já Cadastrado. Por favor Verifique";
    for (const Lista& l : listas) {
        SCOPED_TRACE(l.name);
        TVariacaoPisCofinsCfop* form = l.form(editor);
        // Compared by address with the first entry of the table; this works because the loop takes
        // the entries by reference, not by copy.
        const bool legal = &l == &listas[0];
        const size_t before = dialogs.shown().size();
        auto said = [&] { return newDialogs(before); };
        inClassification({[&] {
            inModal(form, [&] { click(editor->*l.novo); }, {[&] {
                type(form->dbEdtCFOP, "5102");
                type(form->dbEdtSituacaoTrib, "07");
                leaveTo(form->dbeObservacaoPisCofins);
                type(form->DBEdtNatuReceNT, "201");
                leaveTo(form->dbeObservacaoPisCofins);
                type(form->dbEdtSituacaoTrib, "06");   // also requires a nature, so 201 of 07 stays
                leaveTo(form->dbeObservacaoPisCofins);
                click(form->B_Grava);
                // Both situations require a nature, so changing 07 to 06 does not clear 201, and
                // the mismatch comes to light on saving. It is also told before the duplicate
                // CFOP, which the legal entity's form has at this moment as well.
                EXPECT_EQ(said(), QStringList{otherSituation});
                EXPECT_EQ(focused(), form->DBEdtNatuReceNT);
                type(form->DBEdtNatuReceNT, "101");
                leaveTo(form->dbeObservacaoPisCofins);
                click(form->B_Grava);
                // The prepared row is in the legal entity's table, so the duplicate is refused
                // there and 5101 is used instead. In the other list 5102 is free, and the same
                // click has already saved and closed the form.
                if (legal) {
                    EXPECT_EQ(said().mid(1), QStringList{duplicate});
                    EXPECT_TRUE(form->isVisible());
                    type(form->dbEdtCFOP, "5101");
                    leaveTo(form->dbeObservacaoPisCofins);
                    click(form->B_Grava);
                }
            }});
            EXPECT_FALSE(form->isVisible());
        }});
        // Legal entity: the mismatched nature and the duplicate. Natural person: the mismatched
        // nature alone.
        EXPECT_EQ(said().size(), legal ? 2 : 1);
    }
    // The same CFOP once in each list.
    EXPECT_EQ(row("select count(*) from kelba_fis.classificacao_fiscal_pc_fisica where codigo_natureza_operacao = 5102"), "1");
    // Nature 101 is stored by its id, 10, under situation 06; nothing remains of the refused 201.
    EXPECT_EQ(row("select codigo_situacao_pis_cofins, id_natureza_receita_pis_cofins from kelba_fis.classificacao_fiscal_pc "
                  "where codigo_natureza_operacao = 5101"),
              "06|10");
    EXPECT_EQ(errors, QStringList());
}

// --- the editor's side --------------------------------------------------------------------------

// A dependent row of a classification not yet saved: the classification is saved first; when that
// save is refused the variation's editor does not open.
TEST_F(Variacoes, ANewClassificationIsSavedBeforeItsFirstVariation)
{
    struct Case {
        const char* name;
        // TF_DetailGrid2 is the base common to the three variation editors, which lets one loop
        // drive them all.
        TF_DetailGrid2* (*form)(TF_Classificacao_Fiscal_Detalhe*);
        ui::TSpeedButton* TF_Classificacao_Fiscal_Detalhe::*novo;
    };
    const Case cases[] = {
        {"IPI", [](TF_Classificacao_Fiscal_Detalhe* e) -> TF_DetailGrid2* { return e->F_Classificacao_Fiscal_Detalhe_IPI_CFOP; },
         &TF_Classificacao_Fiscal_Detalhe::B_NovoIPI},
        {"PIS/COFINS legal entity", [](TF_Classificacao_Fiscal_Detalhe* e) -> TF_DetailGrid2* { return e->F_ClassificacaoFiscalDetalhePISCOFINSCFOP; },
         &TF_Classificacao_Fiscal_Detalhe::BInserirPisCofinsCfop},
        {"PIS/COFINS natural person",
         [](TF_Classificacao_Fiscal_Detalhe* e) -> TF_DetailGrid2* { return e->F_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica; },
         &TF_Classificacao_Fiscal_Detalhe::btnIncluirCfopFisica},
    };
    show();
    // Raised before use, so the three classifications are 301, 302 and 303. A code of its own lets
    // each case count its rows without meeting those of the case before.
    int code = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TF_DetailGrid2* form = c.form(editor);
        const size_t before = dialogs.shown().size();
        bool opened = false;
        inEditor([&] { lista->B_Novo->click(); }, {[&] {
            type(editor->DBEdit2, QString::number(++code));
            type(editor->DBMemo1, "Nova");
            leaveTo(editor->DBEdit2);
            // No NCM yet: the classification's save is refused, and with it the variation.
            inModal(form, [&] { click(editor->*c.novo); }, {[&] { opened = true; }});
            EXPECT_FALSE(opened);
            EXPECT_EQ(newDialogs(before), QStringList{"Por favor informe o código NCM da Classificação Fiscal!"});
            // The refusal stopped the classification itself, not just its variation.
            EXPECT_EQ(scalar(QString("select count(*) from kelba_fis.classificacao_fiscal where codigo_classificacao = %1").arg(code)), "0");

            // The NCM was what the save was missing; with it, the same click saves the
            // classification and then opens the variation.
            type(editor->DBEdit3, "01012900");
            leaveTo(editor->DBEdit2);
            inModal(form, [&] { click(editor->*c.novo); }, {[&] {
                opened = true;
                // Checked while the variation's form is open, so the classification is known to
                // have been saved before the form opened and not on its closing.
                EXPECT_EQ(scalar(QString("select count(*) from kelba_fis.classificacao_fiscal where codigo_classificacao = %1").arg(code)), "1");
                // The new variation carries the key the classification has just been saved with,
                // which ties the two rows together.
                EXPECT_EQ(form->MainTable->FieldByName("ID_CLASSIFICACAO_FISCAL").AsVariant(), field("ID_CLASSIFICACAO_FISCAL"));
            }});
            EXPECT_TRUE(opened);
            // The classification is no longer a new row: its dataset is in Edit, so the user can
            // go on changing it.
            EXPECT_EQ(lista->Q_Classificacao_Fiscal->State(), db::TDataSetState::Edit);
        }});
    }
    EXPECT_EQ(errors, QStringList());
}

// A user who may not update: the variations' buttons and menus are off, a double click on a grid
// opens the variation view-only, and nothing typed there is saved.
TEST_F(Variacoes, AUserWhoMayNotUpdateOnlyViewsTheVariations)
{
    // One variation is placed in each of the three tables directly, since this user could not add
    // them through the editor.
    exec("insert into kelba_fis.classificacao_fiscal_cfop (id_classificacao_fiscal_cfop, id_classificacao_fiscal, codigo_natureza_operacao,"
         " codigo_situacao_ipi, tipo_tributacao_ipi, aliquota_ipi) values (1001, 901, 5101, '50', 1, 5)");
    // The two PIS/COFINS tables take their values in the same order, so one statement without
    // column names serves both. A column added to either would break this insert.
    for (const char* table : {"kelba_fis.classificacao_fiscal_pc", "kelba_fis.classificacao_fiscal_pc_fisica"})
        exec(QString("insert into %1 values (1001, 901, 5101, '01', 1.65, 7.6, null, null)").arg(table));
    // Set before the classification editor is opened, which is when the buttons below are expected
    // to be already off.
    hostdb::setPermission(*conn, "MARIA", "F_CLASSIFICACAO_FISCAL", hostdb::Action::Update, true);
    struct Case {
        const char* name;
        TF_DetailGrid2* (*form)(TF_Classificacao_Fiscal_Detalhe*);
        ui::TDBGrid* TF_Classificacao_Fiscal_Detalhe::*grade;
        // Reaches the CFOP box through a downcast. The cast is valid because each entry pairs it
        // with the form of the class it names; keep the two together when adding an entry.
        QWidget* (*edit)(TF_DetailGrid2*);
    };
    const Case cases[] = {
        {"IPI", [](TF_Classificacao_Fiscal_Detalhe* e) -> TF_DetailGrid2* { return e->F_Classificacao_Fiscal_Detalhe_IPI_CFOP; },
         &TF_Classificacao_Fiscal_Detalhe::grdVariacoes,
         [](TF_DetailGrid2* f) -> QWidget* { return static_cast<TF_Classificacao_Fiscal_Detalhe_IPI_CFOP*>(f)->dbEdtCFOP; }},
        {"PIS/COFINS legal entity", [](TF_Classificacao_Fiscal_Detalhe* e) -> TF_DetailGrid2* { return e->F_ClassificacaoFiscalDetalhePISCOFINSCFOP; },
         &TF_Classificacao_Fiscal_Detalhe::DBGrid2, [](TF_DetailGrid2* f) -> QWidget* { return static_cast<TVariacaoPisCofinsCfop*>(f)->dbEdtCFOP; }},
        {"PIS/COFINS natural person",
         [](TF_Classificacao_Fiscal_Detalhe* e) -> TF_DetailGrid2* { return e->F_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica; },
         &TF_Classificacao_Fiscal_Detalhe::dbgPisCofinsFisica,
         [](TF_DetailGrid2* f) -> QWidget* { return static_cast<TVariacaoPisCofinsCfop*>(f)->dbEdtCFOP; }},
    };
    inClassification({[&] {
        // Lets pending events run, so the buttons are read in the state they settle in.
        settle();
        for (ui::TSpeedButton* off : {editor->B_NovoIPI, editor->B_ModificaIPI, editor->B_ExcluiIPI, editor->BInserirPisCofinsCfop,
                                      editor->BExcluirPisCofinsCfop, editor->btnIncluirCfopFisica, editor->btnExcluirCfopFisica})
            EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
        EXPECT_FALSE(editor->Adiciona1->isEnabled());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TF_DetailGrid2* form = c.form(editor);
            ui::TDBGrid* grid = editor->*c.grade;
            bool opened = false;
            // The double click is left working on purpose, as the way to view a row. The last
            // argument reports a failure if the form is still open after the steps, that is, if
            // leaving it was held up by a question.
            inModal(form, [&] { grid->OnDblClick(grid); }, {[&] {
                opened = true;
                settle();
                EXPECT_FALSE(form->B_Grava->isEnabled());
                EXPECT_FALSE(form->B_Novo->isEnabled());
                EXPECT_TRUE(form->B_Sair->isEnabled());
                // An attempt to change the CFOP from 5101 to 5102; the queries at the end of the
                // test show that none of it was kept.
                type(c.edit(form), "5102");
                click(form->B_Sair);   // asks nothing
            }, [&] { ADD_FAILURE() << "still open"; }});
            EXPECT_TRUE(opened);
        }
    }});
    // Taken over the three forms: neither the typing nor the closing brought up a message.
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(row("select codigo_natureza_operacao from kelba_fis.classificacao_fiscal_cfop"), "5101");
    EXPECT_EQ(row("select codigo_natureza_operacao from kelba_fis.classificacao_fiscal_pc"), "5101");
    EXPECT_EQ(row("select codigo_natureza_operacao from kelba_fis.classificacao_fiscal_pc_fisica"), "5101");
}

// Whatever makes a delete fail in a CFOP grid (here: nothing to delete), the user reads one message.
TEST_F(Variacoes, AFailedDeleteIsToldAsOneMessage)
{
    inClassification({[&] {
        // These grids are empty for classification 901, so each button asks its question and then
        // has no row to delete.
        for (ui::TSpeedButton* button : {editor->B_ExcluiIPI, editor->BExcluirPisCofinsCfop, editor->btnExcluirCfopFisica}) {
            SCOPED_TRACE(button->objectName().toStdString());
            const size_t before = dialogs.shown().size();
            // Answers the question; the message that follows reports the failure and needs no
            // decision.
            dialogs.Answer(ui::mrYes);
            click(button);
            EXPECT_EQ(newDialogs(before), QStringList({"Deseja excluir registro?", "Problema ao excluir o registro"}));
            EXPECT_EQ(lastIcon(), ui::mtError);
            // A failed delete must not leave a transaction open, or the next button and the
            // classification's own save would start inside it.
            EXPECT_FALSE(database.InTransaction());
        }
    }});
    EXPECT_EQ(errors, QStringList());
}

// Each editor's texts in each language, and a picture of each for a look at its layout.
TEST_F(Variacoes, TheVariationEditorsSpeakEachLanguage)
{
    TDataModule_Library module(nullptr);
    // The forms are built again once the global points to the module, and it must be cleared
    // before the module goes at the end of the test. The pointers to the editor and to its IPI
    // form are taken again, because the former ones went with the former list.
    DataModule_Library = &module;
    lista = std::make_unique<TF_Classificacao_Fiscal>(nullptr);
    editor = lista->F_Classificacao_Fiscal_Detalhe;
    ipi = editor->F_Classificacao_Fiscal_Detalhe_IPI_CFOP;
    struct Language {
        int number;
        const char* suffix;
        // The position is used as an index below: 0 for IPI, and 1 and 2 for the PIS/COFINS forms
        // in the order of their loop.
        QStringList titles;   // IPI, legal entity, natural person
        QString observacoes;  // a label of the IPI editor
        QString natureza;     // a label of the PIS/COFINS editors
        QString notFound;
    };
    const Language languages[] = {
        {2, "es",
         {"Variaciones IPI por CFOP de la Clasificación Fiscal - Tabla TIPI", "Variaciones PIS/COFINS por CFOP de la Clasificación Fiscal",
          "Variaciones PIS/COFINS por CFOP de la Clasificación Fiscal - Consumidor Final/Persona Física"},
         "Observaciones", "Naturaleza Ingreso No Tributado", "¡Naturaleza de Operación no encontrada!"},
        {3, "en",
         {"IPI variations by CFOP of the Tax Classification - TIPI Table", "PIS/COFINS variations by CFOP of the Tax Classification",
          "PIS/COFINS variations by CFOP of the Tax Classification - Final Consumer/Natural Person"},
         "Notes", "Nature of non-taxed revenue", "Operation nature not found!"},
        {1, "pt",
         {"Variações IPI por CFOP da Classificação Fiscal - Tabela TIPI", "Variações PIS/COFINS por CFOP da Classificação Fiscal",
          "Variações PIS/COFINS por CFOP da Classificação Fiscal - Consumidor Final/Pessoa Fisica"},
         "Observações", "Natureza Receita Não Tributada", "Natureza de Operação não encontrada !"},
    };
    // Saving a picture does not create its folder, so it is made first; mkpath does no harm when
    // it already exists.
    QDir().mkpath("/tmp/variacoes-cfop");
    show();
    locate(901);
    for (const Language& l : languages) {
        SCOPED_TRACE(l.suffix);
        // Switches the language while the forms already exist, so what is tested is the
        // translation of built forms, not just of new ones.
        module.siLangDispatcher_Main->SetActiveLanguage(l.number);
        const size_t before = dialogs.shown().size();
        inEditor([&] { lista->B_Altera->click(); }, {[&] {
            inModal(ipi, [&] { click(editor->B_NovoIPI); }, {[&] {
                EXPECT_EQ(ipi->windowTitle(), l.titles[0]);
                EXPECT_EQ(ipi->Label4->text(), l.observacoes);
                type(ipi->dbEdtCFOP, "5101");
                type(ipi->dbEdtSituacaoTrib, "50");
                leaveTo(ipi->DBMemo1);
                // Lets the looked-up descriptions and the layout be drawn before the picture is
                // taken.
                settle();
                ipi->grab().save(QString("/tmp/variacoes-cfop/ipi-%1.png").arg(l.suffix));
                // Typed after the picture, so the picture shows a complete row. The message it
                // brings is the one translated message checked for this language.
                type(ipi->dbEdtCFOP, "9999");
                leaveTo(ipi->DBMemo1);
            }});
            int i = 1;
            for (TVariacaoPisCofinsCfop* form : {static_cast<TVariacaoPisCofinsCfop*>(editor->F_ClassificacaoFiscalDetalhePISCOFINSCFOP),
                                                 static_cast<TVariacaoPisCofinsCfop*>(editor->F_ClassificacaoFiscalDetalhePISCOFINSCFOPFisica)}) {
                // Gives 1 on the first pass and 2 on the second, and chooses the title, the button
                // and the picture's name.
                const int index = i++;
                inModal(form, [&] { click(index == 1 ? editor->BInserirPisCofinsCfop : editor->btnIncluirCfopFisica); }, {[&] {
                    EXPECT_EQ(form->windowTitle(), l.titles[index]);
                    EXPECT_EQ(form->Label7->text(), l.natureza);
                    type(form->dbEdtCFOP, "5101");
                    type(form->dbEdtSituacaoTrib, "07");
                    leaveTo(form->dbEdtCFOP);
                    type(form->DBEdtNatuReceNT, "201");
                    type(form->dbeObservacaoPisCofins, "1");
                    leaveTo(form->dbEdtCFOP);
                    settle();
                    form->grab().save(QString("/tmp/variacoes-cfop/piscofins%1-%2.png").arg(index).arg(l.suffix));
                }});
            }
        }});
        // One message for the whole language, so filling in the two PIS/COFINS forms raised none.
        EXPECT_EQ(newDialogs(before), QStringList{l.notFound});
    }
    // The forms are destroyed while the module they were built with still exists, and then the
    // global stops pointing to it.
    lista.reset();
    DataModule_Library = nullptr;
}

}  // namespace
