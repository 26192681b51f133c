/*
 * Creates a throwaway PostgreSQL role through the administrator's connection and rewrites database
 * addresses so that they log in as it. The constructor creates the role and then grants it
 * kelba_user; the destructor drops it.
 */
#include "ServerLogin.h"

#include "ScratchDatabase.h"
#include "db/Connection.h"

#include <QRandomGenerator>
#include <QUrl>

namespace testsupport {

namespace {

QString randomHex()
{
    // Hex digits only, so the result can stand unquoted in a role name and inside a quoted
    // password without escaping.
    return QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

}  // namespace

ServerLogin::ServerLogin(Rights rights) : name_(QStringLiteral("erp_desktop_") + randomHex()), password_(randomHex())
{
    const auto admin = db::openConnection(serverAddress());
    // With NOINHERIT the login gets kelba_user's rights only after SET ROLE.
    admin->execNative(QStringLiteral("CREATE ROLE %1 LOGIN %2 PASSWORD '%3'")
                          .arg(name_, rights == Rights::Inherited ? QStringLiteral("INHERIT") : QStringLiteral("NOINHERIT"),
                               password_));
    admin->execNative(QStringLiteral("GRANT kelba_user TO %1").arg(name_));
}

ServerLogin::~ServerLogin()
{
    try {
        db::openConnection(serverAddress())->execNative(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name_));
    } catch (...) {
        // The cluster goes away with the run; a login left behind costs nothing more.
    }
}

QString ServerLogin::on(const QString& address) const
{
    QUrl url(address);
    url.setUserName(name_);
    // Removes the administrator's password that the address may carry.
    url.setPassword(QString());
    return url.toString();
}

QString ServerLogin::withPassword(const QString& address) const
{
    QUrl url(address);
    url.setUserName(name_);
    url.setPassword(password_);
    return url.toString();
}

}  // namespace testsupport
