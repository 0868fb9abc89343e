// Oscillators: slow stochastic, CCI, RSI, ROC.

#include "native/indicator/ta_common.h"

#include <cmath>
#include <vector>

namespace tessaly::native::ta {

int32_t stochLookback(int32_t fastKPeriod, int32_t slowKPeriod, int32_t slowKMaType,
                      int32_t slowDPeriod, int32_t slowDMaType)
{
    if (!resolveInt(fastKPeriod, 5, 1, kMaxPeriod) || !resolveInt(slowKPeriod, 3, 1, kMaxPeriod)
        || !resolveMaType(slowKMaType) || !resolveInt(slowDPeriod, 3, 1, kMaxPeriod)
        || !resolveMaType(slowDMaType))
        return -1;
    return (fastKPeriod - 1) + maLookback(slowKPeriod, slowKMaType)
        + maLookback(slowDPeriod, slowDMaType);
}

// STOCH (slow stochastic)
//   periods   fast %K 5 (1..100000), slow %K 3 (1..100000), slow %D 3 (1..100000)
//   lookback  (fastK - 1) + MA lookback(slowK) + MA lookback(slowD)
//   fast %K   100 * (close - lowest low) / (highest high - lowest low) over the last fastK
//             bars, computed as (close - low) / ((high - low) / 100); 0 when the range is 0
//   smoothing slow %K = MA(slowK) of fast %K, slow %D = MA(slowD) of slow %K, each MA
//             seeded and aligned as in ma()
//   alignment output 0 of both lines belongs to input startIdx (at least the lookback)
RetCode stoch(int32_t startIdx, int32_t endIdx, const double* high, const double* low,
              const double* close, int32_t fastKPeriod, int32_t slowKPeriod, int32_t slowKMaType,
              int32_t slowDPeriod, int32_t slowDMaType, int32_t* outBegIdx, int32_t* outNbElement,
              double* outSlowK, double* outSlowD)
{
    if (RetCode rc = checkRange(startIdx, endIdx); rc != kSuccess)
        return rc;
    if (!high || !low || !close || !resolveInt(fastKPeriod, 5, 1, kMaxPeriod)
        || !resolveInt(slowKPeriod, 3, 1, kMaxPeriod) || !resolveMaType(slowKMaType)
        || !resolveInt(slowDPeriod, 3, 1, kMaxPeriod) || !resolveMaType(slowDMaType)
        || !outSlowK || !outSlowD)
        return kBadParam;

    const int32_t lookbackK = fastKPeriod - 1;
    const int32_t lookbackDSlow = maLookback(slowDPeriod, slowDMaType);
    const int32_t lookbackTotal = lookbackK + lookbackDSlow + maLookback(slowKPeriod, slowKMaType);
    if (startIdx < lookbackTotal)
        startIdx = lookbackTotal;
    if (startIdx > endIdx) {
        zeroOutputs(outBegIdx, outNbElement);
        return kSuccess;
    }

    int32_t trailingIdx = startIdx - lookbackTotal;
    int32_t today = trailingIdx + lookbackK;
    int32_t lowestIdx = -1, highestIdx = -1;
    double diff = 0.0, highest = 0.0, lowest = 0.0;
    std::vector<double> fastK(endIdx - today + 1);
    int32_t outIdx = 0;
    // The extremes are carried from bar to bar and rescanned only when they leave the window.
    while (today <= endIdx) {
        double tmp = low[today];
        if (lowestIdx < trailingIdx) {
            lowestIdx = trailingIdx;
            lowest = low[lowestIdx];
            for (int32_t i = lowestIdx + 1; i <= today; ++i) {
                if (low[i] < lowest) {
                    lowestIdx = i;
                    lowest = low[i];
                }
            }
            diff = (highest - lowest) / 100.0;
        } else if (tmp <= lowest) {
            lowestIdx = today;
            lowest = tmp;
            diff = (highest - lowest) / 100.0;
        }
        tmp = high[today];
        if (highestIdx < trailingIdx) {
            highestIdx = trailingIdx;
            highest = high[highestIdx];
            for (int32_t i = highestIdx + 1; i <= today; ++i) {
                if (high[i] > highest) {
                    highestIdx = i;
                    highest = high[i];
                }
            }
            diff = (highest - lowest) / 100.0;
        } else if (tmp >= highest) {
            highestIdx = today;
            highest = tmp;
            diff = (highest - lowest) / 100.0;
        }
        fastK[outIdx++] = diff != 0.0 ? (close[today] - lowest) / diff : 0.0;
        ++trailingIdx;
        ++today;
    }

    std::vector<double> slowK(outIdx);
    RetCode rc = ma(0, outIdx - 1, fastK.data(), slowKPeriod, slowKMaType, outBegIdx,
                    outNbElement, slowK.data());
    if (rc != kSuccess || *outNbElement == 0) {
        zeroOutputs(outBegIdx, outNbElement);
        return rc;
    }
    rc = ma(0, *outNbElement - 1, slowK.data(), slowDPeriod, slowDMaType, outBegIdx, outNbElement,
            outSlowD);
    for (int32_t i = 0; i < *outNbElement; ++i)
        outSlowK[i] = slowK[lookbackDSlow + i];
    if (rc != kSuccess) {
        zeroOutputs(outBegIdx, outNbElement);
        return rc;
    }
    *outBegIdx = startIdx;
    return kSuccess;
}

int32_t cciLookback(int32_t period)
{
    if (!resolveInt(period, 14, 2, kMaxPeriod))
        return -1;
    return period - 1;
}

// CCI
//   period    14 by default, 2..100000
//   lookback  period - 1
//   value     typical price tp = (high + low + close) / 3; with m the mean of the last
//             `period` tp and d their mean absolute deviation from m,
//             CCI = (tp - m) / (0.015 * d), 0 when either tp - m or d is 0. The window is a
//             ring, summed in ring order, which fixes the rounding.
//   alignment output 0 belongs to input startIdx (at least period - 1)
RetCode cci(int32_t startIdx, int32_t endIdx, const double* high, const double* low,
            const double* close, int32_t period, int32_t* outBegIdx, int32_t* outNbElement,
            double* out)
{
    if (RetCode rc = checkRange(startIdx, endIdx); rc != kSuccess)
        return rc;
    if (!high || !low || !close || !resolveInt(period, 14, 2, kMaxPeriod) || !out)
        return kBadParam;
    const int32_t lookbackTotal = period - 1;
    if (startIdx < lookbackTotal)
        startIdx = lookbackTotal;
    if (startIdx > endIdx) {
        zeroOutputs(outBegIdx, outNbElement);
        return kSuccess;
    }

    std::vector<double> ring(period);
    int32_t ringIdx = 0;
    auto next = [&] { ringIdx = ringIdx + 1 == period ? 0 : ringIdx + 1; };
    int32_t i = startIdx - lookbackTotal;
    while (i < startIdx) {
        ring[ringIdx] = (high[i] + low[i] + close[i]) / 3;
        ++i;
        next();
    }
    int32_t outIdx = 0;
    do {
        const double last = (high[i] + low[i] + close[i]) / 3;
        ring[ringIdx] = last;
        double average = 0.0;
        for (int32_t j = 0; j < period; ++j)
            average += ring[j];
        average /= period;
        double absDev = 0.0;
        for (int32_t j = 0; j < period; ++j)
            absDev += std::fabs(ring[j] - average);
        const double delta = last - average;
        out[outIdx++] = (delta != 0.0 && absDev != 0.0) ? delta / (0.015 * (absDev / period)) : 0.0;
        next();
        ++i;
    } while (i <= endIdx);
    *outBegIdx = startIdx;
    *outNbElement = outIdx;
    return kSuccess;
}

int32_t rsiLookback(int32_t period)
{
    if (!resolveInt(period, 14, 2, kMaxPeriod))
        return -1;
    return period;
}

// RSI (Wilder)
//   period    14 by default, 2..100000
//   lookback  period (the unstable period is zero)
//   seed      average gain and loss = plain means of the first `period` changes
//             (inputs 1..period against their predecessors)
//   smoothing avg = (avg * (period - 1) + change) / period for every later change
//   value     100 * gain / (gain + loss); 0 when gain + loss is within 1e-8 of zero
//   alignment output 0 belongs to input startIdx (at least period)
RetCode rsi(int32_t startIdx, int32_t endIdx, const double* in, int32_t period,
            int32_t* outBegIdx, int32_t* outNbElement, double* out)
{
    if (RetCode rc = checkRange(startIdx, endIdx); rc != kSuccess)
        return rc;
    if (!in || !resolveInt(period, 14, 2, kMaxPeriod) || !out)
        return kBadParam;
    zeroOutputs(outBegIdx, outNbElement);
    const int32_t lookbackTotal = period;
    if (startIdx < lookbackTotal)
        startIdx = lookbackTotal;
    if (startIdx > endIdx)
        return kSuccess;

    auto isZero = [](double v) { return -0.00000001 < v && v < 0.00000001; };
    int32_t today = startIdx - lookbackTotal;
    double prevValue = in[today];
    double prevGain = 0.0, prevLoss = 0.0;
    ++today;
    for (int32_t i = period; i > 0; --i) {
        const double value = in[today++];
        const double change = value - prevValue;
        prevValue = value;
        if (change < 0)
            prevLoss -= change;
        else
            prevGain += change;
    }
    prevLoss /= period;
    prevGain /= period;

    // Wilder's smoothing of one more change into the running averages.
    auto smooth = [&](double value) {
        const double change = value - prevValue;
        prevValue = value;
        prevLoss *= (period - 1);
        prevGain *= (period - 1);
        if (change < 0)
            prevLoss -= change;
        else
            prevGain += change;
        prevLoss /= period;
        prevGain /= period;
    };
    auto value = [&] {
        const double total = prevGain + prevLoss;
        return !isZero(total) ? 100.0 * (prevGain / total) : 0.0;
    };

    int32_t outIdx = 0;
    if (today > startIdx) {
        out[outIdx++] = value();
    } else {
        while (today < startIdx)
            smooth(in[today++]);
    }
    while (today <= endIdx) {
        smooth(in[today++]);
        out[outIdx++] = value();
    }
    *outBegIdx = startIdx;
    *outNbElement = outIdx;
    return kSuccess;
}

int32_t rocLookback(int32_t period)
{
    if (!resolveInt(period, 10, 1, kMaxPeriod))
        return -1;
    return period;
}

// ROC
//   period    10 by default, 1..100000
//   lookback  period
//   value     ((x[i] / x[i - period]) - 1) * 100; 0 when x[i - period] is 0
//   alignment output 0 belongs to input startIdx (at least period)
RetCode roc(int32_t startIdx, int32_t endIdx, const double* in, int32_t period,
            int32_t* outBegIdx, int32_t* outNbElement, double* out)
{
    if (RetCode rc = checkRange(startIdx, endIdx); rc != kSuccess)
        return rc;
    if (!in || !resolveInt(period, 10, 1, kMaxPeriod) || !out)
        return kBadParam;
    if (startIdx < period)
        startIdx = period;
    if (startIdx > endIdx) {
        zeroOutputs(outBegIdx, outNbElement);
        return kSuccess;
    }
    int32_t outIdx = 0;
    int32_t trailingIdx = startIdx - period;
    for (int32_t i = startIdx; i <= endIdx; ++i) {
        const double base = in[trailingIdx++];
        out[outIdx++] = base != 0.0 ? ((in[i] / base) - 1.0) * 100.0 : 0.0;
    }
    *outBegIdx = startIdx;
    *outNbElement = outIdx;
    return kSuccess;
}

} // namespace tessaly::native::ta
