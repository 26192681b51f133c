// The database role the library enables on a connection it opens itself. The password is an
// installation setting kept only as a salted hash; "SET ROLE r IDENTIFIED BY p" arrives here as
// sys.set_role(r, p).
#include "HostDb.h"
#include "Services.h"
#include "Sql.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace hostdb {

namespace {

QByteArray hashOf(const QByteArray& salt, const QString& password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(password.toUtf8());
    return hash.result();
}

// Compares without stopping at the first difference, so the time taken says nothing about the hash.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

void setRolePassword(db::Connection& conn, const QString& role, const QString& password)
{
    if (password.isEmpty())
        throw db::EDatabaseError(QStringLiteral("ORA-00988: missing or invalid password(s)"));
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), int(salt.size() / 4));
    const QVariantMap binds{{QStringLiteral("role"), role.trimmed().toUpper()},
                            {QStringLiteral("salt"), QString::fromLatin1(salt.toHex())},
                            {QStringLiteral("hash"), QString::fromLatin1(hashOf(salt, password).toHex())}};
    sql::exec(conn, QStringLiteral("delete from kelba.role_password where role = :role"),
              {{QStringLiteral("role"), binds.value(QStringLiteral("role"))}});
    sql::exec(conn, QStringLiteral("insert into kelba.role_password (role, salt, hash) values (:role, :salt, :hash)"),
              binds);
}

void registerRoleServices(db::Connection& conn)
{
    conn.createFunction(QStringLiteral("sys.set_role"), 2, [](db::Connection& c, const QVariantList& args) {
        const QString role = sql::isNull(args[0]) ? QString() : args[0].toString().trimmed().toUpper();
        const QString password = sql::isNull(args[1]) ? QString() : args[1].toString();
        const db::ResultSet rs = sql::query(c, QStringLiteral("select salt, hash from kelba.role_password where role = :role"),
                                            {{QStringLiteral("role"), role}});
        if (rs.rowCount() == 0)
            throw db::EDatabaseError(QStringLiteral("ORA-01919: role '%1' does not exist").arg(role));
        const QByteArray salt = QByteArray::fromHex(rs.at(0, 0).toString().toLatin1());
        const QByteArray stored = QByteArray::fromHex(rs.at(0, 1).toString().toLatin1());
        if (!sameBytes(hashOf(salt, password), stored))
            throw db::EDatabaseError(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
        c.setSessionValue(session::role, role);
        return QVariant();
    });
}

}  // namespace hostdb
