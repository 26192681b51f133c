#include "Values.h"

#include <QDateTime>
#include <QLocale>

#include <cstdlib>

namespace db::postgresql {

ColumnKind kindOf(unsigned oid)
{
    switch (oid) {
    case Int2: case Int4: case Int8: case Bool: return ColumnKind::Integer;
    case Numeric: case Float4: case Float8: return ColumnKind::Float;
    case Date: case Timestamp: case TimestampTz: return ColumnKind::DateTime;
    case Bytea: return ColumnKind::Blob;
    case Void: return ColumnKind::Unknown;
    default: return ColumnKind::Text;
    }
}

std::optional<QByteArray> parameterText(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    case QMetaType::Double:
    case QMetaType::Float: return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool: return QByteArray(value.toBool() ? "1" : "0");
    case QMetaType::QByteArray: return "\\x" + value.toByteArray().toHex();
    default: {
        const QString text = value.toString();
        if (text.isEmpty()) return std::nullopt;
        return text.toUtf8();
    }
    }
}

void cellValue(unsigned oid, const char* text, int length, CellValue& into, QByteArray& scratch)
{
    switch (oid) {
    case Int2: case Int4: case Int8:
        into.type = CellValue::Integer;
        into.integer = std::strtoll(text, nullptr, 10);
        return;
    case Bool:
        into.type = CellValue::Integer;
        into.integer = text[0] == 't' ? 1 : 0;
        return;
    case Numeric: case Float4: case Float8:
        into.type = CellValue::Float;
        into.number = std::strtod(text, nullptr);
        return;
    case Void:
        into.type = CellValue::Null;
        return;
    case Date:   // "yyyy-MM-dd"
        scratch = QByteArray(text, length) + " 00:00:00";
        break;
    case Timestamp: case TimestampTz:   // "yyyy-MM-dd HH:mm:ss[.ffffff][+zz]"
        scratch = QByteArray(text, std::min(length, 19));
        break;
    case Bytea:   // "\x" and hex digits
        scratch = QByteArray::fromHex(QByteArray::fromRawData(text + 2, std::max(length - 2, 0)));
        into.type = CellValue::Blob;
        into.data = scratch.constData();
        into.length = quint32(scratch.size());
        return;
    default:
        into.type = CellValue::Text;
        into.data = text;
        into.length = quint32(length);
        return;
    }
    into.type = CellValue::Text;
    into.data = scratch.constData();
    into.length = quint32(scratch.size());
}

}  // namespace db::postgresql
