#pragma once
// The session user's rights on the current screen, as the host's database tells them, and the
// refusal a write shows when the user lacks the right it needs.

struct TPermissoes {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

enum class TDireito { Incluir, Alterar, Excluir };

// Reads the three flags; a flag is set exactly when the database answers 1 (null: allowed).
TPermissoes PermissoesDoUsuario();
bool Permite(const TPermissoes& permissoes, TDireito direito);
// Tells the user which right is missing and ends the action silently.
[[noreturn]] void RecusaSemDireito(TDireito direito);
// Reads the rights now and refuses unless `direito` is granted.
void ExigeDireito(TDireito direito);
