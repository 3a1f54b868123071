/*
 * Converts day numbers to and from calendar dates, and hundredths of a second to and from clock
 * times. Dates pass through QDate's Julian day, shifted by one fixed base; month and year steps
 * split a day with ymd() and rebuild it with date(). A failed step yields NoDate, which the other
 * date functions take as input and pass on as an empty result.
 */
#include "platform/picture/Date.h"

namespace picture {

namespace {

// Julian day of day number 0; QDate(1801, 1, 1) is day 4.
qint64 julianOfDayZero()
{
    static const qint64 base = QDate(1801, 1, 1).toJulianDay() - FirstDay;
    return base;
}

constexpr std::int32_t CentisecondsPerDay = 24 * 60 * 60 * 100;

} // namespace

bool isValidDate(std::int32_t dayNumber)
{
    return dayNumber >= FirstDay && dayNumber <= LastDay;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

std::int32_t date(int year, int month, int day)
{
    // A month outside 1..12 needs no test here: daysInMonth() gives 0 for it, so every day is too
    // large.
    if (year < 1801 || year > 9999 || day < 1 || day > daysInMonth(year, month))
        return NoDate;
    return fromQDate(QDate(year, month, day));
}

std::int32_t fromQDate(const QDate& date)
{
    if (!date.isValid())
        return NoDate;
    const qint64 n = date.toJulianDay() - julianOfDayZero();
    // The range is checked in 64 bits, before the cast could wrap a far-off day into a valid one.
    return n >= FirstDay && n <= LastDay ? static_cast<std::int32_t>(n) : NoDate;
}

QDate toQDate(std::int32_t dayNumber)
{
    if (!isValidDate(dayNumber))
        return {};
    return QDate::fromJulianDay(julianOfDayZero() + dayNumber);
}

Ymd ymd(std::int32_t dayNumber)
{
    const QDate d = toQDate(dayNumber);
    if (!d.isValid())
        return {};
    return {d.year(), d.month(), d.day()};
}

int year(std::int32_t dayNumber) { return ymd(dayNumber).year; }
int month(std::int32_t dayNumber) { return ymd(dayNumber).month; }
int day(std::int32_t dayNumber) { return ymd(dayNumber).day; }

int dayOfWeek(std::int32_t dayNumber)
{
    // Day 4 (1 January 1801) was a Thursday, so the day number modulo 7 is the weekday.
    return isValidDate(dayNumber) ? dayNumber % 7 : -1;
}

std::int32_t addMonths(std::int32_t dayNumber, int months)
{
    const Ymd d = ymd(dayNumber);
    // Year 0 can only mean that ymd() failed, since real years start at 1801.
    if (d.year == 0)
        return NoDate;
    // Count in whole months from year 0 so that negative steps cross years correctly.
    const qint64 index = qint64(d.year) * 12 + (d.month - 1) + months;
    if (index < qint64(1801) * 12 || index > qint64(9999) * 12 + 11)
        return NoDate;
    // 31 January 2024 minus 2 months: index 24286 gives year 2023 and month 11, and day 31 is cut
    // to 30.
    const int y = static_cast<int>(index / 12);
    const int m = static_cast<int>(index % 12) + 1;
    return date(y, m, std::min(d.day, daysInMonth(y, m)));
}

std::int32_t addYears(std::int32_t dayNumber, int years)
{
    // Keeps years * 12 from overflowing; a larger step would leave the calendar anyway.
    if (years < -9999 || years > 9999)
        return NoDate;
    return addMonths(dayNumber, years * 12);
}

int expandYear(int twoDigitYear, int referenceYear)
{
    const int yy = ((twoDigitYear % 100) + 100) % 100;
    // Puts yy in the century where the window starts. With reference 2024 the window starts at
    // 1944: 50 gives 1950, while 30 gives 1930, which is too early and becomes 2030.
    int y = (referenceYear - 80) - ((referenceYear - 80) % 100 + 100) % 100 + yy;
    if (y < referenceYear - 80)
        y += 100;
    return y;
}

int expandYear(int twoDigitYear)
{
    return expandYear(twoDigitYear, QDate::currentDate().year());
}

bool isValidTime(std::int32_t timeValue)
{
    return timeValue >= FirstTime && timeValue <= LastTime;
}

std::int32_t time(int hour, int minute, int second, int centisecond)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || centisecond < 0 || centisecond > 99)
        return NoTime;
    // The added 1 keeps midnight distinct from NoTime; 12:30:00.00 is 4500001.
    return ((hour * 60 + minute) * 60 + second) * 100 + centisecond + 1;
}

// NoTime and midnight both give 0 here, so only isValidTime() tells them apart.
int hour(std::int32_t timeValue) { return isValidTime(timeValue) ? (timeValue - 1) / 360000 : 0; }
int minute(std::int32_t timeValue) { return isValidTime(timeValue) ? (timeValue - 1) / 6000 % 60 : 0; }
int second(std::int32_t timeValue) { return isValidTime(timeValue) ? (timeValue - 1) / 100 % 60 : 0; }
int centisecond(std::int32_t timeValue) { return isValidTime(timeValue) ? (timeValue - 1) % 100 : 0; }

std::int32_t fromQTime(const QTime& time)
{
    if (!time.isValid())
        return NoTime;
    // Integer division drops the last millisecond digit, so 23:59:59.999 becomes LastTime and does
    // not run over.
    const int cs = time.msecsSinceStartOfDay() / 10;
    return cs < CentisecondsPerDay ? cs + 1 : NoTime;
}

QTime toQTime(std::int32_t timeValue)
{
    if (!isValidTime(timeValue))
        return {};
    return QTime::fromMSecsSinceStartOfDay((timeValue - 1) * 10);
}

} // namespace picture
