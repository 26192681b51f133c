#include "Values.h"

#include <cmath>

namespace db::engine {

QString dateTimeText(const QDateTime& value)
{
    // Written digit by digit: QDateTime::toString reads its format again on every call, and every date
    // bound to a statement comes here. Years of other than four digits are left to it.
    const QDate day = value.date();
    if (!value.isValid() || day.year() < 1 || day.year() > 9999) return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QTime time = value.time();
    char16_t text[] = u"0000-00-00 00:00:00";
    auto put = [&text](int at, int digits, int number) {
        for (int i = at + digits - 1; i >= at; --i, number /= 10) text[i] = char16_t(u'0' + number % 10);
    };
    put(0, 4, day.year());
    put(5, 2, day.month());
    put(8, 2, day.day());
    put(11, 2, time.hour());
    put(14, 2, time.minute());
    put(17, 2, time.second());
    return QString(reinterpret_cast<const QChar*>(text), 19);
}

QString numberText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qlonglong(value));
    QString text = QString::number(value, 'g', 15);
    if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0."))) text.remove(1, 1);
    return text;
}

QVariant oracleText(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return QVariant();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

}  // namespace db::engine
