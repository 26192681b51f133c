/*
 * Picks one of three ready-made texts by the dispatcher's language number: 2 is Spanish, 3
 * English, any other Portuguese.
 */
#include "host/Traducao.h"

#include "host/U_Datamodule_Library.h"
#include "ui/languages/TsiLangDispatcher.h"

QString Traduzido(const QString& portugues, const QString& espanhol, const QString& ingles)
{
    const int language = DataModule_Library ? DataModule_Library->siLangDispatcher_Main->ActiveLanguage() : 1;
    return language == 2 ? espanhol : language == 3 ? ingles : portugues;
}
