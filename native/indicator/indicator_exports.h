#pragma once
// Indicator kernels exported by name. Each compute function runs over a whole input array
// (bar order, oldest first) and returns a record on the C heap: the caller frees every series
// array and then the record with free(). Return codes follow the usual technical-analysis
// library convention: 0 success, 2 bad parameter, 3 allocation failure, 12 start index out of
// range, 13 end index out of range (n <= 0). An int32 parameter equal to INT32_MIN selects the
// kernel's default. The _Lookback functions return the number of leading bars without output,
// or -1 for parameters outside the kernel's range.

#include <stdint.h>

#include "native/native_export.h"

#ifdef __cplusplus
extern "C" {
#endif

// One series: moving averages, OBV, CCI, RSI, ROC, SAR, ATR.
typedef struct SeriesData {
    int32_t iRet;   // return code
    int32_t iBegin; // input index of the bar that output 0 belongs to
    int32_t iLen;   // valid outputs, at positions 0 to iLen - 1
    double* out;    // room for n doubles
} SeriesData;

// Slow stochastic: KDJ and its aliases DMA, DMI, ASI.
typedef struct StochData {
    int32_t iRet;
    int32_t iBegin;
    int32_t iLen;
    double* outSlowK;
    double* outSlowD;
} StochData;

typedef struct MACDData {
    int32_t iRet;
    int32_t iBegin;
    int32_t iLen;
    double* outMACD;
    double* outSignal;
    double* outHist;
} MACDData;

typedef struct BOLLData {
    int32_t iRet;
    int32_t iBegin;
    int32_t iLen;
    double* outUpper;
    double* outMiddle;
    double* outLower;
} BOLLData;

TESSALY_NATIVE_API SeriesData* computeMA(const double* in, int32_t n, int32_t period);
TESSALY_NATIVE_API SeriesData* computeEMA(const double* in, int32_t n, int32_t period);
TESSALY_NATIVE_API MACDData* computeMACD(const double* in, int32_t n, int32_t fastPeriod,
                                         int32_t slowPeriod, int32_t signalPeriod);
TESSALY_NATIVE_API BOLLData* computeBOLL(const double* close, int32_t n, int32_t period,
                                         int32_t devUp, int32_t devDown);
TESSALY_NATIVE_API StochData* computeKDJ(const double* high, const double* low, const double* close,
                                         int32_t n, int32_t fastKPeriod, int32_t slowKPeriod,
                                         int32_t slowDPeriod);
TESSALY_NATIVE_API StochData* computeDMA(const double* high, const double* low, const double* close,
                                         int32_t n, int32_t fastKPeriod, int32_t slowKPeriod,
                                         int32_t slowDPeriod);
TESSALY_NATIVE_API StochData* computeDMI(const double* high, const double* low, const double* close,
                                         int32_t n, int32_t fastKPeriod, int32_t slowKPeriod,
                                         int32_t slowDPeriod);
TESSALY_NATIVE_API StochData* computeASI(const double* high, const double* low, const double* close,
                                         int32_t n, int32_t fastKPeriod, int32_t slowKPeriod,
                                         int32_t slowDPeriod);
TESSALY_NATIVE_API SeriesData* computeOBV(const double* close, const double* volume, int32_t n);
TESSALY_NATIVE_API SeriesData* computeCCI(const double* high, const double* low, const double* close,
                                          int32_t n, int32_t period);
TESSALY_NATIVE_API SeriesData* computeRSI(const double* in, int32_t n, int32_t period);
TESSALY_NATIVE_API SeriesData* computeROC(const double* in, int32_t n, int32_t period);
TESSALY_NATIVE_API SeriesData* computeSAR(const double* high, const double* low, int32_t n,
                                          double acceleration, double maximum);
TESSALY_NATIVE_API SeriesData* computeATR(const double* high, const double* low, const double* close,
                                          int32_t n, int32_t period);

TESSALY_NATIVE_API int32_t computeKDJ_Lookback(int32_t fastKPeriod, int32_t slowKPeriod,
                                               int32_t slowDPeriod);
TESSALY_NATIVE_API int32_t computeDMA_Lookback(int32_t fastKPeriod, int32_t slowKPeriod,
                                               int32_t slowDPeriod);
TESSALY_NATIVE_API int32_t computeDMI_Lookback(int32_t fastKPeriod, int32_t slowKPeriod,
                                               int32_t slowDPeriod);
TESSALY_NATIVE_API int32_t computeASI_Lookback(int32_t fastKPeriod, int32_t slowKPeriod,
                                               int32_t slowDPeriod);
TESSALY_NATIVE_API int32_t computeOBV_Lookback(void);
TESSALY_NATIVE_API int32_t computeCCI_Lookback(int32_t period);
TESSALY_NATIVE_API int32_t computeRSI_Lookback(int32_t period);
TESSALY_NATIVE_API int32_t computeROC_Lookback(int32_t period);
TESSALY_NATIVE_API int32_t computeSAR_Lookback(double acceleration, double maximum);
TESSALY_NATIVE_API int32_t computeATR_Lookback(int32_t period);

#ifdef __cplusplus
}
#endif
