// The entry point the data layer looks up when it loads this library.
#include "../ServerEngine.h"
#include "Connection.h"

extern "C" const db::ServerEngine* erp_db_server_engine()
{
    static const db::ServerEngine engine{
        [](const QString& address) -> std::unique_ptr<db::Connection> { return db::postgresql::Connection::open(address); },
        &db::postgresql::shownAddress};
    return &engine;
}
