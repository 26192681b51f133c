// The error window: the database's wording for a raw error, and the technical copy.
#include "PluginFixture.h"

#include "db/Exceptions.h"
#include "host/U_Erro.h"
#include "ui/forms/TSpeedButton.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

class Erro : public PluginTest {
protected:
    TF_Erro erro{nullptr};

    // Shows an error the way the application's handler does and closes the window with OK.
    void show(const std::exception& e)
    {
        bool wasShown = false;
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
    const QString expected = scalar("select kelba.pkg_erro.mensagem_erro('" + QString(raw).replace("'", "''") + "') from dual");
    EXPECT_EQ(erro.Memo1->toPlainText(), expected);
    EXPECT_NE(expected, raw);
    EXPECT_EQ(erro.ModalResult(), ui::mrOk);
}

TEST_F(Erro, CopiesBothTextsWithTheirLayout)
{
    show(std::runtime_error("ORA-00001: linha um\nlinha dois\nlinha três"));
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
