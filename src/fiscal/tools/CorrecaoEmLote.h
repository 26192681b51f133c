#pragma once
// The corrections that the CEST and NCM tools apply to the rows marked on a list: asked for, then
// run with the window locked, row after row in query order, each row committed by itself (there is
// no transaction over the run: the rows done before a failure stay done). A failure switches the
// session's replication mode off, since the block that failed may have left it on, tells the user
// once and goes on to the error window. Whatever happens, the progress bar ends empty and the lists
// are loaded again.
#include <QString>

#include <functional>

class RodapeMarcacao;

namespace db {
class TQuery;
}  // namespace db

class CorrecaoEmLote {
public:
    struct Textos {
        QString pergunta;    // asked first (Yes, No)
        QString concluido;   // told when every marked row was applied
        QString falha;       // told before the error of a row that failed
    };

    // `trava` locks the window's commands (true) and unlocks them (false); `recarrega` loads the
    // lists again from the database.
    CorrecaoEmLote(RodapeMarcacao& rodape, std::function<void(bool travada)> trava, std::function<void()> recarrega);

    // Runs `aplica`, then, also when it fails or aborts, empties the progress bar and reloads the
    // lists. When `aplica` failed, a failure of the reload gives way to the run's own error.
    void Recarregando(const std::function<void()>& aplica);

    // Asks `textos.pergunta`; on Yes runs `passo` on every row of `lista` whose `marca` is 1, all
    // rows whatever the grid shows, the progress bar advancing for each row, marked or not. False
    // when the user said No.
    bool Aplica(db::TQuery& lista, const QString& marca, const Textos& textos, const std::function<void(db::TQuery& linha)>& passo);

private:
    void percorre(db::TQuery& lista, const QString& marca, const std::function<void(db::TQuery&)>& passo);

    RodapeMarcacao& rodape_;
    std::function<void(bool)> trava_;
    std::function<void()> recarrega_;
};
