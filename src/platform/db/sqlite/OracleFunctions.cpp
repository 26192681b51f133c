/*
 * Gives an SQLite connection the host database's versions of text, date and number functions, so
 * that translated statements compute the same results. registerOracleFunctions binds each one by
 * name and argument count, and from then on the engine calls them with the arguments as a list of
 * variants. An invalid variant stands for SQL NULL in both directions, and input that cannot be
 * converted raises an exception with an ORA message. Dates come in and go out as text, read by
 * parseStoredDate and written by dateTimeText. The functions share no state and leave their
 * connection argument unused.
 */
#include "OracleFunctions.h"

#include "Connection.h"
#include "Values.h"

#include <QDateTime>
#include <QSet>
#include <cmath>

namespace db::sqlite {

using namespace engine;

namespace {

using Args = QVariantList;

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

QVariant upper(Connection&, const Args& a)
{
    const QVariant text = oracleText(a[0]);
    return isNull(text) ? QVariant() : QVariant(text.toString().toUpper());
}

QVariant lower(Connection&, const Args& a)
{
    const QVariant text = oracleText(a[0]);
    return isNull(text) ? QVariant() : QVariant(text.toString().toLower());
}

// LIKE with % and _, case-sensitive, with an optional escape character.
bool likeMatch(const QString& pattern, int p, const QString& text, int t, QChar escape)
{
    while (p < pattern.size()) {
        QChar c = pattern[p];
        // Checked before the wildcards, so an escaped % or _ has to match itself. An escape that
        // ends the pattern has nothing to protect and is compared as an ordinary character.
        if (c == escape && p + 1 < pattern.size()) {
            if (t >= text.size() || text[t] != pattern[p + 1]) return false;
            p += 2;
            ++t;
            continue;
        }
        if (c == u'%') {
            while (p < pattern.size() && pattern[p] == u'%') ++p;
            if (p == pattern.size()) return true;
            // Tries the rest of the pattern at each remaining position, the end of the text
            // included, since % may stand for nothing. For 'a%c' on 'abc' the rest 'c' fails at
            // 'b' and matches at the last letter.
            for (int k = t; k <= text.size(); ++k)
                if (likeMatch(pattern, p, text, k, escape)) return true;
            return false;
        }
        if (t >= text.size()) return false;
        if (c != u'_' && c != text[t]) return false;
        ++p;
        ++t;
    }
    return t == text.size();
}

// SQLite calls like(pattern, value[, escape]) for "value LIKE pattern".
QVariant like(Connection&, const Args& a)
{
    const QVariant pattern = oracleText(a[0]);
    const QVariant value = oracleText(a[1]);
    // NULL rather than 0, so that NOT LIKE does not accept the row either.
    if (isNull(pattern) || isNull(value)) return QVariant();
    QChar escape;
    if (a.size() > 2 && !isNull(a[2])) { const QString e = a[2].toString(); if (!e.isEmpty()) escape = e.at(0); }
    return likeMatch(pattern.toString(), 0, value.toString(), 0, escape) ? 1 : 0;
}

QVariant substr(Connection&, const Args& a)
{
    const QVariant textValue = oracleText(a[0]);
    if (isNull(textValue) || isNull(a[1])) return QVariant();
    const QString text = textValue.toString();
    qlonglong position = qlonglong(std::trunc(a[1].toDouble()));
    if (position == 0) position = 1;   // position 0 counts as 1
    // A negative position counts from the end: -2 in 'abcdef' becomes 6 - 2 + 1 = 5 and gives
    // 'ef'. One that reaches back past the start ends below 1 and gives NULL.
    if (position < 0) position = text.size() + position + 1;
    if (position < 1 || position > text.size()) return QVariant();
    qlonglong length = text.size() - position + 1;
    if (a.size() > 2) {
        if (isNull(a[2])) return QVariant();
        length = qlonglong(std::trunc(a[2].toDouble()));
        if (length < 1) return QVariant();
    }
    // mid takes a zero-based start, and a length beyond the end just stops at the end.
    const QString out = text.mid(position - 1, length);
    return out.isEmpty() ? QVariant() : QVariant(out);
}

QVariant concat(Connection&, const Args& a)
{
    const QString out = oracleText(a[0]).toString() + oracleText(a[1]).toString();
    // One NULL side leaves the other unchanged. Only when both are empty is the result NULL, as
    // the host has no empty text apart from NULL.
    return out.isEmpty() ? QVariant() : QVariant(out);
}

// Tries the stored shape first, then ISO forms, then the first ten characters as a bare date at
// the start of its day. The result is invalid when none fits, so callers must check it.
QDateTime parseStoredDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    const QString text = v.toString();
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) dt = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).startOfDay();
    return dt;
}

// TRUNC(date) drops the time of day; TRUNC(number[, decimals]) cuts decimals.
QVariant trunc(Connection&, const Args& a)
{
    const QVariant& v = a[0];
    if (isNull(v)) return QVariant();
    // The argument's type picks the meaning: text is taken as a date and anything else as a
    // number. Text that is no date raises an error.
    if (v.typeId() == QMetaType::QString) {
        const QDateTime dt = parseStoredDate(v);
        if (!dt.isValid()) throw std::runtime_error("ORA-01722: invalid number in TRUNC");
        return dateTimeText(dt.date().startOfDay());
    }
    const int decimals = a.size() > 1 && !isNull(a[1]) ? a[1].toInt() : 0;
    // Cuts toward zero: 12.345 with 1 decimal becomes 123.45, then 123, then 12.3. Negative
    // decimals cut before the point, so 1234 with -2 gives 1200.
    const double scale = std::pow(10.0, decimals);
    return std::trunc(v.toDouble() * scale) / scale;
}

// Oracle date format elements the statements use, as Qt's.
QString qtDateFormat(QString format)
{
    // Upper case first, so the case-sensitive replacements find every element, and their
    // lower-case results are not matched again. 'dd/mm/yyyy hh24:mi' becomes 'dd/MM/yyyy HH:mm',
    // where month and minutes differ only by case.
    format = format.toUpper();
    format.replace(QLatin1String("HH24"), QLatin1String("HH"));
    format.replace(QLatin1String("MI"), QLatin1String("mm"));
    format.replace(QLatin1String("SS"), QLatin1String("ss"));
    format.replace(QLatin1String("YYYY"), QLatin1String("yyyy"));
    format.replace(QLatin1String("DD"), QLatin1String("dd"));
    return format;   // MM stays the month
}

QVariant toDate(Connection&, const Args& a)
{
    if (isNull(a[0])) return QVariant();
    const QString text = a[0].toString().trimmed();
    const QString format = a.size() > 1 && !isNull(a[1]) ? a[1].toString() : QStringLiteral("DD/MM/YYYY");
    // Oracle takes any punctuation of the text for the format's own: '31/01/2024' under 'DD-MM-YYYY'.
    const auto oneSeparator = [](QString s) {
        for (QChar& c : s)
            if (QStringView(u"/-.,;:").contains(c)) c = u'/';
        return s;
    };
    // Both sides are levelled, so only the kind of separator is forgiven: its place must still
    // agree, and a space is not among the characters exchanged.
    const QString qtFormat = oneSeparator(qtDateFormat(format)), looseText = oneSeparator(text);
    QDateTime dt = QDateTime::fromString(looseText, qtFormat);
    // The second try reads a date alone, so it is barred when the format has an hour.
    if (!dt.isValid() && !qtFormat.contains(u'H')) dt = QDate::fromString(looseText, qtFormat).startOfDay();
    if (!dt.isValid())
        throw std::runtime_error(QStringLiteral("ORA-01858: '%1' is not a valid date for the format '%2'").arg(text, format).toStdString());
    return dateTimeText(dt);
}

QVariant toChar(Connection&, const Args& a)
{
    if (isNull(a[0])) return QVariant();
    if (a.size() > 1 && !isNull(a[1]) && a[0].typeId() == QMetaType::QString) {
        const QDateTime dt = parseStoredDate(a[0]);
        // Text that does not read as a date falls through to the plain conversion, where trunc
        // would raise an error.
        if (dt.isValid()) return dt.toString(qtDateFormat(a[1].toString()));
    }
    return oracleText(a[0]);
}

QVariant toNumber(Connection&, const Args& a)
{
    if (isNull(a[0])) return QVariant();
    bool ok = false;
    // A decimal comma is accepted, so '12,5' gives 12.5. Every comma becomes a point, so '1.234,5'
    // turns into '1.234.5' and raises the error.
    const double value = a[0].toString().trimmed().replace(u',', u'.').toDouble(&ok);
    if (!ok) throw std::runtime_error("ORA-01722: invalid number");
    return value;
}

QVariant pad(const Args& a, bool left)
{
    if (isNull(a[0]) || isNull(a[1])) return QVariant();
    const QString text = oracleText(a[0]).toString();
    const int width = a[1].toInt();
    const QString fill = a.size() > 2 && !isNull(a[2]) ? a[2].toString() : QStringLiteral(" ");
    // An empty fill must stop here, because the loop below would never reach the width with it.
    if (width <= 0 || fill.isEmpty()) return QVariant();
    // Text that is too long keeps its beginning for either side: 'abcdef' to width 3 is 'abc'.
    if (text.size() >= width) return text.left(width);
    QString padding;
    while (padding.size() < width - text.size()) padding += fill;
    // A fill of several characters can overshoot: 'a' padded right to 4 with 'xy' builds 'xyxy',
    // is cut to 'xyx' and gives 'axyx'.
    padding.truncate(width - text.size());
    return left ? padding + text : text + padding;
}

}  // namespace

void registerOracleFunctions(Connection& c)
{
    // SQLite chooses a function by name and argument count, so each accepted count has its own
    // registration, and -1 takes any number.
    c.createFunction(QStringLiteral("upper"), 1, upper);
    c.createFunction(QStringLiteral("lower"), 1, lower);
    c.createFunction(QStringLiteral("like"), 2, like);
    c.createFunction(QStringLiteral("like"), 3, like);
    c.createFunction(QStringLiteral("substr"), 2, substr);
    c.createFunction(QStringLiteral("substr"), 3, substr);
    c.createFunction(QStringLiteral("ora_concat"), 2, concat);
    c.createFunction(QStringLiteral("trunc"), 1, trunc);
    c.createFunction(QStringLiteral("trunc"), 2, trunc);
    c.createFunction(QStringLiteral("to_date"), 1, toDate);
    c.createFunction(QStringLiteral("to_date"), 2, toDate);
    c.createFunction(QStringLiteral("to_char"), 1, toChar);
    c.createFunction(QStringLiteral("to_char"), 2, toChar);
    c.createFunction(QStringLiteral("to_number"), 1, toNumber);
    c.createFunction(QStringLiteral("lpad"), -1, [](Connection&, const Args& a) { return pad(a, true); });
    c.createFunction(QStringLiteral("rpad"), -1, [](Connection&, const Args& a) { return pad(a, false); });
}

bool isPureFunction(const QByteArray& name)
{
    // Kept by hand beside the registrations: a new function counts as impure until its name is
    // added, and one that reads the clock or the connection must stay out.
    static const QSet<QByteArray> pure{"upper", "lower", "like", "substr", "ora_concat", "trunc", "to_date", "to_char",
                                       "to_number", "lpad", "rpad", "coalesce", "trim"};
    return pure.contains(name);
}

}  // namespace db::sqlite
