#pragma once
// Whether a statement text carries a password, decided by tokens so that blanks, comments and
// blocks cannot hide it. Such a text must not be kept in any cache or log.
#include <QString>

namespace db::dialect {

// True when the text holds SET ROLE or IDENTIFIED BY outside literals, quoted names and comments,
// in any statement of a block. A text that cannot be tokenized counts as carrying one.
bool carriesSecret(const QString& sql);

}  // namespace db::dialect
