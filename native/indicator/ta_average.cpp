// Moving averages and the two indicators built on them (MACD, Bollinger bands).

#include "native/indicator/ta_common.h"

#include <cmath>
#include <utility>
#include <vector>

namespace tessaly::native::ta {
namespace {

// SMA
//   lookback  period - 1
//   value     arithmetic mean of the last `period` inputs, kept as a running sum (add the
//             newest, then subtract the oldest) so long series cost O(1) per bar
//   alignment output 0 belongs to input startIdx (at least period - 1)
RetCode intSma(int32_t startIdx, int32_t endIdx, const double* in, int32_t period,
               int32_t* outBegIdx, int32_t* outNbElement, double* out)
{
    const int32_t lookbackTotal = period - 1;
    if (startIdx < lookbackTotal)
        startIdx = lookbackTotal;
    if (startIdx > endIdx) {
        zeroOutputs(outBegIdx, outNbElement);
        return kSuccess;
    }
    double periodTotal = 0.0;
    int32_t trailingIdx = startIdx - lookbackTotal;
    int32_t i = trailingIdx;
    if (period > 1) {
        while (i < startIdx)
            periodTotal += in[i++];
    }
    int32_t outIdx = 0;
    do {
        periodTotal += in[i++];
        const double sum = periodTotal;
        periodTotal -= in[trailingIdx++];
        out[outIdx++] = sum / period;
    } while (i <= endIdx);
    *outNbElement = outIdx;
    *outBegIdx = startIdx;
    return kSuccess;
}

// EMA with smoothing factor k
//   lookback  period - 1 (the unstable period is zero)
//   seed      the SMA of the `period` inputs that end at startIdx, not input 0
//   smoothing ema = (x - ema) * k + ema, k = 2 / (period + 1)
//   alignment output 0 (the seed itself) belongs to input startIdx
// Because the seed sits at startIdx, an EMA started later than its lookback (as MACD's fast
// line is) differs from one started at the lookback: that is the reference behaviour.
RetCode intEma(int32_t startIdx, int32_t endIdx, const double* in, int32_t period, double k,
               int32_t* outBegIdx, int32_t* outNbElement, double* out)
{
    const int32_t lookbackTotal = period - 1;
    if (startIdx < lookbackTotal)
        startIdx = lookbackTotal;
    if (startIdx > endIdx) {
        zeroOutputs(outBegIdx, outNbElement);
        return kSuccess;
    }
    *outBegIdx = startIdx;
    int32_t today = startIdx - lookbackTotal;
    double seed = 0.0;
    for (int32_t i = period; i-- > 0;)
        seed += in[today++];
    double prev = seed / period;
    while (today <= startIdx)
        prev = (in[today++] - prev) * k + prev;
    out[0] = prev;
    int32_t outIdx = 1;
    while (today <= endIdx) {
        prev = (in[today++] - prev) * k + prev;
        out[outIdx++] = prev;
    }
    *outNbElement = outIdx;
    return kSuccess;
}

double periodToK(int32_t period)
{
    return 2.0 / (static_cast<double>(period) + 1.0);
}

int32_t emaLookback(int32_t period)
{
    return period - 1;
}

// Population standard deviation over the window of each precomputed mean; a variance below
// 1e-8 counts as zero, which keeps flat inputs from showing rounding noise as bandwidth.
void stddevFromMean(const double* in, const double* mean, int32_t meanBegIdx,
                    int32_t meanCount, int32_t period, double* out)
{
    int32_t startSum = 1 + meanBegIdx - period;
    int32_t endSum = meanBegIdx;
    double total2 = 0.0;
    for (int32_t i = startSum; i < endSum; ++i)
        total2 += in[i] * in[i];
    for (int32_t o = 0; o < meanCount; ++o, ++startSum, ++endSum) {
        total2 += in[endSum] * in[endSum];
        double variance = total2 / period;
        total2 -= in[startSum] * in[startSum];
        variance -= mean[o] * mean[o];
        out[o] = variance < 0.00000001 ? 0.0 : std::sqrt(variance);
    }
}

} // namespace

int32_t maLookback(int32_t period, int32_t maType)
{
    if (!resolveInt(period, 30, 1, kMaxPeriod) || !resolveMaType(maType))
        return -1;
    if (period <= 1)
        return 0;
    return maType == kSma ? period - 1 : emaLookback(period);
}

// MA
//   period 1  a copy of the input, lookback 0, for either type
//   otherwise the SMA or EMA above; period defaults to 30, range 1 to 100000
RetCode ma(int32_t startIdx, int32_t endIdx, const double* in, int32_t period, int32_t maType,
           int32_t* outBegIdx, int32_t* outNbElement, double* out)
{
    if (RetCode rc = checkRange(startIdx, endIdx); rc != kSuccess)
        return rc;
    if (!in || !resolveInt(period, 30, 1, kMaxPeriod) || !resolveMaType(maType) || !out)
        return kBadParam;
    if (period == 1) {
        const int32_t count = endIdx - startIdx + 1;
        for (int32_t i = 0; i < count; ++i)
            out[i] = in[startIdx + i];
        *outNbElement = count;
        *outBegIdx = startIdx;
        return kSuccess;
    }
    if (maType == kSma)
        return intSma(startIdx, endIdx, in, period, outBegIdx, outNbElement, out);
    return intEma(startIdx, endIdx, in, period, periodToK(period), outBegIdx, outNbElement, out);
}

int32_t macdLookback(int32_t fastPeriod, int32_t slowPeriod, int32_t signalPeriod)
{
    if (!resolveInt(fastPeriod, 12, 2, kMaxPeriod) || !resolveInt(slowPeriod, 26, 2, kMaxPeriod)
        || !resolveInt(signalPeriod, 9, 1, kMaxPeriod))
        return -1;
    const int32_t slow = slowPeriod < fastPeriod ? fastPeriod : slowPeriod;
    return emaLookback(slow) + emaLookback(signalPeriod);
}

// MACD
//   periods   fast 12 (2..100000), slow 26 (2..100000), signal 9 (1..100000); a slow period
//             shorter than the fast one is swapped with it
//   lookback  (slow - 1) + (signal - 1)
//   lines     both EMAs start at startIdx - (signal - 1), so each is seeded by the SMA of its
//             own period ending there; MACD = fast - slow; signal = EMA(signal) of MACD seeded
//             by the SMA of its first `signal` values; histogram = MACD - signal
//   alignment output 0 belongs to input startIdx (at least the lookback)
RetCode macd(int32_t startIdx, int32_t endIdx, const double* in, int32_t fastPeriod,
             int32_t slowPeriod, int32_t signalPeriod, int32_t* outBegIdx, int32_t* outNbElement,
             double* outMacd, double* outSignal, double* outHist)
{
    if (RetCode rc = checkRange(startIdx, endIdx); rc != kSuccess)
        return rc;
    if (!in || !resolveInt(fastPeriod, 12, 2, kMaxPeriod)
        || !resolveInt(slowPeriod, 26, 2, kMaxPeriod)
        || !resolveInt(signalPeriod, 9, 1, kMaxPeriod) || !outMacd || !outSignal || !outHist)
        return kBadParam;
    if (slowPeriod < fastPeriod)
        std::swap(slowPeriod, fastPeriod);

    const int32_t lookbackSignal = emaLookback(signalPeriod);
    const int32_t lookbackTotal = lookbackSignal + emaLookback(slowPeriod);
    if (startIdx < lookbackTotal)
        startIdx = lookbackTotal;
    if (startIdx > endIdx) {
        zeroOutputs(outBegIdx, outNbElement);
        return kSuccess;
    }

    const int32_t bufferSize = (endIdx - startIdx) + 1 + lookbackSignal;
    std::vector<double> fast(bufferSize);
    std::vector<double> slow(bufferSize);
    const int32_t emaStart = startIdx - lookbackSignal;
    int32_t beg1 = 0, nb1 = 0, beg2 = 0, nb2 = 0;
    intEma(emaStart, endIdx, in, slowPeriod, periodToK(slowPeriod), &beg1, &nb1, slow.data());
    intEma(emaStart, endIdx, in, fastPeriod, periodToK(fastPeriod), &beg2, &nb2, fast.data());
    if (beg1 != emaStart || beg2 != emaStart || nb1 != nb2 || nb1 != bufferSize) {
        zeroOutputs(outBegIdx, outNbElement);
        return kInternalError;
    }
    for (int32_t i = 0; i < nb1; ++i)
        fast[i] -= slow[i];
    const int32_t count = endIdx - startIdx + 1;
    for (int32_t i = 0; i < count; ++i)
        outMacd[i] = fast[lookbackSignal + i];

    intEma(0, nb1 - 1, fast.data(), signalPeriod, periodToK(signalPeriod), &beg2, &nb2, outSignal);
    for (int32_t i = 0; i < nb2; ++i)
        outHist[i] = outMacd[i] - outSignal[i];
    *outBegIdx = startIdx;
    *outNbElement = nb2;
    return kSuccess;
}

int32_t bbandsLookback(int32_t period, double devUp, double devDown, int32_t maType)
{
    if (!resolveInt(period, 5, 2, kMaxPeriod) || !resolveReal(devUp, 2.0, -kMaxReal, kMaxReal)
        || !resolveReal(devDown, 2.0, -kMaxReal, kMaxReal) || !resolveMaType(maType))
        return -1;
    return maLookback(period, maType);
}

// BBANDS
//   period    5 by default, 2..100000; deviations 2.0 by default, within +-3e37
//   lookback  that of the middle average
//   bands     middle = MA(period); for the simple average the deviation is the population
//             standard deviation of the same window (see stddevFromMean);
//             upper = middle + devUp * sd, lower = middle - devDown * sd
//   alignment as the middle average
RetCode bbands(int32_t startIdx, int32_t endIdx, const double* in, int32_t period, double devUp,
               double devDown, int32_t maType, int32_t* outBegIdx, int32_t* outNbElement,
               double* outUpper, double* outMiddle, double* outLower)
{
    if (RetCode rc = checkRange(startIdx, endIdx); rc != kSuccess)
        return rc;
    if (!in || !resolveInt(period, 5, 2, kMaxPeriod)
        || !resolveReal(devUp, 2.0, -kMaxReal, kMaxReal)
        || !resolveReal(devDown, 2.0, -kMaxReal, kMaxReal) || !resolveMaType(maType)
        || !outUpper || !outMiddle || !outLower)
        return kBadParam;

    RetCode rc = ma(startIdx, endIdx, in, period, maType, outBegIdx, outNbElement, outMiddle);
    if (rc != kSuccess || *outNbElement == 0) {
        *outNbElement = 0;
        return rc;
    }
    const int32_t count = *outNbElement;
    std::vector<double> sd(count);
    if (maType == kSma) {
        stddevFromMean(in, outMiddle, *outBegIdx, count, period, sd.data());
    } else {
        // Deviation around the window's own simple mean, as for the simple average.
        std::vector<double> mean(count);
        int32_t beg = 0, nb = 0;
        intSma(*outBegIdx, endIdx, in, period, &beg, &nb, mean.data());
        stddevFromMean(in, mean.data(), beg, nb, period, sd.data());
    }
    for (int32_t i = 0; i < count; ++i) {
        const double mid = outMiddle[i];
        outUpper[i] = mid + sd[i] * devUp;
        outLower[i] = mid - sd[i] * devDown;
    }
    return kSuccess;
}

} // namespace tessaly::native::ta
