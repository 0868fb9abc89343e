#pragma once
// Calendar arithmetic of the trading-time calendar: 64-bit instants, the proleptic Gregorian
// calendar, and the UTC+8 clock on which trading days and windows are counted.

#include <cstdint>

namespace tessaly::native::tradetime {

inline constexpr int64_t kSecondsPerDay = 86400;
inline constexpr int64_t kUtc8Offset = 8 * 3600;

int64_t floorDiv(int64_t a, int64_t b);
int64_t floorMod(int64_t a, int64_t b);

// Days from 1970-01-01 to the given date. Month and day may lie outside their ranges and roll
// over (month 13 is January of the next year, day 0 the last day of the month before).
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day);

struct CivilTime {
    int64_t year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // from 1
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The UTC calendar fields of an instant.
CivilTime SplitTime(int64_t t);
// The instant of that date and time read as UTC (fields roll over as in daysFromCivil).
int64_t MakeTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                 int64_t second);

int daysInMonth(int64_t year, int month);
// 0 = Sunday to 6 = Saturday.
int weekdayFromSunday(int64_t year, int month, int day);

// An instant on the UTC+8 clock.
struct Utc8Day {
    int64_t dayNumber; // days since 1970-01-01 on the UTC+8 calendar
    int64_t dayStart;  // the instant of that day's UTC+8 midnight
    int64_t sod;       // second of the day, 0 to 86399
    int weekday;       // 0 = Monday to 6 = Sunday
};
Utc8Day onUtc8(int64_t t);

} // namespace tessaly::native::tradetime
