/*
 * Converts values between QVariant and SQLite in both directions: bindValue for statement
 * parameters, fromValue for incoming function arguments and setResult for what functions and
 * virtual tables return. Dates travel as text, and fromValue does not turn them back into dates.
 * Empty text becomes NULL on the way in, both bound and returned.
 */
#include "Values.h"

#include <QDateTime>
#include <sqlite3.h>

namespace db::engine {

// Returns SQLite's result code for the caller to check. The index counts from 1, as SQLite numbers
// parameters.
int bindValue(sqlite3_stmt* st, int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return sqlite3_bind_null(st, index);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, index, value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return sqlite3_bind_int64(st, index, value.toLongLong());
    // A date is bound as the start of its day, so it has the same form as a date with time. The
    // converted value goes through bindValue again and follows the rules below.
    case QMetaType::QDate:
        return bindValue(st, index, dateTimeText(value.toDate().startOfDay()));
    case QMetaType::QDateTime:
        return bindValue(st, index, dateTimeText(value.toDateTime()));
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isEmpty()) return sqlite3_bind_null(st, index);
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; the local buffer is gone
        // before the statement runs.
        return sqlite3_bind_blob64(st, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        if (text.isEmpty()) return sqlite3_bind_null(st, index);
        return sqlite3_bind_text64(st, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

// The results own their data: text and blobs are copied out of SQLite's memory by length, so a
// zero byte inside does not cut them short.
QVariant fromValue(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
    default:
        return QVariant();
    }
}

// Follows the same type mapping as bindValue, but hands the value to the running function's
// context.
void setResult(sqlite3_context* ctx, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return sqlite3_result_null(ctx);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_result_double(ctx, value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return sqlite3_result_int64(ctx, value.toLongLong());
    case QMetaType::QDate:
        return setResult(ctx, dateTimeText(value.toDate().startOfDay()));
    case QMetaType::QDateTime:
        return setResult(ctx, dateTimeText(value.toDateTime()));
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // There is no test for emptiness here, unlike in bindValue: an empty byte array is
        // returned as a blob of length zero.
        return sqlite3_result_blob64(ctx, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        if (text.isEmpty()) return sqlite3_result_null(ctx);
        return sqlite3_result_text64(ctx, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

}  // namespace db::engine
