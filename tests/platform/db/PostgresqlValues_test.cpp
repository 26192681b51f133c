// Numbers as the server writes them in its text results, read without strtod's cost: the double must
// be the very one strtod reads, bit for bit, or a total or a comparison would change.
#include "db/postgresql/Values.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

void expectAsStrtod(const std::string& text)
{
    const double expected = std::strtod(text.c_str(), nullptr);
    const double read = db::postgresql::numberFromText(text.c_str(), int(text.size()));
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(read)) << text;
        return;
    }
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text << ": " << read << " instead of " << expected;
}

TEST(PostgresqlValues, NumericTextReadsAsStrtodReadsIt)
{
    // What numeric, float8 and float4 columns send, and the edges of the short way.
    for (const char* text : {"0", "-0", "0.0", "1", "-1", "1.65", "7.6", "0.1", "0.3", "-0.0001", "1.50", "123456789.123456",
                             "9007199254740992", "9007199254740993", "-9007199254740993.5", "12345678901234567890",
                             "0.0000000000000000000001", "1.2345678901234567890123", "4.35", "2.675", "1e+20", "1.5e-07",
                             "-1.7976931348623157e+308", "NaN", "Infinity", "-Infinity", "00012.500", "1.", ".5", "-",
                             // a numeric's scale writes zeros after the last digit that counts
                             "0.25000000000000000000", "1.2500000000000000", "100.000", "-0.000", ".000", "0.1000000000000000000000000",
                             "9007199254740993.000", "12.3400000000000000000000001", "1.0000000000000000000000000000000000005"})
        expectAsStrtod(text);
}

TEST(PostgresqlValues, RandomDecimalsReadAsStrtodReadsThem)
{
    // Integers and fractions of every length the short way takes and a little beyond.
    std::mt19937_64 random(20261218);
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + int(random() % 19);
        std::string text = std::to_string(random() % 10000000000000000000ull).substr(0, size_t(digits));
        const int scale = int(random() % 24);
        if (scale > 0 && scale < int(text.size())) text.insert(text.size() - size_t(scale), ".");
        else if (scale > 0) text = "0." + std::string(size_t(scale) - text.size(), '0') + text;
        if (random() % 2) text.insert(0, "-");
        if (scale > 0 && random() % 2) text.append(size_t(random() % 24), '0');
        expectAsStrtod(text);
    }
}

TEST(PostgresqlValues, ANumberBoundAsAParameterIsWrittenAsItsShortestFormWritesIt)
{
    // Whole numbers take a shorter way to their text: it must be the very text, or a value compared
    // as text (a code held as text) would change.
    std::vector<double> numbers{0.0, -0.0, 1.0, -1.0, 7.0, 10.0, 99999.0, 100000.0, -100000.0, 100001.0, 1000000.0, 1100000.0, 1200000.0,
                                123456789.0, 1e15, 1e16, 9007199254740991.0, 9007199254740992.0, 9007199254740994.0, 1e21, 0.5, -2.25,
                                1e-7, 0.1, 123456.75};
    std::mt19937_64 random(20261218);
    for (int i = 0; i < 100000; ++i) {
        const double whole = double(random() % 100000000000000000ull / (random() % 2 ? 1 : 1000));
        numbers.push_back(random() % 2 ? whole : -whole);
    }
    for (const double number : numbers) {
        const std::optional<QByteArray> text = db::postgresql::parameterText(QVariant(number));
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, QByteArray::number(number, 'g', QLocale::FloatingPointShortest)) << number;
    }
}

}  // namespace
