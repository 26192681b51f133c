#include "TransactionGuard.h"

#include "TQuery.h"

namespace db {

TransactionGuard::TransactionGuard(TDatabase& database) : TransactionGuard(database.connection()) {}

TransactionGuard::TransactionGuard(Connection& connection) : connection_(connection)
{
    if (!connection_.inTransaction()) connection_.startTransaction();
}

TransactionGuard::TransactionGuard(TQuery& dataset, std::function<void()> undo)
    : TransactionGuard(*dataset.Database())
{
    dataset_ = &dataset;
    undo_ = std::move(undo);
}

TransactionGuard::~TransactionGuard()
{
    if (committed_) return;
    // The error that is unwinding is the one to report: a failing rollback or undo stays silent here.
    // A failed commit may already have ended the transaction.
    try {
        if (connection_.inTransaction()) connection_.rollback();
    } catch (...) {
    }
    if (!dataset_) return;
    try {
        if (undo_) undo_();
        else dataset_->CancelUpdates();
    } catch (...) {
    }
}

void TransactionGuard::Commit()
{
    // What ran inside may have ended the transaction itself (a block with its own COMMIT).
    if (connection_.inTransaction()) connection_.commit();
    committed_ = true;
    if (dataset_) dataset_->CommitUpdates();
}

}  // namespace db
