#pragma once
// Qt's own texts (the buttons and labels of the standard dialogs: print, save as) in the screens'
// language, from Qt's translations in the system's folder.
namespace ui {

// 1 Portuguese, 2 Spanish; any other language leaves Qt's own English. Where the translations are
// not installed the texts stay in English.
void SetStandardDialogsLanguage(int language);

}  // namespace ui
