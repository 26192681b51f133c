#include "fiscal/tools/CorrecaoEmLote.h"

#include "db/ControlsDisabled.h"
#include "db/Exceptions.h"
#include "db/TQuery.h"
#include "fiscal/tools/CommitPorLinha.h"
#include "fiscal/tools/RodapeMarcacao.h"
#include "ui/forms/Dialogs.h"

#include <QScopeGuard>

namespace {

// The blocks of a run switch the replication mode on before their updates and off after them; one
// that stops half-way leaves it on. Switched off once when the run does not end normally.
class ReplicacaoDesligadaNaFalha {
public:
    ReplicacaoDesligadaNaFalha() = default;
    ~ReplicacaoDesligadaNaFalha()
    {
        if (concluida_) return;
        try {
            db::TQuery desliga(nullptr);
            desliga.SQL().SetText(QStringLiteral("begin kelba.pkg_rpl.disable_replication_mode; end;"));
            desliga.ExecSQL();
        } catch (...) {
            // The error that stopped the run is the one to report.
        }
    }
    ReplicacaoDesligadaNaFalha(const ReplicacaoDesligadaNaFalha&) = delete;
    ReplicacaoDesligadaNaFalha& operator=(const ReplicacaoDesligadaNaFalha&) = delete;

    void Conclui() { concluida_ = true; }

private:
    bool concluida_ = false;
};

}  // namespace

CorrecaoEmLote::CorrecaoEmLote(RodapeMarcacao& rodape, std::function<void(bool)> trava, std::function<void()> recarrega)
    : rodape_(rodape), trava_(std::move(trava)), recarrega_(std::move(recarrega))
{
}

void CorrecaoEmLote::Recarregando(const std::function<void()>& aplica)
{
    try {
        aplica();
    } catch (...) {
        // The list shows what the database holds now; the error that stopped the run is the one
        // the user reads.
        rodape_.Zera();
        try {
            recarrega_();
        } catch (...) {
        }
        throw;
    }
    rodape_.Zera();
    recarrega_();
}

bool CorrecaoEmLote::Aplica(db::TQuery& lista, const QString& marca, const Textos& textos, const std::function<void(db::TQuery&)>& passo)
{
    if (ui::MessageDlg(textos.pergunta, ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) return false;
    try {
        percorre(lista, marca, passo);
    } catch (const db::EAbort&) {
        throw;
    } catch (const std::exception&) {
        ui::MessageDlg(textos.falha, ui::mtWarning, ui::mbOK);
        throw;
    }
    ui::MessageDlg(textos.concluido, ui::mtInformation, ui::mbOK);
    return true;
}

void CorrecaoEmLote::percorre(db::TQuery& lista, const QString& marca, const std::function<void(db::TQuery&)>& passo)
{
    // The grid follows the rows only once the run is over.
    const db::ControlsDisabled quieto(lista);
    lista.First();
    rodape_.Inicia(lista.RecordCount());
    trava_(true);
    const auto destrava = qScopeGuard([this] { trava_(false); });
    CommitPorLinha commits(lista);
    ReplicacaoDesligadaNaFalha replicacao;
    db::TField& marcada = lista.FieldByName(marca);
    for (int feitos = 1; !lista.Eof(); ++feitos) {
        if (marcada.AsInteger() == 1) passo(lista);
        lista.Next();
        rodape_.Avanca(feitos);
    }
    commits.Conclui();
    replicacao.Conclui();
}
