#pragma once
// Argument checks shared by the kernels, in the order every kernel applies them: index range
// first, then input pointers, then parameters (a sentinel selects the default).

#include "native/indicator/ta_kernels.h"

namespace tessaly::native::ta {

inline RetCode checkRange(int32_t startIdx, int32_t endIdx)
{
    if (startIdx < 0)
        return kOutOfRangeStartIndex;
    if (endIdx < 0 || endIdx < startIdx)
        return kOutOfRangeEndIndex;
    return kSuccess;
}

inline bool resolveInt(int32_t& value, int32_t fallback, int32_t lowest, int32_t highest)
{
    if (value == kIntegerDefault) {
        value = fallback;
        return true;
    }
    return value >= lowest && value <= highest;
}

// NaN is not rejected: it compares false against both bounds.
inline bool resolveReal(double& value, double fallback, double lowest, double highest)
{
    if (value == kRealDefault) {
        value = fallback;
        return true;
    }
    return !(value < lowest || value > highest);
}

inline bool resolveMaType(int32_t& type)
{
    // Only the simple and exponential averages exist here; the other codes of the classic
    // library (weighted, triple and the rest) are refused instead of silently mis-computed.
    return resolveInt(type, kSma, kSma, kEma);
}

inline constexpr int32_t kMaxPeriod = 100000;
inline constexpr double kMaxReal = 3e37;

inline void zeroOutputs(int32_t* outBegIdx, int32_t* outNbElement)
{
    *outBegIdx = 0;
    *outNbElement = 0;
}

} // namespace tessaly::native::ta
