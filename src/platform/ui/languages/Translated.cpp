/*
 * Picks one of three UTF-8 texts by the standard language; a number other than 2 or 3 gives
 * Portuguese.
 */
#include "ui/languages/Translated.h"

#include "ui/languages/TsiLangDispatcher.h"

namespace ui {

QString Translated(const char* portugues, const char* espanhol, const char* ingles)
{
    switch (TsiLangDispatcher::StandardLanguage()) {
    case 2: return QString::fromUtf8(espanhol);
    case 3: return QString::fromUtf8(ingles);
    default: return QString::fromUtf8(portugues);
    }
}

}  // namespace ui
