#pragma once
// Which engine a test runs on, and databases of its own on the test server.
#include <QString>

namespace testsupport {

// ERP_TEST_BACKEND=postgresql: the test runs on the server ERP_TEST_PG_URI names (./test starts one).
bool onServer();
// "sqlite" or "postgresql".
QString engineName();
// The test server's address (with its administrator's password); empty when there is none.
QString serverAddress();

// A database of its own on the test server, created empty (or as a copy of `templateName`) and
// dropped when this goes away, also while other connections are still open on it.
class ServerDatabase {
public:
    explicit ServerDatabase(const QString& templateName = {});
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // postgresql://...@host:port/<its name>
    const QString& address() const { return address_; }
    // Keeps the database under `name` for good (it is no longer dropped).
    void renameTo(const QString& name);

private:
    QString name_;
    QString address_;
};

}  // namespace testsupport
