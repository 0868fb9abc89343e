#pragma once
// The dev server's market: a fixed catalogue of instruments and a deterministic price path
// for each. A price is a pure function of (seed, instrument, instant), layered noise whose
// scales double as a random walk's would, so history files, first bars and live quotes agree
// with each other and the same seed always gives the same market. Owned by main, read by
// the gateway sessions and the HTTP service on the one event-loop thread.

#include <QtCore/QString>

#include <cstdint>
#include <string>
#include <vector>

namespace devserver {

// Kinds of added quote information, by their wire index.
enum class AddedInfo : uint8_t { None = 0, ShSz = 1, BankMetal = 2, Futures = 3 };

struct Instrument
{
    std::string code;
    std::string market;
    std::string name;     // UTF-8
    std::string type;     // "FUTURES", "OPTION", "METAL", "STOCK", "FOREX"
    std::string currency;
    int decimals = 2;
    bool tradable = true;
    AddedInfo addedInfo = AddedInfo::None;
    double basePrice = 1.0;
    double dailyVolatility = 0.01; // of the log price over one day
    std::vector<int> subClasses;   // indexes into its sub-category's sub-class names
    std::string realContract;      // for a main-contract code: the key it stands for

    std::string key() const { return code + "." + market; }
};

struct Bar
{
    int64_t time = 0;   // seconds
    int64_t high = 0;   // prices x 1e6
    int64_t open = 0;
    int64_t low = 0;
    int64_t close = 0;
    int64_t volume = 0;
};

// Everything a full quote and its added information need, prices x 1e6.
struct QuoteSnapshot
{
    int64_t last = 0, bid = 0, ask = 0, volume = 0, high = 0, open = 0, low = 0, prevClose = 0;
    int64_t preSettle = 0, limitUp = 0, limitDown = 0, average = 0, openInterest = 0;
    int64_t turnover = 0;
    uint32_t quoteTime = 0;
    int64_t bidPrice[10] = {}, bidVolume[10] = {}, askPrice[10] = {}, askVolume[10] = {};
};

class Market
{
public:
    // `epochMs` pins the market clock: 0 follows the real clock, another value starts the
    // clock at that instant when the market is made and lets it run from there.
    Market(uint64_t seed, int64_t epochMs);

    const std::vector<Instrument> &instruments() const { return m_instruments; }
    const Instrument *find(const std::string &key) const;

    int64_t nowMs() const;
    // Price x 1e6 at an instant, rounded to the instrument's decimals.
    int64_t priceAt(const Instrument &inst, int64_t ms) const;

    // Bar periods served: 1 minute .. year (wire indexes 1 to 9).
    static bool isServedPeriod(int period);
    static int64_t barStart(int period, int64_t seconds);
    static int64_t nextBarStart(int period, int64_t start);
    // Number of the bar holding an instant, counted from the first bar of 1970, and back.
    static int64_t barOrdinal(int period, int64_t seconds);
    static int64_t barStartOfOrdinal(int period, int64_t ordinal);

    // One bar; for the bar that holds `untilMs` the bar is cut there (the forming bar).
    Bar bar(const Instrument &inst, int period, int64_t start, int64_t untilMs) const;
    // The `count` bars that end with the one holding `untilMs`, oldest first.
    std::vector<Bar> barsEndingAt(const Instrument &inst, int period, int64_t untilMs,
                                  int count) const;

    QuoteSnapshot snapshot(const Instrument &inst, int64_t ms) const;

private:
    double logOffset(const Instrument &inst, double seconds) const;
    uint64_t instrumentSeed(const Instrument &inst) const;

    uint64_t m_seed;
    int64_t m_epochMs;
    int64_t m_startedMs;
    std::vector<Instrument> m_instruments;
};

} // namespace devserver
