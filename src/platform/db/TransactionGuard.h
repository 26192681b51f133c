#pragma once
// The one way to write in a transaction. The guard joins the transaction open on the connection or
// starts one; Commit() commits whatever transaction is open then, also one that was open before the
// guard (a save ends the connection's transaction, as the host expects). A scope left without
// Commit(), by an error or by a silent abort alike, rolls the open transaction back, so an error on
// the way leaves nothing written.
//
// Given the dataset whose cached updates the scope applies, Commit() clears its cache once the
// transaction is committed, and a scope that unwinds discards the pending updates after the rollback,
// or runs `undo` instead when the caller wants the row back in another state (a failed save puts the
// row back in edit with the user's values).
#include "TDatabase.h"
#include "Connection.h"

#include <functional>

namespace db {

class TQuery;

class TransactionGuard {
public:
    explicit TransactionGuard(TDatabase& database);
    explicit TransactionGuard(Connection& connection);
    explicit TransactionGuard(TQuery& dataset, std::function<void()> undo = {});
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void Commit();

private:
    Connection& connection_;
    TQuery* dataset_ = nullptr;
    std::function<void()> undo_;
    bool committed_ = false;
};

}  // namespace db
