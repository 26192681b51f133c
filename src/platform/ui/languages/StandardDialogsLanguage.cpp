#include "ui/languages/StandardDialogsLanguage.h"

#include "ui/forms/TApplication.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace ui {

namespace {
// Owned by the application object: it goes, and leaves the host's application, with the library.
QPointer<QTranslator> installed;
}  // namespace

void SetStandardDialogsLanguage(int language)
{
    // Destroying a translator takes it out of the application.
    delete installed.data();
    const char* file = language == 1 ? "qtbase_pt_BR" : language == 2 ? "qtbase_es" : nullptr;
    if (!file) return;
    auto* texts = new QTranslator(&Application());
    if (!texts->load(QString::fromLatin1(file), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete texts;
        return;
    }
    QCoreApplication::installTranslator(texts);
    installed = texts;
}

}  // namespace ui
