#pragma once
// The indicator kernels behind the exports, with the interface conventions of the classic
// technical-analysis library: compute over input indexes startIdx..endIdx, write the index of
// the first computed bar to *outBegIdx and the number of outputs to *outNbElement, and leave
// both untouched when the call is refused. The caller owns every array; outputs need room for
// endIdx - startIdx + 1 values. No state, so any thread may call at any time.

#include <cstdint>

namespace tessaly::native::ta {

enum RetCode : int32_t {
    kSuccess = 0,
    kBadParam = 2,
    kAllocErr = 3,
    kOutOfRangeStartIndex = 12,
    kOutOfRangeEndIndex = 13,
    kInternalError = 5000,
};

// Sentinels that select a parameter's default.
inline constexpr int32_t kIntegerDefault = INT32_MIN;
inline constexpr double kRealDefault = -4e37;

enum MaType : int32_t { kSma = 0, kEma = 1 };

// Lookbacks: -1 when a parameter is out of range.
int32_t maLookback(int32_t period, int32_t maType);
int32_t macdLookback(int32_t fastPeriod, int32_t slowPeriod, int32_t signalPeriod);
int32_t bbandsLookback(int32_t period, double devUp, double devDown, int32_t maType);
int32_t stochLookback(int32_t fastKPeriod, int32_t slowKPeriod, int32_t slowKMaType,
                      int32_t slowDPeriod, int32_t slowDMaType);
int32_t obvLookback();
int32_t cciLookback(int32_t period);
int32_t rsiLookback(int32_t period);
int32_t rocLookback(int32_t period);
int32_t sarLookback(double acceleration, double maximum);
int32_t atrLookback(int32_t period);

// Averages (ta_average.cpp).
RetCode ma(int32_t startIdx, int32_t endIdx, const double* in, int32_t period, int32_t maType,
           int32_t* outBegIdx, int32_t* outNbElement, double* out);
RetCode macd(int32_t startIdx, int32_t endIdx, const double* in, int32_t fastPeriod,
             int32_t slowPeriod, int32_t signalPeriod, int32_t* outBegIdx, int32_t* outNbElement,
             double* outMacd, double* outSignal, double* outHist);
RetCode bbands(int32_t startIdx, int32_t endIdx, const double* in, int32_t period, double devUp,
               double devDown, int32_t maType, int32_t* outBegIdx, int32_t* outNbElement,
               double* outUpper, double* outMiddle, double* outLower);

// Oscillators (ta_oscillator.cpp).
RetCode stoch(int32_t startIdx, int32_t endIdx, const double* high, const double* low,
              const double* close, int32_t fastKPeriod, int32_t slowKPeriod, int32_t slowKMaType,
              int32_t slowDPeriod, int32_t slowDMaType, int32_t* outBegIdx, int32_t* outNbElement,
              double* outSlowK, double* outSlowD);
RetCode cci(int32_t startIdx, int32_t endIdx, const double* high, const double* low,
            const double* close, int32_t period, int32_t* outBegIdx, int32_t* outNbElement,
            double* out);
RetCode rsi(int32_t startIdx, int32_t endIdx, const double* in, int32_t period,
            int32_t* outBegIdx, int32_t* outNbElement, double* out);
RetCode roc(int32_t startIdx, int32_t endIdx, const double* in, int32_t period,
            int32_t* outBegIdx, int32_t* outNbElement, double* out);

// Volume, range and trend (ta_range.cpp).
RetCode obv(int32_t startIdx, int32_t endIdx, const double* in, const double* volume,
            int32_t* outBegIdx, int32_t* outNbElement, double* out);
RetCode atr(int32_t startIdx, int32_t endIdx, const double* high, const double* low,
            const double* close, int32_t period, int32_t* outBegIdx, int32_t* outNbElement,
            double* out);
RetCode sar(int32_t startIdx, int32_t endIdx, const double* high, const double* low,
            double acceleration, double maximum, int32_t* outBegIdx, int32_t* outNbElement,
            double* out);

} // namespace tessaly::native::ta
