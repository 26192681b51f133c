#pragma once
// Errors of the data layer. A database error keeps the engine's raw message: that is the
// technical text the error window offers to copy.
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace db {

class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// What went wrong, whichever engine said it.
enum class ErrorKind {
    Other,
    Unique,           // a key or unique constraint would hold the same values twice
    ForeignKey,       // a code that does not exist, or a row still in use
    NotNull,
    Check,
    LockTimeout,      // another desktop held the row or the database longer than we wait
    Deadlock,         // a deadlock or a serialization failure: running again may succeed
    ConnectionLost,   // the server went away; nothing of the open transaction was kept
    Application,      // a routine of the host database refused, with its error number and its text for the user
    SaveConflict,     // the row changed or went away since it was read: the save would overwrite another user's work
};

// Raised by the engine itself (the engine refused a statement, a constraint failed, the database
// is busy). `code` is the engine's own result code (SQLite's extended code, or PostgreSQL's
// SQLSTATE packed by the backend), 0 when the error did not come from the engine. Table,
// constraint and column are those the engine named, empty when it named none.
struct EngineErrorDetail {
    ErrorKind kind = ErrorKind::Other;
    QString table;
    QString constraint;
    QString column;
    QStringList columns;           // Unique: every column of the key, in its order, when the engine lists them
    bool stillReferenced = false;  // ForeignKey: the row is in use (a delete), rather than a code that does not exist
    int number = 0;                // Application, SaveConflict: the host's error number (20000-20999)
    QString text;                  // Application, SaveConflict: what the routine says to the user
};

class EDBEngineError : public EDatabaseError {
public:
    using Detail = EngineErrorDetail;

    EDBEngineError(const QString& message, int code, Detail detail = {})
        : EDatabaseError(message), code_(code), detail_(std::move(detail)) {}
    int code() const { return code_; }
    ErrorKind kind() const { return detail_.kind; }
    const QString& table() const { return detail_.table; }
    const QString& constraint() const { return detail_.constraint; }
    const QString& column() const { return detail_.column; }
    int number() const { return detail_.number; }
    const Detail& detail() const { return detail_; }

private:
    int code_;
    Detail detail_;
};

// The silent abort: a handler that has told the user what is wrong ends the action with it.
// Nobody reports it; the data layer lets it through untouched.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace db
