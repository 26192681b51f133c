#pragma once
// A transaction for the length of a scope: started when the guard is made, rolled back when the
// scope ends without Commit(), so an error on the way leaves nothing written.
#include "TDatabase.h"
#include "Connection.h"

namespace db {

class TransactionGuard {
public:
    explicit TransactionGuard(TDatabase& database) : TransactionGuard(database.connection()) {}
    explicit TransactionGuard(Connection& connection) : connection_(connection) { connection_.startTransaction(); }
    ~TransactionGuard()
    {
        // A failed commit may already have ended it. The error that is unwinding is the one to
        // report, so a failing rollback stays silent here.
        if (committed_ || !connection_.inTransaction()) return;
        try {
            connection_.rollback();
        } catch (...) {
        }
    }
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void Commit()
    {
        connection_.commit();
        committed_ = true;
    }

private:
    Connection& connection_;
    bool committed_ = false;
};

}  // namespace db
