/*
 * Keeps the table of each zone's hours from Beijing time and the chosen zone's offset in seconds,
 * both driven by the server time. A shared State remembers the span of moments in which no zone
 * has a tz transition, and the table's rules are rebuilt only when a moment leaves that span.
 * refreshTable then sets each summer-time zone from its rule. UpdateTimeZone picks the zone from
 * settings and applies it at once. UpdateTimeDiffHour runs the due daily refresh and then applyAt,
 * which posts "changeTimeZone" only when the chosen offset really changes.
 */
#include "app/data/time_zone_data.h"

#include "app/core/log_utils.h"
#include "app/core/notify_center.h"
#include "app/core/setting_data.h"
#include "app/data/stock_data.h"
#include "app/data/user_data.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <cmath>
#include <limits>

std::vector<int> TimeZoneData::vtTimeDiff;
std::vector<CheckTimeDiff> TimeZoneData::vtCheckTimeDiff;
std::int64_t TimeZoneData::iTimeDiffSecond = 0;

namespace {

constexpr std::int64_t kBeijingOffset = 8 * 3600;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kAlways = std::numeric_limits<std::int64_t>::min();

// Standard time in New York and London, summer time in Sydney: right from December to February,
// and what the table holds until the first update applies the real rules.
constexpr int kBuiltIn[TimeZoneData::ZoneCount] = {0, -13, -8, 1, 3, 0, 0};

const char *const kZoneIds[TimeZoneData::ZoneCount] = {
    "Asia/Shanghai", "America/New_York", "Europe/London", "Asia/Tokyo",
    "Australia/Sydney", "Asia/Singapore", "Asia/Hong_Kong",
};

// The zones are built once, on first use. An unknown id is logged once and kept as an invalid
// zone, so indices still line up with the Zone enum.
const QTimeZone &zoneOf(int zone)
{
    static const std::vector<QTimeZone> zones = [] {
        std::vector<QTimeZone> v;
        for (const char *id : kZoneIds) {
            v.emplace_back(QByteArray(id));
            if (!v.back().isValid())
                LogUtils::e(QStringLiteral("time zone %1 unknown to the system; its built-in offset is used")
                                .arg(QLatin1String(id)));
        }
        return v;
    }();
    return zones.at(std::size_t(zone));
}

QDateTime utc(std::int64_t t)
{
    return QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc());
}

std::int64_t transitionTime(const QTimeZone::OffsetData &d, std::int64_t none)
{
    // An invalid atUtc means there is no transition in that direction, and the sentinel is
    // returned instead.
    return d.atUtc.isValid() ? d.atUtc.toSecsSinceEpoch() : none;
}

int hoursOf(std::int64_t offsetFromUtc)
{
    // New York standard time is -18000 s, and -18000 - 28800 = -46800 s gives -13 h; Sydney summer
    // time, 39600 s, gives 3 h.
    return int(std::lround(double(offsetFromUtc - kBeijingOffset) / 3600.0));
}

// spanFrom starts above spanUntil, an empty span, so the first refreshTable always builds.
struct State
{
    // The span of moments for which the table and the rules were built.
    std::int64_t spanFrom = kNever;
    std::int64_t spanUntil = kAlways;
    int builds = 0;
    int chosenZone = 0;
    std::function<void()> dailyRefresh;
};

State &state()
{
    static State s;
    return s;
}

bool hasSummerTime(int zone)
{
    return zone == TimeZoneData::NewYork || zone == TimeZoneData::London || zone == TimeZoneData::Sydney;
}

// Every zone's offsets around t, and the span in which none of them changes.
void buildRules(std::int64_t t)
{
    State &s = state();
    // The span starts unbounded and narrows to the latest previous and the earliest next
    // transition over all zones.
    s.spanFrom = kAlways;
    s.spanUntil = kNever;
    ++s.builds;
    TimeZoneData::vtCheckTimeDiff.clear();
    const QDateTime at = utc(t);
    // A transition exactly at t belongs to the span that t starts.
    const QDateTime justAfter = utc(t + 1);
    for (int zone = 0; zone < TimeZoneData::ZoneCount; ++zone) {
        const QTimeZone &tz = zoneOf(zone);
        // An unknown zone keeps its current table entry and does not narrow the span.
        if (!tz.isValid())
            continue;
        const std::int64_t previous = transitionTime(tz.previousTransition(justAfter), kAlways);
        const std::int64_t next = transitionTime(tz.nextTransition(at), kNever);
        s.spanFrom = std::max(s.spanFrom, previous);
        s.spanUntil = std::min(s.spanUntil, next);
        // Zones without summer time are written straight into the table; only New York, London and
        // Sydney get a rule.
        if (!hasSummerTime(zone)) {
            TimeZoneData::vtTimeDiff[std::size_t(zone)] = hoursOf(tz.offsetFromUtc(at));
            continue;
        }
        CheckTimeDiff rule;
        rule.iZoneIndex = zone;
        rule.iWinterHours = hoursOf(tz.standardTimeOffset(at));
        if (tz.isDaylightTime(at)) {
            rule.iStart = previous;
            rule.iEnd = next;
            rule.iSummerHours = hoursOf(tz.offsetFromUtc(at));
        } else if (next != kNever) {
            // The season to come: from the next transition to the one after it.
            const QTimeZone::OffsetData start = tz.nextTransition(at);
            rule.iStart = next;
            rule.iEnd = transitionTime(tz.nextTransition(start.atUtc), kNever);
            rule.iSummerHours = hoursOf(start.offsetFromUtc);
        } else {
            // No summer time any more.
            rule.iStart = rule.iEnd = kNever;
            rule.iSummerHours = rule.iWinterHours;
        }
        TimeZoneData::vtCheckTimeDiff.push_back(rule);
    }
}

std::int64_t serverTimeOrNow()
{
    // Until the server time is known (0 or less), the local clock is used.
    const std::int64_t t = UserData::GetInstance().iServerTime;
    return t > 0 ? t : QDateTime::currentSecsSinceEpoch();
}

// The table at t; true when any entry changed.
bool refreshTable(std::int64_t t)
{
    State &s = state();
    // A copy taken before any change lets the return value report whether any zone moved.
    const std::vector<int> before = TimeZoneData::vtTimeDiff;
    // The span is half-open: a moment equal to spanUntil rebuilds.
    if (t < s.spanFrom || t >= s.spanUntil)
        buildRules(t);
    for (const CheckTimeDiff &rule : TimeZoneData::vtCheckTimeDiff) {
        // A moment inside [iStart, iEnd) gets summer hours, any other moment winter hours.
        const bool inSeason = rule.iStart <= t && t < rule.iEnd;
        TimeZoneData::vtTimeDiff[std::size_t(rule.iZoneIndex)] = inSeason ? rule.iSummerHours : rule.iWinterHours;
    }
    return before != TimeZoneData::vtTimeDiff;
}

} // namespace

void TimeZoneData::Init()
{
    // The span is reset to empty so the next refresh rebuilds the rules; the build counter is not
    // reset.
    vtTimeDiff.assign(std::begin(kBuiltIn), std::end(kBuiltIn));
    vtCheckTimeDiff.clear();
    State &s = state();
    s.spanFrom = kNever;
    s.spanUntil = kAlways;
    s.chosenZone = 0;
    iTimeDiffSecond = 0;
}

void TimeZoneData::UpdateTimeZone()
{
    // Any entry point re-inits lazily when the table does not have one entry per zone.
    if (vtTimeDiff.size() != ZoneCount)
        Init();
    long long zone = SettingData::GetInstance().intValue(QStringLiteral("tZone"));
    if (zone < 0 || zone >= ZoneCount) {
        LogUtils::e(QStringLiteral("time-zone setting %1 out of range; Beijing time is shown").arg(zone));
        zone = Beijing;
    }
    state().chosenZone = int(zone);
    // Without this, settings decoded before the first tick would give the built-in offsets.
    refreshTable(serverTimeOrNow());
    // Unlike applyAt, this sets the offset without posting "changeTimeZone".
    iTimeDiffSecond = std::int64_t(vtTimeDiff[std::size_t(zone)]) * 3600;
}

void TimeZoneData::UpdateTimeDiffHour()
{
    const std::int64_t t = serverTimeOrNow();
    State &s = state();
    // The refresh runs on every call while m_iNextUpdateTime stays below t; it runs before the
    // offsets are applied.
    if (s.dailyRefresh && StockData::GetInstance().m_iNextUpdateTime < t)
        s.dailyRefresh();
    applyAt(t);
}

void TimeZoneData::applyAt(std::int64_t t)
{
    if (vtTimeDiff.size() != ZoneCount)
        Init();
    // An unchanged table returns early, and a change in another zone posts only if the chosen
    // zone's offset differs.
    if (!refreshTable(t))
        return;
    const std::int64_t chosen = std::int64_t(vtTimeDiff[std::size_t(state().chosenZone)]) * 3600;
    if (chosen == iTimeDiffSecond)
        return;
    iTimeDiffSecond = chosen;
    NotifyCenter::GetInstance().postNotification(QStringLiteral("changeTimeZone"));
}

int TimeZoneData::hoursFromBeijing(int zone, std::int64_t t)
{
    // Reads the tz database directly, without touching the table, the span or the build count.
    if (zone < 0 || zone >= ZoneCount)
        return 0;
    const QTimeZone &tz = zoneOf(zone);
    if (!tz.isValid())
        return kBuiltIn[zone];
    return hoursOf(tz.offsetFromUtc(utc(t)));
}

int TimeZoneData::rulesBuildCount()
{
    return state().builds;
}

void TimeZoneData::setDailyRefresh(std::function<void()> refresh)
{
    // Replaces any earlier callback; an empty function turns the daily refresh off.
    state().dailyRefresh = std::move(refresh);
}
