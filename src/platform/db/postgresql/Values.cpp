#include "Values.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    case QMetaType::Float: {
        // Keys and codes are whole numbers: written as integers, which is what the shortest form
        // writes for them too, without its cost. It writes a round number from 100000 up (1e+06)
        // in its own way, which is kept.
        const double number = value.toDouble();
        if (number == std::trunc(number) && std::fabs(number) < 9007199254740992.0 && !(number == 0 && std::signbit(number))) {
            const qint64 whole = qint64(number);
            if (whole % 10 != 0 || std::fabs(number) < 100000) return QByteArray::number(whole);
        }
        return QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::Bool: return QByteArray(value.toBool() ? "1" : "0");
    case QMetaType::QByteArray: return "\\x" + value.toByteArray().toHex();
    default: {
        const QString text = value.toString();
        if (text.isEmpty()) return std::nullopt;
        return text.toUtf8();
    }
    }
}

double numberFromText(const char* text, int length)
{
    // An integer below 2^53 scaled by a power of ten up to 10^22 is one correctly rounded operation
    // on two exact doubles: the same double strtod's correctly rounded reading gives. Zeros that end
    // the fraction change nothing (a numeric's scale writes them: 1.2500000000000000) and are
    // dropped first. Anything else (more digits, exponents, NaN, Infinity) goes to strtod.
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kExactLimit = std::uint64_t(1) << 53;
    const char* p = text;
    const char* end = text + length;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* point = static_cast<const char*>(std::memchr(p, '.', size_t(end - p)));
    if (point) {
        while (end > point + 1 && end[-1] == '0') --end;
        if (end == point + 1) end = point;   // nothing after the point counts
    }
    const char* const whole = point && point < end ? point : end;   // where the integer part ends
    const int scale = whole < end ? int(end - whole - 1) : 0;
    const int digits = int(whole - p) + scale;
    // Up to 19 digits fit the mantissa; an empty number is strtod's to read.
    if (digits == 0 || digits > 19 || scale > 22) return std::strtod(text, nullptr);
    std::uint64_t mantissa = 0;
    for (const char* q = p; q < end; ++q) {
        if (q == whole) continue;
        const unsigned digit = unsigned(*q - '0');
        if (digit > 9) return std::strtod(text, nullptr);
        mantissa = mantissa * 10 + digit;
    }
    if (mantissa > kExactLimit) return std::strtod(text, nullptr);
    const double value = double(mantissa) / kPowersOfTen[scale];
    return negative ? -value : value;
}

void storeValue(unsigned oid, const char* text, int length, ResultSet::RowWriter& into, QByteArray& scratch)
{
    switch (oid) {
    case Int2: case Int4: case Int8:
        into.integer(std::strtoll(text, nullptr, 10));
        return;
    case Bool:
        into.integer(text[0] == 't' ? 1 : 0);
        return;
    case Numeric: case Float4: case Float8:
        into.number(numberFromText(text, length));
        return;
    case Void:
        into.null();
        return;
    case Date: {   // "yyyy-MM-dd"
        scratch = QByteArray(text, length) + " 00:00:00";
        break;
    }
    case Timestamp: case TimestampTz:   // "yyyy-MM-dd HH:mm:ss[.ffffff][+zz]"
        into.text(text, quint32(std::min(length, 19)));
        return;
    case Bytea:   // "\x" and hex digits
        scratch = QByteArray::fromHex(QByteArray::fromRawData(text + 2, std::max(length - 2, 0)));
        into.blob(scratch.constData(), quint32(scratch.size()));
        return;
    default:
        into.text(text, quint32(length));
        return;
    }
    into.text(scratch.constData(), quint32(scratch.size()));
}

}  // namespace db::postgresql
