#pragma once
// A rule's message in the session's language.
#include "fiscal/ValidaClassificacao.h"
#include "host/Traducao.h"

inline QString Traduzido(const Classificacao::Mensagem& mensagem)
{
    return Traduzido(mensagem.portugues, mensagem.espanhol, mensagem.ingles);
}
