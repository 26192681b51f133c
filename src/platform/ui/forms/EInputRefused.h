#pragma once
// A value the user typed that its field cannot take. Its message says which field and what it
// accepts; it is shown as a warning, not as an error of the system, and nothing is written.
#include <QString>

#include <stdexcept>

namespace ui {

class EInputRefused : public std::runtime_error {
public:
    explicit EInputRefused(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace ui
