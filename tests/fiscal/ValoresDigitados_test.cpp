// Dates and numbers a clerk types into the classification editor and its IPI-by-CFOP editor: saved
// exactly as typed, or refused with a warning that names the field, the text kept and nothing saved.
#include "EditorFixture.h"

#include "fiscal/editor/U_Classificacao_Fiscal_Detalhe_IPI_CFOP.h"
#include "host/U_Datamodule_Library.h"
#include "ui/controls/TDBDateEdit.h"
#include "ui/controls/TDBMemo.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QMessageBox>
#include <QPainter>

namespace {

// Adds to the editor fixture the readings these tests repeat: where the focus is, how the newest
// dialog was marked, and what classification 901 holds in its two validity columns. A refusal is
// checked from three sides: the message, the field still focused with its text, and the database
// unchanged.
class ValoresDigitados : public Editor {
protected:
    QWidget* focused() const { return QApplication::focusWidget(); }
    // Needs a dialog already shown: back() has nothing to return from an empty list, so call it
    // after the message itself has been checked.
    ui::TMsgDlgType lastIcon() const { return dialogs.shown().back().type; }
    // The two dates come joined by "|", an empty one as nothing: "05/03/2026|" is a start with no
    // end, and "|" is neither.
    QString validity() { return row("select inicio_vigencia, fim_vigencia from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 901"); }

    // A picture of `window` with the real warning window of `message` over it, for a look.
    static void picture(QWidget* window, const QString& message, const QString& path)
    {
        // With the scripted service taken out, MessageDlg opens a real window that can be grabbed,
        // and the message does not join the dialogs the tests count. SetDialogs hands back the
        // service it replaces, which is kept to be put back below.
        ui::DialogService* scripted = ui::SetDialogs(nullptr);
        QPixmap shot = window->grab();
        // Queued before MessageDlg because that call does not return until its window closes; the
        // timer fires in the loop that runs meanwhile. The locals captured by reference are still
        // alive then, since this function is waiting inside MessageDlg.
        QTimer::singleShot(100, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            QPainter painter(&shot);
            const QPixmap boxShot = box->grab();
            // Centres the box: over a window 800 wide, a box 300 wide starts at x = 250.
            painter.drawPixmap((shot.width() - boxShot.width()) / 2, (shot.height() - boxShot.height()) / 2, boxShot);
            // Closing the box ends the wait in MessageDlg, so the picture is complete when the
            // code goes on to save it.
            box->close();
        });
        ui::MessageDlg(message, ui::mtWarning, ui::mbOK);
        ui::SetDialogs(scripted);
        shot.save(path);
    }
};

// The cases build on one another, because the row keeps what the previous case saved. The third
// empties the end date left by the second, and the fourth empties the start and leaves the end
// alone, so "|" also shows that an untouched empty date stays empty.
TEST_F(ValoresDigitados, ValidityDatesAreSavedAsTyped)
{
    const struct {
        const char* start;   // keys typed after selecting the whole text; null: left alone
        const char* end;
        const char* saved;
    } cases[] = {
        {"01012026", "31/12/2030", "01/01/2026|31/12/2030"},
        {"01/01/2027", "31122031", "01/01/2027|31/12/2031"},
        {"5/3/2026", "", "05/03/2026|"},
        {"", nullptr, "|"},
    };
    show();
    for (const auto& c : cases) {
        locate(901);
        inEditor([&] { lista->B_Altera->click(); }, {[&] {
            for (auto [edit, keys] : {std::pair{editor->DBDT_InicioVigencia, c.start}, std::pair{editor->DBDT_FimVigencia, c.end}}) {
                // Null and "" differ: null skips the edit altogether, while "" goes on to clear
                // it.
                if (!keys) continue;
                type(edit, keys);
                // Typing "" sends no key and so removes nothing; the text is left selected, and
                // Delete takes it out.
                if (!*keys) QTest::keyClick(edit, Qt::Key_Delete);
            }
            // Moves off the last date first, so the check made on leaving has run before the save
            // begins.
            leaveTo(editor->DBEdit2);
            click(editor->B_Grava);
        }});
        EXPECT_FALSE(editor->isVisible()) << c.start;
        EXPECT_EQ(validity(), c.saved) << c.start;
    }
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(errors, QStringList());
}

// Tries the two ways out of a date box. The start date is refused on moving to another field and
// must be emptied before the test can go on; the end date is still being edited when the save
// button is clicked.
TEST_F(ValoresDigitados, AnImpossibleDateIsRefusedOnLeavingAndOnSaving)
{
    show();
    locate(901);
    inEditor([&] { lista->B_Altera->click(); }, {[&] {
        type(editor->DBDT_InicioVigencia, "31/02/2026");
        leaveTo(editor->DBEdit2);
        EXPECT_EQ(dialogs.texts(), QStringList{"O campo \"Início Vigência\" não aceita \"31/02/2026\": informe uma data existente como dd/mm/aaaa, "
                                               "com ou sem as barras."});
        EXPECT_EQ(lastIcon(), ui::mtWarning);
        EXPECT_EQ(focused(), editor->DBDT_InicioVigencia);
        EXPECT_EQ(editor->DBDT_InicioVigencia->text(), "31/02/2026");
        // The field cannot be left until corrected, or emptied.
        QTest::keyClick(editor->DBDT_InicioVigencia, Qt::Key_Delete);
        EXPECT_EQ(editor->DBDT_InicioVigencia->text(), "");
        // Saving with an impossible date still in the field: refused the same way, nothing saved.
        type(editor->DBDT_FimVigencia, "00/13/2026");
        click(editor->B_Grava);
        // mid(1) passes over the refusal of the start date, so exactly one further message is
        // expected from the save.
        EXPECT_EQ(dialogs.texts().mid(1), QStringList{"O campo \"Fim Vigência\" não aceita \"00/13/2026\": informe uma data existente como "
                                                      "dd/mm/aaaa, com ou sem as barras."});
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(focused(), editor->DBDT_FimVigencia);
        EXPECT_EQ(editor->DBDT_FimVigencia->text(), "00/13/2026");
    }});
    // The start was emptied and the end refused, so neither column has received a value.
    EXPECT_EQ(validity(), "|");
    EXPECT_EQ(errors, QStringList());
    EXPECT_FALSE(database.InTransaction());
}

// Four refused rates follow one another in the same open editor, each replacing the last, and then
// a good one is saved from there. This shows that a refusal leaves the editor able to save once
// the text is corrected.
TEST_F(ValoresDigitados, TheIpiRateTakesAPercentageWithTwoDecimals)
{
    show();
    locate(901);
    inEditor([&] { lista->B_Altera->click(); }, {[&] {
        // A negative number with three decimals, one far above 100, one just above 100, and one
        // within range but with three decimals.
        for (const char* keys : {"12,505-", "123456789", "100,5", "12,505"}) {
            const size_t before = dialogs.shown().size();
            type(editor->DBNumEdit1, keys);
            click(editor->B_Grava);
            // The lines below read the newest dialog, so the step stops here if this input brought
            // none; otherwise they would judge the message of the previous input.
            ASSERT_EQ(dialogs.shown().size(), before + 1) << keys;
            // The message is built from what the box shows, not from the keys, because the two can
            // differ: "12,505-" is shown as "-12,505".
            EXPECT_EQ(dialogs.shown().back().text,
                      QString("O campo \"Alíquota\" não aceita \"%1\": informe um número de 0 a 100 com até 2 casas decimais.")
                          .arg(editor->DBNumEdit1->text()));
            EXPECT_EQ(lastIcon(), ui::mtWarning);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(focused(), editor->DBNumEdit1);
            EXPECT_FALSE(editor->DBNumEdit1->text().isEmpty());
        }
        // Still the rate from before the editor was opened, after four refused saves.
        EXPECT_EQ(scalar("select aliquota_ipi from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 901"), "5");
        type(editor->DBNumEdit1, "12,5");
        click(editor->B_Grava);
    }});
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(scalar("select aliquota_ipi from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 901"), "12,5");
    EXPECT_EQ(errors, QStringList());
}

// The CFOP box of the IPI variation: letters are a typing mistake, not an error of the database.
TEST_F(ValoresDigitados, TheIpiVariationRefusesLettersInTheCfopAndANegativeRate)
{
    // The lookup made on leaving the CFOP box reads this table; without the row, 5101 would be
    // refused as not found.
    exec("insert into kelba_mat.natureza_operacao values (5101, 'Venda de produção', 'S')");
    auto* ipi = editor->F_Classificacao_Fiscal_Detalhe_IPI_CFOP;
    show();
    locate(901);
    inEditor([&] { lista->B_Altera->click(); }, {[&] {
        inModal(ipi, [&] { click(editor->B_NovoIPI); }, {[&] {
            type(ipi->dbEdtCFOP, "ab12");
            leaveTo(ipi->DBMemo1);
            EXPECT_EQ(dialogs.texts(), QStringList{"O campo \"CFOP\" não aceita \"ab12\": informe um número."});
            EXPECT_EQ(lastIcon(), ui::mtWarning);
            EXPECT_EQ(focused(), ipi->dbEdtCFOP);
            EXPECT_EQ(ipi->dbEdtCFOP->text(), "ab12");
            type(ipi->dbEdtCFOP, "5101");
            leaveTo(ipi->DBMemo1);
            EXPECT_EQ(ipi->dbtCFOP->text(), "Venda de produção");
            // Situation 50 is taxed, which brings up the rate box. A new variation starts as
            // exempt, with that box hidden.
            type(ipi->dbEdtSituacaoTrib, "50");
            leaveTo(ipi->DBMemo1);
            // Wrong twice over, below zero and with three decimals, yet one message is expected.
            type(ipi->dbEdtAliquota, "-12,505");
            click(ipi->B_Grava);
            EXPECT_EQ(dialogs.texts().mid(1),
                      QStringList{"O campo \"Alíquota\" não aceita \"-12,505\": informe um número de 0 a 100 com até 2 casas decimais."});
            EXPECT_TRUE(ipi->isVisible());
            EXPECT_EQ(focused(), ipi->dbEdtAliquota);
            // The new row exists only in the form so far; the refused save has sent nothing to the
            // table.
            EXPECT_EQ(scalar("select count(*) from kelba_fis.classificacao_fiscal_cfop"), "0");
            type(ipi->dbEdtAliquota, "12,5");
            click(ipi->B_Grava);
        }});
        EXPECT_FALSE(ipi->isVisible());
    }});
    EXPECT_EQ(scalar("select aliquota_ipi from kelba_fis.classificacao_fiscal_cfop"), "12,5");
    EXPECT_EQ(errors, QStringList());
}

// The refusals in each language, naming the field by its translated label. With ERP_SCREENSHOTS set
// to a folder, the editor is saved there with each warning over it.
TEST_F(ValoresDigitados, TheRefusalsSpeakEachLanguage)
{
    TDataModule_Library module(nullptr);
    // The global points to a local object, so it has to be cleared before this test returns. The
    // list is built again after it is set, and the editor pointer is taken again because the
    // former editor went with the former list.
    DataModule_Library = &module;
    lista = std::make_unique<TF_Classificacao_Fiscal>(nullptr);
    editor = lista->F_Classificacao_Fiscal_Detalhe;
    const struct {
        int number;
        const char* suffix;
        const char* date;
        const char* rate;
    } languages[] = {
        {2, "es", "El campo \"Inicio Vigencia\" no acepta \"31/02/2026\": ingrese una fecha existente como dd/mm/aaaa, con o sin las barras.",
         "El campo \"Alícuota\" no acepta \"-12,505\": ingrese un número de 0 a 100 con hasta 2 decimales."},
        {3, "en", "The field \"Valid from\" does not accept \"31/02/2026\": enter an existing date as dd/mm/yyyy, with or without the slashes.",
         "The field \"Rate\" does not accept \"-12,505\": enter a number from 0 to 100 with up to 2 decimal places."},
        {1, "pt", "O campo \"Início Vigência\" não aceita \"31/02/2026\": informe uma data existente como dd/mm/aaaa, com ou sem as barras.",
         "O campo \"Alíquota\" não aceita \"-12,505\": informe um número de 0 a 100 com até 2 casas decimais."},
    };
    const QString folder = qEnvironmentVariable("ERP_SCREENSHOTS");
    show();
    for (const auto& l : languages) {
        SCOPED_TRACE(l.suffix);
        module.siLangDispatcher_Main->SetActiveLanguage(l.number);
        locate(901);
        // Dialogs pile up over the three languages; counting from here keeps each language's
        // messages apart.
        const size_t before = dialogs.shown().size();
        inEditor([&] { lista->B_Altera->click(); }, {[&] {
            type(editor->DBDT_InicioVigencia, "31/02/2026");
            leaveTo(editor->DBEdit2);
            // Without a folder no picture is made; the second condition protects back() when the
            // expected warning did not appear.
            if (!folder.isEmpty() && !dialogs.shown().empty())
                picture(editor, dialogs.shown().back().text, QString("%1/data-recusada-%2.png").arg(folder, l.suffix));
            // The refused date has to go before the rate is tried, or it would hold the focus and
            // be refused again.
            QTest::keyClick(editor->DBDT_InicioVigencia, Qt::Key_Delete);
            type(editor->DBNumEdit1, "12,505-");
            click(editor->B_Grava);
            if (!folder.isEmpty() && !dialogs.shown().empty())
                picture(editor, dialogs.shown().back().text, QString("%1/aliquota-recusada-%2.png").arg(folder, l.suffix));
        }});
        // The order matters: the date is refused on leaving its box, the rate later on saving.
        EXPECT_EQ(newDialogs(before), QStringList({l.date, l.rate}));
    }
    EXPECT_EQ(errors, QStringList());
    // The forms go first, while the module they were built with still exists; then the global is
    // cleared before the module leaves scope.
    lista.reset();
    DataModule_Library = nullptr;
}

}  // namespace
