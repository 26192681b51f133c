// Values as the host database writes them, whatever engine keeps them.
#include "db/Values.h"

#include <gtest/gtest.h>

namespace {

// Dates travel as text that must sort as the dates do: four-digit years, two-digit fields, no
// fraction of a second; the same text QDateTime writes with that format.
TEST(Values, DateTimeTextIsTheIsoTextOfTheDate)
{
    const struct {
        QDateTime value;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2025, 11, 3), QTime(7, 5, 9)), "2025-11-03 07:05:09"},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), "1899-12-30 00:00:00"},
        {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)), "2024-02-29 23:59:59"},
        {QDateTime(QDate(99, 1, 1), QTime(12, 0)), "0099-01-01 12:00:00"},
        {QDateTime(QDate(9999, 12, 31), QTime(1, 2, 3)), "9999-12-31 01:02:03"},
        {QDateTime(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(db::engine::dateTimeText(c.value), QString::fromLatin1(c.text));
        EXPECT_EQ(db::engine::dateTimeText(c.value), c.value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    const QDateTime farAhead(QDate(12345, 6, 7), QTime(8, 9, 10));
    EXPECT_EQ(db::engine::dateTimeText(farAhead), farAhead.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

}  // namespace
