// The library as the application sees it: every export found by name with dlsym, and the
// trading-time exports answering through the process's one calendar.

#include "native/indicator/indicator_exports.h"
#include "native/tradetime/tradetime_exports.h"
#include "tradetime_fixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using tessaly::testing::TempDir;
using tessaly::testing::utc8;

// The library file: from TESSALY_LIB_DIR, or else the file this test was linked against.
std::string libraryPath()
{
    // The variable takes priority. Otherwise dladdr on computeMA finds the library already mapped,
    // and the bare name leaves the search to dlopen.
    if (const char* dir = std::getenv("TESSALY_LIB_DIR"))
        return std::string(dir) + "/libnative.so";
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&computeMA), &info) && info.dli_fname)
        return info.dli_fname;
    return "libnative.so";
}

TEST(NativeExports, AreFoundByNameInTheSharedLibrary)
{
    // RTLD_NOW resolves every symbol at open time, so a missing dependency fails here rather than
    // at the first call. RTLD_LOCAL keeps the symbols out of the global namespace.
    void* lib = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name :
         {"initTradeTime", "isTradeTime", "getLastOpenTime", "getIPV6", "computeMA", "computeEMA",
          "computeMACD", "computeBOLL", "computeKDJ", "computeOBV", "computeCCI", "computeRSI",
          "computeROC", "computeSAR", "computeATR", "computeDMA", "computeDMI", "computeASI",
          "computeKDJ_Lookback", "computeOBV_Lookback", "computeCCI_Lookback",
          "computeRSI_Lookback", "computeROC_Lookback", "computeSAR_Lookback",
          "computeATR_Lookback", "computeDMA_Lookback", "computeDMI_Lookback",
          "computeASI_Lookback"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;

    using Rsi = SeriesData* (*)(const double*, int32_t, int32_t);
    // The export's signature is closes, count and period, returning a result the caller must free.
    auto rsi = reinterpret_cast<Rsi>(dlsym(lib, "computeRSI"));
    ASSERT_NE(rsi, nullptr);
    double closes[20];
    // i * 7 % 5 runs 0, 2, 4, 1, 3 and repeats, so the closes move both up and down: 100, 102,
    // 104, 101, 103, and so on.
    for (int i = 0; i < 20; ++i)
        closes[i] = 100 + (i * 7 % 5);
    SeriesData* r = rsi(closes, 20, 14);
    EXPECT_EQ(r->iRet, 0);
    // With period 14 the first output is at index 14, which leaves 20 - 14 = 6 values.
    EXPECT_EQ(r->iBegin, 14);
    EXPECT_EQ(r->iLen, 6);
    // The result and its output buffer are allocated separately; both are released with free.
    std::free(r->out);
    std::free(r);

    using Lookback = int32_t (*)(int32_t);
    auto cciLookback = reinterpret_cast<Lookback>(dlsym(lib, "computeCCI_Lookback"));
    // Called through the linked symbol with the closes as high, low and close. Its first output
    // index must match the lookback export for the same period.
    SeriesData* cci = computeCCI(closes, closes, closes, 20, 14);
    EXPECT_EQ(cciLookback(14), cci->iBegin);
    std::free(cci->out);
    std::free(cci);
    dlclose(lib);
}

TEST(NativeExports, TradeTimeThroughTheCalendarOfTheProcess)
{
    TempDir dir;
    // A directory without the file gives 0, and so does a null path. After a one-row file is
    // written, the same call gives 1.
    EXPECT_EQ(initTradeTime(dir.path().c_str()), 0);
    EXPECT_EQ(initTradeTime(nullptr), 0);
    dir.write("tradetime.csv", "h\n,M,00:00-00:00,1\n");
    EXPECT_EQ(initTradeTime(dir.path().c_str()), 1);

    // 2024-01-09 is a Tuesday and 2024-01-07 a Sunday, so the one row trades on weekdays only.
    EXPECT_EQ(isTradeTime("X.M", static_cast<uint64_t>(utc8(2024, 1, 9, 10))), 1u);
    EXPECT_EQ(isTradeTime("X.M", static_cast<uint64_t>(utc8(2024, 1, 7, 10))), 0u);
    EXPECT_EQ(isTradeTime(nullptr, 0), 0u);
    // An instant too large to handle, like a null code, gives 0 rather than an error.
    EXPECT_EQ(isTradeTime("X.M", UINT64_MAX), 0u);
    // The last opening before 10:00 on 2024-01-09 is that day's midnight, UTC+8.
    EXPECT_EQ(getLastOpenTime("X.M", static_cast<uint32_t>(utc8(2024, 1, 9, 10))),
              static_cast<uint32_t>(utc8(2024, 1, 9, 0)));
    EXPECT_EQ(getLastOpenTime(nullptr, 0), 0u);
    // An opening before 1970 has no unsigned form.
    EXPECT_EQ(getLastOpenTime("X.M", 100), 0u);

    // Seconds 0 answer for now: equal to the answer for the instant just before or after.
    const auto before = static_cast<uint32_t>(std::time(nullptr));
    // 0 means the current time. The clock may tick between reads, so the result must match the
    // answer for the second before it or the one after it.
    const uint32_t now = getLastOpenTime("X.M", 0);
    const auto after = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_TRUE(now == getLastOpenTime("X.M", before) || now == getLastOpenTime("X.M", after));
    // getIPV6 returns its argument unchanged.
    EXPECT_EQ(getIPV6(12345), 12345);
}

} // namespace
