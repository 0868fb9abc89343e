/*
 * Builds a deterministic market for the dev server. Each price is the instrument's base price
 * times the exponential of smooth noise summed over thirteen time scales, seeded from the market
 * seed and the instrument key, so the same seed and instant always give the same price. Static bar
 * arithmetic maps instants to bar starts, next starts and ordinals for minute-to-year periods.
 * Day-based periods are cut at midnight UTC+8, and calendar periods are worked out through QDate.
 * bar() samples priceAt across a span, barsEndingAt walks bar starts backwards, and snapshot()
 * derives a full quote with depth and daily fields from the same price path.
 */
#include "devserver/market.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>

namespace devserver {
namespace {

constexpr int64_t kDay = 86400;
// Days are cut at midnight UTC+8, so instants are shifted by kUtc8 before being divided by kDay.
constexpr int64_t kUtc8 = 8 * 3600;
constexpr int kOctaves = 13; // 1 s to 4^12 s (about half a year)

// Scrambles all 64 bits of x so that neighbouring inputs, such as consecutive knots or octave
// indexes, give unrelated outputs; the same x always gives the same result.
uint64_t splitmix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Gives a value in [-1, 1) that is fixed for each (seed, knot) pair. The top 53 bits of the hash,
// divided by 2^53 and doubled, span [0, 2), and subtracting 1 shifts that range to [-1, 1).
double unitNoise(uint64_t seed, int64_t knot)
{
    const uint64_t h = splitmix(seed ^ static_cast<uint64_t>(knot) * 0xD6E8FEB86659FD93ull);
    return static_cast<double>(h >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

// Value noise: random values at integer knots, joined by a smoothstep curve so the result is
// continuous and flat at each knot. Example: x = 2.25 gives f = 0.25 and s = 0.15625, so the
// result lies 15.6% of the way from knot 2's value to knot 3's.
double smoothNoise(uint64_t seed, double x)
{
    const double k = std::floor(x);
    const double f = x - k;
    const double s = f * f * (3.0 - 2.0 * f);
    const auto knot = static_cast<int64_t>(k);
    const double a = unitNoise(seed, knot);
    return a + (unitNoise(seed, knot + 1) - a) * s;
}

// Gives 10 to the n; n of 0 or less gives 1. Callers clamp n to 0..6 first.
int64_t pow10(int n)
{
    int64_t v = 1;
    while (n-- > 0)
        v *= 10;
    return v;
}

// Counts days from the UTC+8 midnight that starts 1970-01-01, rounding toward minus infinity so
// earlier instants get negative days. Example: seconds = -36000 shifts to -7200, giving day -1,
// not 0.
int64_t dayIndex(int64_t seconds)
{
    const int64_t shifted = seconds + kUtc8;
    return shifted >= 0 ? shifted / kDay : -((-shifted + kDay - 1) / kDay);
}

// Inverse of dayIndex at day boundaries: the Unix second at which the UTC+8 day begins.
int64_t secondsOfDay(int64_t day) { return day * kDay - kUtc8; }

// Converts between day numbers and calendar dates, counting from 1970-01-01, the same origin
// dayIndex uses.
QDate dateOfDay(int64_t day) { return QDate(1970, 1, 1).addDays(day); }
int64_t dayOfDate(const QDate &d) { return QDate(1970, 1, 1).daysTo(d); }

// Periods 1 to 4 have a fixed length; a result of 0 sends callers to the date-based handling of
// periods 5 to 9.
int64_t fixedPeriodSeconds(int period)
{
    switch (period) {
    case 1: return 60;
    case 2: return 300;
    case 3: return 1800;
    case 4: return 3600;
    default: return 0;
    }
}

Instrument make(std::string code, std::string market, std::string name, std::string type,
                std::string currency, int decimals, AddedInfo info, double base, double vol,
                std::vector<int> sub = {}, std::string real = {})
{
    Instrument i;
    i.code = std::move(code);
    i.market = std::move(market);
    i.name = std::move(name);
    i.type = std::move(type);
    i.currency = std::move(currency);
    i.decimals = decimals;
    i.addedInfo = info;
    i.basePrice = base;
    i.dailyVolatility = vol;
    i.subClasses = std::move(sub);
    i.realContract = std::move(real);
    return i;
}

} // namespace

// Only the seed varies the prices. Each main-contract entry has the same base price and volatility
// as the contract named in its last argument, and instrumentSeed hashes that contract's key, so
// the two trace an identical path.
Market::Market(uint64_t seed, int64_t epochMs)
    : m_seed(seed), m_epochMs(epochMs), m_startedMs(QDateTime::currentMSecsSinceEpoch())
{
    using AI = AddedInfo;
    m_instruments = {
        make("au2406", "SHF", "沪金2406", "FUTURES", "CNY", 2, AI::Futures, 560.0, 0.012, {1}),
        make("au888", "SHF", "沪金主力", "FUTURES", "CNY", 2, AI::Futures, 560.0, 0.012, {0, 1},
             "au2406.SHF"),
        make("rb2410", "SHF", "螺纹钢2410", "FUTURES", "CNY", 0, AI::Futures, 3650.0, 0.015, {2}),
        make("rb888", "SHF", "螺纹钢主力", "FUTURES", "CNY", 0, AI::Futures, 3650.0, 0.015, {0, 2},
             "rb2410.SHF"),
        make("au2406C560", "SHF", "沪金2406购560", "OPTION", "CNY", 2, AI::Futures, 14.5, 0.05),
        make("EURUSD", "NY$", "欧元美元", "FOREX", "USD", 5, AI::None, 1.085, 0.005),
        make("USDJPY", "NY$", "美元日元", "FOREX", "JPY", 3, AI::None, 151.2, 0.006),
        make("Ag(T+D)", "ICBCM", "白银延期", "METAL", "CNY", 0, AI::BankMetal, 7600.0, 0.015),
        make("Au(T+D)", "ICBCM", "黄金延期", "METAL", "CNY", 2, AI::BankMetal, 558.0, 0.01),
        make("600519", "SH", "贵州茅台", "STOCK", "CNY", 2, AI::ShSz, 1650.0, 0.018),
        make("601398", "SH", "工商银行", "STOCK", "CNY", 2, AI::ShSz, 5.8, 0.012),
    };
}

// Searches linearly by the code.market key and returns nullptr when nothing matches. The catalogue
// is written only in the constructor, so returned pointers live as long as the Market.
const Instrument *Market::find(const std::string &key) const
{
    for (const Instrument &i : m_instruments)
        if (i.key() == key)
            return &i;
    return nullptr;
}

// With a pinned epoch, the clock reads m_epochMs at the moment the Market was built (m_startedMs)
// and advances with real time from there.
int64_t Market::nowMs() const
{
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    return m_epochMs == 0 ? now : m_epochMs + (now - m_startedMs);
}

// Hashes the key byte by byte (xor, then multiply), then mixes in the scrambled market seed, so
// each instrument and each seed get their own noise stream.
uint64_t Market::instrumentSeed(const Instrument &inst) const
{
    // A main contract moves with the contract it stands for.
    const std::string key = inst.realContract.empty() ? inst.key() : inst.realContract;
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : key)
        h = (h ^ c) * 0x100000001B3ull;
    return splitmix(h ^ splitmix(m_seed));
}

// Sums octaves whose time scales grow fourfold. Each amplitude is vol × sqrt(scale / one day) ×
// 0.8, growing like a random walk's spread. Example: the 4^8 = 65536 s octave gets vol × 0.871 ×
// 0.8 ≈ 0.70 × vol.
double Market::logOffset(const Instrument &inst, double seconds) const
{
    const uint64_t base = instrumentSeed(inst);
    double sum = 0.0;
    double scale = 1.0;
    for (int o = 0; o < kOctaves; ++o, scale *= 4.0) {
        const double amp = inst.dailyVolatility * std::sqrt(scale / kDay) * 0.8;
        // Each octave gets its own seed (base plus the octave index), so the layers do not echo
        // one another.
        sum += amp * smoothNoise(splitmix(base + static_cast<uint64_t>(o)), seconds / scale);
    }
    return sum;
}

int64_t Market::priceAt(const Instrument &inst, int64_t ms) const
{
    // Rounds to the instrument's decimals, then scales to millionths. Example with decimals 2:
    // 560.1234 × 100 rounds to 56012, and × 10^4 gives 560120000. The result is at least one price
    // unit, so a price never reaches zero.
    const double price = inst.basePrice * std::exp(logOffset(inst, static_cast<double>(ms) / 1000.0));
    const int dec = std::clamp(inst.decimals, 0, 6);
    const int64_t units = std::max<int64_t>(1, std::llround(price * static_cast<double>(pow10(dec))));
    return units * pow10(6 - dec);
}

bool Market::isServedPeriod(int period) { return period >= 1 && period <= 9; }

// Fixed periods floor toward minus infinity (period 1 at -30 s gives -60). Day-to-year periods
// start at UTC+8 midnight of their first day. An unserved period returns the instant unchanged.
int64_t Market::barStart(int period, int64_t seconds)
{
    if (const int64_t p = fixedPeriodSeconds(period)) {
        const int64_t q = seconds >= 0 ? seconds / p : -((-seconds + p - 1) / p);
        return q * p;
    }
    const int64_t day = dayIndex(seconds);
    switch (period) {
    case 5:
        return secondsOfDay(day);
    // Example: day 0 gives (0 + 3) % 7 = 3, so its week starts on day -3. The extra + 7 and % 7
    // keep the offset in 0..6 for negative days, so day -1 gives 2.
    case 6:
        return secondsOfDay(day - ((day + 3) % 7 + 7) % 7); // Monday; 1970-01-01 was a Thursday
    case 7: {
        const QDate d = dateOfDay(day);
        return secondsOfDay(dayOfDate(QDate(d.year(), d.month(), 1)));
    }
    case 8: {
        const QDate d = dateOfDay(day);
        // Finds the quarter's first month: month 8 gives (7 / 3) * 3 + 1 = 7.
        return secondsOfDay(dayOfDate(QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1)));
    }
    case 9:
        return secondsOfDay(dayOfDate(QDate(dateOfDay(day).year(), 1, 1)));
    default:
        return seconds;
    }
}

// Expects a start returned by barStart. Calendar periods add whole months or years to its date, so
// month bars differ in length. Unserved periods advance one minute.
int64_t Market::nextBarStart(int period, int64_t start)
{
    if (const int64_t p = fixedPeriodSeconds(period))
        return start + p;
    const QDate d = dateOfDay(dayIndex(start));
    switch (period) {
    case 5: return start + kDay;
    case 6: return start + 7 * kDay;
    case 7: return secondsOfDay(dayOfDate(d.addMonths(1)));
    case 8: return secondsOfDay(dayOfDate(d.addMonths(3)));
    case 9: return secondsOfDay(dayOfDate(d.addYears(1)));
    default: return start + 60;
    }
}

// Fixed periods count bars from the Unix epoch; calendar periods count from the period holding
// 1970-01-01 UTC+8. Weekly example: a start on day -3 gives ordinal 0, and day 4 gives 1.
int64_t Market::barOrdinal(int period, int64_t seconds)
{
    const int64_t start = barStart(period, seconds);
    if (const int64_t p = fixedPeriodSeconds(period))
        return start / p;
    const int64_t day = dayIndex(start);
    const QDate d = dateOfDay(day);
    switch (period) {
    case 5: return day;
    case 6: return (day + 3) / 7; // weeks since the Monday before 1970-01-01
    case 7: return (d.year() - 1970) * 12 + d.month() - 1;
    case 8: return (d.year() - 1970) * 4 + (d.month() - 1) / 3;
    case 9: return d.year() - 1970;
    default: return start;
    }
}

// Inverse of barOrdinal: weekly ordinal n starts on day 7n - 3, a Monday; month, quarter and year
// ordinals are added to 1970-01-01.
int64_t Market::barStartOfOrdinal(int period, int64_t ordinal)
{
    if (const int64_t p = fixedPeriodSeconds(period))
        return ordinal * p;
    const QDate origin(1970, 1, 1);
    switch (period) {
    case 5: return secondsOfDay(ordinal);
    case 6: return secondsOfDay(ordinal * 7 - 3);
    case 7: return secondsOfDay(dayOfDate(origin.addMonths(static_cast<int>(ordinal))));
    case 8: return secondsOfDay(dayOfDate(origin.addMonths(static_cast<int>(ordinal * 3))));
    case 9: return secondsOfDay(dayOfDate(origin.addYears(static_cast<int>(ordinal))));
    default: return ordinal;
    }
}

Bar Market::bar(const Instrument &inst, int period, int64_t start, int64_t untilMs) const
{
    const int64_t from = start * 1000;
    // The bar ends at the next bar start or at untilMs, whichever comes first. to never precedes
    // from, so a bar that starts after untilMs collapses to a single instant.
    const int64_t to = std::max(from, std::min(nextBarStart(period, start) * 1000, untilMs));
    Bar b;
    b.time = start;
    b.open = priceAt(inst, from);
    b.close = priceAt(inst, to);
    b.high = std::max(b.open, b.close);
    b.low = std::min(b.open, b.close);
    constexpr int kSamples = 16;
    // High and low come only from open, close and fifteen evenly spaced interior samples.
    for (int s = 1; s < kSamples; ++s) {
        const int64_t p = priceAt(inst, from + (to - from) * s / kSamples);
        b.high = std::max(b.high, p);
        b.low = std::min(b.low, p);
    }
    const uint64_t h = splitmix(instrumentSeed(inst) ^ static_cast<uint64_t>(start) ^
                                (static_cast<uint64_t>(period) << 56));
    // Volume is 20 to 199 per minute, fixed for each instrument, period and start, times the
    // minutes covered (at least one), so a forming bar's volume grows as it runs.
    const int64_t minutes = std::max<int64_t>(1, (to - from) / 60000);
    b.volume = static_cast<int64_t>(20 + h % 180) * minutes;
    return b;
}

// Walks backwards from the bar holding untilMs: barStart(start - 1) finds the preceding bar even
// when calendar bars differ in length. Bars are collected newest first, then reversed. An unserved
// period or a non-positive count gives an empty vector.
std::vector<Bar> Market::barsEndingAt(const Instrument &inst, int period, int64_t untilMs,
                                      int count) const
{
    std::vector<Bar> bars;
    if (!isServedPeriod(period) || count <= 0)
        return bars;
    bars.reserve(static_cast<size_t>(count));
    int64_t start = barStart(period, untilMs / 1000);
    for (int i = 0; i < count; ++i) {
        bars.push_back(bar(inst, period, start, untilMs));
        start = barStart(period, start - 1);
    }
    std::reverse(bars.begin(), bars.end());
    return bars;
}

QuoteSnapshot Market::snapshot(const Instrument &inst, int64_t ms) const
{
    QuoteSnapshot q;
    const int64_t unit = pow10(6 - std::clamp(inst.decimals, 0, 6));
    const int64_t dayStart = barStart(5, ms / 1000);
    const Bar day = bar(inst, 5, dayStart, ms);
    q.last = priceAt(inst, ms);
    // Bid and ask sit one price unit (10^(6 - decimals) millionths) either side of last.
    q.bid = q.last - unit;
    q.ask = q.last + unit;
    q.open = day.open;
    q.high = std::max(day.high, q.last);
    q.low = std::min(day.low, q.last);
    q.volume = day.volume;
    // These are read 6 and 7 hours before the UTC+8 day start, so they stay fixed for the whole
    // day.
    q.prevClose = priceAt(inst, (dayStart - 6 * 3600) * 1000);
    q.preSettle = priceAt(inst, (dayStart - 7 * 3600) * 1000);
    // Limits are 7% either side of the pre-settle, floored to a whole unit by dividing and then
    // multiplying.
    q.limitUp = q.preSettle * 107 / 100 / unit * unit;
    q.limitDown = q.preSettle * 93 / 100 / unit * unit;
    q.average = (q.open + q.high + q.low + q.last) / 4 / unit * unit;
    // Open interest depends only on instrument and day. The depth volumes below also mix in ms /
    // 500, so they change every half second.
    const uint64_t h = splitmix(instrumentSeed(inst) ^ static_cast<uint64_t>(dayStart));
    q.openInterest = static_cast<int64_t>(50000 + h % 150000);
    q.turnover = static_cast<int64_t>(static_cast<double>(q.volume) * static_cast<double>(q.last) / 1e6);
    q.quoteTime = static_cast<uint32_t>(ms / 1000);
    for (int i = 0; i < 10; ++i) {
        const uint64_t v = splitmix(h ^ static_cast<uint64_t>(ms / 500) ^ static_cast<uint64_t>(i + 1));
        q.bidPrice[i] = q.last - (i + 1) * unit;
        q.askPrice[i] = q.last + (i + 1) * unit;
        q.bidVolume[i] = static_cast<int64_t>(1 + v % 300);
        q.askVolume[i] = static_cast<int64_t>(1 + (v >> 20) % 300);
    }
    return q;
}

} // namespace devserver
