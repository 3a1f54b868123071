/*
 * Checks date arithmetic on day numbers and on date-times held as one real number, days before the
 * point and time of day after it. Calendar questions come first, then weeks of the month, numbered
 * pictures, and adding, rounding and comparing moments. Several calls take 0 or a missing argument
 * to mean the present, so the tests that rely on this create a TestWorld with a fixed date before
 * they ask.
 */
#include "util/routines/DateClass.h"

#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

using util::vsDateClass;
using util::vsDateTimeClass;
using picture::date;

TEST(Dates, WeekdaysWeeksAndMonths)
{
    // This date is a Friday, which the call below that asks for day 0 depends on.
    testing_support::TestWorld world(date(2026, 12, 18));
    const qint32 sunday = date(2026, 12, 13), saturday = date(2026, 12, 19), wednesday = date(2026, 12, 16);
    // DayOfWeek counts Sunday as 0 and DayOfWeekStd counts it as 1, so the two results must not be
    // mixed.
    EXPECT_EQ(vsDateClass::DayOfWeek(sunday), 0);
    EXPECT_EQ(vsDateClass::DayOfWeekStd(sunday), 1);
    EXPECT_TRUE(vsDateClass::IsWeekend(saturday));
    EXPECT_FALSE(vsDateClass::IsWeekday(saturday));
    EXPECT_EQ(vsDateClass::LastDayOfWeek(wednesday), saturday);
    EXPECT_EQ(vsDateClass::FirstDayOfWeek(wednesday), sunday);
    EXPECT_EQ(vsDateClass::DOWAsFullText(wednesday), "Wednesday");
    EXPECT_EQ(vsDateClass::DOWAsText(0), "Fri");  // 0 is today
    EXPECT_EQ(vsDateClass::MonthAsFullText(wednesday).trimmed(), "December");
    EXPECT_EQ(vsDateClass::MonthAsText(date(2026, 2, 1)).trimmed(), "Feb");

    EXPECT_EQ(vsDateClass::LastDayOfMonth(date(2026, 12, 5)), date(2026, 12, 31));
    EXPECT_EQ(vsDateClass::FirstDayOfMonth(date(2026, 12, 5)), date(2026, 12, 1));
    EXPECT_EQ(vsDateClass::DaysInMonth(date(2024, 2, 10)), 29);
    EXPECT_EQ(vsDateClass::DaysInMonth(date(2026, 2, 10)), 28);
    // A century year is a leap year only when 400 divides it: 2000 is, 1900 is not.
    EXPECT_TRUE(vsDateClass::IsLeapYear(date(2000, 7, 1)));
    EXPECT_FALSE(vsDateClass::IsLeapYear(date(1900, 7, 1)));
    EXPECT_EQ(vsDateClass::DayOfYear(date(2026, 1, 1)), 1);
    // Weeks of the year are blocks of seven days from 1 January, whatever the weekday: day 7 is in
    // week 1, day 8 in week 2, and day 365 gives 364 / 7 + 1 = 53.
    EXPECT_EQ(vsDateClass::WeekOfYear(date(2026, 1, 7)), 1);
    EXPECT_EQ(vsDateClass::WeekOfYear(date(2026, 1, 8)), 2);
    EXPECT_EQ(vsDateClass::WeekOfYear(date(2026, 12, 31)), 53);
    // The same blocks of seven within a month: the 7th is in week 1, the 29th gives 28 / 7 + 1 =
    // 5.
    EXPECT_EQ(vsDateClass::WeekOfMonthMetric(date(2026, 3, 7)), 1);
    EXPECT_EQ(vsDateClass::WeekOfMonthMetric(date(2026, 3, 29)), 5);
}

TEST(Dates, WeekOfMonthRunsFromTheFirstSunday)
{
    testing_support::TestWorld world;
    struct Case { qint32 day; int week; };
    for (const Case& c : {
             Case{date(2026, 1, 3), 4},   // before January's first Sunday (4th): December's fourth week
             Case{date(2026, 1, 4), 1},
             Case{date(2026, 1, 10), 1},
             Case{date(2026, 1, 11), 2},
             // March 2026 begins on a Sunday and has 31 days: its fifth week ends on 4 April.
             Case{date(2026, 4, 4), 5},
             Case{date(2026, 4, 5), 1},
         }) {
        EXPECT_EQ(vsDateClass::WeekOfMonth(c.day), c.week) << picture::format(u"@d10", c.day).toStdString();
    }
}

TEST(Dates, NumberedPictures)
{
    testing_support::TestWorld world;
    const qint32 d = date(2026, 12, 18);
    // A leading zero in the number changes nothing. A number out of range or unreadable falls back
    // to @d17, and for times to @t7; a zero date or time gives an empty text.
    EXPECT_EQ(vsDateClass::FormatDate(d, "D6"), picture::format(u"@d6", d));
    EXPECT_EQ(vsDateClass::FormatDate(d, "D06"), picture::format(u"@d6", d));
    EXPECT_EQ(vsDateClass::FormatDate(d, "D19"), picture::format(u"@d17", d));
    EXPECT_EQ(vsDateClass::FormatDate(d, "Dxx"), picture::format(u"@d17", d));
    EXPECT_EQ(vsDateClass::FormatDate(0, "D6"), "");
    const qint32 t = picture::time(13, 5, 9);
    EXPECT_EQ(vsDateTimeClass::FormatTime(t, "T4"), picture::format(u"@t4", t));
    EXPECT_EQ(vsDateTimeClass::FormatTime(t, "T9"), picture::format(u"@t7", t));
    EXPECT_EQ(vsDateTimeClass::FormatTime(0, "T4"), "");
}

TEST(Dates, DateTimeAddRoundAndCompare)
{
    testing_support::TestWorld world(date(2026, 12, 18));
    const qint32 d = date(2026, 12, 18);
    const qint32 noon = picture::time(12, 0);
    // Noon comes out slightly above half a day, so it is checked between two bounds instead of for
    // equality.
    const double dt = vsDateTimeClass::AsReal(d, noon);
    EXPECT_GT(dt, d + 0.5);
    EXPECT_LT(dt, d + 0.5001);
    EXPECT_EQ(vsDateTimeClass::GetDate(dt), d);
    EXPECT_EQ(vsDateTimeClass::GetTime(dt), noon);
    // A zero date and time stand for the present, so the date is the one the world was given.
    EXPECT_EQ(vsDateTimeClass::GetDate(vsDateTimeClass::AsReal(0, 0)), d);

    // The counts go into 64 bits: 10,000 hours no longer wrap round.
    double later = dt;
    // 10,000 hours are 416 days and 16 hours; from noon that passes one more midnight, giving day
    // 417 at 4:00.
    vsDateTimeClass::AddHours(later, 10000);
    EXPECT_EQ(vsDateTimeClass::GetDate(later), d + 417);
    EXPECT_EQ(vsDateTimeClass::GetTime(later), picture::time(4, 0));
    double back = later;
    // 600,000 minutes are the same 10,000 hours, so this returns to the start. Comparing in steps
    // of 1 absorbs the small error of real arithmetic.
    vsDateTimeClass::AddMinutes(back, -600000);
    EXPECT_EQ(vsDateTimeClass::Compare(back, dt, 1), 0);
    double s = dt;
    // 30,000,000 seconds are 347 days and 5:20 hours, which from noon stays within the same day.
    vsDateTimeClass::AddSeconds(s, 30000000);
    EXPECT_EQ(vsDateTimeClass::GetDate(s), d + 347);

    const double t1 = vsDateTimeClass::AsReal(d, picture::time(10, 15, 30, 40));
    // A step of 6000 hundredths is one minute. Rounding goes down, not to the nearest: 10:15:30.40
    // becomes 10:15.
    EXPECT_EQ(vsDateTimeClass::GetTime(vsDateTimeClass::RoundTime(t1, 6000)),
              (picture::time(10, 15, 30, 40) / 6000) * 6000);
    EXPECT_EQ(vsDateTimeClass::Compare(t1, t1, 1), 0);
    double t2 = t1;
    vsDateTimeClass::AddHundredths(t2, 1);
    EXPECT_EQ(vsDateTimeClass::Compare(t2, t1, 1), 1);
    EXPECT_EQ(vsDateTimeClass::Compare(t1, t2, 1), -1);
    // The step applies to both sides, so moments one hundredth apart are equal when compared by
    // the minute.
    EXPECT_EQ(vsDateTimeClass::Compare(t2, t1, 6000), 0);
    EXPECT_EQ(vsDateTimeClass::Compare(d, noon, d, noon + 100, 1), -1);
    // With one argument Compare measures against now. A whole day's distance keeps the result the
    // same at any hour the test runs.
    EXPECT_EQ(vsDateTimeClass::Compare(vsDateTimeClass::AsReal(d + 1, 1)), 1);
    EXPECT_EQ(vsDateTimeClass::Compare(vsDateTimeClass::AsReal(d - 1, 1)), -1);
}
