#pragma once
// What every screen test of the user-interface layer needs: the application object, the Brazilian
// locale and scripted dialogs.
#include "ui/forms/ScriptedDialogs.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TForm.h"

#include "db/TDataSource.h"
#include "db/TQuery.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join("|").toStdString() << ']'; }

class UiTest : public ::testing::Test {
protected:
    UiTest()
    {
        ui::Application();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    ~UiTest() override { ui::Application().OnException = nullptr; }

    // Shows a form and makes it the active window, so that focus moves as it does for a user.
    static void activate(QWidget* window)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    ui::ScriptedDialogs dialogs;
};
