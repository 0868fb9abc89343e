/*
 * Answers trading-time queries for an instrument code against an immutable snapshot of window,
 * daylight-saving and holiday tables. Each query copies the snapshot pointer under the publish
 * mutex and reads only that snapshot, while loads copy the current Tables, replace the parts they
 * read, and swap the result in. checkAt is the shared decision path: holidays, then hours fixed in
 * code, then the file's windows. LastOpenTime and OpenTimeFrom step by hours to an accepted
 * instant, then work out when its window opened.
 */
#include "native/tradetime/trade_time.h"

#include "native/tradetime/dst_rule.h"
#include "native/tradetime/holiday_table.h"
#include "native/tradetime/trade_clock.h"

#include <chrono>
#include <optional>

namespace tessaly::native::tradetime {

// Starts with empty window and DST tables, so a query before any load finds no windows for a
// file-driven code.
struct TradeTime::Tables {
    std::shared_ptr<const WindowTable> windows = std::make_shared<const WindowTable>();
    std::shared_ptr<const DstTable> dst = std::make_shared<const DstTable>();
    std::shared_ptr<const HolidayTable> holidays = std::make_shared<const HolidayTable>();
};

namespace {

struct Code {
    std::string_view text;   // the whole "code.market"
    std::string_view market; // after the last dot, or the whole text
};

Code splitCode(std::string_view text)
{
    // The last dot decides: "a.b.SHF" has market "SHF", and text without a dot is its own market.
    const std::size_t dot = text.rfind('.');
    return {text, dot == std::string_view::npos ? text : text.substr(dot + 1)};
}

// Markets and instruments whose hours are fixed in the program rather than in the file.
enum class FixedRule { None, AlwaysOpen, Goods, Abc, Dudo };

FixedRule fixedRuleOf(const Code& code)
{
    if (code.market == "RCT" || code.market == "FX$")
        return FixedRule::AlwaysOpen;
    if (code.text == "COPPER.GOODS" || code.text == "NGAS.GOODS" || code.text == "USOIL.GOODS")
        return FixedRule::Goods;
    if (code.market == "ABC")
        return FixedRule::Abc;
    if (code.market == "DUDO")
        return FixedRule::Dudo;
    return FixedRule::None;
}

// Weekdays count from 0 = Monday; sod is the second of the UTC+8 day.
bool fixedAnswer(FixedRule rule, int weekday, int64_t sod)
{
    constexpr int kMonday = 0, kTuesday = 1, kWednesday = 2, kSaturday = 5, kSunday = 6;
    if (rule == FixedRule::AlwaysOpen)
        return true;
    if (weekday == kSunday)
        return false;
    if (rule == FixedRule::Goods) {
        // Goods trade Saturday until 06:50 (24600) and Monday from 07:00 (25200). On Tuesday and
        // Wednesday they pause from 06:50:01 to 06:59:59, and Thursday and Friday run all day.
        if (weekday == kSaturday)
            return sod <= 24600;
        if (weekday == kMonday)
            return sod >= 25200;
        if (weekday == kTuesday || weekday == kWednesday)
            return !(sod >= 24601 && sod <= 25199);
        return true;
    }
    // Abc and Dudo trade Saturday until 04:00 (14400), and Monday from 08:00 for Abc or 07:00 for
    // Dudo; Tuesday to Friday run all day.
    if (weekday == kSaturday)
        return sod <= 14400;
    if (weekday == kMonday)
        return sod >= (rule == FixedRule::Abc ? 28800 : 25200);
    return true;
}

// A same-day window trades Monday to Friday; an overnight one opens Monday evening to Friday
// evening and its tail runs into Saturday morning.
bool windowMatches(const TradeWindow& w, int weekday, int64_t sod)
{
    constexpr int kMonday = 0, kFriday = 4, kSaturday = 5;
    // -1 is the default of an unset end, so a window lacking one never matches.
    if (w.start < 0 || w.end < 0)
        return false;
    if (w.end > w.start)
        return weekday <= kFriday && w.start <= sod && sod <= w.end;
    // Take an overnight window 21:00-02:30 (start 75600, end 9000). On Monday only the evening
    // part counts, while Tuesday at 01:00 (sod 3600 <= 9000) matches through the Monday-night
    // part.
    if (weekday == kMonday)
        return sod >= w.start;
    if (weekday <= kFriday)
        return sod >= w.start || sod <= w.end;
    if (weekday == kSaturday)
        return sod <= w.end;
    return false;
}

const WindowList* windowListOf(const WindowTable& table, const Code& code)
{
    // SHF and INE are looked up only under a product key built from the first two characters of
    // the whole code. For example, "cu2409.SHF" gives "SHF.cu", with no fallback to the market or
    // the full code.
    if ((code.market == "SHF" || code.market == "INE") && code.text.size() >= 2) {
        std::string key;
        key.reserve(code.market.size() + 3);
        key.append(code.market).append(".").append(code.text.substr(0, 2));
        const auto it = table.find(key);
        return it == table.end() ? nullptr : &it->second;
    }
    // Other markets look up the market before the full code, so a market entry shadows an entry
    // for a single instrument.
    auto it = table.find(code.market);
    if (it == table.end())
        it = table.find(code.text);
    return it == table.end() ? nullptr : &it->second;
}

const DstRule* dstRuleOf(const DstTable& table, const Code& code)
{
    auto it = table.find(code.market);
    if (it == table.end())
        it = table.find(code.text);
    return it == table.end() ? nullptr : &it->second;
}

bool dstState(const DstRule* rule, int64_t t)
{
    // Without a rule for the code, the answer is never daylight-saving time.
    return rule && IsDst(t, *rule);
}

bool eligible(const TradeWindow& w, bool dst)
{
    return !w.tagged || w.dst == dst;
}

const TradeWindow* firstEligible(const WindowList& list, bool dst)
{
    for (const TradeWindow& w : list) {
        if (eligible(w, dst))
            return &w;
    }
    return nullptr;
}

// Shared by CheckTradeTime (every window) and CheckFirstWindow (the first that applies).
template <typename Tables>
bool checkAt(const Tables& tables, const Code& code, int64_t t, bool firstOnly)
{
    // Holidays are tested first, so they close even AlwaysOpen markets, and fixed rules then take
    // the place of any file windows. The template lets the private TradeTime::Tables type be
    // deduced rather than named.
    const Utc8Day day = onUtc8(t);
    if (tables.holidays->IsHolidayDay(code.text, code.market, day.dayNumber))
        return false;
    const FixedRule fixed = fixedRuleOf(code);
    if (fixed != FixedRule::None)
        return fixedAnswer(fixed, day.weekday, day.sod);
    const WindowList* list = windowListOf(*tables.windows, code);
    if (!list)
        return false;
    const DstRule* rule = dstRuleOf(*tables.dst, code);
    if (firstOnly) {
        // Only the first window eligible in the current DST state is tested, so a later window of
        // the list never opens the instrument here.
        const TradeWindow* w = firstEligible(*list, dstState(rule, t));
        return w && windowMatches(*w, day.weekday, day.sod);
    }
    std::optional<bool> dst; // only worked out when a tagged window asks for it
    for (const TradeWindow& w : *list) {
        if (w.tagged) {
            if (!dst)
                dst = dstState(rule, t);
            if (w.dst != *dst)
                continue;
        }
        if (windowMatches(w, day.weekday, day.sod))
            return true;
    }
    return false;
}

} // namespace

TradeTime& TradeTime::instance()
{
    // The function-local static is constructed once, on first call, even when several threads call
    // at the same time.
    static TradeTime calendar;
    return calendar;
}

TradeTime::TradeTime()
    : m_tables(std::make_shared<const Tables>())
{
}

TradeTime::~TradeTime() = default;

int64_t TradeTime::now()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::shared_ptr<const TradeTime::Tables> TradeTime::tables() const
{
    // Copying the pointer under the lock gives the caller its own reference, which keeps those
    // tables alive past a later publish.
    std::lock_guard lock(m_publishMutex);
    return m_tables;
}

void TradeTime::publish(std::shared_ptr<const Tables> next)
{
    std::lock_guard lock(m_publishMutex);
    m_tables.swap(next);
    // The old tables are released here or by the last query still holding them.
}

bool TradeTime::Init(const std::string& dir)
{
    // Loads are serialised so that two loads cannot copy the same old tables, where the later
    // publish would discard the earlier one's changes.
    std::lock_guard load(m_loadMutex);
    std::optional<WindowTable> windows = ReloadTradeTime(dir);
    std::optional<HolidayTable> holidays = HolidayTable::Load(dir);

    // Starting from a copy of the current tables keeps whatever this load could not read.
    auto next = std::make_shared<Tables>(*tables());
    if (windows) {
        next->windows = std::make_shared<const WindowTable>(std::move(*windows));
        // DST rules are rebuilt only together with the windows.
        next->dst = std::make_shared<const DstTable>(SetDstRules());
    }
    if (holidays)
        next->holidays = std::make_shared<const HolidayTable>(std::move(*holidays));
    publish(std::move(next));
    {
        std::lock_guard lock(m_publishMutex);
        m_lastLoad = LoadReport{windows.has_value(), holidays.has_value()};
    }
    return windows.has_value();
}

bool TradeTime::ReloadHoliday(const std::string& dir)
{
    std::lock_guard load(m_loadMutex);
    std::optional<HolidayTable> holidays = HolidayTable::Load(dir);
    if (!holidays)
        return false;
    auto next = std::make_shared<Tables>(*tables());
    next->holidays = std::make_shared<const HolidayTable>(std::move(*holidays));
    publish(std::move(next));
    return true;
}

TradeTime::LoadReport TradeTime::lastLoad() const
{
    std::lock_guard lock(m_publishMutex);
    return m_lastLoad;
}

bool TradeTime::CheckTradeTime(std::string_view code, int64_t t) const
{
    return checkAt(*tables(), splitCode(code), t, false);
}

bool TradeTime::CheckFirstWindow(std::string_view code, int64_t t) const
{
    return checkAt(*tables(), splitCode(code), t, true);
}

int64_t TradeTime::LastOpenTime(std::string_view codeText, int64_t t) const
{
    if (t == 0)
        t = now();
    // One snapshot serves both the walk and the lookups below, so a reload in between cannot mix
    // old and new tables.
    const auto current = tables();
    const Code code = splitCode(codeText);
    // Walk back an hour at a time to an instant inside the first applicable window.
    constexpr int kMaxSteps = 500;
    // The walk takes at most 500 steps, about 20.8 days back; if no instant is accepted, t stays
    // 500 hours earlier and the checks below decide from there.
    for (int step = 0; !checkAt(*current, code, t, true) && step < kMaxSteps; ++step)
        t -= 3600;

    const WindowList* list = windowListOf(*current->windows, code);
    if (!list)
        return 0;
    const TradeWindow* w = firstEligible(*list, dstState(dstRuleOf(*current->dst, code), t));
    if (!w || w->start < 0 || w->end < 0)
        return 0;
    const Utc8Day day = onUtc8(t);
    if (w->end > w->start)
        return (w->start <= day.sod && day.sod <= w->end) ? day.dayStart + w->start : 0;
    // When sod is at or before the end of an overnight window, the window opened the previous
    // evening. For 21:00-02:30 at 01:00 UTC+8, dayStart + 75600 - 86400 is 21:00 the day before.
    if (day.sod <= w->end)
        return day.dayStart + w->start - kSecondsPerDay;
    if (day.sod >= w->start)
        return day.dayStart + w->start;
    return 0;
}

int64_t TradeTime::OpenTimeFrom(std::string_view codeText, int64_t t) const
{
    if (t == 0)
        t = now();
    const auto current = tables();
    const Code code = splitCode(codeText);
    constexpr int kMaxSteps = 500;
    for (int step = 0; !checkAt(*current, code, t, false) && step < kMaxSteps; ++step)
        t += 3600;

    const WindowList* list = windowListOf(*current->windows, code);
    if (!list)
        return 0;
    const bool dst = dstState(dstRuleOf(*current->dst, code), t);
    const Utc8Day day = onUtc8(t);
    // The first eligible window in list order that contains sod decides, using the same overnight
    // rule as LastOpenTime.
    for (const TradeWindow& w : *list) {
        if (!eligible(w, dst) || w.start < 0 || w.end < 0)
            continue;
        if (w.end > w.start) {
            if (w.start <= day.sod && day.sod <= w.end)
                return day.dayStart + w.start;
        } else if (day.sod <= w.end) {
            return day.dayStart + w.start - kSecondsPerDay;
        } else if (day.sod >= w.start) {
            return day.dayStart + w.start;
        }
    }
    return 0;
}

WindowList TradeTime::WindowsOf(std::string_view key) const
{
    const auto current = tables();
    const auto it = current->windows->find(key);
    // Returns a copy, which stays valid after a later reload swaps the tables.
    return it == current->windows->end() ? WindowList{} : it->second;
}

} // namespace tessaly::native::tradetime
