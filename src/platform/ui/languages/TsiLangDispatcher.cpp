#include "ui/languages/TsiLangDispatcher.h"

namespace ui {

TsiLangDispatcher::TsiLangDispatcher(QObject* owner, const QString& name) : QObject(owner)
{
    setObjectName(name);
}

void TsiLangDispatcher::SetActiveLanguage(int language)
{
    if (language < 1 || language > NumOfLanguages() || language == active_) return;
    active_ = language;
    emit languageChanged(language);
}

}  // namespace ui
