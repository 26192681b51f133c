#pragma once
// The opaque handle a host hands to a plug-in: it names one open engine connection.
// Plug-ins never open or close it; they attach their TDatabase to it.

namespace db {
class Connection;
using DbHandle = Connection*;
}  // namespace db
