#include "Tentativas.h"

#include <algorithm>

namespace {

constexpr std::chrono::seconds kEsperaMaxima{300};

}  // namespace

bool Tentativas::Comeca(const std::string& endereco, std::chrono::seconds& espera)
{
    const std::lock_guard<std::mutex> trava(mutex_);
    Endereco& e = enderecos_[endereco];
    const Relogio::time_point agora = Relogio::now();
    if (e.restantes == 0) {
        // Spent: the wait starts when the last check in progress has failed.
        if (e.emCurso > 0 || agora < e.liberadoEm) {
            espera = std::max(std::chrono::ceil<std::chrono::seconds>(e.liberadoEm - agora), std::chrono::seconds(1));
            return false;
        }
        e.restantes = 1;   // the wait is over: one more attempt
    }
    --e.restantes;
    ++e.emCurso;
    return true;
}

void Tentativas::Termina(const std::string& endereco, bool aceito)
{
    const std::lock_guard<std::mutex> trava(mutex_);
    const auto e = enderecos_.find(endereco);
    if (e == enderecos_.end())
        return;   // a check that ended before succeeded: the attempts are back already
    --e->second.emCurso;
    if (aceito) {
        enderecos_.erase(e);
    } else if (e->second.restantes == 0 && e->second.emCurso == 0) {
        e->second.liberadoEm = Relogio::now() + e->second.proximaEspera;
        e->second.proximaEspera = std::min(e->second.proximaEspera * 2, kEsperaMaxima);
    }
}
