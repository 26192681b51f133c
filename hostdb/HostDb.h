#pragma once
// The host ERP's database as our module sees it: schema, server-side services and administration.
#include <QString>

namespace db { class Connection; }

namespace hostdb {

// Registers the server-side services on every connection opened from now on. Call once at program
// start, before the first connection opens; later calls do nothing.
void install();

// Stores the password of an existing role (ORA-01919 for any other name) as a slow salted hash with a
// new random salt each time. Refuses a password the library could not send: empty, or holding a double
// quote or a line break.
void setRolePassword(db::Connection& conn, const QString& role, const QString& password);

// A password kept as a slow salted hash ("pbkdf2-sha256$ITERATIONS$SALT$HASH"), and the check of one
// against it; the check takes the same time whatever the first difference.
QString passwordHash(const QString& password);
bool passwordMatches(const QString& password, const QString& hash);

enum class Action { Insert, Update, Delete };
// Denies (or grants again) one action to a user on a screen. A screen with no row allows everything.
void setPermission(db::Connection& conn, const QString& user, const QString& screen, Action action, bool denied);

}  // namespace hostdb
