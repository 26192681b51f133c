// The error window: the database's wording for a raw error, and the technical copy.
#include "PluginFixture.h"

#include "db/Exceptions.h"
#include "db/TQuery.h"
#include "db/TUpdateSQL.h"
#include "host/U_Erro.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TSpeedButton.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTimer>

#include <functional>

namespace {

// Checks the error window: it shows the wording that the database function mensagem_erro gives for
// an error's raw text, and keeps that raw text in sMensagemTecnica for the technical copy. show()
// passes an exception to Translate() and presses OK; the tests then read what the closed window
// still holds. Expected wording is asked of the database again, so the two can be compared in
// full.
class Erro : public PluginTest {
protected:
    TF_Erro erro{nullptr};

    // Shows an error the way the application's handler does and closes the window with OK.
    void show(const std::exception& e)
    {
        bool wasShown = false;
        // Queued ahead of Translate(), which returns only once the window is closed; the timer
        // fires while it is open, notes that it is visible and presses the button.
        QTimer::singleShot(0, [&] {
            wasShown = erro.isVisible();
            erro.SpeedButton1->click();
        });
        erro.Translate(nullptr, e);
        EXPECT_TRUE(wasShown);
    }
};

TEST_F(Erro, ShowsTheDatabasesTextAndKeepsTheRawOne)
{
    QString raw;
    try {
        exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (1, null)");
    } catch (const db::EDatabaseError& e) {
        raw = e.message();
        show(e);
    }
    ASSERT_FALSE(raw.isEmpty());
    EXPECT_EQ(erro.sMensagemTecnica, raw);
    // Single quotes are doubled so that the raw text can stand inside an SQL literal.
    const QString expected = scalar("select kelba.pkg_erro.mensagem_erro('" + QString(raw).replace("'", "''") + "') from dual");
    EXPECT_EQ(erro.Memo1->toPlainText(), expected);
    // Guards against a function that merely hands the raw text back, which would satisfy the
    // comparison above.
    EXPECT_NE(expected, raw);
    EXPECT_EQ(erro.ModalResult(), ui::mrOk);
}

// Whatever its kind, the window shows what the database's own function says for the raw text.
TEST_F(Erro, EachKindShowsWhatTheDatabaseFunctionSays)
{
    exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (1, 'Um')");
    // A save that another desktop overtook: the row changed after it was read.
    auto saveConflict = [this] {
        db::TUpdateSQL update;
        update.ModifySQL.SetText("update kelba_fis.empresa set razao_social = :razao_social where codigo_empresa = :OLD_codigo_empresa");
        db::TQuery q(nullptr, "Q_Empresa");
        q.SQL().Add("select * from kelba_fis.empresa");
        q.UpdateObject = &update;
        q.Open();
        // Runs between q's read and its Post, so the record being saved is based on a name that is
        // no longer stored.
        exec("update kelba_fis.empresa set razao_social = 'Outro' where codigo_empresa = 1");
        q.Edit();
        q.FieldByName("razao_social").SetAsString("Digitado");
        q.Post();
    };
    // The member shown holds just the opening of the message; the complete text is compared with
    // the database's answer afterwards.
    const struct {
        const char* what;
        std::function<void()> raise;
        const char* shown;
    } cases[] = {
        {"a key twice", [this] { exec("insert into kelba_fis.empresa (codigo_empresa, razao_social) values (1, 'Dois')"); },
         "Já existe um registro de Empresa"},
        {"a routine's refusal", [this] { exec("BEGIN kelba_fis.pkg_classificacao_fiscal.atualiza_ncm(8, sysdate, sysdate); END;"); },
         "Classificação Fiscal 8 não encontrada."},
        {"a save overtaken", saveConflict, "O registro foi alterado ou excluído por outro usuário depois de ser lido."},
        {"not the database's", [] { throw std::runtime_error("algo\nmais"); }, "Não foi possível concluir a operação. Erro do banco de dados: algo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.raise();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            show(e);
            const QString raw = ui::ExceptionMessage(e);
            EXPECT_EQ(erro.sMensagemTecnica, raw);
            EXPECT_TRUE(erro.Memo1->toPlainText().startsWith(QString::fromUtf8(c.shown))) << erro.Memo1->toPlainText().toStdString();
            EXPECT_EQ(erro.Memo1->toPlainText(),
                      scalar("select kelba.pkg_erro.mensagem_erro('" + QString(raw).replace("'", "''") + "') from dual"));
        }
    }
}

TEST_F(Erro, CopiesBothTextsWithTheirLayout)
{
    show(std::runtime_error("ORA-00001: linha um\nlinha dois\nlinha três"));
    // Replacing the shown text proves that the copy takes its first part from the memo and its
    // second from the raw text kept by show(), with each line feed written as CR LF.
    erro.Memo1->setPlainText("Mensagem para o usuário");
    erro.Copiarinformaestcnicas1Click(nullptr);
    EXPECT_EQ(QApplication::clipboard()->text(),
              "****** Mensagem Exibida ******\r\n"
              "Mensagem para o usuário\r\n"
              "\r\n"
              "****** Mensagem Técnica ******\r\n"
              "ORA-00001: linha um\r\nlinha dois\r\nlinha três\r\n");
}

}  // namespace
