// Volume, range and trend kernels: OBV, true range, ATR, parabolic SAR.

#include "native/indicator/ta_common.h"

#include <cmath>
#include <vector>

namespace tessaly::native::ta {
namespace {

// True range: max(high - low, |prevClose - high|, |prevClose - low|); lookback 1.
void trueRange(int32_t startIdx, int32_t endIdx, const double* high, const double* low,
               const double* close, int32_t* outBegIdx, int32_t* outNbElement, double* out)
{
    if (startIdx < 1)
        startIdx = 1;
    if (startIdx > endIdx) {
        zeroOutputs(outBegIdx, outNbElement);
        return;
    }
    int32_t outIdx = 0;
    for (int32_t today = startIdx; today <= endIdx; ++today) {
        const double prevClose = close[today - 1];
        double greatest = high[today] - low[today];
        const double up = std::fabs(prevClose - high[today]);
        if (up > greatest)
            greatest = up;
        const double down = std::fabs(prevClose - low[today]);
        if (down > greatest)
            greatest = down;
        out[outIdx++] = greatest;
    }
    *outNbElement = outIdx;
    *outBegIdx = startIdx;
}

} // namespace

int32_t obvLookback()
{
    return 0;
}

// OBV
//   lookback  0
//   value     starts at volume[startIdx]; adds the bar's volume when the close rose, subtracts
//             it when the close fell, keeps it when unchanged
//   alignment output 0 belongs to input startIdx
RetCode obv(int32_t startIdx, int32_t endIdx, const double* in, const double* volume,
            int32_t* outBegIdx, int32_t* outNbElement, double* out)
{
    if (RetCode rc = checkRange(startIdx, endIdx); rc != kSuccess)
        return rc;
    if (!in || !volume || !out)
        return kBadParam;
    double prevObv = volume[startIdx];
    double prevReal = in[startIdx];
    int32_t outIdx = 0;
    for (int32_t i = startIdx; i <= endIdx; ++i) {
        const double value = in[i];
        if (value > prevReal)
            prevObv += volume[i];
        else if (value < prevReal)
            prevObv -= volume[i];
        out[outIdx++] = prevObv;
        prevReal = value;
    }
    *outBegIdx = startIdx;
    *outNbElement = outIdx;
    return kSuccess;
}

int32_t atrLookback(int32_t period)
{
    if (!resolveInt(period, 14, 1, kMaxPeriod))
        return -1;
    return period;
}

// ATR (Wilder)
//   period    14 by default, 1..100000
//   lookback  period (the unstable period is zero); period 1 is the plain true range
//   seed      the mean of the first `period` true ranges (bars 1..period)
//   smoothing atr = (atr * (period - 1) + tr) / period
//   alignment output 0 belongs to input startIdx (at least period)
RetCode atr(int32_t startIdx, int32_t endIdx, const double* high, const double* low,
            const double* close, int32_t period, int32_t* outBegIdx, int32_t* outNbElement,
            double* out)
{
    if (RetCode rc = checkRange(startIdx, endIdx); rc != kSuccess)
        return rc;
    if (!high || !low || !close || !resolveInt(period, 14, 1, kMaxPeriod) || !out)
        return kBadParam;
    zeroOutputs(outBegIdx, outNbElement);
    const int32_t lookbackTotal = period;
    if (startIdx < lookbackTotal)
        startIdx = lookbackTotal;
    if (startIdx > endIdx)
        return kSuccess;
    if (period <= 1) {
        trueRange(startIdx, endIdx, high, low, close, outBegIdx, outNbElement, out);
        return kSuccess;
    }

    std::vector<double> tr(lookbackTotal + (endIdx - startIdx) + 1);
    int32_t trBeg = 0, trCount = 0;
    trueRange(startIdx - lookbackTotal + 1, endIdx, high, low, close, &trBeg, &trCount, tr.data());
    // The seed is a simple average, summed the way the running average does it.
    double seed = 0.0;
    for (int32_t i = 0; i < period - 1; ++i)
        seed += tr[i];
    seed += tr[period - 1];
    double prevAtr = seed / period;

    int32_t today = period;
    out[0] = prevAtr;
    int32_t outIdx = 1;
    for (int32_t remaining = endIdx - startIdx; remaining > 0; --remaining) {
        prevAtr *= period - 1;
        prevAtr += tr[today++];
        prevAtr /= period;
        out[outIdx++] = prevAtr;
    }
    *outBegIdx = startIdx;
    *outNbElement = outIdx;
    return kSuccess;
}

int32_t sarLookback(double acceleration, double maximum)
{
    if (!resolveReal(acceleration, 0.02, 0.0, kMaxReal) || !resolveReal(maximum, 0.2, 0.0, kMaxReal))
        return -1;
    return 1;
}

// SAR (parabolic stop and reverse)
//   parameters acceleration 0.02 and maximum 0.2 by default (-4e37 selects them), each
//             0..3e37; an acceleration above the maximum is lowered to it, and so is the step
//   lookback  1
//   start     long unless bar 1 has a positive minus directional movement
//             (low[0] - low[1] > 0 and greater than high[1] - high[0]); the first SAR is the
//             previous bar's low when long, its high when short; the extreme point is bar 1's
//             high (long) or low (short)
//   step      sar += af * (ep - sar), kept outside the last two bars' range; a new extreme adds
//             the acceleration to af up to the maximum; a bar through the SAR reverses: the SAR
//             becomes the extreme point (clamped to the two bars) and af restarts
//   alignment output 0 belongs to input startIdx (at least 1)
RetCode sar(int32_t startIdx, int32_t endIdx, const double* high, const double* low,
            double acceleration, double maximum, int32_t* outBegIdx, int32_t* outNbElement,
            double* out)
{
    if (RetCode rc = checkRange(startIdx, endIdx); rc != kSuccess)
        return rc;
    if (!high || !low || !resolveReal(acceleration, 0.02, 0.0, kMaxReal)
        || !resolveReal(maximum, 0.2, 0.0, kMaxReal) || !out)
        return kBadParam;
    if (startIdx < 1)
        startIdx = 1;
    if (startIdx > endIdx) {
        zeroOutputs(outBegIdx, outNbElement);
        return kSuccess;
    }

    double af = acceleration;
    if (af > maximum)
        af = acceleration = maximum;

    const double plusDm = high[startIdx] - high[startIdx - 1];
    const double minusDm = low[startIdx - 1] - low[startIdx];
    bool isLong = !(minusDm > 0 && plusDm < minusDm);

    *outBegIdx = startIdx;
    int32_t outIdx = 0;
    int32_t todayIdx = startIdx;
    double ep = isLong ? high[todayIdx] : low[todayIdx];
    double sarValue = isLong ? low[todayIdx - 1] : high[todayIdx - 1];
    double newLow = low[todayIdx];
    double newHigh = high[todayIdx];

    while (todayIdx <= endIdx) {
        const double prevLow = newLow;
        const double prevHigh = newHigh;
        newLow = low[todayIdx];
        newHigh = high[todayIdx];
        ++todayIdx;
        if (isLong) {
            if (newLow <= sarValue) {
                isLong = false;
                sarValue = ep;
                if (sarValue < prevHigh)
                    sarValue = prevHigh;
                if (sarValue < newHigh)
                    sarValue = newHigh;
                out[outIdx++] = sarValue;
                af = acceleration;
                ep = newLow;
                sarValue = sarValue + af * (ep - sarValue);
                if (sarValue < prevHigh)
                    sarValue = prevHigh;
                if (sarValue < newHigh)
                    sarValue = newHigh;
            } else {
                out[outIdx++] = sarValue;
                if (newHigh > ep) {
                    ep = newHigh;
                    af += acceleration;
                    if (af > maximum)
                        af = maximum;
                }
                sarValue = sarValue + af * (ep - sarValue);
                if (sarValue > prevLow)
                    sarValue = prevLow;
                if (sarValue > newLow)
                    sarValue = newLow;
            }
        } else {
            if (newHigh >= sarValue) {
                isLong = true;
                sarValue = ep;
                if (sarValue > prevLow)
                    sarValue = prevLow;
                if (sarValue > newLow)
                    sarValue = newLow;
                out[outIdx++] = sarValue;
                af = acceleration;
                ep = newHigh;
                sarValue = sarValue + af * (ep - sarValue);
                if (sarValue > prevLow)
                    sarValue = prevLow;
                if (sarValue > newLow)
                    sarValue = newLow;
            } else {
                out[outIdx++] = sarValue;
                if (newLow < ep) {
                    ep = newLow;
                    af += acceleration;
                    if (af > maximum)
                        af = maximum;
                }
                sarValue = sarValue + af * (ep - sarValue);
                if (sarValue < prevHigh)
                    sarValue = prevHigh;
                if (sarValue < newHigh)
                    sarValue = newHigh;
            }
        }
    }
    *outNbElement = outIdx;
    return kSuccess;
}

} // namespace tessaly::native::ta
