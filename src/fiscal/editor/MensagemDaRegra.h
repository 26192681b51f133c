#pragma once
// A rule's message in the session's language, and the icon it is shown with.
#include "fiscal/rules/ValidaClassificacao.h"
#include "host/Traducao.h"
#include "ui/forms/Dialogs.h"

inline QString Traduzido(const Classificacao::Mensagem& mensagem)
{
    return Traduzido(mensagem.portugues, mensagem.espanhol, mensagem.ingles);
}

inline ui::TMsgDlgType Icone(Classificacao::Gravidade gravidade)
{
    switch (gravidade) {
    case Classificacao::Gravidade::Aviso: return ui::mtWarning;
    case Classificacao::Gravidade::Informacao: return ui::mtInformation;
    case Classificacao::Gravidade::Confirmacao: return ui::mtConfirmation;
    case Classificacao::Gravidade::Erro: break;
    }
    return ui::mtError;
}
