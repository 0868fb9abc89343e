// Indicator kernels over a million bars (time per bar), and trading-time queries.

#include "native/indicator/indicator_exports.h"
#include "native/indicator/ta_kernels.h"
#include "native/tradetime/tradetime_exports.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// One million bars per call; ns_per_bar divides by this.
constexpr int32_t kBars = 1000000;

struct Bars {
    std::vector<double> open, high, low, close, volume;
    // A seeded mt19937 gives the same series on every run. Close is a random walk from 100 with
    // normal steps of deviation 0.5, high and low lie up to 1 above and below it, and volume lies
    // between 1000 and 1500.
    Bars()
    {
        std::mt19937 gen(42);
        std::normal_distribution<double> step(0.0, 0.5);
        std::uniform_real_distribution<double> spread(0.0, 1.0);
        double price = 100;
        for (int32_t i = 0; i < kBars; ++i) {
            price += step(gen);
            close.push_back(price);
            high.push_back(price + spread(gen));
            low.push_back(price - spread(gen));
            volume.push_back(1000 + 500 * spread(gen));
        }
    }
};

const Bars& bars()
{
    // Built on the first call, before any timed loop, and shared read-only by the kernel
    // benchmarks.
    static const Bars b;
    return b;
}

// Only declared. Each of the four record types has a specialization that std::frees every output
// array and then the record, so a record type without one fails to link.
template <typename Record>
void freeRecord(Record* r);
template <>
void freeRecord(SeriesData* r) { std::free(r->out); std::free(r); }
template <>
void freeRecord(StochData* r) { std::free(r->outSlowK); std::free(r->outSlowD); std::free(r); }
template <>
void freeRecord(MACDData* r) { std::free(r->outMACD); std::free(r->outSignal); std::free(r->outHist); std::free(r); }
template <>
void freeRecord(BOLLData* r) { std::free(r->outUpper); std::free(r->outMiddle); std::free(r->outLower); std::free(r); }

// Each iteration calls an export that returns a freshly allocated record, keeps iLen observed and
// frees the record, so allocation and release are timed along with the arithmetic. ns_per_bar
// inverts a rate of iterations × 1e6 / 1e9: one iteration in 5 ms gives 0.005 s × 1e9 / 1e6 = 5 ns
// per bar.
#define KERNEL_BENCH(name, expr)                                                   \
    void name(benchmark::State& state)                                             \
    {                                                                              \
        const Bars& b = bars();                                                    \
        for (auto _ : state) {                                                     \
            auto* r = (expr);                                                      \
            benchmark::DoNotOptimize(r->iLen);                                     \
            freeRecord(r);                                                         \
        }                                                                          \
        state.SetItemsProcessed(state.iterations() * kBars);                       \
        state.counters["ns_per_bar"] = benchmark::Counter(                          \
            double(state.iterations()) * kBars / 1e9,                              \
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);            \
    }                                                                              \
    BENCHMARK(name)->Unit(benchmark::kMillisecond);

// freeRecord is chosen by each expression's return type, so every export here must return one of
// the four record types.
KERNEL_BENCH(BM_MA20, computeMA(b.close.data(), kBars, 20))
KERNEL_BENCH(BM_EMA20, computeEMA(b.close.data(), kBars, 20))
KERNEL_BENCH(BM_MACD, computeMACD(b.close.data(), kBars, 12, 26, 9))
KERNEL_BENCH(BM_BOLL20, computeBOLL(b.close.data(), kBars, 20, 2, 2))
KERNEL_BENCH(BM_KDJ, computeKDJ(b.high.data(), b.low.data(), b.close.data(), kBars, 9, 3, 3))
KERNEL_BENCH(BM_DMA, computeDMA(b.high.data(), b.low.data(), b.close.data(), kBars, 9, 3, 3))
KERNEL_BENCH(BM_DMI, computeDMI(b.high.data(), b.low.data(), b.close.data(), kBars, 9, 3, 3))
KERNEL_BENCH(BM_ASI, computeASI(b.high.data(), b.low.data(), b.close.data(), kBars, 9, 3, 3))
KERNEL_BENCH(BM_OBV, computeOBV(b.close.data(), b.volume.data(), kBars))
KERNEL_BENCH(BM_CCI14, computeCCI(b.high.data(), b.low.data(), b.close.data(), kBars, 14))
KERNEL_BENCH(BM_RSI14, computeRSI(b.close.data(), kBars, 14))
KERNEL_BENCH(BM_ROC10, computeROC(b.close.data(), kBars, 10))
KERNEL_BENCH(BM_SAR, computeSAR(b.high.data(), b.low.data(), kBars, 0.02, 0.2))
KERNEL_BENCH(BM_ATR14, computeATR(b.high.data(), b.low.data(), b.close.data(), kBars, 14))

// The same kernels into outputs allocated once: the arithmetic without the C-heap hand-over,
// whose first-touch page faults dominate the multi-series records above on some machines.
#define COMPUTE_BENCH(name, call)                                                  \
    void name(benchmark::State& state)                                             \
    {                                                                              \
        namespace ta = tessaly::native::ta;                                        \
        const Bars& b = bars();                                                    \
        std::vector<double> o1(kBars), o2(kBars), o3(kBars);                       \
        int32_t beg = 0, nb = 0;                                                   \
        for (auto _ : state) {                                                     \
            benchmark::DoNotOptimize(call);                                        \
            benchmark::ClobberMemory();                                            \
        }                                                                          \
        state.counters["ns_per_bar"] = benchmark::Counter(                          \
            double(state.iterations()) * kBars / 1e9,                              \
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);            \
    }                                                                              \
    BENCHMARK(name)->Unit(benchmark::kMillisecond);

COMPUTE_BENCH(BM_MACD_compute, ta::macd(0, kBars - 1, b.close.data(), 12, 26, 9, &beg, &nb, o1.data(), o2.data(), o3.data()))
COMPUTE_BENCH(BM_BOLL20_compute, ta::bbands(0, kBars - 1, b.close.data(), 20, 2.0, 2.0, ta::kSma, &beg, &nb, o1.data(), o2.data(), o3.data()))
COMPUTE_BENCH(BM_KDJ_compute, ta::stoch(0, kBars - 1, b.high.data(), b.low.data(), b.close.data(), 9, 3, ta::kEma, 3, ta::kEma, &beg, &nb, o1.data(), o2.data()))

// A calendar loaded from a file the size of a real one: a few hundred keys.
void loadCalendar()
{
    // The static initializer writes, loads and deletes the calendar once per process; later calls
    // only check its result.
    static bool loaded = [] {
        const auto dir = std::filesystem::temp_directory_path() / "bench_native_calc_tt";
        std::filesystem::create_directories(dir);
        std::ofstream csv(dir / "tradetime.csv");
        csv << "code,market,times,type\n";
        // 300 generic rows, c0 to c299 on markets M0 to M299, all with the same four sessions and
        // type 1, give the file a realistic size.
        for (int i = 0; i < 300; ++i)
            csv << "c" << i << ",M" << i << ",21:00-02:30|09:00-10:15|10:30-11:30|13:30-15:00,1\n";
        // Then one product row for au on SHF with type 2, and one row with an empty code for NYM
        // whose sessions carry DST and STD prefixes.
        csv << "au,SHF,21:00-02:30|09:00-10:15|10:30-11:30|13:30-15:00,2\n";
        csv << ",NYM,DST:06:00-DST:05:00|STD:07:00-STD:05:59,1\n";
        csv.close();
        std::ofstream(dir / "holiday.conf") << "[Holiday]\ncount=1\ntyps1=SHF,INE\ndays1=20240101,20240212\n";
        // initTradeTime signals success with 1; the directory is removed whether or not it
        // succeeded.
        const bool ok = initTradeTime(dir.string().c_str()) == 1;
        std::filesystem::remove_all(dir);
        return ok;
    }();
    // A failed load is only reported; the query benchmarks still run.
    if (!loaded)
        std::fprintf(stderr, "calendar did not load\n");
}

void BM_IsTradeTime(benchmark::State& state, const char* code)
{
    loadCalendar();
    uint64_t t = 1704672000; // 2024-01-08 08:00 +08:00, a Monday
    // Each query moves the time 61 s on, so a long run walks through minutes and sessions. Summing
    // the results keeps the calls from being discarded.
    uint32_t sum = 0;
    for (auto _ : state) {
        sum += isTradeTime(code, t);
        t += 61;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK_CAPTURE(BM_IsTradeTime, product, "au2406.SHF");
BENCHMARK_CAPTURE(BM_IsTradeTime, market, "c150.M150");
BENCHMARK_CAPTURE(BM_IsTradeTime, dst_market, "CL.NYM");
BENCHMARK_CAPTURE(BM_IsTradeTime, fixed_rule, "XAG.RCT");

void BM_GetLastOpenTime(benchmark::State& state)
{
    loadCalendar();
    // Same 61-second walk as BM_IsTradeTime, through getLastOpenTime with the product code.
    uint32_t t = 1704672000;
    uint32_t sum = 0;
    for (auto _ : state) {
        sum += getLastOpenTime("au2406.SHF", t);
        t += 61;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_GetLastOpenTime);

} // namespace

BENCHMARK_MAIN();
