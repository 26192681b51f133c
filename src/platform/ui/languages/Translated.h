#pragma once
// A text of the platform's own windows (progress, export, save dialogs) in the screens' language.
#include <QString>

namespace ui {

// Portuguese, Spanish or English, after TsiLangDispatcher::StandardLanguage.
QString Translated(const char* portugues, const char* espanhol, const char* ingles);

}  // namespace ui
