#pragma once
// The process's trading calendar: the window table, the daylight-saving rules and the holiday
// table, answering whether an instrument trades at an instant and when its current window
// opened. Loads build complete new tables and publish them with one pointer swap under a lock,
// so a query running in another window's thread sees either the old tables or the new ones,
// never a half-read file. Queries hold their own reference to the tables they started with.

#include "native/tradetime/trade_window_table.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tessaly::native::tradetime {

class TradeTime {
public:
    // The calendar shared by every window of this process, created on first use.
    static TradeTime& instance();

    TradeTime();
    ~TradeTime();
    TradeTime(const TradeTime&) = delete;
    TradeTime& operator=(const TradeTime&) = delete;

    struct LoadReport {
        bool windowsRead = false;  // "tradetime.csv" was read and replaced the windows
        bool holidaysRead = false; // "holiday.conf" was read and replaced the holidays
    };

    // Reads both files of dir. A file that cannot be read leaves its tables as they were.
    // Returns whether the trading-time file was read.
    bool Init(const std::string& dir);
    // Reads the holiday file alone; false when it cannot be read.
    bool ReloadHoliday(const std::string& dir);
    LoadReport lastLoad() const;

    // code is "code.market" (its market is the text after the last dot, or the whole text).
    bool CheckTradeTime(std::string_view code, int64_t t) const;
    // As CheckTradeTime, but only the first window that applies at t is tested.
    bool CheckFirstWindow(std::string_view code, int64_t t) const;
    // The instant at which the current window opened (t 0 = now), or 0.
    int64_t LastOpenTime(std::string_view code, int64_t t) const;
    // The instant at which the window open at t, or the next one within 500 hours, opened.
    int64_t OpenTimeFrom(std::string_view code, int64_t t) const;
    // A copy of the windows stored under key, or an empty list.
    WindowList WindowsOf(std::string_view key) const;

    static int64_t now();

private:
    struct Tables;
    std::shared_ptr<const Tables> tables() const;
    void publish(std::shared_ptr<const Tables> next);

    mutable std::mutex m_publishMutex;
    std::mutex m_loadMutex; // one load at a time, so loads never lose each other's tables
    std::shared_ptr<const Tables> m_tables;
    LoadReport m_lastLoad;
};

} // namespace tessaly::native::tradetime
