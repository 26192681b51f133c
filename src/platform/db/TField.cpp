/*
 * Converts a field's value between QVariant and text, numbers, dates or bytes. A TField holds no
 * value of its own: reads ask the dataset for the column at index_, and the setters end in
 * SetAsVariant, which brings the value to the field's type before handing it to the dataset.
 * Number text is read by textToFloat, and variantToText and formatFloat write values out, so typed
 * and shown text follow the same Brazilian conventions whatever the machine's locale.
 */
#include "TField.h"

#include "Exceptions.h"
#include "TQuery.h"

#include <QLocale>
#include <cmath>

namespace db {

namespace {

// The host runs with Brazilian settings: decimal comma, thousands dot.
const QLocale& brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

double floatOrError(const QString& text)
{
    const std::optional<double> d = textToFloat(text);
    if (!d) throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return *d;
}

// Where the digits' pattern of a display format begins and ends ("Total:,0": text around it).
std::pair<qsizetype, qsizetype> patternBounds(const QString& format)
{
    // "Total:,0" gives {6, 8}. Without a pattern character both bounds land at the end, so the
    // number follows the text.
    auto inPattern = [](QChar c) { return c == u'0' || c == u'#' || c == u',' || c == u'.'; };
    qsizetype first = 0, last = format.size();
    while (first < last && !inPattern(format[first])) ++first;
    while (last > first && !inPattern(format[last - 1])) --last;
    return {first, last};
}

int patternDecimals(const QString& pattern)
{
    // "#,##0.00" has its point at 5 of 8 characters, so 2 decimals; a # after the point counts
    // like a 0.
    const qsizetype point = pattern.indexOf(u'.');
    return point < 0 ? 0 : int(pattern.size() - point - 1);
}

}  // namespace

std::optional<double> textToFloat(const QString& text)
{
    bool ok = false;
    double d = brazil().toDouble(text.trimmed(), &ok);
    // "12.5" is no valid Brazilian grouping, so it falls through to here and reads as twelve and a
    // half.
    if (!ok) d = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

QString variantToText(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Below 1e15 a whole double converts to an integer exactly; larger ones take the general
        // path.
        if (d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(qlonglong(d));
        // Fifteen digits hide binary noise: 0.1 + 0.2 gives "0,3".
        QString text = QString::number(d, 'g', 15);
        return text.replace(u'.', u',');
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return value.toString();
    }
}

QString formatFloat(const QString& format, double value)
{
    // Text around the digits' pattern is printed as it stands ("Total:,0").
    const auto [first, last] = patternBounds(format);
    const QString pattern = format.mid(first, last - first);
    const int decimals = patternDecimals(pattern);
    QString text = brazil().toString(value, 'f', decimals);
    // The locale groups thousands by itself: 1234.5 stays "1.234,50" under "#,##0.00" but becomes
    // "1234,50" under "0.00".
    if (!pattern.contains(u',')) text.remove(brazil().groupSeparator());
    return format.left(first) + text + format.mid(last);
}

QVariant TField::AsVariant() const { return dataSet_->value(index_); }
QVariant TField::OldValue() const { return dataSet_->oldValue(index_); }
QString TField::AsString() const { return variantToText(AsVariant()); }

double TField::AsFloat() const
{
    const QVariant v = AsVariant();
    if (!v.isValid() || v.isNull()) return 0;
    // QVariant's own conversion would turn text such as "1,5" into 0 without an error.
    return v.typeId() == QMetaType::QString ? floatOrError(v.toString()) : v.toDouble();
}

// Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
int TField::AsInteger() const { return int(std::llround(AsFloat())); }

QDateTime TField::AsDateTime() const
{
    const QVariant v = AsVariant();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QString) {
        QDateTime dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // When neither form matches, the result is an invalid date-time, not an error.
        if (!dt.isValid()) dt = QDate::fromString(v.toString(), QStringLiteral("dd/MM/yyyy")).startOfDay();
        return dt;
    }
    return {};
}

QByteArray TField::AsBytes() const { return AsVariant().toByteArray(); }

void TField::SetAsVariant(const QVariant& value)
{
    QVariant stored = value;
    // Holds for every field type, so emptying a numeric or date field stores Null instead of
    // failing to parse.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty()) stored = QVariant();
    else if (value.isValid() && !value.isNull()) {
        switch (type_) {
        case TFieldType::Float:
            // Text that is not a number raises here, before the record is touched.
            if (value.typeId() != QMetaType::Double) stored = floatOrError(value.toString());
            break;
        case TFieldType::Integer:
            stored = qlonglong(std::llround(value.toDouble()));
            break;
        case TFieldType::DateTime:
            if (value.typeId() == QMetaType::QDate) stored = value.toDate().startOfDay();
            break;
        default:
            break;
        }
    }
    // Raises outside edit and insert state, so a refused write leaves the modified mark alone.
    dataSet_->setValue(index_, stored);
    if (IsBlob()) modified_ = true;
}

void TField::SetAsString(const QString& value) { SetAsVariant(value); }
void TField::SetAsFloat(double value) { SetAsVariant(value); }
void TField::SetAsInteger(int value) { SetAsVariant(qlonglong(value)); }
void TField::SetAsDateTime(const QDateTime& value) { SetAsVariant(value.isValid() ? QVariant(value) : QVariant()); }
void TField::SetAsBytes(const QByteArray& value) { SetAsVariant(value.isEmpty() ? QVariant() : QVariant(value)); }

QString TField::DisplayText() const
{
    const QVariant v = AsVariant();
    // Checked before formatting, because AsFloat would show a Null as 0.
    if (!v.isValid() || v.isNull()) return {};
    if (!displayFormat_.isEmpty() && (type_ == TFieldType::Float || type_ == TFieldType::Integer))
        return formatFloat(displayFormat_, AsFloat());
    return variantToText(v);
}

std::optional<int> TField::DisplayDecimals() const
{
    // The same condition as in DisplayText, so decimals are reported only where the format is
    // applied.
    if (displayFormat_.isEmpty() || (type_ != TFieldType::Float && type_ != TFieldType::Integer)) return std::nullopt;
    const auto [first, last] = patternBounds(displayFormat_);
    return patternDecimals(displayFormat_.mid(first, last - first));
}

}  // namespace db
