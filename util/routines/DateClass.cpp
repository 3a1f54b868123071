/*
 * Does its calendar arithmetic on whole day numbers and leaves the conversion to and from year,
 * month and day to the picture functions. Where 0 means today, orToday replaces it first; the week
 * functions then build on DayOfWeek and the month length on LastDayOfMonth. Date-times travel as
 * one double that AsReal packs and GetDate and GetTime take apart, and the Add functions hand down
 * to AddHundredths. Nothing is stored between calls.
 */
#include "util/routines/DateClass.h"

#include "platform/picture/Date.h"
#include "platform/picture/Picture.h"
#include "platform/world/World.h"

#include <QTime>

#include <cmath>

namespace util {

namespace {

// 24 * 60 * 60 * 100, as times are counted in hundredths of a second.
constexpr double HundredthsPerDay = 8640000.0;

qint32 orToday(qint32 date)
{
    return date == 0 ? platform::World::current().today() : date;
}

// The number in the picture's second and third characters, when they are digits.
int pictureNumber(const QString& picture, int fallback, int highest)
{
    // "D4" gives 4 and "D17" gives 17; a number outside 1 to highest, or no number, gives the
    // fallback.
    const QString digits = picture.mid(1, 2).trimmed();
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok && n >= 1 && n <= highest ? n : fallback;
}

QString upToFirstBlank(const QString& text)
{
    const qsizetype blank = text.indexOf(u' ');
    // The blank is kept, so "May 5" becomes "May " with the blank at its end.
    return blank < 0 ? text : text.left(blank + 1);
}

}  // namespace

qint32 vsDateClass::DayOfWeek(qint32 date)
{
    // Day numbers divisible by 7 are Sundays. The remainder of a negative number is negative in
    // C++, so -3 gives -3 and is moved up to 4.
    const qint32 d = orToday(date) % 7;
    return d < 0 ? d + 7 : d;
}

qint32 vsDateClass::DayOfWeekStd(qint32 date) { return DayOfWeek(date) + 1; }

QString vsDateClass::DOWAsFullText(qint32 date)
{
    static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return QString::fromLatin1(names[DayOfWeek(date)]);
}

QString vsDateClass::DOWAsText(qint32 date) { return DOWAsFullText(date).left(3); }

QString vsDateClass::MonthAsFullText(qint32 date) { return upToFirstBlank(picture::format(u"@d4", orToday(date))); }

QString vsDateClass::MonthAsText(qint32 date) { return upToFirstBlank(picture::format(u"@d3", orToday(date))); }

bool vsDateClass::IsWeekend(qint32 date)
{
    const qint32 d = DayOfWeek(date);
    return d == 0 || d == 6;
}

bool vsDateClass::IsWeekday(qint32 date) { return !IsWeekend(date); }

qint32 vsDateClass::FirstDayOfWeek(qint32 date) { return orToday(date) - DayOfWeek(date); }

qint32 vsDateClass::LastDayOfWeek(qint32 date) { return FirstDayOfWeek(date) + 6; }

qint32 vsDateClass::FirstDayOfMonth(qint32 date)
{
    const picture::Ymd d = picture::ymd(orToday(date));
    return picture::date(d.year, d.month, 1);
}

qint32 vsDateClass::LastDayOfMonth(qint32 date)
{
    const picture::Ymd d = picture::ymd(orToday(date));
    // The last day is the day before the next month's first; December has to step to January of
    // the next year.
    return d.month == 12 ? picture::date(d.year + 1, 1, 1) - 1 : picture::date(d.year, d.month + 1, 1) - 1;
}

qint32 vsDateClass::DaysInMonth(qint32 date) { return picture::day(LastDayOfMonth(date)); }

bool vsDateClass::IsLeapYear(qint32 date)
{
    return picture::day(picture::date(picture::year(orToday(date)), 3, 1) - 1) == 29;
}

qint32 vsDateClass::DayOfYear(qint32 date)
{
    const qint32 d = orToday(date);
    return d - picture::date(picture::year(d), 1, 1) + 1;
}

// Weeks are blocks of seven days from January 1, whatever its weekday: day 7 gives 13 / 7 = 1, day
// 8 gives 14 / 7 = 2.
qint32 vsDateClass::WeekOfYear(qint32 date) { return (DayOfYear(date) + 6) / 7; }

qint32 vsDateClass::WeekOfMonthMetric(qint32 date) { return (picture::day(date) + 6) / 7; }

// Week 1 begins on the month's first Sunday, and earlier days belong to the last week of the month
// before. If the 1st is a Wednesday (3), the first Sunday is 1 + 7 - 3 = the 5th, so the 5th is in
// week 1 and the 4th makes the loop go back one month.
qint32 vsDateClass::WeekOfMonth(qint32 date)
{
    const qint32 d = orToday(date);
    picture::Ymd m = picture::ymd(d);
    for (;;) {
        const qint32 first = picture::date(m.year, m.month, 1);
        const int weekday = DayOfWeek(first);
        const qint32 sunday = weekday == 0 ? first : first + 7 - weekday;
        if (d >= sunday)
            return (d - sunday) / 7 + 1;
        if (--m.month == 0) {
            m.month = 12;
            --m.year;
        }
    }
}

QString vsDateClass::FormatDate(qint32 date, const QString& picture)
{
    if (date == 0)
        return {};
    return picture::format(QStringLiteral("@d%1").arg(pictureNumber(picture, 17, 18)), date);
}

double vsDateTimeClass::AsReal(qint32 date, qint32 time)
{
    if (date == 0 && time == 0) {
        date = platform::World::current().today();
        time = picture::fromQTime(QTime::currentTime());
    }
    return date + time / HundredthsPerDay;
}

qint32 vsDateTimeClass::GetDate(double dt) { return qint32(std::floor(dt)); }

qint32 vsDateTimeClass::GetTime(double dt)
{
    // The fraction of a day back in hundredths; the small allowance keeps a
    // time that went in whole from coming back one hundredth short.
    return qint32(std::floor((dt - std::floor(dt)) * HundredthsPerDay + 0.001));
}

void vsDateTimeClass::AddHundredths(double& dt, qint64 n) { dt += double(n) / HundredthsPerDay; }

void vsDateTimeClass::AddSeconds(double& dt, qint64 n) { AddHundredths(dt, n * 100); }

void vsDateTimeClass::AddMinutes(double& dt, qint64 n) { AddSeconds(dt, n * 60); }

void vsDateTimeClass::AddHours(double& dt, qint64 n) { AddMinutes(dt, n * 60); }

double vsDateTimeClass::RoundTime(double dt, qint32 unit)
{
    const qint32 u = std::max(1, unit);
    // Rounds down, never up: with a unit of 6000 (one minute) a time of 8999 becomes 6000. A unit
    // below 1 is taken as 1, which avoids a division by zero.
    return AsReal(GetDate(dt), GetTime(dt) / u * u);
}

qint32 vsDateTimeClass::Compare(double a, double b, qint32 unit)
{
    // A value of 0 stands for the present moment on either side.
    if (a == 0.0)
        a = AsReal(0, 0);
    if (b == 0.0)
        b = AsReal(0, 0);
    if (unit > 1) {
        a = RoundTime(a, unit);
        b = RoundTime(b, unit);
    }
    return a > b ? 1 : (a < b ? -1 : 0);
}

qint32 vsDateTimeClass::Compare(qint32 date1, qint32 time1, qint32 date2, qint32 time2, qint32 unit)
{
    return Compare(AsReal(date1, time1), AsReal(date2, time2), unit);
}

qint32 vsDateTimeClass::Compare(double dt) { return Compare(dt, AsReal(0, 0), 1); }

QString vsDateTimeClass::FormatTime(qint32 time, const QString& picture)
{
    if (time == 0)
        return {};
    return picture::format(QStringLiteral("@t%1").arg(pictureNumber(picture, 7, 8)), time);
}

}  // namespace util
