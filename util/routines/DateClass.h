#pragma once

#include <QString>

namespace util {

// Calendar arithmetic on the standard day numbers; a date of 0 stands for
// today where marked.
class vsDateClass {
public:
    static qint32 DayOfWeek(qint32 date);          // 0 today
    static qint32 DayOfWeekStd(qint32 date);       // 0 today
    static QString DOWAsFullText(qint32 date);     // 0 today
    static QString DOWAsText(qint32 date);         // 0 today
    static QString MonthAsFullText(qint32 date);   // 0 today
    static QString MonthAsText(qint32 date);       // 0 today
    static bool IsWeekend(qint32 date);            // 0 today
    static bool IsWeekday(qint32 date);            // 0 today
    static qint32 FirstDayOfWeek(qint32 date);     // 0 today
    static qint32 LastDayOfWeek(qint32 date);      // 0 today
    static qint32 FirstDayOfMonth(qint32 date);    // 0 today
    static qint32 LastDayOfMonth(qint32 date);     // 0 today
    static qint32 DaysInMonth(qint32 date);        // 0 today
    static bool IsLeapYear(qint32 date);           // 0 today
    static qint32 DayOfYear(qint32 date);          // 0 today
    static qint32 WeekOfYear(qint32 date);         // 0 today
    static qint32 WeekOfMonthMetric(qint32 date);
    static qint32 WeekOfMonth(qint32 date);        // 0 today
    // The date in the numbered date picture "D<n>" (n 1 to 18, else 17); 0 gives an empty text.
    static QString FormatDate(qint32 date, const QString& picture);
};

// A date and a time of day in one real: date + time / 8,640,000.
class vsDateTimeClass {
public:
    static double AsReal(qint32 date, qint32 time);   // both 0: now
    static qint32 GetDate(double dt);
    static qint32 GetTime(double dt);
    // The counts are turned into hundredths in 64 bits.
    static void AddHundredths(double& dt, qint64 n);
    static void AddSeconds(double& dt, qint64 n);
    static void AddMinutes(double& dt, qint64 n);
    static void AddHours(double& dt, qint64 n);
    static double RoundTime(double dt, qint32 unit);
    static qint32 Compare(double a, double b, qint32 unit);
    static qint32 Compare(qint32 date1, qint32 time1, qint32 date2, qint32 time2, qint32 unit);
    static qint32 Compare(double dt);
    // The time in the numbered time picture "T<n>" (n 1 to 8, else 7); 0 gives an empty text.
    static QString FormatTime(qint32 time, const QString& picture);
};

}  // namespace util
