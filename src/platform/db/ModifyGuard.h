#pragma once
// The optimistic-save guard of an update object's modify statement: a save changes its row only
// while each column it sets from the field of the same name still holds the value read, so that it
// never overwrites what another desktop wrote meanwhile.
#include <QString>
#include <QStringList>

namespace db {

struct GuardedModify {
    QStringList key;       // the :OLD_ parameters of the written condition: how the row is found
    QStringList checked;   // the columns set from the field of the same name (`col = :col`)
    QString sql;           // the statement as run: each checked column adds `DECODE(col, :OLD_col, 1, 0) = 1`
                           // (NULL matching NULL) to the condition; with none, the statement as written
};

// Reads `UPDATE table SET ... [WHERE condition]` and makes the guarded statement. A statement that
// sets columns from fields but cannot be guarded (no UPDATE ... SET, no condition, an empty one, a
// second statement or RETURNING in it, unbalanced text) raises EDatabaseError: run as written it
// would overwrite other desktops' changes unseen.
GuardedModify guardModify(const QString& sql);

}  // namespace db
