/*
 * Supplies the built-in daylight-saving rows and judges an instant against a row. The row's start
 * and end are worked out for that year as the nth or last weekday of a month at a given hour.
 */
#include "native/tradetime/dst_rule.h"

#include "native/tradetime/trade_clock.h"

namespace tessaly::native::tradetime {
namespace {

int dayOfOccurrence(int64_t year, int month, int week, int weekday)
{
    const int first = weekdayFromSunday(year, month, 1);
    // Example: if the 1st is a Friday (5), the first Sunday (0) is day 1 + (0 - 5 + 7) % 7 = 3,
    // and the second is day 10. Weeks 1 to 4 reach at most day 28, so only the last-week case can
    // overrun.
    int day = 1 + ((weekday - first + 7) % 7) + 7 * (week - 1);
    if (week >= kLastWeek) {
        const int length = daysInMonth(year, month);
        // A fifth occurrence past the month's end steps back a week: with the 1st a Tuesday,
        // Sunday gives 6 + 28 = 34, then 27 in a 31-day month.
        while (day > length)
            day -= 7;
    }
    return day;
}

int64_t transition(int64_t year, int month, int week, int weekday, int hour)
{
    return MakeTime(year, month, dayOfOccurrence(year, month, week, weekday), hour, 0, 0);
}

} // namespace

DstTable SetDstRules()
{
    // The fields are the offset, then the start's month, week, weekday and hour, then the end's.
    // This row is UTC-5 from the second Sunday of March to the first Sunday of November, both at
    // 02:00.
    const DstRule northAmerica{-5, 3, 2, 0, 2, 11, 1, 0, 2};
    const DstRule europe0{0, 3, kLastWeek, 0, 2, 10, kLastWeek, 0, 2};
    const DstRule europe1{1, 3, kLastWeek, 0, 2, 10, kLastWeek, 0, 2};
    DstTable table;
    for (const char* key : {"NYF", "NY$", "FXCM", "NYM", "CMX", "DJI.INDEX", "SPX.INDEX",
                            "IXIC.INDEX", "GSPTSE.INDEX"})
        table[key] = northAmerica;
    table["AXJO.INDEX"] = DstRule{10, 10, 1, 0, 2, 4, 1, 0, 2};
    table["BVSP.INDEX"] = DstRule{-3, 10, 3, 0, 0, 2, 3, 0, 0};
    table["MXX.INDEX"] = DstRule{-6, 4, 1, 0, 2, 10, 1, 0, 2};
    for (const char* key : {"LME", "FTSE.INDEX"})
        table[key] = europe0;
    for (const char* key : {"GDAXI.INDEX", "FCHI.INDEX", "FTMIB.INDEX", "IBEX.INDEX",
                            "SSMI.INDEX", "AEX.INDEX", "OMXS30.INDEX"})
        table[key] = europe1;
    table["TA25.INDEX"] = DstRule{2, 3, kLastWeek, 0, 2, 10, kLastWeek, 0, 2};
    return table;
}

bool IsDst(int64_t t, const DstRule& rule)
{
    // Moves the instant onto the standard clock (offset -5 subtracts 18000 s); its year picks the
    // transitions.
    const int64_t local = t + int64_t{rule.utcOffset} * 3600;
    const int64_t year = SplitTime(local).year;
    const int64_t start = transition(year, rule.startMonth, rule.startWeek, rule.startWeekday,
                                     rule.startHour);
    const int64_t end = transition(year, rule.endMonth, rule.endWeek, rule.endWeekday,
                                   rule.endHour);
    // Both bounds count as summer time. Across New Year the rule holds from the start to the
    // year's end, or from the year's beginning up to the end.
    if (rule.startMonth <= rule.endMonth)
        return start <= local && local <= end;
    return local >= start || local <= end;
}

} // namespace tessaly::native::tradetime
