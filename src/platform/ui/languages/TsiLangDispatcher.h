#pragma once
// The language switch of all screens: 1 Portuguese, 2 Spanish, 3 English. Every form's translator
// follows its active language.
#include <QObject>
#include <QStringList>

namespace ui {

class TsiLangDispatcher : public QObject {
    Q_OBJECT
public:
    TsiLangDispatcher(QObject* owner, const QString& name);

    const QStringList& LangNames() const { return names_; }
    int NumOfLanguages() const { return int(names_.size()); }
    int ActiveLanguage() const { return active_; }
    // A number outside 1..NumOfLanguages leaves the language as it is.
    void SetActiveLanguage(int language);

    // The language of the texts no form's translator holds (the standard dialogs' buttons and
    // titles): that of the dispatcher made or switched last while it lives, Portuguese otherwise.
    static int StandardLanguage();

signals:
    void languageChanged(int language);

private:
    QStringList names_{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
    int active_ = 1;
};

}  // namespace ui
