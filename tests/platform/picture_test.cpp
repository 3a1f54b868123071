/*
 * Checks how picture strings such as "@n-15.2" turn numbers, text, dates and times into display
 * text, and how that text is read back. Most tests walk a local table and label each row through
 * SCOPED_TRACE, so a failure names its picture and input. Round-trip tests feed the text from
 * format into deformat and compare the result with round or with the original day or time. Later
 * tests cover parsing of the picture itself and the checks on typed entries. The tests share
 * constants and small helpers but no changing state, so they can run in any order.
 */
#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"


#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>

using namespace picture;

// Readable failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Decodes as UTF-8 so that a table can spell non-ASCII input as byte escapes, as one date case
// does. Table pictures mostly go through fromLatin1, since they are plain ASCII.
QString q(const char* s) { return QString::fromUtf8(s); }

// One row of the number table. The expected text includes its leading blanks, so for a picture
// with a width its length must equal that width.
struct NumberCase {
    const char* picture;
    double value;
    const char* shown;
};

} // namespace

// The money pictures the setup derives for its four currency forms, plus the
// fixed pictures of lists and documents.
TEST(PictureNumber, Formats)
{
    // The width covers sign, separators, point, decimals and currency symbol. Under "@n-15.2",
    // 1234.5 becomes "1,234.50", eight characters, so seven blanks go in front. 1234567890.12
    // would need sixteen characters with its commas, so the whole field fills with "#" instead of
    // showing a cut-off number. "_" drops the grouping, and a backquote in place of the point
    // swaps the roles of comma and point.
    const NumberCase cases[] = {
        // x,xxx.xx
        {"@n-15.2", 1234.5, "       1,234.50"},
        {"@n-15.2", -1234.5, "      -1,234.50"},
        {"@n-15.2", 0, "           0.00"},
        {"@n-15.2", 123456789.994, " 123,456,789.99"},
        {"@n-15.2", 1234567890.12, "###############"},
        {"@n-15.5", 1.234565, "        1.23457"},
        {"@n-13.5", -0.000006, "     -0.00001"},
        {"@n-13.5", -0.000004, "      0.00000"},  // no "-0"
        {"@n-13.3", -1234.5678, "   -1,234.568"},
        {"@n6.2", 100, "100.00"},
        {"@n6.2", -5, " -5.00"},
        {"@n6.2", 1000, "######"},
        {"@n6.5", 0.1, ".10000"},  // the zero before the point gives way
        {"@n6.5", 1.5, "######"},
        {"@n_13.2", 1234567.891, "   1234567.89"},
        {"@n_6.5", 0.12345, ".12345"},
        {"@n12.6", 1234.5, "1,234.500000"},
        // x.xxx,xx
        {"@n-15`2", 1234567.891, "   1.234.567,89"},
        {"@n-15`2", -0.5, "          -0,50"},
        {"@n-15`5", 1.5, "        1,50000"},
        // xxx.xxx
        {"@n-15.3", 2.0005, "          2.001"},
        {"@n6.3", 12.3456, "12.346"},
        {"@n_6.3", 1.5, " 1.500"},
        {"@n_13.3", -1234.5, "    -1234.500"},
        // xxxxxx
        {"@n-15_", 1234567.5, "        1234568"},
        {"@n-15_", -2.5, "             -3"},
        {"@n-13_", 0, "            0"},
        {"@n6_", 1234, "  1234"},
        {"@n_6_", 123456, "123456"},
        {"@n12_", 1234567, "     1234567"},
        {"@n_13_", 1e13, "#############"},
        // currency symbols, counted in the width
        {"@n~$~-15.2", 1234.5, "      $1,234.50"},
        {"@n~$~-15.2", -1234.5, "     $-1,234.50"},
        {"@n-15.2~EUR~", 1234.5, "    1,234.50EUR"},
        {"@n-15.2~EUR~", -1234.5, "   -1,234.50EUR"},
        {"@n-15_~kr~", 1234.4, "         1234kr"},
        {"@n~$~-15.2", 1e13, "###############"},
        // zero fill, whole numbers, blank when zero
        {"@n08", 123, "00000123"},
        {"@n08", -5, "-0000005"},
        {"@n08", 0, "00000000"},
        {"@n08", 123456789, "########"},
        {"@n08b", 0, "        "},
        {"@n08b", 42, "00000042"},
        {"@n010", 1234, "0000001234"},
        {"@n04", 7, "0007"},
        {"@n02", 3, "03"},
        {"@n3", 100, "100"},
        {"@n3", 5, "  5"},
        {"@n3", 1000, "###"},
        {"@n3b", 0, "   "},
        {"@n1", 12, "#"},
        {"@n12", 1234567, "   1,234,567"},
        {"@n-14", -1234567, "    -1,234,567"},
        {"@n12.2", -3.5, "       -3.50"},  // a negative keeps its sign without "-"
        {"@n-12.2b", 0, "            "},
        {"@n-12.2b", -0.004, "            "},  // rounds to zero: blank, never "-0.00"
        {"@n-12.2", -0.004, "        0.00"},
        {"@n_10b", 123456, "    123456"},
        {"@n_10b", 0, "          "},
        {"@N30.9", 12.5, "                  12.500000000"},
        {"@n", 1234.5, "1,235"},
        // house rounding through the pictures
        {"@n-12.2", 2.675, "        2.68"},
        {"@n-12.2", -2.675, "       -2.68"},
        {"@n-12.2", 1.005, "        1.01"},
        {"@n-12.2", std::numeric_limits<double>::quiet_NaN(), "############"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " " << c.value);
        // EXPECT rather than ASSERT, so one wrong row doesn't hide the results of the rows after
        // it.
        EXPECT_EQ(format(QString::fromLatin1(c.picture), c.value), q(c.shown));
    }
}

// Reading accepts more than the picture would print: the minus may trail, stand before the
// currency symbol or be written as parentheses, and the grouping may be missing. Digits beyond the
// picture's decimals are rounded away.
TEST(PictureNumber, Deformats)
{
    struct Case {
        const char* picture;
        const char* text;
        // An empty optional means the text can't be read. That differs from 0, which is what blank
        // text gives, so a caller can tell an empty field from a wrong one.
        std::optional<double> value;
    } cases[] = {
        {"@n-15.2", "       1,234.50", 1234.5},
        {"@n-15.2", "-1,234.50", -1234.5},
        {"@n-15.2", "1234.5-", -1234.5},
        {"@n-15.2", "(12.00)", -12},
        {"@n-15.2", "1234.567", 1234.57},  // kept as shown
        {"@n-15.2", "   ", 0},
        {"@n-15.2", "", 0},
        {"@n-15.2", "abc", std::nullopt},
        {"@n-15.2", "1,2x", std::nullopt},
        {"@n-15.2", "1.2.3", std::nullopt},
        {"@n-15.2", "###############", std::nullopt},
        {"@n-15`2", "1.234.567,89", 1234567.89},
        {"@n-15`2", "-0,5", -0.5},
        {"@n~$~-15.2", "  $-1,234.50", -1234.5},
        {"@n~$~-15.2", "-$1,234.50", -1234.5},
        {"@n-15.2~EUR~", "1,234.50EUR", 1234.5},
        {"@n-15_", "1234.5", 1235},
        {"@n08", "00000123", 123},
        {"@n08b", "        ", 0},
        {"@n6.5", ".10000", 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " '" << c.text << "'");
        const auto got = deformat(QString::fromLatin1(c.picture), q(c.text));
        // Compares presence before value. Once this holds, testing got alone is enough to make
        // both dereferences below valid; without it, a row expecting nullopt could dereference an
        // empty optional.
        ASSERT_EQ(got.has_value(), c.value.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value);
        }
    }
    // The text variant returns the number in plain form: no padding, no grouping and no trailing
    // zeros.
    EXPECT_EQ(deformatText(u"@n-15.2", q("  -1,234.50")), q("-1234.5"));
    // Unreadable text gives an empty string here. QString's comparison treats null and empty as
    // equal, so this doesn't tell the two apart.
    EXPECT_EQ(deformatText(u"@n-15.2", q("junk")), QString());
}

// Shows a value, reads it back and shows it again. With "@n-15.2", -98765.4321 shows as
// -98,765.43, reads back as -98765.43 and must then print the same text.
TEST(PictureNumber, RoundTrips)
{
    const char* pictures[] = {"@n-15.2", "@n-15`2",  "@n-15.3",     "@n-15_",  "@n-15.5", "@n-13.5",
                              "@n6.2",   "@n_13.2",  "@n_6.3",      "@n12.6",  "@n08",    "@n08b",
                              "@n-12.2b", "@n~$~-15.2", "@n-15.2~EUR~", "@n-15`5", "@n_10b", "@N30.9"};
    const double values[] = {0, 1, -1, 0.5, 12.34, -12.34, 999.999, 1234.5, -98765.4321, 1234567.89, 0.00001};
    for (const char* pic : pictures) {
        const auto p = Picture::parse(QString::fromLatin1(pic));
        ASSERT_TRUE(p) << pic;
        for (double v : values) {
            const QString shown = p->format(v);
            // A value too wide for the picture shows as "#" signs, which carry no number to read
            // back. 1234567.89 under "@n6.2" is such a case.
            if (shown.contains(u'#'))
                continue;
            SCOPED_TRACE(testing::Message() << pic << " " << v << " '" << shown.toStdString() << "'");
            const auto back = p->deformat(shown);
            ASSERT_TRUE(back);
            // The original value can't be expected here because showing it has already rounded it:
            // 999.999 with two decimals comes back as 1000.
            EXPECT_DOUBLE_EQ(*back, round(v, p->decimals()));
            EXPECT_EQ(p->format(*back), shown);
        }
    }
}

// Text that reads as a number is formatted like one, surrounding blanks ignored. Text that doesn't
// is handed back unchanged, without padding to the width or "#" signs.
TEST(PictureNumber, TextValuesAreReadAsNumbers)
{
    EXPECT_EQ(format(u"@n-12.2", q("1234.5")), q("    1,234.50"));
    EXPECT_EQ(format(u"@n08", q(" 42 ")), q("00000042"));
    EXPECT_EQ(format(u"@n-12.2", q("n/a")), q("n/a"));
}

// The nearest double to 2.675 lies slightly below it, so rounding the binary value would give
// 2.67. Rounding the decimal digits gives the 2.68 a reader expects. Halves move away from zero on
// both sides: 2.5 becomes 3 and -2.5 becomes -3.
TEST(PictureRounding, HalfAwayFromZeroOnTheDecimalText)
{
    struct Case {
        double value;
        // May be negative, which rounds to the left of the point: 1234.5 with -2 gives 1200.
        int decimals;
        double rounded;
    } cases[] = {
        {2.675, 2, 2.68},  {1.005, 2, 1.01},     {-2.675, 2, -2.68},  {0.285, 2, 0.29},
        {2.5, 0, 3},       {-2.5, 0, -3},        {0.125, 2, 0.13},    {1234.5678, 3, 1234.568},
        {0.004, 2, 0},     {9.995, 2, 10},       {1e20, 2, 1e20},     {1234.5, -2, 1200},
        {0.1 + 0.2, 15, 0.3},
        // Whole numbers: as they are up to 15 digits, to 15 significant digits beyond.
        {0, 2, 0},         {-7, 0, -7},          {100, 2, 100},       {999999999999999, 2, 999999999999999},
        {1234567890123456, 0, 1234567890123460},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.decimals);
        EXPECT_DOUBLE_EQ(round(c.value, c.decimals), c.rounded);
    }
    // NaN compares unequal even to itself, so it needs isnan and can't be a row in the table.
    EXPECT_TRUE(std::isnan(round(std::numeric_limits<double>::quiet_NaN(), 2)));
}

// An amount that already has its decimals comes back bit for bit; the double
// next to it, one unit off in the last place, still rounds to that amount.
TEST(PictureRounding, AnAmountAtItsDecimalsIsItselfAndItsNeighboursRoundToIt)
{
    for (int decimals : {1, 2, 3, 5}) {
        const double scale = std::pow(10.0, decimals);
        // Each k is an amount counted in units of its last decimal: 268 with two decimals stands
        // for 2.68. Dividing by the scale gives the double that rounding has to return.
        for (double k : {1.0, 7.0, 268.0, 100005.0, 123456789.0, 99999999999.0, -4.0, -2675.0}) {
            const double amount = k / scale;
            SCOPED_TRACE(testing::Message() << k << " / 10^" << decimals);
            // Exact comparison is the point here. EXPECT_DOUBLE_EQ tolerates a few units in the
            // last place and would accept the very neighbours tested next.
            EXPECT_EQ(round(amount, decimals), amount);
            // The second argument of nextafter only sets the direction, so any far larger number
            // would do. The result is the adjacent double.
            EXPECT_EQ(round(std::nextafter(amount, 1e300), decimals), amount);
            EXPECT_EQ(round(std::nextafter(amount, -1e300), decimals), amount);
            // Half a unit of the last decimal more goes away from zero, by the text.
            EXPECT_EQ(round(amount + (k < 0 ? -0.5 : 0.5) / scale, decimals), (k + (k < 0 ? -1 : 1)) / scale);
        }
    }
    // Sums whose binary form misses the decimal by a little.
    EXPECT_EQ(round(0.1 + 0.2, 2), 0.3);
    // What a number picture prints, read back, is what the rounding gives:
    // amounts of every size, near halves and far from them.
    std::uint64_t seed = 0x9e3779b97f4a7c15;
    // A small generator whose unsigned multiplication wraps by definition. The shift drops the low
    // bits, which are the least random in this kind of generator. The starting value is fixed, so
    // a failing run can be repeated.
    auto next = [&seed] { return (seed = seed * 6364136223846793005 + 1442695040888963407) >> 11; };
    for (int i = 0; i < 20000; ++i) {
        // Gives 0 to 5 decimals. The magnitude below runs from 10^-3 to 10^9, so the samples cover
        // both values that round to zero and large amounts.
        const int decimals = int(next() % 6);
        const double magnitude = std::pow(10.0, double(next() % 13) - 3);
        double value = double(next() % 1000000) / 1000000 * magnitude * (next() % 2 ? 1 : -1);
        // Random values seldom land near a half, so every fourth one is moved there. 12.347 with
        // two decimals becomes (1234 + 0.5) / 100 = 12.345, then shifts by -3 to 3 steps of
        // relative size epsilon.
        if (i % 4 == 0) // a half, or within a few units of the last place of one
            value = (std::trunc(value * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals) +
                    double(int(next() % 7) - 3) * std::numeric_limits<double>::epsilon() * std::fabs(value);
        // The width of 30 leaves room for the largest sample: nine digits, two separators, a sign
        // and five decimals take 18 characters. No "#" fill can therefore reach plainNumber, which
        // would read it as 0.
        const QString shown = format(QStringLiteral("@n-30.%1").arg(decimals), value);
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << value << " to " << decimals << ": "
                                        << shown.toStdString());
        // Ties two separate paths together: round works on the number, while format prints text
        // that plainNumber parses. They must agree to the last bit, or a stored amount could
        // differ from the one displayed.
        EXPECT_EQ(round(value, decimals), plainNumber(shown));
    }
    EXPECT_EQ(round(11 * 1.6, 2), 17.6);
    // 3 * 1.1 gives a double just above the one written 3.3, so this passes only if rounding
    // returns exactly the literal's value.
    EXPECT_EQ(round(3 * 1.1, 1), 3.3);
}

// Covers conversion without any picture. plainText writes no exponent, no grouping and no negative
// zero, and hides binary noise such as that of 0.1 + 0.2.
TEST(PicturePlain, TextAndReading)
{
    EXPECT_EQ(plainText(12.5), q("12.5"));
    EXPECT_EQ(plainText(-3), q("-3"));
    EXPECT_EQ(plainText(0), q("0"));
    EXPECT_EQ(plainText(-0.0), q("0"));
    EXPECT_EQ(plainText(0.1 + 0.2), q("0.3"));
    EXPECT_EQ(plainText(1e20), q("100000000000000000000"));
    EXPECT_EQ(plainText(0.000012), q("0.000012"));
    EXPECT_EQ(plainText(-1234567.891), q("-1234567.891"));

    // plainNumber doesn't report failure: it skips characters that aren't part of a number and
    // gives 0 when no digits are found. deformat with a number picture is stricter and refuses
    // text such as "1.2.3".
    EXPECT_DOUBLE_EQ(plainNumber(u"$-1,234.50 CR"), -1234.5);
    // A second point ends the number, and what follows it is dropped.
    EXPECT_DOUBLE_EQ(plainNumber(u"12.5.6"), 12.5);
    EXPECT_DOUBLE_EQ(plainNumber(u"5-3"), 53);  // only a minus in front counts
    EXPECT_DOUBLE_EQ(plainNumber(u"none"), 0);
    EXPECT_DOUBLE_EQ(plainNumber(u""), 0);
}

// String pictures cut on the right and pad on the right with blanks. Without a width, the text
// passes through untouched.
TEST(PictureString, CutsAndPads)
{
    EXPECT_EQ(format(u"@s5", q("abcdefg")), q("abcde"));
    EXPECT_EQ(format(u"@s5", q("ab")), q("ab   "));
    EXPECT_EQ(format(u"@s5", QString()), q("     "));
    // A number is first written in its plain form and then padded like any other text.
    EXPECT_EQ(format(u"@s5", 12.5), q("12.5 "));
    EXPECT_EQ(format(u"@S1000", q("x")).size(), 1000);
    // The "b" flag doesn't change how text is padded.
    EXPECT_EQ(format(u"@s20b", q("x")), q("x").leftJustified(20));
    EXPECT_EQ(format(u"@s", q(" as is ")), q(" as is "));
    // Trailing blanks survive, since in a string picture they may belong to the value.
    EXPECT_EQ(deformatText(u"@s10", q("Text  ")), q("Text  "));
    EXPECT_DOUBLE_EQ(*deformat(u"@s10", q("12.5")), 12.5);
}

// "#" is a digit place that shows leading zeros, "<" is one that shows them as blanks, and other
// characters are printed as they stand. Thus 1225 in "##/##" gives 12/25. A negative number has no
// place for its sign and fills the field with "#", as does a number with too many digits.
TEST(PicturePattern, FormatsAndDeformats)
{
    struct Case {
        const char* picture;
        double value;
        const char* shown;
    } numbers[] = {
        {"@p########p", 123, "00000123"},
        {"@p########p", 0, "00000000"},
        {"@p########p", 123456789, "########"},
        {"@p########p", -5, "########"},
        {"@p##/##pb", 1225, "12/25"},
        {"@p##/##pb", 0, "     "},
        {"@p<<<<<<<<<#pb", 1234, "      1234"},
        {"@p<<<<<<<<<#pb", 0, "          "},
        {"@p<<<<<<<<<#p", 0, "         0"},
        {"@P##-##P", 1234, "12-34"},
    };
    for (const Case& c : numbers) {
        SCOPED_TRACE(testing::Message() << c.picture << " " << c.value);
        const QString pic = QString::fromLatin1(c.picture);
        EXPECT_EQ(format(pic, c.value), q(c.shown));
        // An expected text holding "#" is an overflow and has no value to read back. The blank
        // results are included, because blanks must read as 0.
        if (!q(c.shown).contains(u'#')) {
            EXPECT_DOUBLE_EQ(*deformat(pic, q(c.shown)), c.value);
        }
    }

    // Text values go into the digit places.
    EXPECT_EQ(format(u"@p##/##pb", q("1225")), q("12/25"));
    // Text that already carries the literal characters gives the same result as the bare digits,
    // so formatting twice does no harm.
    EXPECT_EQ(format(u"@p##/##pb", q("12/25")), q("12/25"));
    EXPECT_EQ(format(u"@p##/##pb", q("")), q("     "));
    EXPECT_EQ(format(u"@p(###) ###-####p", q("5551234567")), q("(555) 123-4567"));
    EXPECT_EQ(format(u"@p##-##p", q("AB12")), q("AB-12"));
    // Five characters for four places overflow. The fill is as wide as the whole picture,
    // including its literal "-".
    EXPECT_EQ(format(u"@p##-##p", q("ABCDE")), q("#####"));

    // Deformatting drops the literal characters.
    EXPECT_EQ(deformatText(u"@p##/##pb", q("12/25")), q("1225"));
    EXPECT_EQ(deformatText(u"@p##/##pb", q("1225")), q("1225"));
    EXPECT_EQ(deformatText(u"@p(###) ###-####p", q("(555) 123-4567")), q("5551234567"));
    EXPECT_EQ(deformatText(u"@p##-##p", q("AB-12")), q("AB12"));
    // Letters may fill the places, so the text variant above returns AB12, but there is no number
    // to give.
    EXPECT_FALSE(deformat(u"@p##-##p", q("AB-12")));
}

namespace {
// The two days are chosen for their padding: January 5 has a one-digit month and day, November 23
// has two digits in both. The arguments run year, month, day.
const std::int32_t Jan5 = date(2024, 1, 5);
const std::int32_t Nov23 = date(2024, 11, 23);
} // namespace

// The picture's number picks the form, a "0" before it keeps the leading zero, and a mark after it
// replaces the separator. LastDay + 1 tests the first day number past the upper end of the range.
TEST(PictureDate, Formats)
{
    struct Case {
        const char* picture;
        std::int32_t day;
        const char* shown;
    } cases[] = {
        // the setup's date pictures
        {"@d02b", Jan5, "01/05/2024"},
        {"@d06b", Jan5, "05/01/2024"},
        {"@d010b", Jan5, "2024/01/05"},
        {"@d02-b", Jan5, "01-05-2024"},
        {"@d06-b", Jan5, "05-01-2024"},
        {"@d010-b", Jan5, "2024-01-05"},
        {"@d02`b", Jan5, "01,05,2024"},
        {"@d06`b", Jan5, "05,01,2024"},
        {"@d010`b", Jan5, "2024,01,05"},
        {"@d02.b", Jan5, "01.05.2024"},
        {"@d06.b", Jan5, "05.01.2024"},
        {"@d010.b", Jan5, "2024.01.05"},
        // without the "0" flag the opening month or day shows its leading zero as a blank
        {"@d1", Jan5, " 1/05/24"},
        {"@d1", Nov23, "11/23/24"},
        {"@d1", date(1801, 1, 1), " 1/01/01"},
        {"@d2", Jan5, " 1/05/2024"},
        {"@D2", Jan5, " 1/05/2024"},
        {"@d2_", Jan5, " 1 05 2024"},
        {"@d3", Jan5, "Jan  5, 2024"},
        {"@d03", Jan5, "Jan 05, 2024"},
        {"@d4", Nov23, "November 23, 2024"},
        {"@d5", Nov23, "23/11/24"},
        {"@d6", Jan5, " 5/01/2024"},
        {"@d7", Jan5, " 5 Jan 24"},
        {"@d8", Nov23, "23 Nov 2024"},
        {"@d9", Jan5, "24/01/05"},
        {"@d10", Jan5, "2024/01/05"},
        {"@d11", Jan5, "240105"},
        {"@d011", Jan5, "240105"},
        {"@d12", Jan5, "20240105"},
        {"@d13", Jan5, " 1/24"},
        {"@d14", Nov23, "11/2024"},
        {"@d15", Jan5, "24/01"},
        {"@d16-", Jan5, "2024-01"},
        // no date is blank, with or without "b"; a day number out of range shows as a number
        {"@d2", NoDate, ""},
        {"@d02b", NoDate, ""},
        {"@d2", 3, "3"},
        {"@d2", LastDay + 1, "2994627"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " " << c.day);
        // Day numbers go in as doubles, through the same call as ordinary numbers. Only the
        // picture makes them dates.
        EXPECT_EQ(format(QString::fromLatin1(c.picture), double(c.day)), q(c.shown));
    }
    // A day number given as text.
    EXPECT_EQ(format(u"@d2", QString::number(Jan5)), q(" 1/05/2024"));
}

// The picture sets the order of the parts, while separators are free: "01/05/2024" under "@d2" and
// "05/01/2024" under "@d6" are the same day. Runs of digits without separators are split by that
// order too. Missing or surplus parts and days that don't exist, such as February 30, are refused.
TEST(PictureDate, Deformats)
{
    struct Case {
        const char* picture;
        const char* text;
        // Blank text gives NoDate, a real value meaning that no date was entered. An empty
        // optional means the text was wrong.
        std::optional<std::int32_t> day;
    } cases[] = {
        {"@d2", "01/05/2024", Jan5},
        {"@d2", " 1/05/2024", Jan5},
        {"@d2", "1-5-2024", Jan5},
        {"@d2", "1.5.24", Jan5},
        {"@d2", "01052024", Jan5},
        {"@d2", "010524", Jan5},
        {"@d2", "", NoDate},
        {"@d2", "13/01/2024", std::nullopt},
        {"@d2", "02/30/2024", std::nullopt},
        {"@d2", "1/5", std::nullopt},
        {"@d2", "1/5/2024/7", std::nullopt},
        {"@d2", "0000000001/05/2024", std::nullopt},
        {"@d2", "1 / 5 / 2024 ", Jan5},
        {"@d2", "1/5/\xD9\xA2\xD9\xA4", Jan5}, // digits of another script
        {"@d2", "01/05/1800", std::nullopt},
        {"@d2", "hello", std::nullopt},
        {"@d6", "05/01/2024", Jan5},
        {"@d06.b", "23.11.24", Nov23},
        {"@d010", "2024-01-05", Jan5},
        {"@d10", "20240105", Jan5},
        {"@d11", "240105", Jan5},
        {"@d3", "Jan 5, 2024", Jan5},
        {"@d3", "january 05 2024", Jan5},
        {"@d3", "Sept 5, 2024", date(2024, 9, 5)},
        {"@d3", "Ja 5, 2024", std::nullopt},
        {"@d8", "23 Nov 2024", Nov23},
        {"@d8", "23/11/2024", Nov23},
        {"@d14", "11/2024", date(2024, 11, 1)},
        {"@d15", "24/11", date(2024, 11, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " '" << c.text << "'");
        const auto got = deformat(QString::fromLatin1(c.picture), q(c.text));
        ASSERT_EQ(got.has_value(), c.day.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.day);
        }
    }
    EXPECT_EQ(deformatText(u"@d2", q("01/05/2024")), QString::number(Jan5));
}

TEST(PictureDate, EveryFormReadsBackWhatItShows)
{
    // 1999 and 2024 lie inside the two-digit-year window for decades to come.
    const std::int32_t days[] = {Jan5, Nov23, date(1999, 12, 31), date(2024, 2, 29)};
    // Each pair holds what goes before and after the form number. For form 2, {"0", "-b"} builds
    // "@d02-b".
    const std::pair<const char*, const char*> flags[] = {{"", ""}, {"0", ""}, {"0", "-b"}, {"", "."}};
    // 18 is the last date form; the parse test expects "@d19" to be refused. A new form needs both
    // bounds moved.
    for (int form = 1; form <= 18; ++form) {
        for (const auto& [zero, mark] : flags) {
            const QString pic = QStringLiteral("@d%1%2%3").arg(QString::fromLatin1(zero)).arg(form).arg(QString::fromLatin1(mark));
            const auto p = Picture::parse(pic);
            ASSERT_TRUE(p) << pic.toStdString();
            for (std::int32_t day : days) {
                const QString shown = p->format(double(day));
                SCOPED_TRACE(testing::Message() << pic.toStdString() << " '" << shown.toStdString() << "'");
                const auto back = p->deformat(shown);
                ASSERT_TRUE(back);
                // Month forms read back as the first of the month.
                EXPECT_EQ(*back, form >= 13 && form <= 16 ? date(year(day), month(day), 1) : day);
            }
        }
    }
}

// Asserts no exact text for forms 17 and 18, only that they show something and differ from each
// other. NoDate must still be blank here.
TEST(PictureDate, DesktopFormsAreTwoDistinctForms)
{
    const QString shortForm = format(u"@d17", double(Nov23));
    const QString longForm = format(u"@d18", double(Nov23));
    EXPECT_FALSE(shortForm.isEmpty());
    EXPECT_NE(shortForm, longForm);
    EXPECT_EQ(format(u"@d17", double(NoDate)), QString());
}

TEST(PictureTime, FormatsAndDeformats)
{
    // The seconds matter: forms without seconds show this time as 9:05, so it can't be used to
    // check that those forms read back what they show.
    const std::int32_t morning = time(9, 5, 30);
    // Without a third argument the seconds are zero, as the expected "13:45:00" confirms.
    const std::int32_t afternoon = time(13, 45);
    // Twelve-hour forms show hour 0 as 12 AM and noon as 12 PM. Midnight is a time of its own and
    // shows as "00:00:00", whereas NoTime is blank.
    struct Case {
        const char* picture;
        std::int32_t time;
        const char* shown;
    } shows[] = {
        {"@t1", morning, " 9:05"},
        {"@t01", morning, "09:05"},
        {"@t2", morning, " 905"},
        {"@t02", morning, "0905"},
        {"@t3", afternoon, " 1:45PM"},
        {"@t3", time(0, 30), "12:30AM"},
        {"@t03", time(12, 0), "12:00PM"},
        {"@t4", morning, " 9:05:30"},
        {"@t04", morning, "09:05:30"},
        {"@t04", afternoon, "13:45:00"},
        {"@t04", LastTime, "23:59:59"},
        {"@t5", morning, " 90530"},
        {"@t6", afternoon, " 1:45:00PM"},
        {"@t4", NoTime, ""},
        {"@t4b", NoTime, ""},
        {"@T04", time(0, 0), "00:00:00"},
    };
    for (const Case& c : shows) {
        SCOPED_TRACE(testing::Message() << c.picture << " " << c.time);
        EXPECT_EQ(format(QString::fromLatin1(c.picture), double(c.time)), q(c.shown));
    }

    // Without a colon, the last two digits are the minutes, so "905" and "0905" are both 9:05.
    // Seconds left out count as zero. An hour of 13 together with PM is refused.
    struct Read {
        const char* picture;
        const char* text;
        std::optional<std::int32_t> time;
    } reads[] = {
        {"@t04", "09:05:30", morning},
        {"@t04", "9:05:30", morning},
        {"@t4", "13:45", afternoon},
        {"@t1", "0905", time(9, 5)},
        {"@t1", "905", time(9, 5)},
        {"@t3", "1:45PM", afternoon},
        {"@t3", "1:45 pm", afternoon},
        {"@t3", "12:30AM", time(0, 30)},
        {"@t3", "13:45PM", std::nullopt},
        {"@t1", "25:00", std::nullopt},
        {"@t1", "12:61", std::nullopt},
        {"@t1", "noon", std::nullopt},
        {"@t1", "", NoTime},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(testing::Message() << r.picture << " '" << r.text << "'");
        const auto got = deformat(QString::fromLatin1(r.picture), q(r.text));
        ASSERT_EQ(got.has_value(), r.time.has_value());
        if (got) {
            EXPECT_EQ(*got, *r.time);
        }
    }
}

TEST(PictureTime, EveryFormReadsBackWhatItShows)
{
    // Forms 1 to 3 show minutes only, the desktop's short form may too.
    const std::int32_t minutes[] = {time(0, 0), time(9, 5), time(12, 0), time(23, 59)};
    const std::int32_t seconds[] = {time(0, 0, 1), time(9, 5, 30), time(12, 0, 0), time(23, 59, 59)};
    for (int form = 1; form <= 8; ++form) {
        for (const char* zero : {"", "0"}) {
            const QString pic = QStringLiteral("@t%1%2").arg(QString::fromLatin1(zero)).arg(form);
            // Form 7 is grouped with the minute forms because its text may lack seconds, and a
            // time with seconds would then not come back whole.
            const bool withSeconds = form >= 4 && form != 7;
            // Both arrays must keep the same length. With different lengths the conditional would
            // yield a pointer, which a range-based for can't iterate, and the test wouldn't
            // compile.
            for (std::int32_t t : withSeconds ? seconds : minutes) {
                const QString shown = format(pic, double(t));
                SCOPED_TRACE(testing::Message() << pic.toStdString() << " '" << shown.toStdString() << "'");
                const auto back = deformat(pic, shown);
                ASSERT_TRUE(back);
                EXPECT_EQ(*back, t);
            }
        }
    }
}

TEST(PictureParse, RejectsMalformedPictures)
{
    // Among the faults are an unclosed currency symbol or pattern, a doubled flag, a form number
    // out of range, a pattern without digit places, and more decimals than the width can hold, as
    // in "@n3.5".
    const char* bad[] = {"",       "n12",      "@",      "@x12",    "@n12.",   "@n12.2x", "@n~$-12", "@n0",
                         "@n3.5",  "@n12.2bb", "@s12x",  "@d",      "@d0",     "@d19",    "@d2q",    "@d001",
                         "@t9",    "@t4-",     "@p###",  "@pp",     "@p//p",   "@n999",   "@n12.99"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Declared inside the loop so that each picture starts with an empty message. A leftover
        // from the row before would otherwise satisfy the check that a reason was given.
        QString why;
        EXPECT_FALSE(Picture::parse(QString::fromLatin1(text), &why));
        EXPECT_FALSE(why.isEmpty());
    }
    // Formatting with them never fails: the value comes back plain.
    EXPECT_EQ(format(u"@x12", 12.5), q("12.5"));
    EXPECT_EQ(format(u"@n12.", -3.0), q("-3"));
    EXPECT_EQ(format(u"@x12", q("text")), q("text"));
    EXPECT_DOUBLE_EQ(*deformat(u"", q("$-1,234.50")), -1234.5);
    EXPECT_EQ(deformatText(u"", q("$-1,234.50")), q("-1234.5"));
}

// Letters are read in either case. A missing width is reported as 0, as is the width of date and
// time pictures. A pattern's width counts its literals too, so "##/##" is 5 wide.
TEST(PictureParse, ReadsKindsWidthsAndFlags)
{
    struct Case {
        const char* text;
        Picture::Kind kind;
        int width, decimals;
        bool blank;
    } cases[] = {
        {"@n-15.2", Picture::Kind::Number, 15, 2, false},
        {"@N-15.2B", Picture::Kind::Number, 15, 2, true},
        {"@n-15.2~EUR~b", Picture::Kind::Number, 15, 2, true},
        {"@n_13_", Picture::Kind::Number, 13, 0, false},
        {"@n", Picture::Kind::Number, 0, 0, false},
        {"@S1000", Picture::Kind::String, 1000, 0, false},
        {"@s", Picture::Kind::String, 0, 0, false},
        {"@d010`b", Picture::Kind::Date, 0, 0, true},
        {"@t04", Picture::Kind::Time, 0, 0, false},
        {"@p##/##pb", Picture::Kind::Pattern, 5, 0, true},
        {"@s15      ", Picture::Kind::String, 15, 0, false},  // kept in a fixed-width field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Goes through cached, where the other parse tests call parse, so this lookup is covered
        // as well.
        const auto p = Picture::cached(QString::fromLatin1(c.text));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->kind(), c.kind);
        EXPECT_EQ(p->width(), c.width);
        EXPECT_EQ(p->decimals(), c.decimals);
        EXPECT_EQ(p->blankWhenZero(), c.blank);
    }
}

// What an entry takes: what its picture can read and show, a rate only as a
// fraction, a number without a picture of its own only as plain digits.
TEST(PictureEntry, ReadsOnlyWhatThePictureCanShow)
{
    // Each row gives typed text and the fault expected for it. The value is rounded to what the
    // picture shows, so 1,234.567 is taken as 1234.57.
    struct Case {
        const char* picture;
        const char* text;
        // Width is judged before the fraction rule: "123" under "@n6.5" breaks both and reports
        // TooWide, while 6.25 reports Fraction.
        EntryFault fault;
        double value;  // when read
    } cases[] = {
        {"@n-12.2", "1,234.567", EntryFault::None, 1234.57},
        {"@n-12.2", "(12)", EntryFault::None, -12},
        {"@n-12.2", "12abc", EntryFault::Unreadable, 0},
        {"", "abc", EntryFault::Unreadable, 0},  // never 0
        {"", " -3.5 ", EntryFault::None, -3.5},
        {"@s12", "1,5", EntryFault::Unreadable, 0},
        {"", "", EntryFault::None, 0},
        {"@n6.5", "6.25", EntryFault::Fraction, 6.25},
        {"@n6.5", ".0625", EntryFault::None, 0.0625},
        {"@n6.5", "123", EntryFault::TooWide, 123},  // not a fraction either
        {"@n5", "123456", EntryFault::TooWide, 123456},
        {"@n5", "-123", EntryFault::None, -123},
        {"@n5", "-1234", EntryFault::TooWide, -1234},  // "-1,234" is six wide
        {"@p###-##p", "12345", EntryFault::None, 12345},
        {"@p###-##p", "1234567", EntryFault::TooWide, 1234567},
        {"@d6", "31/02/2026", EntryFault::Unreadable, 0},
        {"@d6", "28/02/2026", EntryFault::None, double(date(2026, 2, 28))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " / " + c.text);
        const EntryReading r = readEntry(q(c.picture), q(c.text));
        EXPECT_EQ(r.fault, c.fault);
        // TooWide and Fraction still deliver the number that was read. Only Unreadable rows have
        // no meaningful value, and their 0 in the table isn't checked.
        if (c.fault != EntryFault::Unreadable) {
            ASSERT_TRUE(r.value);
            EXPECT_DOUBLE_EQ(*r.value, c.value);
        }
    }

    // mayType judges text while it is still being typed, so an unfinished "(555)" is accepted. The
    // picture decides which characters belong: a comma is refused under "@n_12.2", which has no
    // grouping, and a letter is refused in a number but allowed in a date, where it may spell a
    // month.
    struct Typed {
        const char* picture;
        const char* text;
        bool taken;
    } typed[] = {
        {"@n-12.2", "-1,234.5", true},   {"@n-12.2", "12a", false},     {"@n~$~12.2", "$1,234.50", true},
        {"@n_12.2", "1,234", false},      {"@n-12`2", "1.234,5", true}, {"", "-1.5", true},
        {"", "1,5", false},               {"@s12", "x", false},         {"@d6", "2 Jan 2026", true},
        {"@p(###)###-####p", "(555)", true}, {"@p###p", "1a", false},
    };
    for (const Typed& t : typed)
        EXPECT_EQ(mayType(q(t.picture), q(t.text)), t.taken) << t.picture << " / " << t.text;
}
