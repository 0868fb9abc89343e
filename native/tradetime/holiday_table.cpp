/*
 * Builds the holiday table from the Holiday section of a parsed file and answers lookups. Group i
 * pairs "typs<i>", a comma list of keys, with "days<i>", a comma list of YYYYMMDD dates. Each of a
 * group's days is added to each of its keys, so a key named by several groups collects all their
 * days.
 */
#include "native/tradetime/holiday_table.h"

#include "native/tradetime/key_value_file.h"
#include "native/tradetime/trade_clock.h"

#include <vector>

namespace tessaly::native::tradetime {
namespace {

constexpr std::string_view kSection = "Holiday";

// An empty text names nothing; otherwise every "," separates, and empty elements stay.
std::vector<std::string> splitWithoutSpaces(const std::string& text)
{
    std::vector<std::string> parts;
    // Spaces are dropped anywhere, not only at the ends: " A, B,,C" gives A, B, an empty element
    // and C, and a text of spaces alone gives nothing.
    if (text.find_first_not_of(' ') == std::string::npos)
        return parts;
    parts.emplace_back();
    for (char c : text) {
        if (c == ' ')
            continue;
        if (c == ',')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

std::optional<int64_t> dayOf(const std::string& element)
{
    // Elements that are not exactly eight digits are skipped by the caller; 20240101 gives year
    // 2024, month 1, day 1.
    if (element.size() != 8)
        return std::nullopt;
    for (char c : element) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    const int year = std::stoi(element.substr(0, 4));
    const int month = std::stoi(element.substr(4, 2));
    const int day = std::stoi(element.substr(6, 2));
    return daysFromCivil(year, month, day);
}

// The group numbers i (1 <= i <= count) that have a "typs<i>" key. Walking only these gives
// the same table as counting up to count, without a count of billions costing billions of
// lookups.
std::set<int32_t> groupsWithTypes(const KeyValueFile& file, int32_t count)
{
    std::set<int32_t> groups;
    // Keys in the file are stored as "section+key", hence the prefix.
    const std::string prefix = std::string(kSection) + "+typs";
    for (const auto& [key, value] : file.entries()) {
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = key.substr(prefix.size());
        // A leading zero is skipped because FromFile looks keys up through to_string, which never
        // writes one. At most ten digits keep the number within int64.
        if (digits.size() > 10 || digits[0] == '0')
            continue;
        int64_t number = 0;
        bool numeric = true;
        for (char c : digits) {
            numeric = numeric && c >= '0' && c <= '9';
            number = number * 10 + (c - '0');
        }
        // Example: count 3 with typs1, typs2 and typs7 present yields groups 1 and 2.
        if (numeric && number >= 1 && number <= count)
            groups.insert(static_cast<int32_t>(number));
    }
    return groups;
}

} // namespace

std::optional<HolidayTable> HolidayTable::Load(const std::string& dir)
{
    KeyValueFile file;
    if (!file.Load(dir + "/holiday.conf"))
        return std::nullopt;
    return FromFile(file);
}

HolidayTable HolidayTable::FromFile(const KeyValueFile& file)
{
    HolidayTable table;
    const int32_t count = file.GetInt(kSection, "count", 0);
    // A missing or non-positive count gives an empty table.
    if (count < 1)
        return table;
    for (int32_t group : groupsWithTypes(file, count)) {
        const std::string index = std::to_string(group);
        const auto types = splitWithoutSpaces(file.GetString(kSection, "typs" + index, {}));
        std::set<int64_t> days;
        for (const std::string& element : splitWithoutSpaces(file.GetString(kSection, "days" + index, {}))) {
            if (auto day = dayOf(element))
                days.insert(*day);
        }
        for (const std::string& type : types)
            table.m_days[type].insert(days.begin(), days.end());
    }
    return table;
}

bool HolidayTable::IsHolidayDay(std::string_view code, std::string_view market,
                                int64_t dayNumber) const
{
    // A market entry, once present, decides alone: the whole code's entry is not consulted even
    // when the day is missing from the market's.
    auto it = m_days.find(market);
    if (it == m_days.end())
        it = m_days.find(code);
    return it != m_days.end() && it->second.count(dayNumber) != 0;
}

bool HolidayTable::IsHoliday(std::string_view code, int64_t t) const
{
    const std::size_t dot = code.rfind('.');
    // The market is the part after the last dot; with no dot it is the whole code, and both
    // lookups use the same key.
    const std::string_view market = dot == std::string_view::npos ? code : code.substr(dot + 1);
    return IsHolidayDay(code, market, onUtc8(t).dayNumber);
}

} // namespace tessaly::native::tradetime
