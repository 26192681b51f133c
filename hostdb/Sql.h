#pragma once
// Short forms for the statements the server-side services run on their own connection.
#include "db/Connection.h"
#include "db/Statement.h"

#include <QVariantMap>

namespace hostdb::sql {

inline db::ResultSet query(db::Connection& conn, const QString& text, const QVariantMap& binds = {})
{
    db::Statement st = conn.prepare(text);
    for (auto it = binds.begin(); it != binds.end(); ++it)
        st.bind(it.key(), it.value());
    return st.query();
}

inline int exec(db::Connection& conn, const QString& text, const QVariantMap& binds = {})
{
    db::Statement st = conn.prepare(text);
    for (auto it = binds.begin(); it != binds.end(); ++it)
        st.bind(it.key(), it.value());
    return st.exec();
}

// First column of the first row, or null.
inline QVariant scalar(db::Connection& conn, const QString& text, const QVariantMap& binds = {})
{
    const db::ResultSet rs = query(conn, text, binds);
    return rs.rowCount() > 0 ? rs.at(0, 0) : QVariant();
}

inline bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

}  // namespace hostdb::sql
