#pragma once
// The window table read from "tradetime.csv": for each key (an instrument "code.market", a
// market code, or a product key "market.pr"), the trading windows of a day on the UTC+8 clock.
// A read builds a whole new table; the calendar swaps it in (see trade_time.h).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::native::tradetime {

struct TradeWindow {
    int64_t start = -1; // seconds after UTC+8 midnight
    int64_t end = -1;   // not greater than start: the window runs past midnight
    bool dst = false;    // tagged "DST": applies only during daylight-saving time
    bool tagged = false; // any tag: applies only when dst equals the market's state

    bool operator==(const TradeWindow&) const = default;
};

using WindowList = std::vector<TradeWindow>;
using WindowTable = std::map<std::string, WindowList, std::less<>>;

// The integer rule of the file: leading spaces skipped, one optional sign, digits with spaces
// between them skipped; any other character makes the value 0; clamped to the int32 range.
int32_t readFileInt(std::string_view text);

// Parses one windows field ("21:00-02:30|09:00-10:15") into the key's list, replacing what the
// key held. Stops at the first malformed window, keeping the windows before it; returns true
// when every window was taken.
bool AddWindows(WindowTable& table, std::string_view windowsText, const std::string& key);

// Reads dir + "/tradetime.csv" into a new table; nullopt when the file cannot be opened.
std::optional<WindowTable> ReloadTradeTime(const std::string& dir);
// The same over the file's text (for callers that already hold it).
WindowTable parseTradeTimeText(std::string_view text);

} // namespace tessaly::native::tradetime
