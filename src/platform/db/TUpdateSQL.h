#pragma once
// The statements that write a cached-updates query back: :OLD_X binds the value X had when read,
// any other :X the new value of field X.
#include "TStrings.h"

#include <QObject>

namespace db {

class TQuery;

class TUpdateSQL : public QObject {
    Q_OBJECT
public:
    explicit TUpdateSQL(QObject* owner = nullptr, const QString& name = {}) : QObject(owner) { setObjectName(name); }
    TStrings ModifySQL;
    TStrings InsertSQL;
    TStrings DeleteSQL;
};

}  // namespace db
