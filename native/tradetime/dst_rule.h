#pragma once
// Daylight-saving rules of the markets and indexes whose windows change with their local
// summer time. Each rule is evaluated for the year of the instant asked, so a reload is not
// needed at New Year and history from other years is judged by its own year's dates.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace tessaly::native::tradetime {

struct DstRule {
    int32_t utcOffset;    // standard offset from UTC in hours
    int32_t startMonth;   // 1 to 12
    int32_t startWeek;    // occurrence of the weekday in the month, 1 = first, kLastWeek = last
    int32_t startWeekday; // 0 = Sunday
    int32_t startHour;    // on the local standard clock
    int32_t endMonth;
    int32_t endWeek;
    int32_t endWeekday;
    int32_t endHour;
};

inline constexpr int32_t kLastWeek = 5;

using DstTable = std::map<std::string, DstRule, std::less<>>;

// The built-in rows, by market code or instrument key.
DstTable SetDstRules();

// Whether the rule's daylight-saving time is in effect at instant t. The start and end are taken
// in the year of t on the market's standard clock; a rule whose start month is after its end
// month spans New Year (southern hemisphere).
bool IsDst(int64_t t, const DstRule& rule);

} // namespace tessaly::native::tradetime
