// The user's rights on the current screen and the refusal that names the missing one.
#include "PluginFixture.h"

#include "db/Exceptions.h"
#include "host/Permissoes.h"
#include "host/U_Datamodule_Library.h"
#include "ui/languages/TsiLangDispatcher.h"

namespace {

// Tests ExigeDireito(), which lets the caller go on or shows one warning and throws EAbort, and
// RecusaSemDireito(), which words the refusal in the active language. The constructor records
// restrictions for two users, and sessao() puts user and screen into the database session, which
// decides the outcome; it has to run before ExigeDireito().
class Permissoes : public PluginTest {
protected:
    Permissoes()
    {
        // Passing true takes the right away: ESTAGIARIO may then not delete, CADASTRO neither
        // insert nor change.
        hostdb::setPermission(*conn, "ESTAGIARIO", "F_CLASSIFICACAO_FISCAL", hostdb::Action::Delete, true);
        hostdb::setPermission(*conn, "CADASTRO", "F_CLASSIFICACAO_FISCAL", hostdb::Action::Insert, true);
        hostdb::setPermission(*conn, "CADASTRO", "F_CLASSIFICACAO_FISCAL", hostdb::Action::Update, true);
    }
    void sessao(const QString& usuario)
    {
        exec(QString("BEGIN kelba.pkg_kelba.set_usuario('%1'); kelba.pkg_kelba.set_tela('F_CLASSIFICACAO_FISCAL'); END;").arg(usuario));
    }
};

TEST_F(Permissoes, ExigeDireitoFollowsTheUsersRightsOnTheScreen)
{
    struct Caso {
        const char* usuario;
        TDireito direito;
        bool permitido;
    };
    // MARIA has no restriction here and is allowed; the other two keep the rights not taken away.
    const Caso casos[] = {{"MARIA", TDireito::Excluir, true},      {"ESTAGIARIO", TDireito::Excluir, false},
                          {"ESTAGIARIO", TDireito::Incluir, true}, {"CADASTRO", TDireito::Incluir, false},
                          {"CADASTRO", TDireito::Alterar, false},  {"CADASTRO", TDireito::Excluir, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.usuario << " " << int(c.direito));
        sessao(c.usuario);
        // Dialogs pile up over the loop, so each case counts its own by difference: none when
        // allowed, one when refused.
        const size_t antes = dialogs.shown().size();
        bool recusado = false;
        try {
            ExigeDireito(c.direito);
        } catch (const db::EAbort&) {
            recusado = true;
        }
        EXPECT_EQ(recusado, !c.permitido);
        EXPECT_EQ(dialogs.shown().size() - antes, c.permitido ? 0u : 1u);
    }
}

TEST_F(Permissoes, TheRefusalNamesTheMissingRightInTheSessionsLanguage)
{
    TDataModule_Library module(nullptr);
    DataModule_Library = &module;
    struct Caso {
        int idioma;
        TDireito direito;
        const char* texto;
    };
    const Caso casos[] = {
        {1, TDireito::Incluir, "Você não tem permissão para incluir registros nesta tela."},
        {1, TDireito::Alterar, "Você não tem permissão para alterar registros nesta tela."},
        {1, TDireito::Excluir, "Você não tem permissão para excluir registros nesta tela."},
        {2, TDireito::Alterar, "Usted no tiene permiso para modificar registros en esta pantalla."},
        {3, TDireito::Excluir, "You are not allowed to delete records on this screen."},
    };
    for (const Caso& c : casos) {
        module.siLangDispatcher_Main->SetActiveLanguage(c.idioma);
        EXPECT_THROW(RecusaSemDireito(c.direito), db::EAbort);
        // The newest text is the last one; value() gives an empty string if there is none.
        EXPECT_EQ(dialogs.texts().value(dialogs.texts().size() - 1), QString::fromUtf8(c.texto));
        EXPECT_EQ(dialogs.shown().back().type, ui::mtWarning);
    }
    // The global must not outlive the local module.
    DataModule_Library = nullptr;
}

}  // namespace
