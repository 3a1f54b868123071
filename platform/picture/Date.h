#pragma once

#include <QDate>
#include <QTime>

#include <cstdint>

// The standard date and time of the system, as stored in every table.
//
// A date is a day number: 0 is "no date", day 4 is 1 January 1801 (day 1 would be
// 29 December 1800). Only 1 January 1801 .. 31 December 9999 are dates; every
// function gives 0 (or an empty result) for anything else, never a wrong date.
//
// A time is hundredths of a second since midnight plus 1: 0 is "no time",
// 1 is 00:00:00.00 and 8640000 is 23:59:59.99.
namespace picture {

constexpr std::int32_t NoDate = 0;
constexpr std::int32_t FirstDay = 4;        // 1 January 1801
constexpr std::int32_t LastDay = 2994626;   // 31 December 9999

constexpr std::int32_t NoTime = 0;
constexpr std::int32_t FirstTime = 1;        // 00:00:00.00
constexpr std::int32_t LastTime = 8640000;   // 23:59:59.99

struct Ymd {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const Ymd&, const Ymd&) = default;
};

bool isValidDate(std::int32_t dayNumber);
std::int32_t date(int year, int month, int day);   // 0 when not a date in range
Ymd ymd(std::int32_t dayNumber);                   // {0,0,0} for no date or out of range
int year(std::int32_t dayNumber);                  // 0 for no date
int month(std::int32_t dayNumber);
int day(std::int32_t dayNumber);
int dayOfWeek(std::int32_t dayNumber);             // 0 Sunday .. 6 Saturday; -1 for no date
bool isLeapYear(int year);
int daysInMonth(int year, int month);              // 0 for a month that does not exist

std::int32_t fromQDate(const QDate& date);         // 0 for an invalid or out-of-range QDate
QDate toQDate(std::int32_t dayNumber);             // a null QDate for no date

// Month arithmetic keeps the day of the month where it can and otherwise clamps to
// the month's last day: 31 January + 1 month is 28 or 29 February.
std::int32_t addMonths(std::int32_t dayNumber, int months);
std::int32_t addYears(std::int32_t dayNumber, int years);  // 29 February + 1 year = 28 February

// A two-digit year is the year ending in those digits that lies in
// [referenceYear - 80, referenceYear + 19]: far enough back for birth dates,
// far enough ahead for due dates and expiries.
int expandYear(int twoDigitYear, int referenceYear);
int expandYear(int twoDigitYear);  // against the current year

bool isValidTime(std::int32_t timeValue);
std::int32_t time(int hour, int minute, int second = 0, int centisecond = 0);  // 0 when not a time
int hour(std::int32_t timeValue);    // 0 for no time
int minute(std::int32_t timeValue);
int second(std::int32_t timeValue);
int centisecond(std::int32_t timeValue);

std::int32_t fromQTime(const QTime& time);  // to the hundredth, truncated
QTime toQTime(std::int32_t timeValue);      // a null QTime for no time

} // namespace picture
