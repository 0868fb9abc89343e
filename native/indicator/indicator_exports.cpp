// The exported C shims: allocate the record and its series on the C heap, run the kernel over
// input indexes 0..n-1, and never let an exception cross the C boundary.

#include "native/indicator/indicator_exports.h"

#include "native/indicator/ta_kernels.h"

#include <cstdlib>
#include <new>

namespace ta = tessaly::native::ta;

namespace {

// Room for n doubles; for n <= 0 one element, so the pointer stays valid for free() and a
// negative size never reaches the allocator.
double* allocSeries(int32_t n)
{
    // malloc leaves the doubles uninitialised, so a caller should read only positions 0 to iLen -
    // 1.
    const std::size_t elements = n > 0 ? static_cast<std::size_t>(n) : 1u;
    return static_cast<double*>(std::malloc(elements * sizeof(double)));
}

// A zeroed record, or nullptr when even the record cannot be allocated; a series that cannot
// be allocated leaves iRet at the allocation error and the kernel is not run.
template <typename Record, typename... Series>
Record* makeRecord(int32_t n, Series... members)
{
    // calloc zeroes every field, so iRet starts at 0 (success) and iBegin and iLen start at 0 (no
    // output) before any series is allocated.
    auto* record = static_cast<Record*>(std::calloc(1, sizeof(Record)));
    if (!record)
        return nullptr;
    bool ok = true;
    ((record->*members = allocSeries(n), ok = ok && record->*members), ...);
    // The record is still returned so the caller can read the error and free whatever series did
    // get allocated.
    if (!ok)
        record->iRet = ta::kAllocErr;
    return record;
}

// The last input index; for n <= 0 it is -1, which the kernels refuse, without computing
// n - 1 where that would overflow.
int32_t lastIndex(int32_t n)
{
    // For example, n = 10 gives 9, and n = 0 gives -1.
    return n > 0 ? n - 1 : -1;
}

// Runs the kernel only on a record that exists and whose series were all allocated, so a null
// series pointer never reaches a kernel.
template <typename Record, typename Kernel>
Record* run(Record* record, Kernel&& kernel)
{
    if (!record || record->iRet != ta::kSuccess)
        return record;
    try {
        // The kernel writes iBegin and iLen through the pointers captured in the lambda, and
        // returns the code stored here.
        record->iRet = kernel();
    } catch (const std::bad_alloc&) {
        record->iRet = ta::kAllocErr;
    } catch (...) {
        record->iRet = ta::kInternalError;
    }
    // On any failure no output is reported, so a caller that checks only iLen reads nothing from
    // the series.
    if (record->iRet != ta::kSuccess) {
        record->iBegin = 0;
        record->iLen = 0;
    }
    return record;
}

// A one-series record for the single-output kernels.
SeriesData* series(int32_t n)
{
    return makeRecord<SeriesData>(n, &SeriesData::out);
}

// The stochastic behind computeKDJ and its three aliases: both smoothings exponential.
StochData* slowStochastic(const double* high, const double* low, const double* close, int32_t n,
                          int32_t fastK, int32_t slowK, int32_t slowD)
{
    StochData* r = makeRecord<StochData>(n, &StochData::outSlowK, &StochData::outSlowD);
    // r is captured by reference, but run returns before calling the lambda when r is null, so r
    // is never dereferenced when null.
    return run(r, [&] {
        // Start index 0 lets the kernel raise the start to its own lookback; iBegin then tells
        // which input bar output 0 belongs to.
        return ta::stoch(0, lastIndex(n), high, low, close, fastK, slowK, ta::kEma, slowD, ta::kEma,
                         &r->iBegin, &r->iLen, r->outSlowK, r->outSlowD);
    });
}

int32_t slowStochasticLookback(int32_t fastK, int32_t slowK, int32_t slowD)
{
    // Passes the same EMA smoothing types as slowStochastic, so this lookback matches the iBegin
    // of that computation.
    return ta::stochLookback(fastK, slowK, ta::kEma, slowD, ta::kEma);
}

} // namespace

extern "C" {

SeriesData* computeMA(const double* in, int32_t n, int32_t period)
{
    SeriesData* r = series(n);
    // Simple average; with n = 10 and period 3, ma raises the start to 2, so iBegin is 2, iLen is
    // 8, and out[0] is the mean of inputs 0 to 2.
    return run(r, [&] { return ta::ma(0, lastIndex(n), in, period, ta::kSma, &r->iBegin, &r->iLen, r->out); });
}

SeriesData* computeEMA(const double* in, int32_t n, int32_t period)
{
    SeriesData* r = series(n);
    // Exponential average seeded by the simple mean of the first period inputs; with n = 10 and
    // period 3, out[0] is that mean, at iBegin 2.
    return run(r, [&] { return ta::ma(0, lastIndex(n), in, period, ta::kEma, &r->iBegin, &r->iLen, r->out); });
}

MACDData* computeMACD(const double* in, int32_t n, int32_t fastPeriod, int32_t slowPeriod,
                      int32_t signalPeriod)
{
    MACDData* r = makeRecord<MACDData>(n, &MACDData::outMACD, &MACDData::outSignal,
                                              &MACDData::outHist);
    return run(r, [&] {
        // With the defaults 12, 26 and 9 the lookback is 25 + 8 = 33, so n = 100 gives iBegin 33
        // and iLen 67.
        return ta::macd(0, lastIndex(n), in, fastPeriod, slowPeriod, signalPeriod, &r->iBegin, &r->iLen,
                        r->outMACD, r->outSignal, r->outHist);
    });
}

BOLLData* computeBOLL(const double* close, int32_t n, int32_t period, int32_t devUp,
                      int32_t devDown)
{
    BOLLData* r = makeRecord<BOLLData>(n, &BOLLData::outUpper, &BOLLData::outMiddle,
                                              &BOLLData::outLower);
    return run(r, [&] {
        // The deviation multipliers arrive as integers and are widened to double, so whole
        // multiples only can be passed here; the middle band is always a simple average.
        return ta::bbands(0, lastIndex(n), close, period, static_cast<double>(devUp),
                          static_cast<double>(devDown), ta::kSma, &r->iBegin, &r->iLen,
                          r->outUpper, r->outMiddle, r->outLower);
    });
}

StochData* computeKDJ(const double* high, const double* low, const double* close, int32_t n,
                      int32_t fastKPeriod, int32_t slowKPeriod, int32_t slowDPeriod)
{
    // computeKDJ and the three functions after it all call slowStochastic with the same arguments,
    // so they return identical results for identical input.
    return slowStochastic(high, low, close, n, fastKPeriod, slowKPeriod, slowDPeriod);
}

StochData* computeDMA(const double* high, const double* low, const double* close, int32_t n,
                      int32_t fastKPeriod, int32_t slowKPeriod, int32_t slowDPeriod)
{
    return slowStochastic(high, low, close, n, fastKPeriod, slowKPeriod, slowDPeriod);
}

StochData* computeDMI(const double* high, const double* low, const double* close, int32_t n,
                      int32_t fastKPeriod, int32_t slowKPeriod, int32_t slowDPeriod)
{
    return slowStochastic(high, low, close, n, fastKPeriod, slowKPeriod, slowDPeriod);
}

StochData* computeASI(const double* high, const double* low, const double* close, int32_t n,
                      int32_t fastKPeriod, int32_t slowKPeriod, int32_t slowDPeriod)
{
    return slowStochastic(high, low, close, n, fastKPeriod, slowKPeriod, slowDPeriod);
}

SeriesData* computeOBV(const double* close, const double* volume, int32_t n)
{
    SeriesData* r = series(n);
    // OBV takes no period; obvLookback gives the leading bars it leaves without output.
    return run(r, [&] { return ta::obv(0, lastIndex(n), close, volume, &r->iBegin, &r->iLen, r->out); });
}

SeriesData* computeCCI(const double* high, const double* low, const double* close, int32_t n,
                       int32_t period)
{
    SeriesData* r = series(n);
    return run(r, [&] {
        return ta::cci(0, lastIndex(n), high, low, close, period, &r->iBegin, &r->iLen, r->out);
    });
}

SeriesData* computeRSI(const double* in, int32_t n, int32_t period)
{
    SeriesData* r = series(n);
    return run(r, [&] { return ta::rsi(0, lastIndex(n), in, period, &r->iBegin, &r->iLen, r->out); });
}

SeriesData* computeROC(const double* in, int32_t n, int32_t period)
{
    SeriesData* r = series(n);
    return run(r, [&] { return ta::roc(0, lastIndex(n), in, period, &r->iBegin, &r->iLen, r->out); });
}

SeriesData* computeSAR(const double* high, const double* low, int32_t n, double acceleration,
                       double maximum)
{
    SeriesData* r = series(n);
    return run(r, [&] {
        // SAR reads only high and low; its two parameters are doubles, passed through unchanged.
        return ta::sar(0, lastIndex(n), high, low, acceleration, maximum, &r->iBegin, &r->iLen, r->out);
    });
}

SeriesData* computeATR(const double* high, const double* low, const double* close, int32_t n,
                       int32_t period)
{
    SeriesData* r = series(n);
    return run(r, [&] {
        return ta::atr(0, lastIndex(n), high, low, close, period, &r->iBegin, &r->iLen, r->out);
    });
}

// Each of the four stochastic lookbacks uses the same helper, so they match the compute function
// of the same name.
int32_t computeKDJ_Lookback(int32_t fastKPeriod, int32_t slowKPeriod, int32_t slowDPeriod)
{
    return slowStochasticLookback(fastKPeriod, slowKPeriod, slowDPeriod);
}

int32_t computeDMA_Lookback(int32_t fastKPeriod, int32_t slowKPeriod, int32_t slowDPeriod)
{
    return slowStochasticLookback(fastKPeriod, slowKPeriod, slowDPeriod);
}

int32_t computeDMI_Lookback(int32_t fastKPeriod, int32_t slowKPeriod, int32_t slowDPeriod)
{
    return slowStochasticLookback(fastKPeriod, slowKPeriod, slowDPeriod);
}

int32_t computeASI_Lookback(int32_t fastKPeriod, int32_t slowKPeriod, int32_t slowDPeriod)
{
    return slowStochasticLookback(fastKPeriod, slowKPeriod, slowDPeriod);
}

int32_t computeOBV_Lookback(void)
{
    return ta::obvLookback();
}

// When the result L is at least 0, it is the number of leading bars without output, so a run over
// n bars can yield at most n - L values.
int32_t computeCCI_Lookback(int32_t period)
{
    return ta::cciLookback(period);
}

int32_t computeRSI_Lookback(int32_t period)
{
    return ta::rsiLookback(period);
}

int32_t computeROC_Lookback(int32_t period)
{
    return ta::rocLookback(period);
}

int32_t computeSAR_Lookback(double acceleration, double maximum)
{
    return ta::sarLookback(acceleration, maximum);
}

int32_t computeATR_Lookback(int32_t period)
{
    return ta::atrLookback(period);
}

} // extern "C"
