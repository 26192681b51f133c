#pragma once
// Replaces the clock behind SYSDATE for the length of a scope and gives the real one back at its
// end, also when a test stops half-way. Not nested: the end always restores the real clock.
#include "Connection.h"

#include <QDateTime>

#include <functional>

namespace db {

class ScopedClock {
public:
    explicit ScopedClock(std::function<QDateTime()> clock) { Connection::setClock(std::move(clock)); }
    explicit ScopedClock(const QDateTime& fixed) : ScopedClock([fixed] { return fixed; }) {}
    ~ScopedClock() { Connection::setClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace db
