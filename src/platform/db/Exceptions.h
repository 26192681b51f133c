#pragma once
// Errors of the data layer. A database error keeps the engine's raw message: that is the
// technical text the error window offers to copy.
#include <QString>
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

// Raised by the engine itself (SQLite refused a statement, a constraint failed, the file is busy).
// `code` is the engine's extended result code, 0 when the error did not come from the engine.
class EDBEngineError : public EDatabaseError {
public:
    EDBEngineError(const QString& message, int code) : EDatabaseError(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// The silent abort: a handler that has told the user what is wrong ends the action with it.
// Nobody reports it; the data layer lets it through untouched.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace db
