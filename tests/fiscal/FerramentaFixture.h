#pragma once
// A tool window the list makes for one opening (CEST correction, NCM update): opened from its
// button, driven by steps once it is up and `ready` says it has loaded (it lets the window repaint
// while it opens), closed afterwards when the steps left it open.
#include "fiscal/U_Classificacao_Fiscal.h"
#include "ui/forms/TToolButton.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

template <class Tela>
void NaFerramenta(TF_Classificacao_Fiscal& lista, ui::TToolButton& botao, const std::function<bool(Tela&)>& ready,
                  const std::function<void(Tela&)>& steps, const std::function<void(Tela&)>& beforeClosing = {})
{
    struct Estado {
        bool fim = false;
        std::function<bool(Tela&)> ready;
        std::function<void(Tela&)> steps, beforeClosing;
        TF_Classificacao_Fiscal* lista;
    };
    auto estado = std::make_shared<Estado>(Estado{false, ready, steps, beforeClosing, &lista});
    auto espera = std::make_shared<std::function<void()>>();
    *espera = [estado, fraca = std::weak_ptr<std::function<void()>>(espera)] {
        if (estado->fim) return;
        Tela* tela = estado->lista->template findChild<Tela*>();
        if (!tela || !tela->isVisible() || !estado->ready(*tela)) {
            if (auto proximo = fraca.lock()) QTimer::singleShot(5, [proximo] { (*proximo)(); });
            return;
        }
        estado->fim = true;
        QApplication::setActiveWindow(tela);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        estado->steps(*tela);
        if (!tela->isVisible()) return;
        if (estado->beforeClosing) estado->beforeClosing(*tela);
        tela->SetModalResult(ui::mrCancel);
    };
    QTimer::singleShot(0, [espera] { (*espera)(); });
    botao.click();
    estado->fim = true;
}
