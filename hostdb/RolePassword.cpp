// The database role the library enables on a connection it opens itself. The password is an
// installation setting kept only as a slow salted hash, "pbkdf2-sha256$ITERATIONS$SALT$HASH" (salt and
// hash in base64). A row set before that format holds a hex salt and one salted SHA-256 in hex: it is
// still accepted, and replaced when the password is next set. "SET ROLE r IDENTIFIED BY p" arrives
// here as sys.set_role(r, p).
#include "HostDb.h"
#include "Services.h"
#include "Sql.h"

#include <QCryptographicHash>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace hostdb {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 600000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QByteArray pbkdf2(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw db::EDatabaseError(QStringLiteral("cannot compute the password hash"));
    return key;
}

QByteArray legacyHash(const QByteArray& salt, const QString& password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(password.toUtf8());
    return hash.result();
}

// Takes the same time whatever the first difference, so the time taken says nothing about the hash.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

bool matches(const QString& password, const QString& salt, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() == 4 && parts[0] == kScheme) {
        bool ok = false;
        const int iterations = parts[1].toInt(&ok);
        return ok && iterations > 0 &&
               sameBytes(pbkdf2(password, QByteArray::fromBase64(parts[2].toLatin1()), iterations),
                         QByteArray::fromBase64(parts[3].toLatin1()));
    }
    return !salt.isEmpty() && sameBytes(legacyHash(QByteArray::fromHex(salt.toLatin1()), password),
                                        QByteArray::fromHex(stored.toLatin1()));
}

}  // namespace

QString passwordHash(const QString& password)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        throw db::EDatabaseError(QStringLiteral("cannot draw a random salt"));
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(pbkdf2(password, salt, kIterations).toBase64()));
}

bool passwordMatches(const QString& password, const QString& hash) { return matches(password, QString(), hash); }

void setRolePassword(db::Connection& conn, const QString& role, const QString& password)
{
    if (password.isEmpty())
        throw db::EDatabaseError(QStringLiteral("ORA-00988: missing or invalid password(s)"));
    // The library sends it as a quoted name read from one line of its settings file.
    for (const QChar c : {QChar(u'"'), QChar(u'\n'), QChar(u'\r')})
        if (password.contains(c))
            throw db::EDatabaseError(QStringLiteral("ORA-00988: missing or invalid password(s): a role password cannot "
                                                    "hold a double quote or a line break"));
    const QString name = role.trimmed().toUpper();
    if (conn.capabilities().serverRoles) {
        // The server keeps and checks the hash itself; the password travels as a bound value only.
        sql::query(conn, QStringLiteral("select kelba.set_role_password(:role, :senha) from dual"),
                   {{QStringLiteral("role"), name}, {QStringLiteral("senha"), password}});
        return;
    }
    const QString hash = passwordHash(password);
    const int changed = sql::exec(conn, QStringLiteral("update kelba.role_password set salt = null, hash = :hash where role = :role"),
                                  {{QStringLiteral("role"), name}, {QStringLiteral("hash"), hash}});
    if (changed == 0)
        throw db::EDatabaseError(QStringLiteral("ORA-01919: role '%1' does not exist").arg(name));
}

void registerRoleServices(db::sqlite::Connection& conn)
{
    conn.createFunction(QStringLiteral("sys.set_role"), 2, [](db::sqlite::Connection& c, const QVariantList& args) {
        const QString role = sql::isNull(args[0]) ? QString() : args[0].toString().trimmed().toUpper();
        const QString password = sql::isNull(args[1]) ? QString() : args[1].toString();
        const db::ResultSet rs = sql::query(c, QStringLiteral("select salt, hash from kelba.role_password where role = :role"),
                                            {{QStringLiteral("role"), role}});
        if (rs.rowCount() == 0)
            throw db::EDatabaseError(QStringLiteral("ORA-01919: role '%1' does not exist").arg(role));
        if (sql::isNull(rs.at(0, 1)) || !matches(password, rs.at(0, 0).toString(), rs.at(0, 1).toString()))
            throw db::EDatabaseError(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
        c.setSessionValue(session::role, role);
        return QVariant();
    });
}

}  // namespace hostdb
