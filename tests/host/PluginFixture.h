#pragma once
// What a test of the plug-in's own code needs: the application object, the Brazilian locale,
// scripted dialogs, and a fresh host database (schema and services, no demo data) with
// "Data_Base" attached.
#include "HostDb.h"
#include "Schema.h"
#include "db/TDatabase.h"
#include "db/TQuery.h"
#include "db/sqlite/Connection.h"
#include "ui/forms/ScriptedDialogs.h"
#include "ui/forms/TApplication.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join("|").toStdString() << ']'; }

struct PluginTest : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("empresa.db"));
    std::unique_ptr<db::sqlite::Connection> conn;
    db::TDatabase database;
    ui::ScriptedDialogs dialogs;

    PluginTest()
    {
        ui::Application();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        hostdb::install();
        conn = db::sqlite::Connection::open(path);
        hostdb::upgradeSchema(*conn);
        database.SetHandle(conn.get());
    }
    ~PluginTest() override { ui::Application().OnException = nullptr; }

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
