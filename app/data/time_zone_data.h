#pragma once
// The seven market time zones the terminal can show its times in, as offsets from Beijing time
// (UTC+8, the terminal's reference), and the offset of the chosen zone ("tZone") in seconds that
// every screen adds to its times. Offsets follow the real summer-time rules of the zones
// (QTimeZone and the system's tz database) at the server's time; whenever a zone's offset
// changes, the chosen offset is refreshed with it. Static members only, UI thread.

#include <cstdint>
#include <functional>
#include <vector>

// The offsets of one zone with summer time around a moment: the season is iStart <= t < iEnd
// (the season that holds t, else the next one), in seconds since 1970.
struct CheckTimeDiff
{
    std::int64_t iStart = 0;
    std::int64_t iEnd = 0;
    int iZoneIndex = 0;
    int iSummerHours = 0;
    int iWinterHours = 0;
};

class TimeZoneData
{
public:
    enum Zone { Beijing, NewYork, London, Tokyo, Sydney, Singapore, HongKong, ZoneCount };

    // Hours from Beijing time per zone index.
    static std::vector<int> vtTimeDiff;
    // The rules of New York, London and Sydney; rebuilt when a moment outside the span they
    // were built for is applied (a season began or ended, or the server time jumped).
    static std::vector<CheckTimeDiff> vtCheckTimeDiff;
    // Offset of the chosen zone in seconds.
    static std::int64_t iTimeDiffSecond;

    // The built-in table (standard time in New York and London, summer time in Sydney); the
    // rules are forgotten, so the next update applies the real ones.
    static void Init();
    // iTimeDiffSecond from the setting "tZone", with the offsets valid at the server time. An
    // index outside 0..6 (an old or damaged settings file) counts as Beijing.
    static void UpdateTimeZone();
    // The once-a-second update: the daily catalogue refresh when it is due, then the offsets
    // at the server time.
    static void UpdateTimeDiffHour();

    // Applies the offsets valid at t (seconds since 1970). When the chosen zone's offset
    // changes, iTimeDiffSecond follows and "changeTimeZone" is posted.
    static void applyAt(std::int64_t t);
    // The offset in hours from Beijing time of a zone at t, from the tz database; the built-in
    // value when the database does not know the zone.
    static int hoursFromBeijing(int zone, std::int64_t t);
    // How many times the rules were built (tests).
    static int rulesBuildCount();

    // Runs when the catalogue's next daily refresh time has passed; set by the catalogue's
    // owner at start.
    static void setDailyRefresh(std::function<void()> refresh);
};
