/*
 * Maps button names to icon resources and puts the icons on a form's buttons. One static hash
 * holds the pairs. ResourceOf turns a name into a resource path through it, ButtonNames lists its
 * keys, and Apply walks the components of a form and sets an icon wherever ResourceOf gives a
 * path. Names match exactly, case included: btnCEST and btnCest are separate entries with
 * different icons.
 */
#include "resources/Glyphs.h"

#include "ui/forms/TForm.h"
#include "ui/forms/TSpeedButton.h"

#include <QHash>
#include <QIcon>

namespace Glyphs {

namespace {

// Button name -> icon of the Silk set (resources/Glyphs.cmake compiles each one named here).
const QHash<QString, QString>& table()
{
    // Filled on the first call and kept from then on. Returned by reference, so the two iterators
    // that ResourceOf compares belong to the same container. Several names may share an icon, but
    // a name should stand here once: with a repeated key QHash keeps the later pair.
    static const QHash<QString, QString> glyphs{
        // Lists, editors, search dialogs.
        {"B_Novo", "page_white_add"},
        {"B_Altera", "page_white_edit"},
        {"B_Exclui", "page_white_delete"},
        {"B_Filtro", "application_form_magnify"},
        {"B_Print", "printer"},
        {"B_Imprime", "printer"},
        {"B_Sair", "door_out"},
        {"B_Grava", "disk"},
        {"B_OK", "accept"},
        {"B_Cancela", "cancel"},
        {"B_Pesquisa", "find"},
        {"B_Localiza", "find"},
        // The classification list's tools.
        {"B_FundoCombatePobreza", "coins_add"},
        {"btnCEST", "tag_blue_edit"},
        {"btnNCM", "table_refresh"},
        {"B_Historico", "clock"},
        // Buttons beside the detail editor's grids: glyph only.
        {"B_NovoIPI", "add"},
        {"B_ModificaIPI", "pencil"},
        {"B_ExcluiIPI", "delete"},
        {"b_NovoCliente", "add"},
        {"B_ExcluiCliente", "delete"},
        {"btnIncluirFundoCombatePobreza", "add"},
        {"btnAlteraFundoCombatePobreza", "pencil"},
        {"btnExcluiFundoCombatePobreza", "delete"},
        {"BInserirPisCofinsCfop", "add"},
        {"BEditPisCofinsCfop", "pencil"},
        {"BExcluirPisCofinsCfop", "delete"},
        {"btnIncluirCfopFisica", "add"},
        {"btnAlteraCfopFisica", "pencil"},
        {"btnExcluirCfopFisica", "delete"},
        {"btnIncluiVariacaoCliente", "add"},
        {"btnAlteraVariacaoCliente", "pencil"},
        {"btnExcluiVariacaoCliente", "delete"},
        // Lookup buttons beside code edits: a magnifier.
        {"b_situacaoIpi", "magnifier"},
        {"b_CFOP", "magnifier"},
        {"btnCest", "magnifier"},
        {"BSituacaoTribPISCOFINS", "magnifier"},
        {"B_NatuReceNT", "magnifier"},
        {"btnObservacaoPisCofins", "magnifier"},
        {"btnPesquisaPisCofinsFisica", "magnifier"},
        {"btnPesquisaNaturezaReceitaFisica", "magnifier"},
        {"btnObservacaoPCFisica", "magnifier"},
        {"btnCliente", "magnifier"},
        {"btnSituacaoTributaria", "magnifier"},
        {"btnNaturezaReceita", "magnifier"},
        {"btnObsPisCofins", "magnifier"},
        {"b_UF", "magnifier"},
        {"B_ClassificacaoIni", "magnifier"},
        {"B_ClassificacaoFim", "magnifier"},
        {"BNatuReceNT", "magnifier"},
        // The multi-select search: the marks under its grid.
        {"b_SelecionarTodos", "tick"},
        {"b_DesmarcarTodos", "cross"},
        {"b_InverterSelecao", "arrow_switch"},
        // The CEST correction and NCM update: apply, and the marks under their grids.
        {"btnAtualizar", "database_save"},
        {"b_SelecionarTodosEtqOV", "tick"},
        {"b_DesmarcarTodosEtqOv", "cross"},
        {"b_InverterSelecaoEtqOV", "arrow_switch"},
    };
    return glyphs;
}

}  // namespace

QString ResourceOf(const QString& buttonName)
{
    // B_Novo gives ":/glyphs/page_white_add.png". The lookup does not insert, so asking for an
    // unknown name leaves the table as it was and gives a null string.
    const auto found = table().constFind(buttonName);
    return found == table().constEnd() ? QString() : QStringLiteral(":/glyphs/%1.png").arg(*found);
}

QStringList ButtonNames()
{
    // The names come in the hash's own order, which is arbitrary and not the order of the table
    // above.
    return table().keys();
}

void Apply(QObject* form)
{
    // The cast gives null both for a null pointer and for an object that is not a TForm; either
    // way nothing happens.
    auto* owner = qobject_cast<ui::TForm*>(form);
    if (!owner) return;
    for (QObject* component : owner->Components()) {
        auto* button = qobject_cast<ui::TSpeedButton*>(component);
        // Components of other classes take the empty path too, so one test below skips them along
        // with buttons that have no entry. The object name must already be set here, since it is
        // the only key.
        const QString resource = button ? ResourceOf(button->objectName()) : QString();
        if (!resource.isEmpty()) button->SetGlyph(QIcon(resource));
    }
}

}  // namespace Glyphs
