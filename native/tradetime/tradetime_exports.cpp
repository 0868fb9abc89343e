// The exported C functions of the trading calendar. Nothing may throw across the C boundary:
// a failure answers like "no file" or "not trading".

#include "native/tradetime/tradetime_exports.h"

#include "native/tradetime/trade_time.h"

#include <string>

using tessaly::native::tradetime::TradeTime;

namespace {

// Beyond this an instant is no date the calendar can mean, and the arithmetic would overflow.
constexpr uint64_t kLatestInstant = uint64_t{1} << 50;

} // namespace

extern "C" {

int32_t initTradeTime(const char* dir)
{
    if (!dir)
        return 0;
    try {
        return TradeTime::instance().Init(std::string(dir)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

uint32_t isTradeTime(const char* codeMarket, uint64_t seconds)
{
    if (!codeMarket || seconds > kLatestInstant)
        return 0;
    try {
        return TradeTime::instance().CheckTradeTime(codeMarket, static_cast<int64_t>(seconds)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

uint32_t getLastOpenTime(const char* codeMarket, uint32_t seconds)
{
    if (!codeMarket)
        return 0;
    try {
        const int64_t opened = TradeTime::instance().LastOpenTime(codeMarket, seconds);
        // An opening before 1970 or after 2106 has no 32-bit form: report none.
        return (opened < 0 || opened > int64_t{UINT32_MAX}) ? 0 : static_cast<uint32_t>(opened);
    } catch (...) {
        return 0;
    }
}

} // extern "C"
