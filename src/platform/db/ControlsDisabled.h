#pragma once
// Keeps a dataset's controls where they are for a scope: a loop that walks the records does not
// drag a grid along, and the controls catch up once at the end, also when the loop fails.
#include "TQuery.h"

namespace db {

class ControlsDisabled {
public:
    explicit ControlsDisabled(TQuery& dataSet) : dataSet_(dataSet) { dataSet_.DisableControls(); }
    ~ControlsDisabled() { dataSet_.EnableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    TQuery& dataSet_;
};

}  // namespace db
