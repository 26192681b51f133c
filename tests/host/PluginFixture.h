#pragma once
// What a test of the plug-in's own code needs: the application object, the Brazilian locale,
// scripted dialogs, and a fresh host database (schema and services, no demo data) on the engine the
// test runs on, with "Data_Base" attached.
#include "HostDb.h"
#include "SeedSql.h"
#include "TestHostDatabase.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "ui/forms/ScriptedDialogs.h"
#include "ui/forms/TApplication.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join("|").toStdString() << ']'; }

struct PluginTest : ::testing::Test {
    TestHostDatabase host;
    QTemporaryDir& dir = host.dir;
    const QString& path = host.target;   // what a PATH parameter names: the file or the server address
    std::unique_ptr<db::Connection>& conn = host.conn;
    db::TDatabase database;
    ui::ScriptedDialogs dialogs;

    PluginTest()
    {
        ui::Application();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // What lists keep per user goes to this test's folder: no test sees another's column widths.
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        database.SetHandle(conn.get());
    }
    ~PluginTest() override { ui::Application().OnException = nullptr; }

    // Creates and fills a test's own tables: SQL in the embedded engine's form, run on either engine.
    void seed(const QString& sql) { conn->execNative(testsupport::seedSql(sql)); }

    void exec(const QString& sql)
    {
        db::TQuery q;
        q.SQL().SetText(sql);
        q.ExecSQL();
    }

    QString scalar(const QString& sql)
    {
        db::TQuery q;
        q.SQL().SetText(sql);
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<no row>") : q.Fields(0).IsNull() ? QStringLiteral("<null>") : q.Fields(0).AsString();
    }
};
