/*
 * Converts between 64-bit second counts since 1970-01-01 UTC and proleptic Gregorian dates. It
 * also places an instant on the UTC+8 day, with its second of day and a Monday-based weekday.
 * Every division goes through floorDiv and floorMod, so instants and dates before 1970 split the
 * same way as later ones.
 */
#include "native/tradetime/trade_clock.h"

namespace tessaly::native::tradetime {

// Rounds toward negative infinity, where C++ division truncates toward zero: floorDiv(-1, 86400)
// is -1, not 0, so second -1 falls on the day before 1970-01-01.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int64_t floorMod(int64_t a, int64_t b)
{
    return a - floorDiv(a, b) * b;
}

int64_t daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // Normalising the month first is what allows out-of-range months: month 13 gives floorDiv(12,
    // 12) = 1 extra year and floorMod(12, 12) + 1 = month 1.
    year += floorDiv(month - 1, 12);
    month = floorMod(month - 1, 12) + 1;
    // Counting years from March puts the leap day at the end of the counted year.
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t mp = (month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Traced for 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080; 4 * 146097 + 135080 =
    // 719468, so the result is 0.
    return era * 146097 + doe - 719468 + (day - 1);
}

CivilTime SplitTime(int64_t t)
{
    const int64_t days = floorDiv(t, kSecondsPerDay);
    const int64_t secs = t - days * kSecondsPerDay;
    const int64_t z = days + 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    CivilTime c;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
    c.hour = static_cast<int>(secs / 3600);
    c.minute = static_cast<int>(secs / 60 % 60);
    c.second = static_cast<int>(secs % 60);
    return c;
}

int64_t MakeTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                 int64_t second)
{
    return daysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

int daysInMonth(int64_t year, int month)
{
    return static_cast<int>(daysFromCivil(year, month + 1, 1) - daysFromCivil(year, month, 1));
}

int weekdayFromSunday(int64_t year, int month, int day)
{
    // 1970-01-01 was a Thursday.
    return static_cast<int>(floorMod(daysFromCivil(year, month, day) + 4, 7));
}

Utc8Day onUtc8(int64_t t)
{
    const int64_t shifted = t + kUtc8Offset;
    Utc8Day d;
    d.dayNumber = floorDiv(shifted, kSecondsPerDay);
    d.sod = shifted - d.dayNumber * kSecondsPerDay;
    d.dayStart = t - d.sod;
    // For t = 0, sod is 28800 and dayStart is -28800, the UTC instant of that UTC+8 midnight; day
    // 0 gives (0 + 3) mod 7 = 3, Thursday when Monday is 0.
    d.weekday = static_cast<int>(floorMod(d.dayNumber + 3, 7));
    return d;
}

} // namespace tessaly::native::tradetime
