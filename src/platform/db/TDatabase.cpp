/*
 * Gives datasets a connection, either one handed over by a host or one opened here from the PATH
 * parameter. handle_ is the connection in use; own_ is filled only when Open made that connection
 * and so must release it. Changing or closing the connection first closes the datasets that use
 * it.
 */
#include "TDatabase.h"

#include "Exceptions.h"
#include "TQuery.h"
#include "Connection.h"

#include <vector>

namespace db {

namespace {

// Every TDatabase alive, as the session's list of databases that queries find by name.
std::vector<TDatabase*>& databases()
{
    static std::vector<TDatabase*> list;
    return list;
}

}  // namespace

TDatabase::TDatabase(QObject* owner, const QString& name) : QObject(owner)
{
    setObjectName(name);
    databases().push_back(this);
}

TDatabase::~TDatabase()
{
    std::erase(databases(), this);
}

TDatabase* TDatabase::Find(const QString& databaseName)
{
    // Names match regardless of case; with duplicates the database created first wins.
    for (TDatabase* d : databases())
        if (d->DatabaseName.compare(databaseName, Qt::CaseInsensitive) == 0) return d;
    return nullptr;
}

void TDatabase::SetHandle(DbHandle handle)
{
    if (handle == handle_) return;
    TQuery::CloseDatasetsOf(this);
    // Ends a connection that Open made earlier; the handed one never enters own_, so it is not
    // closed from here.
    own_.reset();
    handle_ = handle;
}

void TDatabase::Open()
{
    if (handle_) return;
    const QString path = params_.Values(QStringLiteral("PATH"));
    if (path.isEmpty())
        throw EDatabaseError(QStringLiteral("Cannot connect to database '%1': no PATH parameter is set").arg(DatabaseName));
    own_ = openConnection(path);
    // Set before AfterConnect runs, so that the handler can already use connection().
    handle_ = own_.get();
    if (AfterConnect) {
        try {
            AfterConnect(*this);
        } catch (...) {
            // A connection whose set-up failed is not left half-configured.
            TQuery::CloseDatasetsOf(this);
            handle_ = nullptr;
            own_.reset();
            throw;
        }
    }
}

void TDatabase::Close()
{
    TQuery::CloseDatasetsOf(this);
    handle_ = nullptr;
    own_.reset();
}

Connection& TDatabase::connection()
{
    if (!handle_) throw EDatabaseError(QStringLiteral("Database '%1' is not connected").arg(DatabaseName));
    return *handle_;
}

bool TDatabase::InTransaction() const { return handle_ && handle_->inTransaction(); }
void TDatabase::StartTransaction() { connection().startTransaction(); }
void TDatabase::Commit() { connection().commit(); }
void TDatabase::Rollback() { connection().rollback(); }

}  // namespace db
