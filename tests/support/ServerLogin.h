#pragma once
// An ordinary login of the test server, as an administrator makes one for a desktop: a member of
// kelba_user, no superuser, with or without inheriting the role's rights. Dropped when this goes away.
#include <QString>

namespace testsupport {

class ServerLogin {
public:
    enum class Rights { Inherited, OnlyThroughTheRole };
    explicit ServerLogin(Rights rights);
    ~ServerLogin();
    ServerLogin(const ServerLogin&) = delete;
    ServerLogin& operator=(const ServerLogin&) = delete;

    const QString& name() const { return name_; }
    const QString& password() const { return password_; }
    // `address` (a database of the test server) as this login reaches it, without the password.
    QString on(const QString& address) const;
    // The same, password included, for connections the test opens itself.
    QString withPassword(const QString& address) const;

private:
    QString name_;
    QString password_;
};

}  // namespace testsupport
