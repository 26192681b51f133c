#pragma once
// The server engine lives in a library of its own that is loaded the first time a server address is
// opened or shown: libpq brings a score of libraries (TLS, Kerberos, LDAP) whose loading would cost a
// desktop that keeps its company in a file as much as drawing its first window.
#include <QString>

#include <memory>

namespace db {

class Connection;

struct ServerEngine {
    std::unique_ptr<Connection> (*open)(const QString& address);
    // The address as messages may show it (without its password); empty when libpq cannot read it.
    QString (*shownAddress)(const QString& address);
};

// The engine, its library loaded on first use from beside the data layer's; raises EDatabaseError
// when it cannot be loaded.
const ServerEngine& serverEngine();

}  // namespace db

// What the server engine's library exports for the data layer to find it.
extern "C" const db::ServerEngine* erp_db_server_engine();
