#pragma once
// The trading-time calendar's functions, bound by name (dlsym) by the application. Texts are
// NUL-terminated UTF-8, owned by the caller and copied on entry; nothing is handed back to free.
// Instants are seconds since 1970-01-01 00:00 UTC; all day and window arithmetic is on UTC+8.

#include <stdint.h>

#include "native/native_export.h"

#ifdef __cplusplus
extern "C" {
#endif

// Loads dir/tradetime.csv and dir/holiday.conf. 1 when the trading-time file was read, 0 when it
// cannot be opened (the windows then stay as they were). Safe to call while queries run.
TESSALY_NATIVE_API int32_t initTradeTime(const char* dir);
// 1 when the instrument (code "." market) trades at that instant, else 0.
TESSALY_NATIVE_API uint32_t isTradeTime(const char* codeMarket, uint64_t seconds);
// The instant at which the instrument's current trading window opened, or 0 when there is none;
// seconds 0 means now.
TESSALY_NATIVE_API uint32_t getLastOpenTime(const char* codeMarket, uint32_t seconds);
// Identity; defined with the socket functions.
intptr_t getIPV6(intptr_t value);

#ifdef __cplusplus
}
#endif
