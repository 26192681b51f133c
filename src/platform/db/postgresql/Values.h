#pragma once
// Values between the datasets and the server, in libpq's text form.
#include "../Statement.h"

#include <QByteArray>
#include <QVariant>

#include <optional>

namespace db::postgresql {

// Type oids the engine names.
enum TypeOid : unsigned { Bool = 16, Bytea = 17, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25, Float4 = 700, Float8 = 701,
                      Date = 1082, Timestamp = 1114, TimestampTz = 1184, Numeric = 1700, Void = 2278 };

ColumnKind kindOf(unsigned oid);

// A bound value as text; nothing for NULL (an empty text is NULL, as the host database stores it).
std::optional<QByteArray> parameterText(const QVariant& value);

// A numeric or float column's text as a double, exactly as strtod reads it, without strtod's cost
// for the common values (up to 15 or so digits).
double numberFromText(const char* text, int length);

// Bytes a value of a row may take beyond its text's length: a date's text grows from 10 to 19
// characters, with the tag and length before it.
constexpr size_t kStoredOverhead = 24;

// One value of a result column of type `oid`, stored as the datasets take it: at most its text's
// length and kStoredOverhead bytes. `scratch` holds converted bytes (dates, decoded blobs) meanwhile.
void storeValue(unsigned oid, const char* text, int length, ResultSet::RowWriter& into, QByteArray& scratch);

}  // namespace db::postgresql
