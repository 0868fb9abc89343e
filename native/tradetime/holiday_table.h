#pragma once
// Days on which markets or single instruments do not trade, read from "holiday.conf". Days are
// dates of the UTC+8 calendar, the clock on which the trading windows are counted too.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tessaly::native::tradetime {

class KeyValueFile;

class HolidayTable {
public:
    // Reads dir + "/holiday.conf" into a new table; nullopt when the file cannot be read.
    static std::optional<HolidayTable> Load(const std::string& dir);
    // Builds the table from the section "Holiday" of an already parsed file.
    static HolidayTable FromFile(const KeyValueFile& file);

    // code is "code.market": the market's entry is consulted when it has one, otherwise the
    // whole code's entry.
    bool IsHoliday(std::string_view code, int64_t t) const;
    bool IsHolidayDay(std::string_view code, std::string_view market, int64_t dayNumber) const;

    // Days since 1970-01-01 on the UTC+8 calendar, by key.
    const std::map<std::string, std::set<int64_t>, std::less<>>& days() const { return m_days; }

private:
    std::map<std::string, std::set<int64_t>, std::less<>> m_days;
};

} // namespace tessaly::native::tradetime
