// The grid suite's translation file: the second language of the file, or its only one.
#include "ui/languages/TcxLocalizer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Each call writes the same file name, and Truncate drops the earlier text, so a second call
// replaces the translation file. The QFile closes when it leaves scope, so the text is on disk
// before the caller loads the path.
QString write(const QTemporaryDir& dir, const char* text)
{
    const QString path = dir.filePath("traducaodevexpress.ini");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    return path;
}

TEST(Localizer, TakesTheChosenLanguageOfTheFile)
{
    QTemporaryDir dir;
    ui::TcxLocalizer localizer(nullptr, "cxLocalizer");
    // Languages are numbered from 0 in the order of their sections, so Portuguese is 1. The first
    // "=" ends the key and later ones belong to the text.
    localizer.LoadFromFile(write(dir, "; grid texts\n[English]\nsdxFilter=Filter\n[Portuguese (Brazil)]\nsdxFilter=Filtro\n"
                                      "sdxClear=Limpar=tudo\n"));
    EXPECT_EQ(localizer.Text("sdxFilter", "built-in"), "built-in");   // not active yet
    localizer.SetLanguageIndex(1);
    localizer.Active = true;
    EXPECT_EQ(localizer.LanguageName(1), "Portuguese (Brazil)");
    EXPECT_EQ(localizer.Text("sdxFilter", "built-in"), "Filtro");
    EXPECT_EQ(localizer.Text("sdxClear", "built-in"), "Limpar=tudo");
    EXPECT_EQ(localizer.Text("sdxMissing", "built-in"), "built-in");

    // Index 1 no longer exists after this load, so the choice falls back to 0; Active stays set.
    localizer.LoadFromFile(write(dir, "[Portuguese (Brazil)]\nsdxFilter=Filtrar\n"));   // one language only
    EXPECT_EQ(localizer.LanguageIndex(), 0);
    EXPECT_EQ(localizer.Text("sdxFilter", "built-in"), "Filtrar");
}

TEST(Localizer, AnUnreadableFileIsAnError)
{
    ui::TcxLocalizer localizer(nullptr, "cxLocalizer");
    EXPECT_THROW(localizer.LoadFromFile("/nonexistent/traducaodevexpress.ini"), std::runtime_error);
}

}  // namespace
