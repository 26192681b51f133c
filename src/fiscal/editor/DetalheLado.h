#pragma once
// One side of a classification's PIS/COFINS treatment in the editor: the legal-entity side or the
// natural-person (final consumer) side, with its controls and the fields of the list's row they edit.
#include <QString>

namespace ui {
class TDBEdit;
class TDBNumEdit;
class TDBText;
class TSpeedButton;
}  // namespace ui

namespace Detalhe {

struct Lado {
    QString tipo;   // "J" or "F", as desabilitaCampos names the side

    ui::TDBEdit* situacao = nullptr;
    ui::TSpeedButton* pesquisaSituacao = nullptr;
    ui::TDBText* descricaoSituacao = nullptr;
    ui::TDBNumEdit* pis = nullptr;
    ui::TDBNumEdit* cofins = nullptr;
    ui::TDBEdit* natureza = nullptr;
    ui::TSpeedButton* pesquisaNatureza = nullptr;
    ui::TDBText* descricaoNatureza = nullptr;
    ui::TDBEdit* observacao = nullptr;
    ui::TSpeedButton* pesquisaObservacao = nullptr;
    ui::TDBText* descricaoObservacao = nullptr;

    QString campoSituacao;
    QString campoDescricaoSituacao;
    QString campoPis;
    QString campoCofins;
    QString campoIdNatureza;
    QString campoDescricaoNatureza;
    QString campoCodigoNatureza;
    QString campoIdObservacao;
    QString campoDescricaoObservacao;
};

}  // namespace Detalhe
