#pragma once
// Shows the hourglass while it lives and restores the cursor when it goes, also on failure.
#include <Qt>

namespace ui {

class TCursorGuard {
public:
    explicit TCursorGuard(Qt::CursorShape shape = Qt::WaitCursor);
    ~TCursorGuard();
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;

private:
    bool set_;
};

}  // namespace ui
