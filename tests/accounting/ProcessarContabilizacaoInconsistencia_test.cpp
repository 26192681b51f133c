// A save refused by the database's online accounting check, as the clerk meets it: the list of
// what the check recorded, its count, its printed report, and the work table emptied afterwards;
// the ordinary error window when nothing was recorded or the error is not the check's.
#include "PdfReader.h"
#include "PluginFixture.h"

#include "accounting/U_ProcessarContabilizacaoInconsistencia.h"
#include "db/Exceptions.h"
#include "host/U_Datamodule_Library.h"
#include "host/U_Erro.h"
#include "ui/forms/TToolButton.h"
#include "ui/grid/TcxGridDBTableView.h"
#include "ui/languages/TsiLangDispatcher.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Drives the accounting check's refusals through ui::Dispatch against the test's database and
// judges them by the windows that appear and by what stays in the work table. The constructor
// seeds one company and one classification and routes dispatched exceptions to F_Erro. A test arms
// whenShown for the windows it expects, triggers the error, calls stopWatching and only then
// compares `shown`, `errorText` and the tables. The watches are timer polls, so they must be armed
// before the call that opens a window. The last two tests build the form directly, with no refused
// save, to check its report and its languages.
class Contabilizacao : public PluginTest {
protected:
    Contabilizacao()
    {
        exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (1, 'Haras Boa Vista')");
        // The rate starts at 5; a refused save must leave exactly this value behind.
        exec("insert into kelba_fis.classificacao_fiscal (id_classificacao_fiscal, descricao, codigo_classificacao, codigo_ncm, aliquota_ipi)"
             " values (901, 'Cavalos reprodutores', 100, '0101.21.00', 5)");
        exec("BEGIN kelba.pkg_kelba.set_empresa(1); END;");
        F_Erro = new TF_Erro(nullptr);
        // With this hook the error window can give way to the inconsistency list; the tests tell
        // the two apart by window name.
        F_Erro->MostraInconsistenciasContabeis = &MostraInconsistenciasContabeis;
        ui::Application().OnException = [](const std::exception& e) { F_Erro->Translate(nullptr, e); };
    }
    ~Contabilizacao() override
    {
        // The pointer is global, so it is cleared after the delete and does not dangle into the
        // next test.
        delete F_Erro;
        F_Erro = nullptr;
    }

    // What a save with the rate the chart of accounts lacks goes through.
    void salvaComAliquota99()
    {
        // The update throws inside Dispatch, so the exception reaches the handler set in the
        // constructor instead of ending the test body.
        ui::Dispatch([this] { exec("update kelba_fis.classificacao_fiscal set aliquota_ipi = 99 where id_classificacao_fiscal = 901"); });
    }

    // Runs `check` in the first window of that name to show up, then closes it; every window
    // shown is noted in `shown`. Watches until stopWatching.
    void whenShown(const QString& name, std::function<void(QWidget*)> check)
    {
        // The flag is shared by the poll and `watches`, so stopWatching can switch off a poll
        // whose timer is still pending.
        auto watching = std::make_shared<bool>(true);
        watches.push_back(watching);
        auto poll = std::make_shared<std::function<void()>>();
        polls.push_back(poll);
        *poll = [this, name, check, watching, weak = std::weak_ptr<std::function<void()>>(poll)] {
            if (!*watching) return;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->objectName() != name || !window->isVisible()) continue;
                *watching = false;
                // Noted before `check` runs, so a window opened from inside `check` comes later in
                // the list than the one it was opened from.
                shown << name;
                check(window);
                // `check` may have closed the window itself, as accepting a dialog does. A failed
                // ASSERT in `check` returns only from `check`, so the window is still closed here.
                if (window->isVisible()) window->close();
                // Leaving without setting the timer again makes each watch good for one window
                // only.
                return;
            }
            // The timer gets a copy of the function, which carries only the weak pointer; once
            // `polls` is gone the lock fails and the chain of timers ends.
            if (auto poll = weak.lock()) QTimer::singleShot(10, *poll);
        };
        QTimer::singleShot(10, *poll);
    }
    void stopWatching()
    {
        // Clearing the list drops only the fixture's share of the flags; each poll still holds its
        // own and reads false at its next turn.
        for (auto& watching : watches) *watching = false;
        watches.clear();
    }
    void closeAnyErrorWindow()
    {
        // The text is copied while the window is open; errorText stays empty when no error window
        // came.
        whenShown("F_Erro", [this](QWidget*) { errorText = F_Erro->Memo1->toPlainText(); });
    }

    QStringList shown;
    QString errorText;
    std::vector<std::shared_ptr<bool>> watches;
    std::vector<std::shared_ptr<std::function<void()>>> polls;   // kept here: a poll holds itself only weakly
};

// Forty words of 12 characters with 39 spaces make 519, and the ending adds 11, so 530 in all. The
// first 250 characters hold 19 words with their spaces (247) and "Lan", so neither Lancamento40
// nor FIMDOTEXTO can be found in a text cut there.
QString longText()
{
    QStringList words;
    for (int i = 1; i <= 40; ++i) words << QStringLiteral("Lancamento%1").arg(i, 2, 10, QChar('0'));
    return words.join(' ') + QStringLiteral(" FIMDOTEXTO");
}

TEST_F(Contabilizacao, ARefusedSaveListsWhatTheCheckRecordedPrintsItInFullAndEmptiesTheWorkTable)
{
    // One inconsistency already recorded by the same processing, with a text longer than the grid shows.
    exec(QStringLiteral("insert into kelba_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                        " values (1, sysdate, 7, 'NF', '123', '%1')")
             .arg(longText()));
    const QString pdf = dir.filePath("inconsistencias.pdf");
    whenShown("F_ProcessarContabilizacaoInconsistencia", [&](QWidget* window) {
        auto* form = static_cast<TF_ProcessarContabilizacaoInconsistencia*>(window);
        ui::TcxGridDBTableView* grid = form->cxGrid1DBTableView1;
        // One row was seeded by the test, the other is recorded by the check during the refused
        // update.
        ASSERT_EQ(grid->model()->rowCount(), 2);
        QStringList descriptions;
        for (int row = 0; row < 2; ++row) descriptions << grid->model()->index(row, 5).data().toString();
        // Rows are picked by content, so their order does not matter; without a match value(0)
        // gives an empty string and the comparison below fails instead of crashing.
        const QString longOne = descriptions.filter("Lancamento").value(0);
        EXPECT_EQ(longOne, longText().left(250));
        EXPECT_TRUE(descriptions.filter("alíquota de 99%").size() == 1) << descriptions.join('\n').toStdString();
        EXPECT_EQ(grid->FooterText(0), "Total:2");

        const QRegularExpressionMatch period =
            QRegularExpression("^(\\d\\d/\\d\\d/\\d{4}) a (\\d\\d/\\d\\d/\\d{4})$").match(form->sPeriodoContabil);
        ASSERT_TRUE(period.hasMatch()) << form->sPeriodoContabil.toStdString();
        EXPECT_EQ(period.captured(1), period.captured(2));

        ASSERT_EQ(form->Relatorio->ExportToPdf(pdf), 1);
        const QString printed = pdfPages(pdf).join("\f");
        // The end of the text lies beyond the grid's 250 characters, so finding it shows that the
        // report does not print the cut version.
        EXPECT_TRUE(printed.contains("FIMDOTEXTO")) << printed.toStdString();
        EXPECT_TRUE(printed.contains("Lancamento40")) << printed.toStdString();
        EXPECT_TRUE(printed.contains("HARAS BOA VISTA")) << printed.toStdString();
        EXPECT_TRUE(printed.contains(form->sPeriodoContabil)) << printed.toStdString();
        EXPECT_TRUE(printed.contains("Relação Inconsistências Contabilização")) << printed.toStdString();
    });
    // No error window is expected here; if one came, it would be closed and noted, and the exact
    // comparison of `shown` would fail.
    closeAnyErrorWindow();

    salvaComAliquota99();
    stopWatching();

    EXPECT_EQ(shown, QStringList{"F_ProcessarContabilizacaoInconsistencia"});
    EXPECT_EQ(scalar("select count(*) from kelba_fis.inconsistencia_contabilizacao"), "0");
    EXPECT_EQ(scalar("select aliquota_ipi from kelba_fis.classificacao_fiscal where id_classificacao_fiscal = 901"), "5");
}

// The refusal is the check's application error number, whatever its text says; an error that only
// mentions the marker in its text is an ordinary error.
TEST_F(Contabilizacao, TheRefusalIsKnownByItsNumberAndAnEmptyRecordShowsTheMessage)
{
    // The number goes both into the detail and into the message, so the case that throws a plain
    // EDatabaseError with the same message differs only in lacking the detail.
    auto application = [](int number, const char* text) {
        db::EngineErrorDetail detail;
        detail.kind = db::ErrorKind::Application;
        detail.number = number;
        detail.text = QString::fromUtf8(text);
        return db::EDBEngineError(QStringLiteral("ORA-%1: %2").arg(number).arg(detail.text), 0, detail);
    };
    const struct {
        const char* what;
        std::function<void()> raise;
        bool recorded;        // an inconsistency is waiting in the work table
        const char* window;   // what the clerk sees
        // Expected state of the table afterwards; with nothing recorded it is empty from the
        // start, hence true in the last case.
        bool emptied;
    } cases[] = {
        {"the check's number", [&] { throw application(20999, "CTB_ONLINE - recusado"); }, true,
         "F_ProcessarContabilizacaoInconsistencia", true},
        {"the check's number, whatever the text", [&] { throw application(20999, "ctb_online - recusado"); }, true,
         "F_ProcessarContabilizacaoInconsistencia", true},
        {"another rule's number", [&] { throw application(20001, "CTB_ONLINE - recusado"); }, true, "F_Erro", false},
        {"the marker in a text alone", [] { throw db::EDatabaseError("ORA-20999: CTB_ONLINE - recusado"); }, true, "F_Erro", false},
        {"the check's number with nothing recorded", [&] { throw application(20999, "CTB_ONLINE - recusado"); }, false, "F_Erro",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases that end in the ordinary error window leave their row in the table, so each case
        // starts by removing it.
        exec("delete from kelba_fis.inconsistencia_contabilizacao");
        if (c.recorded)
            exec("insert into kelba_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                 " values (1, sysdate, 7, 'NF', '123', 'Conta ausente')");
        shown.clear();
        errorText.clear();
        // Both windows are watched in every case, so the wrong one is closed and reported too, and
        // the size check below catches a second one.
        whenShown("F_ProcessarContabilizacaoInconsistencia", [](QWidget*) {});
        closeAnyErrorWindow();
        ui::Dispatch(c.raise);
        // The watch whose window never came is still polling; left on, it would note the next
        // case's window a second time.
        stopWatching();
        EXPECT_TRUE(shown.contains(c.window)) << shown.join(',').toStdString();
        EXPECT_EQ(shown.size(), 1) << shown.join(',').toStdString();
        if (QString(c.window) == "F_Erro") {
            EXPECT_FALSE(errorText.isEmpty());
        }
        EXPECT_EQ(scalar("select count(*) from kelba_fis.inconsistencia_contabilizacao"), c.emptied ? "0" : "1");
    }
}

TEST_F(Contabilizacao, APrintingThatFailsIsReportedAndTheWorkTableIsStillEmptied)
{
    // The three windows nest: the print dialog opens from the list's button, and its watch and the
    // error window's are armed inside this check, before the click.
    whenShown("F_ProcessarContabilizacaoInconsistencia", [this](QWidget* window) {
        auto* form = static_cast<TF_ProcessarContabilizacaoInconsistencia*>(window);
        // The printer the clerk picks is a file in a folder that does not exist.
        whenShown("Impressao", [](QWidget* dialog) {
            auto* print = static_cast<QPrintDialog*>(dialog);
            // The path is set both in the dialog's own field and on the printer, so that accepting
            // cannot bring back another file name.
            for (QLineEdit* edit : print->findChildren<QLineEdit*>())
                if (edit->objectName() == "filename") edit->setText("/nao/existe/relatorio.pdf");
            print->printer()->setOutputFileName("/nao/existe/relatorio.pdf");
            print->accept();
        });
        closeAnyErrorWindow();
        form->B_Imprime->click();
    });
    salvaComAliquota99();
    stopWatching();
    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ(shown, (QStringList{"F_ProcessarContabilizacaoInconsistencia", "Impressao", "F_Erro"}));
    EXPECT_TRUE(errorText.contains("não pôde ser impresso")) << errorText.toStdString();
    EXPECT_EQ(scalar("select count(*) from kelba_fis.inconsistencia_contabilizacao"), "0");
}

// The company's name prints in capitals, accented letters too, whatever the machine's locale.
TEST_F(Contabilizacao, TheReportPrintsTheCompanyNameInCapitalsWithItsAccents)
{
    exec("update kelba_fis.empresa set razao_social = 'Kelba Demonstração Indústria e Comércio Ltda' where codigo_empresa = 1");
    exec("insert into kelba_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)"
         " values (1, sysdate, 8, 'CF', '100', 'Conta de IPI ausente')");
    TF_ProcessarContabilizacaoInconsistencia form(nullptr);
    const QString pdf = dir.filePath("empresa.pdf");
    ASSERT_EQ(form.Relatorio->ExportToPdf(pdf), 1);
    const QString printed = pdfPages(pdf).join("");
    // The name may wrap in the report, so any white space, line breaks included, is accepted
    // between its words.
    EXPECT_TRUE(printed.contains(QRegularExpression("KELBA\\s+DEMONSTRAÇÃO\\s+INDÚSTRIA\\s+E\\s+COMÉRCIO\\s+LTDA"))) << printed.toStdString();
}

// The screen and its report in each language. With ERP_SCREENSHOTS set to a folder, the screen is
// saved there as a picture and the report as a PDF in each language.
TEST_F(Contabilizacao, TheScreenAndItsReportSpeakEachLanguage)
{
    exec(QStringLiteral("insert into kelba_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                        " values (1, sysdate, 7, 'NF', '123', '%1')")
             .arg(longText()));
    exec("insert into kelba_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)"
         " values (1, sysdate, 8, 'CF', '100', 'Conta de IPI ausente')");
    TDataModule_Library module(nullptr);
    // The global points at a local object, so it is set back to null before `module` goes out of
    // scope.
    DataModule_Library = &module;
    const struct {
        int number;
        const char *name, *title, *print, *hint, *column, *report;
    } languages[] = {
        {1, "pt", "Inconsistências Contábeis", "&Imprime", "Imprimir o relatório", "Descrição", "Relação Inconsistências Contabilização"},
        {2, "es", "Inconsistencias Contables", "&Imprime", "Imprimir el informe", "Descripción", "Relación de Inconsistencias de Contabilización"},
        {3, "en", "Accounting Inconsistencies", "&Print", "Print the report", "Description", "Accounting Posting Inconsistencies"},
    };
    const QString folder = qEnvironmentVariable("ERP_SCREENSHOTS");
    for (const auto& l : languages) {
        SCOPED_TRACE(l.name);
        // The language is set before the form is built, and each language gets a new form.
        module.siLangDispatcher_Main->SetActiveLanguage(l.number);
        TF_ProcessarContabilizacaoInconsistencia form(nullptr);
        EXPECT_EQ(form.windowTitle(), l.title);
        EXPECT_EQ(form.B_Imprime->text(), l.print);
        EXPECT_EQ(form.B_Imprime->toolTip(), l.hint);
        EXPECT_EQ(form.cxGrid1DBTableView1->model()->headerData(5, Qt::Horizontal).toString(), l.column);
        // Without the variable the PDF goes to the test's own folder; the language in the name
        // keeps the three files apart.
        const QString pdf = (folder.isEmpty() ? dir.path() : folder) + QStringLiteral("/F_ProcessarContabilizacaoInconsistencia_%1.pdf").arg(l.name);
        ASSERT_EQ(form.Relatorio->ExportToPdf(pdf), 1);
        EXPECT_TRUE(pdfPages(pdf).join("").contains(l.report));
        if (folder.isEmpty()) continue;
        form.show();
        // Pending events are handled first, so that the shown form is laid out and painted before
        // the picture is taken.
        QCoreApplication::processEvents();
        form.grab().save(QStringLiteral("%1/F_ProcessarContabilizacaoInconsistencia_%2.png").arg(folder, l.name));
    }
    DataModule_Library = nullptr;
}

}  // namespace
