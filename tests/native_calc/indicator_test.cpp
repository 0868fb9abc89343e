// Kernels against values worked out by hand on small inputs, the library's parameter rules,
// and properties that must hold on any input.

#include "native/indicator/indicator_exports.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Series = std::vector<double>;

// Only the first expected.size() entries of actual are compared, so actual must hold at least that
// many values. An empty expected series checks nothing, which leaves cases with no outputs testing
// only the record's shape.
void expectNear(const double* actual, const Series& expected, const std::string& what)
{
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The bound is relative for large values and absolute near zero. An expected 250 allows
        // 2.5e-10, while an expected 0 or 0.5 allows 1e-12.
        const double tolerance = 1e-12 * std::max(1.0, std::fabs(expected[i]));
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " at " << i;
    }
}

// Frees a record and every series it holds, as the application does.
template <typename Record>
void release(Record* r, std::initializer_list<double*> series)
{
    // The initializer list captured each series pointer before the call, so freeing the record
    // last still leaves them valid to free. std::free on a null pointer does nothing.
    for (double* s : series)
        std::free(s);
    std::free(r);
}

// Holds the return code, the index of the first bar with an output, and the number of outputs. In
// these cases 0 is success, 2 comes with a refused parameter, and 13 comes with a bar count below
// one.
struct Shape {
    int32_t ret, begin, len;
};

void expectShape(int32_t ret, int32_t begin, int32_t len, Shape want, const std::string& what)
{
    EXPECT_EQ(ret, want.ret) << what;
    EXPECT_EQ(begin, want.begin) << what;
    EXPECT_EQ(len, want.len) << what;
}

struct SeriesCase {
    std::string name;
    // Called anew on every run of the test, so each case gets its own freshly allocated record.
    std::function<SeriesData*()> run;
    Shape shape;
    Series values;
};

class SeriesKernel : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(SeriesKernel, GivesTheHandWorkedResult)
{
    const SeriesCase& c = GetParam();
    SeriesData* r = c.run();
    // Refused calls must also return a record with a non-null out buffer, because both null checks
    // come before the shape is compared.
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->out, nullptr);
    expectShape(r->iRet, r->iBegin, r->iLen, c.shape, c.name);
    expectNear(r->out, c.values, c.name);
    release(r, {r->out});
}

const Series kRamp{1, 2, 3, 4};
// EMA period 2 seeds bar 1 with (2+4)/2=3, then moves 2/3 of the way to each new input:
// 3+2/3*(8-3)=19/3, then 19/3+2/3*(2-19/3)=31/9.
const Series kUneven{2, 4, 8, 2};
// The changes are +1, -1, +2, -1. Wilder RSI period 2 first averages a gain of 0.5 and a loss of
// 0.5 for 50 at bar 2. Then a gain of (0.5+2)/2=1.25 against a loss of 0.25 gives
// 100*1.25/1.5=250/3, and both averages meet again at 0.625 for 50.
const Series kRsiIn{1, 2, 1, 3, 2};
// The bars wander around 100: i=3 gives 100+0-3=97 and i=5 gives 100+2-0=102, so there are both
// gains and losses.
const Series kTwenty = [] {
    Series s;
    for (int i = 0; i < 20; ++i)
        s.push_back(100 + (i % 3) - (i % 5));
    return s;
}();
// Holds 1 to 31, so the default 30-bar mean first lands on bar 29 as the mean of 1..30, 15.5, then
// gives 16.5 for 2..31.
const Series kThirtyOne = [] {
    Series s;
    for (int i = 1; i <= 31; ++i)
        s.push_back(i);
    return s;
}();
// The same series serves as high, low and close, so the typical price is the value itself. At bar
// 1 the mean is 2 and the mean deviation 1, giving (3-2)/(0.015*1)=200/3; bar 2 mirrors it with
// mean 2.5 and deviation 0.5.
const Series kTp{1, 3, 2};
// The period 1 rates are (4-2)/2=100%, (3-4)/4=-25% and (0-3)/3=-100%. The last step, from a base
// of 0, is reported as 0.
const Series kRoc{2, 4, 3, 0, 5};
// OBV starts at the first bar's volume of 100, adds 200 on the rise, stays at 300 on the unchanged
// close, and subtracts 400 on the fall to reach -100.
const Series kClose{10, 11, 11, 9};
const Series kVolume{100, 200, 300, 400};
// True ranges from bar 1 are max(12-9, |12-9|, |9-9|)=3, then 2, then max(2, |14-10|, |12-10|)=4.
// Wilder period 2 seeds bar 2 with (3+2)/2=2.5 and then gives (2.5+4)/2=3.25.
const Series kHigh{10, 12, 11, 14};
const Series kLow{8, 9, 9, 12};
const Series kAtrClose{9, 11, 10, 13};
// The stop starts at 9 and rises to 9.04. The low of 9 on bar 3 then falls under the rising stop,
// so the output flips to the high of 12, and the short stop holds 12 on bar 4.
const Series kSarHigh{10, 11, 12, 11, 9};
const Series kSarLow{9, 10, 11, 9, 8};

// INT_MIN for a period, and -4e37 for SAR's two factors, ask for the defaults; for SAR these give
// the same series as 0.02 and 0.2. Refused inputs return code 2 with no outputs: period 0, period
// 1 where RSI or CCI need two bars, 100001, a negative acceleration, or a null input. A bar count
// of zero or below returns 13.
INSTANTIATE_TEST_SUITE_P(
    Kernels, SeriesKernel,
    ::testing::Values(
        SeriesCase{"MA period 1 copies", [] { return computeMA(kUneven.data(), 4, 1); }, {0, 0, 4}, kUneven},
        SeriesCase{"MA period 2", [] { return computeMA(kRamp.data(), 4, 2); }, {0, 1, 3}, {1.5, 2.5, 3.5}},
        SeriesCase{"MA too few bars", [] { return computeMA(kRamp.data(), 2, 3); }, {0, 0, 0}, {}},
        SeriesCase{"MA default period 30", [] { return computeMA(kThirtyOne.data(), 31, INT_MIN); }, {0, 29, 2}, {15.5, 16.5}},
        SeriesCase{"MA period 0", [] { return computeMA(kRamp.data(), 4, 0); }, {2, 0, 0}, {}},
        SeriesCase{"MA period above range", [] { return computeMA(kRamp.data(), 4, 100001); }, {2, 0, 0}, {}},
        SeriesCase{"MA no bars", [] { return computeMA(kRamp.data(), 0, 2); }, {13, 0, 0}, {}},
        SeriesCase{"MA negative count", [] { return computeMA(kRamp.data(), -5, 2); }, {13, 0, 0}, {}},
        SeriesCase{"MA null input", [] { return computeMA(nullptr, 4, 2); }, {2, 0, 0}, {}},
        SeriesCase{"EMA seeded by SMA", [] { return computeEMA(kUneven.data(), 4, 2); }, {0, 1, 3}, {3, 19.0 / 3, 31.0 / 9}},
        SeriesCase{"EMA period 1 copies", [] { return computeEMA(kUneven.data(), 4, 1); }, {0, 0, 4}, kUneven},
        SeriesCase{"RSI Wilder period 2", [] { return computeRSI(kRsiIn.data(), 5, 2); }, {0, 2, 3}, {50, 250.0 / 3, 50}},
        SeriesCase{"RSI 20 bars period 14", [] { return computeRSI(kTwenty.data(), 20, 14); }, {0, 14, 6}, {}},
        SeriesCase{"RSI flat is 0", [] { return computeRSI(Series(6, 7.0).data(), 6, 2); }, {0, 2, 4}, {0, 0, 0, 0}},
        SeriesCase{"RSI period 1", [] { return computeRSI(kRsiIn.data(), 5, 1); }, {2, 0, 0}, {}},
        SeriesCase{"RSI default needs 15 bars", [] { return computeRSI(kTwenty.data(), 14, INT_MIN); }, {0, 0, 0}, {}},
        SeriesCase{"CCI period 2", [] { return computeCCI(kTp.data(), kTp.data(), kTp.data(), 3, 2); }, {0, 1, 2}, {200.0 / 3, -200.0 / 3}},
        SeriesCase{"CCI flat is 0", [] { const Series f(4, 2.5); return computeCCI(f.data(), f.data(), f.data(), 4, 2); }, {0, 1, 3}, {0, 0, 0}},
        SeriesCase{"CCI period 1", [] { return computeCCI(kTp.data(), kTp.data(), kTp.data(), 3, 1); }, {2, 0, 0}, {}},
        SeriesCase{"ROC period 1, zero base", [] { return computeROC(kRoc.data(), 5, 1); }, {0, 1, 4}, {100, -25, -100, 0}},
        SeriesCase{"ROC period 0", [] { return computeROC(kRoc.data(), 5, 0); }, {2, 0, 0}, {}},
        SeriesCase{"OBV", [] { return computeOBV(kClose.data(), kVolume.data(), 4); }, {0, 0, 4}, {100, 300, 300, -100}},
        SeriesCase{"OBV no bars", [] { return computeOBV(kClose.data(), kVolume.data(), 0); }, {13, 0, 0}, {}},
        SeriesCase{"ATR Wilder period 2", [] { return computeATR(kHigh.data(), kLow.data(), kAtrClose.data(), 4, 2); }, {0, 2, 2}, {2.5, 3.25}},
        SeriesCase{"ATR period 1 is true range", [] { return computeATR(kHigh.data(), kLow.data(), kAtrClose.data(), 4, 1); }, {0, 1, 3}, {3, 2, 4}},
        SeriesCase{"ATR period 0", [] { return computeATR(kHigh.data(), kLow.data(), kAtrClose.data(), 4, 0); }, {2, 0, 0}, {}},
        SeriesCase{"SAR reversal", [] { return computeSAR(kSarHigh.data(), kSarLow.data(), 5, 0.02, 0.2); }, {0, 1, 4}, {9, 9.04, 12, 12}},
        SeriesCase{"SAR default parameters", [] { return computeSAR(kSarHigh.data(), kSarLow.data(), 5, -4e37, -4e37); }, {0, 1, 4}, {9, 9.04, 12, 12}},
        SeriesCase{"SAR negative acceleration", [] { return computeSAR(kSarHigh.data(), kSarLow.data(), 5, -0.1, 0.2); }, {2, 0, 0}, {}},
        SeriesCase{"SAR one bar", [] { return computeSAR(kSarHigh.data(), kSarLow.data(), 1, 0.02, 0.2); }, {0, 0, 0}, {}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_', turning "RSI flat is 0" into RSI_flat_is_0. Case names must stay distinct
        // after this mapping.
        std::string name;
        for (char c : info.param.name)
            name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
        return name;
    });

// A lookback is the index of the first output, or -1 when a parameter is refused. RSI, ATR and ROC
// skip period bars and CCI skips period-1. KDJ adds its three parts, (9-1)+(3-1)+(3-1)=12, and its
// defaults give 8, so they are not 9, 3, 3.
TEST(IndicatorLookback, MatchesTheParameterRules)
{
    struct Case {
        const char* name;
        int32_t actual, expected;
    } cases[] = {
        {"RSI 14", computeRSI_Lookback(14), 14},
        {"RSI default", computeRSI_Lookback(INT_MIN), 14},
        {"RSI 1", computeRSI_Lookback(1), -1},
        {"RSI above range", computeRSI_Lookback(100001), -1},
        {"CCI 14", computeCCI_Lookback(14), 13},
        {"CCI default", computeCCI_Lookback(INT_MIN), 13},
        {"CCI 1", computeCCI_Lookback(1), -1},
        {"ATR 1", computeATR_Lookback(1), 1},
        {"ATR default", computeATR_Lookback(INT_MIN), 14},
        {"ATR 0", computeATR_Lookback(0), -1},
        {"ROC 1", computeROC_Lookback(1), 1},
        {"ROC default", computeROC_Lookback(INT_MIN), 10},
        {"ROC 0", computeROC_Lookback(0), -1},
        {"KDJ 9 3 3", computeKDJ_Lookback(9, 3, 3), 12},
        {"KDJ defaults", computeKDJ_Lookback(INT_MIN, INT_MIN, INT_MIN), 8},
        {"KDJ 1 1 1", computeKDJ_Lookback(1, 1, 1), 0},
        {"KDJ 0 3 3", computeKDJ_Lookback(0, 3, 3), -1},
        {"DMA", computeDMA_Lookback(9, 3, 3), 12},
        {"DMI", computeDMI_Lookback(9, 3, 3), 12},
        {"ASI", computeASI_Lookback(9, 3, 3), 12},
        {"OBV", computeOBV_Lookback(), 0},
        {"SAR", computeSAR_Lookback(0.02, 0.2), 1},
        {"SAR defaults", computeSAR_Lookback(-4e37, -4e37), 1},
        {"SAR negative", computeSAR_Lookback(-1, 0.2), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(IndicatorMacd, SeedsEachAverageWhereTheSignalNeedsIt)
{
    // The slow period of 3 costs two bars and the signal period of 2 costs one more, so the first
    // complete triple is at bar 3.
    const Series in{1, 2, 4, 8, 16, 32};
    // The fast EMA starts with the mean of inputs 1 and 2, not of inputs 0 and 1.
    const Series macd{7.0 / 6, 79.0 / 36, 929.0 / 216};
    // The signal seeds with the mean of the MACD at bars 2 and 3. At bar 2 the fast 3 minus the
    // slow (1+2+4)/3 gives 2/3, and at bar 3 the MACD is 7/6, so the seed is (2/3+7/6)/2=11/12 and
    // the histogram is 7/6-11/12=1/4.
    const Series signal{11.0 / 12, 191.0 / 108, 280.0 / 81};
    const Series hist{1.0 / 4, 23.0 / 54, 547.0 / 648};
    // Swapping the two periods gives the same three series, so the kernel uses the smaller period
    // as the fast one.
    for (auto [fast, slow] : {std::pair{2, 3}, std::pair{3, 2}}) {
        MACDData* r = computeMACD(in.data(), 6, fast, slow, 2);
        ASSERT_NE(r, nullptr);
        expectShape(r->iRet, r->iBegin, r->iLen, {0, 3, 3}, "MACD");
        expectNear(r->outMACD, macd, "MACD line");
        expectNear(r->outSignal, signal, "signal");
        expectNear(r->outHist, hist, "histogram");
        release(r, {r->outMACD, r->outSignal, r->outHist});
    }
    const struct {
        int32_t fast, slow, signal;
        Shape shape;
    } refused[] = {{1, 3, 2, {2, 0, 0}}, {2, 3, 0, {2, 0, 0}}, {INT_MIN, INT_MIN, INT_MIN, {0, 0, 0}}};
    for (const auto& c : refused) {
        MACDData* r = computeMACD(in.data(), 6, c.fast, c.slow, c.signal);
        expectShape(r->iRet, r->iBegin, r->iLen, c.shape, "MACD parameters");
        release(r, {r->outMACD, r->outSignal, r->outHist});
    }
}

// The bands sit at multiples of the population deviation. For 1 and 3 the mean is 2 and the
// deviation is sqrt(((1-2)^2+(3-2)^2)/2)=1, so multipliers of 2 give 4 and 0; dividing by n-1
// would give sqrt(2) instead.
TEST(IndicatorBoll, BandsArePopulationDeviationsAroundTheMean)
{
    const Series in{1, 3, 5, 5};
    const struct {
        int32_t up, down;
        Series upper, lower;
    } cases[] = {
        {2, 2, {4, 6, 5}, {0, 2, 5}},
        {1, 3, {3, 5, 5}, {-1, 1, 5}},
        {0, 0, {2, 4, 5}, {2, 4, 5}},
    };
    // The up and down multipliers act separately, and 0 puts a band on the middle. The last
    // window, 5 and 5, has no spread, so all three lines meet at 5.
    for (const auto& c : cases) {
        BOLLData* r = computeBOLL(in.data(), 4, 2, c.up, c.down);
        expectShape(r->iRet, r->iBegin, r->iLen, {0, 1, 3}, "BOLL");
        expectNear(r->outMiddle, {2, 4, 5}, "middle");
        expectNear(r->outUpper, c.upper, "upper");
        expectNear(r->outLower, c.lower, "lower");
        release(r, {r->outUpper, r->outMiddle, r->outLower});
    }
    // Period 1 is refused, although a one-bar mean could be formed.
    BOLLData* bad = computeBOLL(in.data(), 4, 1, 2, 2);
    expectShape(bad->iRet, bad->iBegin, bad->iLen, {2, 0, 0}, "BOLL period 1");
    release(bad, {bad->outUpper, bad->outMiddle, bad->outLower});
    // With six bars and the default period of 5, outputs start at bar 4 and there are two of them.
    BOLLData* byDefault = computeBOLL(Series(6, 1.0).data(), 6, INT_MIN, 2, 2);
    expectShape(byDefault->iRet, byDefault->iBegin, byDefault->iLen, {0, 4, 2}, "BOLL default 5");
    release(byDefault, {byDefault->outUpper, byDefault->outMiddle, byDefault->outLower});
}

TEST(IndicatorStoch, SmoothsFastKTwiceWithExponentialAverages)
{
    const Series high{10, 12, 11, 13, 12};
    const Series low{8, 9, 7, 10, 9};
    const Series close{9, 11, 8, 12, 10};

    // Fast K over two bars is (11-8)/(12-8)=75 at bar 1 and (8-7)/(12-7)=20 at bar 2. With both
    // smoothings at 1 these pass through unchanged, so K and D are equal.
    StochData* plain = computeKDJ(high.data(), low.data(), close.data(), 3, 2, 1, 1);
    expectShape(plain->iRet, plain->iBegin, plain->iLen, {0, 1, 2}, "KDJ 2 1 1");
    expectNear(plain->outSlowK, {75, 20}, "fast K");
    expectNear(plain->outSlowD, {75, 20}, "fast K as D");
    release(plain, {plain->outSlowK, plain->outSlowD});

    // Slow K seeds bar 2 with (75+20)/2=47.5, then moves 2/3 of the way toward the fast K of 250/3
    // at bar 3, giving 1285/18. Slow D seeds with the mean of slow K at bars 2 and 3, which is why
    // outputs begin at bar 3.
    StochData* smooth = computeKDJ(high.data(), low.data(), close.data(), 5, 2, 2, 2);
    expectShape(smooth->iRet, smooth->iBegin, smooth->iLen, {0, 3, 2}, "KDJ 2 2 2");
    expectNear(smooth->outSlowK, {1285.0 / 18, 2185.0 / 54}, "slow K");
    expectNear(smooth->outSlowD, {535.0 / 9, 3790.0 / 81}, "slow D");

    // The three other names are the same computation.
    for (auto* alias : {&computeASI, &computeDMA, &computeDMI}) {
        StochData* other = alias(high.data(), low.data(), close.data(), 5, 2, 2, 2);
        expectShape(other->iRet, other->iBegin, other->iLen, {0, 3, 2}, "alias");
        // The expected values are read from smooth's buffers, so smooth is released only after
        // this loop.
        expectNear(other->outSlowK, {smooth->outSlowK[0], smooth->outSlowK[1]}, "alias K");
        expectNear(other->outSlowD, {smooth->outSlowD[0], smooth->outSlowD[1]}, "alias D");
        release(other, {other->outSlowK, other->outSlowD});
    }
    release(smooth, {smooth->outSlowK, smooth->outSlowD});

    const Series flat(4, 5.0);
    // When the highest high equals the lowest low, fast K is 0.
    StochData* noRange = computeKDJ(flat.data(), flat.data(), flat.data(), 4, 2, 1, 1);
    expectNear(noRange->outSlowK, {0, 0, 0}, "zero range");
    release(noRange, {noRange->outSlowK, noRange->outSlowD});

    StochData* bad = computeKDJ(high.data(), low.data(), close.data(), 5, 0, 2, 2);
    expectShape(bad->iRet, bad->iBegin, bad->iLen, {2, 0, 0}, "fast K 0");
    release(bad, {bad->outSlowK, bad->outSlowD});
}

TEST(IndicatorRecords, NoBarsGiveEndIndexErrorWithFreeableSeries)
{
    const double x = 1.0;
    const struct {
        const char* name;
        // Returns the code together with every allocated block; the record itself is cast to
        // double* so one loop frees everything.
        std::function<std::pair<int32_t, std::vector<double*>>(int32_t)> run;
    } kernels[] = {
        {"MACD", [&](int32_t n) { auto* r = computeMACD(&x, n, 12, 26, 9); return std::pair{r->iRet, std::vector{r->outMACD, r->outSignal, r->outHist, reinterpret_cast<double*>(r)}}; }},
        {"BOLL", [&](int32_t n) { auto* r = computeBOLL(&x, n, 20, 2, 2); return std::pair{r->iRet, std::vector{r->outUpper, r->outMiddle, r->outLower, reinterpret_cast<double*>(r)}}; }},
        {"KDJ", [&](int32_t n) { auto* r = computeKDJ(&x, &x, &x, n, 9, 3, 3); return std::pair{r->iRet, std::vector{r->outSlowK, r->outSlowD, reinterpret_cast<double*>(r)}}; }},
        {"CCI", [&](int32_t n) { auto* r = computeCCI(&x, &x, &x, n, 14); return std::pair{r->iRet, std::vector{r->out, reinterpret_cast<double*>(r)}}; }},
        {"ATR", [&](int32_t n) { auto* r = computeATR(&x, &x, &x, n, 14); return std::pair{r->iRet, std::vector{r->out, reinterpret_cast<double*>(r)}}; }},
        {"SAR", [&](int32_t n) { auto* r = computeSAR(&x, &x, n, 0.02, 0.2); return std::pair{r->iRet, std::vector{r->out, reinterpret_cast<double*>(r)}}; }},
        {"ROC", [&](int32_t n) { auto* r = computeROC(&x, n, 0); return std::pair{r->iRet, std::vector{r->out, reinterpret_cast<double*>(r)}}; }},
    };
    for (const auto& k : kernels) {
        for (int32_t n : {0, -1, INT_MIN}) {
            auto [ret, blocks] = k.run(n);
            // The index range is checked before the parameters, as ROC's period 0 shows.
            EXPECT_EQ(ret, 13) << k.name << " n=" << n;
            for (double* block : blocks) {
                EXPECT_NE(block, nullptr) << k.name;
                std::free(block);
            }
        }
    }
}

Series randomWalk(std::size_t n, unsigned seed)
{
    // A fixed seed makes the walk identical on every run; it takes standard normal steps starting
    // from 100.
    std::mt19937 gen(seed);
    std::normal_distribution<double> step(0.0, 1.0);
    Series s(n);
    double v = 100;
    for (double& x : s) {
        v += step(gen);
        x = v;
    }
    return s;
}

TEST(IndicatorProperties, HoldOnAnyInput)
{
    const Series walk = randomWalk(500, 7);
    for (int32_t period : {1, 2, 5, 14, 60}) {
        const Series constant(200, 42.5);
        // The average of a constant is that constant for any period. The outputs must also reach
        // the last bar, so begin plus length is 200.
        for (auto* average : {&computeMA, &computeEMA}) {
            SeriesData* r = average(constant.data(), 200, period);
            ASSERT_EQ(r->iRet, 0);
            ASSERT_EQ(r->iBegin + r->iLen, 200);
            for (int i = 0; i < r->iLen; ++i)
                EXPECT_NEAR(r->out[i], 42.5, 1e-9) << "period " << period;
            release(r, {r->out});
        }
        // RSI, BOLL and CCI refuse period 1, so they are checked only from period 2 upward.
        if (period >= 2) {
            SeriesData* rsi = computeRSI(walk.data(), 500, period);
            EXPECT_EQ(rsi->iBegin, computeRSI_Lookback(period));
            for (int i = 0; i < rsi->iLen; ++i) {
                EXPECT_GE(rsi->out[i], 0.0);
                EXPECT_LE(rsi->out[i], 100.0);
            }
            release(rsi, {rsi->out});

            BOLLData* boll = computeBOLL(walk.data(), 500, period, 2, 2);
            SeriesData* ma = computeMA(walk.data(), 500, period);
            ASSERT_EQ(boll->iBegin, ma->iBegin);
            ASSERT_EQ(boll->iLen, ma->iLen);
            for (int i = 0; i < ma->iLen; ++i) {
                // This is exact equality: the middle band must match the MA kernel's output bit
                // for bit, not merely come close.
                EXPECT_EQ(boll->outMiddle[i], ma->out[i]);
                EXPECT_LE(boll->outLower[i], boll->outMiddle[i]);
                EXPECT_GE(boll->outUpper[i], boll->outMiddle[i]);
            }
            release(ma, {ma->out});
            release(boll, {boll->outUpper, boll->outMiddle, boll->outLower});

            SeriesData* cci = computeCCI(walk.data(), walk.data(), walk.data(), 500, period);
            EXPECT_EQ(cci->iBegin, computeCCI_Lookback(period));
            // CCI gives an output on every bar after its lookback.
            EXPECT_EQ(cci->iLen, 500 - cci->iBegin);
            release(cci, {cci->out});
        }
        SeriesData* atr = computeATR(walk.data(), walk.data(), walk.data(), 500, period);
        // ATR's begin index follows its lookback for every period, including 1.
        EXPECT_EQ(atr->iBegin, computeATR_Lookback(period));
        release(atr, {atr->out});
    }
}

} // namespace
