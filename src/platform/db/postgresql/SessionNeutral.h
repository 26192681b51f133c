#pragma once
// Which statements may run on a reader without a transaction around them.
#include <QString>

namespace db::postgresql {

// True for one SELECT (engine SQL) that calls no function but the support schema's (erp_oracle.*,
// computations only): it reads tables and computes, so running it cannot leave anything behind in
// the session it runs in (a set_config, a lock held past it, a routine's own queries on another
// snapshot). Anything else, or a text this cannot read, is false.
bool isSessionNeutralSelect(const QString& sql);

}  // namespace db::postgresql
