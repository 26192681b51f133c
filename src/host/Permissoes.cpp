/*
 * Reads three denial flags from the database and turns them into yes or no for one kind of write.
 * ExigeDireito joins the steps: read, test with Permite, and refuse with a message. Callers
 * already holding the flags can use Permite and RecusaSemDireito without another query.
 */
#include "host/Permissoes.h"

#include "db/TQuery.h"
#include "host/Traducao.h"
#include "ui/forms/Dialogs.h"
#include "ui/forms/TApplication.h"

TPermissoes PermissoesDoUsuario()
{
    db::TQuery q(nullptr, QStringLiteral("Q_Permissoes"));
    // NVL turns a null flag into 0, which the comparison with 1 below takes as allowed.
    q.SQL().Add(QStringLiteral("SELECT NVL(kelba.pkg_kelba.get_NO_INSERT,0) NO_INSERT, NVL(kelba.pkg_kelba.get_NO_UPDATE,0) "
                               "NO_UPDATE, NVL(kelba.pkg_kelba.get_NO_DELETE,0) NO_DELETE from DUAL"));
    q.Open();
    TPermissoes p;
    p.NO_Insert = q.FieldByName(QStringLiteral("NO_INSERT")).AsFloat() == 1;
    p.NO_Update = q.FieldByName(QStringLiteral("NO_UPDATE")).AsFloat() == 1;
    p.NO_Delete = q.FieldByName(QStringLiteral("NO_DELETE")).AsFloat() == 1;
    return p;
}

// The flags say what is forbidden, so each answer is negated: NO_Delete true makes Excluir false.
bool Permite(const TPermissoes& permissoes, TDireito direito)
{
    switch (direito) {
    case TDireito::Incluir: return !permissoes.NO_Insert;
    case TDireito::Alterar: return !permissoes.NO_Update;
    case TDireito::Excluir: return !permissoes.NO_Delete;
    }
    // Reached only by a value outside the enumeration, which is denied.
    return false;
}

void RecusaSemDireito(TDireito direito)
{
    QString texto;
    switch (direito) {
    case TDireito::Incluir:
        texto = Traduzido(QStringLiteral("Você não tem permissão para incluir registros nesta tela."),
                          QStringLiteral("Usted no tiene permiso para incluir registros en esta pantalla."),
                          QStringLiteral("You are not allowed to insert records on this screen."));
        break;
    case TDireito::Alterar:
        texto = Traduzido(QStringLiteral("Você não tem permissão para alterar registros nesta tela."),
                          QStringLiteral("Usted no tiene permiso para modificar registros en esta pantalla."),
                          QStringLiteral("You are not allowed to change records on this screen."));
        break;
    case TDireito::Excluir:
        texto = Traduzido(QStringLiteral("Você não tem permissão para excluir registros nesta tela."),
                          QStringLiteral("Usted no tiene permiso para borrar registros en esta pantalla."),
                          QStringLiteral("You are not allowed to delete records on this screen."));
        break;
    }
    // The message comes first because Abort does not return.
    ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
    ui::Abort();
}

// Queries the database at each call, so a right changed meanwhile counts at once.
void ExigeDireito(TDireito direito)
{
    if (!Permite(PermissoesDoUsuario(), direito)) RecusaSemDireito(direito);
}
