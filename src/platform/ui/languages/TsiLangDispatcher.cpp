/*
 * Holds the active language, signals its changes, and remembers which dispatcher was made or
 * switched last.
 */
#include "ui/languages/TsiLangDispatcher.h"

#include <QPointer>

namespace ui {

namespace {
QPointer<TsiLangDispatcher> standard;
}

TsiLangDispatcher::TsiLangDispatcher(QObject* owner, const QString& name) : QObject(owner)
{
    setObjectName(name);
    standard = this;
}

void TsiLangDispatcher::SetActiveLanguage(int language)
{
    if (language < 1 || language > NumOfLanguages()) return;
    // Choosing the language already active still makes this dispatcher the standard one, but sends
    // no signal.
    standard = this;
    if (language == active_) return;
    active_ = language;
    emit languageChanged(language);
}

int TsiLangDispatcher::StandardLanguage()
{
    return standard ? standard->ActiveLanguage() : 1;
}

}  // namespace ui
