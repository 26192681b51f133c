#pragma once
// Failed logins per client address, so that guessing passwords costs the guesser time and not the
// service its workers: an address has a few attempts; once they are spent without a success it waits
// (5 seconds, doubled each time it spends them again, up to five minutes) before it may try once more.
// A success gives the address its attempts back. Checks still running count as spent, so many guesses
// sent at once do not all reach the slow password check. Safe to use from the service's workers.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

class Tentativas {
public:
    using Relogio = std::chrono::steady_clock;
    static constexpr int kPorJanela = 5;

    // True when `endereco` may have its credentials checked now (one attempt spent); false when it
    // must wait, and `espera` says how long.
    bool Comeca(const std::string& endereco, std::chrono::seconds& espera);
    // The end of the check begun with Comeca: a success gives the address its attempts back; the
    // failure that spends the last one starts its wait.
    void Termina(const std::string& endereco, bool aceito);

private:
    struct Endereco {
        int restantes = kPorJanela;
        int emCurso = 0;
        std::chrono::seconds proximaEspera{5};
        Relogio::time_point liberadoEm;
    };
    std::mutex mutex_;
    std::map<std::string, Endereco> enderecos_;
};
