#pragma once
// The statements that write a cached-updates query back: :OLD_X binds the value X had when read,
// any other :X the new value of field X.
#include "Exceptions.h"
#include "ModifyGuard.h"
#include "TStrings.h"

#include <QObject>

#include <optional>

namespace db {

class TQuery;

class TUpdateSQL : public QObject {
    Q_OBJECT
public:
    explicit TUpdateSQL(QObject* owner = nullptr, const QString& name = {}) : QObject(owner) { setObjectName(name); }
    TStrings ModifySQL;
    TStrings InsertSQL;
    TStrings DeleteSQL;

    // ModifySQL with the optimistic-save guard (ModifyGuard.h), made once per text. A modify
    // statement the guard cannot read raises EDatabaseError before anything runs.
    const GuardedModify& Guarded()
    {
        if (!guarded_ || guardedLines_ != ModifySQL.Lines()) {
            try {
                guarded_ = guardModify(ModifySQL.Text());
            } catch (const EDatabaseError& e) {
                throw EDatabaseError(objectName() + QStringLiteral(": ") + e.message());
            }
            guardedLines_ = ModifySQL.Lines();
        }
        return *guarded_;
    }

private:
    QStringList guardedLines_;
    std::optional<GuardedModify> guarded_;
};

}  // namespace db
