/*
 * Picks the test engine from the environment and makes throwaway databases on the test server.
 * Each create, rename and drop runs over its own short connection to the server address, since
 * PostgreSQL refuses to rename or drop the database a session is connected to.
 */
#include "ScratchDatabase.h"

#include "db/Connection.h"

#include <QRandomGenerator>
#include <QUrl>

namespace testsupport {

bool onServer() { return qgetenv("ERP_TEST_BACKEND") == "postgresql"; }

QString engineName() { return onServer() ? QStringLiteral("postgresql") : QStringLiteral("sqlite"); }

QString serverAddress() { return QString::fromUtf8(qgetenv("ERP_TEST_PG_URI")); }

ServerDatabase::ServerDatabase(const QString& templateName)
    : name_(QStringLiteral("erp_test_%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')))
{
    db::openConnection(serverAddress())
        ->execNative(templateName.isEmpty() ? QStringLiteral("CREATE DATABASE %1").arg(name_)
                                            : QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, templateName));
    QUrl url(serverAddress());
    url.setPath(QLatin1Char('/') + name_);
    address_ = url.toString();
}

void ServerDatabase::renameTo(const QString& name)
{
    db::openConnection(serverAddress())->execNative(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(name_, name));
    // The empty name tells the destructor that there is nothing left to drop.
    name_.clear();
}

ServerDatabase::~ServerDatabase()
{
    if (name_.isEmpty()) return;
    // An exception leaving a destructor would end the whole test program.
    try {
        db::openConnection(serverAddress())->execNative(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (...) {
        // The cluster goes away with the run; a database left behind costs nothing more.
    }
}

}  // namespace testsupport
