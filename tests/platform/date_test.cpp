/*
 * Checks the conversions between calendar dates or clock times and the single integers that stand
 * for them, in both directions and against QDate and QTime. The date tests pin known day numbers
 * first, then the refusal of dates outside 1801 to 9999, leap years, month and year steps and the
 * two-digit year window. The time test does the same for hundredths of a second since midnight.
 * Invalid input is expected to give NoDate, NoTime or an empty result.
 */
#include "platform/picture/Date.h"

#include <gtest/gtest.h>

using namespace picture;

// Day numbers below are counted by hand from day 4 = 1 January 1801:
// 1801..1999 hold 199 years and 48 leap days, so 1 January 2000 is 4 + 72683.
TEST(StandardDate, KnownDayNumbers)
{
    struct Case {
        int y, m, d;
        std::int32_t day;
        // In these rows the weekday equals the day number modulo 7: 72687 = 7 * 10383 + 6, a
        // Saturday.
        int weekday;  // 0 Sunday
    } cases[] = {
        {1801, 1, 1, 4, 4},          // a Thursday
        {1801, 1, 2, 5, 5},
        {1970, 1, 1, 61730, 4},      // 169 years, 41 leap days
        {2000, 1, 1, 72687, 6},
        {2024, 2, 29, 81512, 4},
        {9999, 12, 31, 2994626, 5},  // 8199 years, 1988 leap days, minus one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << '-' << c.m << '-' << c.d);
        EXPECT_EQ(date(c.y, c.m, c.d), c.day);
        // The parentheses around Ymd{...} keep the preprocessor from taking its commas as
        // separators of macro arguments.
        EXPECT_EQ(ymd(c.day), (Ymd{c.y, c.m, c.d}));
        EXPECT_EQ(year(c.day), c.y);
        EXPECT_EQ(month(c.day), c.m);
        EXPECT_EQ(day(c.day), c.d);
        EXPECT_EQ(dayOfWeek(c.day), c.weekday);
        EXPECT_EQ(fromQDate(QDate(c.y, c.m, c.d)), c.day);
        EXPECT_EQ(toQDate(c.day), QDate(c.y, c.m, c.d));
    }
    EXPECT_EQ(FirstDay, date(1801, 1, 1));
    EXPECT_EQ(LastDay, date(9999, 12, 31));
}

TEST(StandardDate, RejectsWhatIsNotADateInRange)
{
    EXPECT_EQ(date(1800, 12, 31), NoDate);
    EXPECT_EQ(date(10000, 1, 1), NoDate);
    EXPECT_EQ(date(1900, 2, 29), NoDate);  // 1900 is not a leap year
    EXPECT_EQ(date(2023, 2, 29), NoDate);
    EXPECT_EQ(date(2024, 4, 31), NoDate);
    EXPECT_EQ(date(2024, 0, 1), NoDate);
    EXPECT_EQ(date(2024, 13, 1), NoDate);
    EXPECT_EQ(date(2024, 1, 0), NoDate);

    // 3 is the last number below FirstDay (4) and LastDay + 1 the first above the range, so both
    // borders are tested from outside.
    for (std::int32_t bad : {0, 1, 3, -5, LastDay + 1}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ymd(bad), Ymd{});
        EXPECT_EQ(year(bad), 0);
        EXPECT_EQ(dayOfWeek(bad), -1);
        EXPECT_TRUE(toQDate(bad).isNull());
    }
    EXPECT_EQ(fromQDate(QDate()), NoDate);
    // A valid QDate that lies three days before the first day: counting back from 4 would give 1,
    // so the range check must refuse it.
    EXPECT_EQ(fromQDate(QDate(1800, 12, 29)), NoDate);
    EXPECT_EQ(fromQDate(QDate(10000, 1, 1)), NoDate);
}

TEST(StandardDate, LeapYears)
{
    EXPECT_EQ(date(1900, 3, 1) - date(1900, 2, 28), 1);
    EXPECT_EQ(date(2000, 3, 1) - date(2000, 2, 28), 2);
    EXPECT_EQ(date(2001, 1, 1) - date(2000, 1, 1), 366);
    EXPECT_EQ(date(1901, 1, 1) - date(1900, 1, 1), 365);
    EXPECT_EQ(daysInMonth(2100, 2), 28);
    EXPECT_EQ(daysInMonth(2400, 2), 29);
    EXPECT_EQ(daysInMonth(2024, 13), 0);
}

TEST(StandardDate, MonthAndYearStepsClampToMonthEnd)
{
    struct Case {
        Ymd from;
        int months;
        // An out-of-range step is compared through ymd(), which turns a number that is no date
        // into Ymd{}.
        Ymd to;  // {} = out of range
    } cases[] = {
        {{2024, 1, 31}, 1, {2024, 2, 29}},
        {{2023, 1, 31}, 1, {2023, 2, 28}},
        {{2024, 3, 31}, -1, {2024, 2, 29}},
        {{2024, 5, 31}, 1, {2024, 6, 30}},
        {{2024, 12, 15}, 1, {2025, 1, 15}},
        {{2024, 1, 15}, -13, {2022, 12, 15}},
        {{2024, 2, 29}, 12, {2025, 2, 28}},
        {{9999, 12, 1}, 1, {}},
        {{1801, 1, 31}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.year << '-' << c.from.month << '-' << c.from.day << " + "
                                        << c.months);
        EXPECT_EQ(ymd(addMonths(date(c.from.year, c.from.month, c.from.day), c.months)), c.to);
    }
    EXPECT_EQ(addMonths(NoDate, 1), NoDate);

    EXPECT_EQ(ymd(addYears(date(2024, 2, 29), 1)), (Ymd{2025, 2, 28}));
    EXPECT_EQ(ymd(addYears(date(2024, 2, 29), 4)), (Ymd{2028, 2, 29}));
    EXPECT_EQ(ymd(addYears(date(2000, 2, 29), 100)), (Ymd{2100, 2, 28}));
    // 2024 - 223 = 1801 is the first year in range; one year further back leaves it.
    EXPECT_EQ(ymd(addYears(date(2024, 6, 1), -223)), (Ymd{1801, 6, 1}));
    EXPECT_EQ(addYears(date(2024, 6, 1), -224), NoDate);
}

TEST(StandardDate, TwoDigitYearWindow)
{
    // The window is [reference - 80, reference + 19].
    EXPECT_EQ(expandYear(46, 2026), 1946);
    // For 2026 the window runs from 1946 to 2045, so 45 and 46 fall at its opposite ends, 99 years
    // apart.
    EXPECT_EQ(expandYear(45, 2026), 2045);
    EXPECT_EQ(expandYear(0, 2026), 2000);
    EXPECT_EQ(expandYear(99, 2026), 1999);
    EXPECT_EQ(expandYear(10, 2090), 2010);
    EXPECT_EQ(expandYear(9, 2090), 2109);
}

TEST(StandardTime, EncodesHundredthsPlusOne)
{
    EXPECT_EQ(time(0, 0), 1);
    EXPECT_EQ(time(0, 0, 0, 1), 2);
    // One minute is 60 * 100 = 6000 hundredths, plus one because midnight itself counts as 1.
    EXPECT_EQ(time(0, 1), 6001);
    EXPECT_EQ(time(23, 59, 59, 99), LastTime);
    EXPECT_EQ(LastTime, 8640000);

    const std::int32_t t = time(13, 45, 30, 25);
    // 13 * 360000 + 45 * 6000 + 30 * 100 + 25 + 1 = 4953026.
    EXPECT_EQ(t, 4953026);
    EXPECT_EQ(hour(t), 13);
    EXPECT_EQ(minute(t), 45);
    EXPECT_EQ(second(t), 30);
    EXPECT_EQ(centisecond(t), 25);
    EXPECT_EQ(toQTime(t), QTime(13, 45, 30, 250));
    EXPECT_EQ(fromQTime(QTime(13, 45, 30, 259)), t);  // thousandths are cut, not rounded

    EXPECT_EQ(time(24, 0), NoTime);
    EXPECT_EQ(time(12, 60), NoTime);
    EXPECT_EQ(time(12, 0, 60), NoTime);
    EXPECT_EQ(time(-1, 0), NoTime);
    // An hour of 0 does not prove a valid time, since midnight gives 0 as well.
    EXPECT_EQ(hour(NoTime), 0);
    EXPECT_EQ(hour(LastTime + 1), 0);
    EXPECT_TRUE(toQTime(NoTime).isNull());
    EXPECT_EQ(fromQTime(QTime()), NoTime);
}
