// Trading-time answers from small fixture files: windows across midnight, fixed-rule markets,
// daylight-saving windows, holidays on the UTC+8 clock, reloads while queries run.

#include "native/tradetime/dst_rule.h"
#include "native/tradetime/trade_time.h"
#include "tradetime_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace tessaly::native::tradetime;
using tessaly::testing::TempDir;
using tessaly::testing::utc;
using tessaly::testing::utc8;

// 2024-01-01 is a Monday; 2024-01-03 is a holiday of RCT and M.
const char* const kWindows =
    "code,market,times,type\n"
    "au,SHF,21:00-02:30,2\n"
    "x,SHF,09:00-15:00,1\n"
    ",M,09:00-15:00,1\n"
    ",TWO,09:00-11:30|13:00-15:00,1\n"
    ",NYM,DST:06:00-DST:05:00|STD:07:00-STD:05:59,1\n"
    "AXJO,INDEX,DST:07:00-DST:13:00|STD:08:00-STD:14:00,0\n"
    ",RCT,00:00-00:00,1\n";
const char* const kHolidays = "[Holiday]\ncount=1\ntyps1=RCT,M\ndays1=20240103\n";

class TradeTimeQuery : public ::testing::Test {
protected:
    // Init must succeed with both files present, so every test in this fixture queries a fully
    // loaded calendar.
    void SetUp() override
    {
        dir.write("tradetime.csv", kWindows);
        dir.write("holiday.conf", kHolidays);
        ASSERT_TRUE(calendar.Init(dir.path()));
    }
    TempDir dir;
    TradeTime calendar;
};

struct At {
    const char* code;
    int64_t t;
    bool trading;
};

void expectAnswers(const TradeTime& calendar, std::initializer_list<At> cases)
{
    for (const At& c : cases) {
        // Shifting the instant by the UTC+8 offset before splitting gives the UTC+8 wall clock, so
        // failures print the time as it is written in the case.
        const auto date = SplitTime(c.t + kUtc8Offset);
        EXPECT_EQ(calendar.CheckTradeTime(c.code, c.t), c.trading)
            << c.code << " at " << date.year << "-" << date.month << "-" << date.day << " "
            << date.hour << ":" << date.minute << ":" << date.second << " (UTC+8)";
    }
}

// A 00:00-00:00 window means the whole day on every day, Saturday and Sunday included. The hourly
// sweep over a week finds only the holiday's 24 hours closed.
TEST_F(TradeTimeQuery, RctTradesAroundTheClockExceptOnItsHolidays)
{
    for (int64_t t = utc8(2024, 1, 1); t < utc8(2024, 1, 8); t += 3600) {
        const bool holiday = t >= utc8(2024, 1, 3) && t < utc8(2024, 1, 4);
        EXPECT_EQ(calendar.CheckTradeTime("XAG.RCT", t), !holiday) << t;
    }
}

TEST_F(TradeTimeQuery, WindowsByWeekdayAndTimeOfDay)
{
    // The night window 21:00-02:30 belongs to the weekday it starts on, so its tail reaches
    // Saturday morning but never Monday morning. The x,SHF row creates the key SHF, which
    // ag2406.SHF does not use. Both window ends count as open: 15:00:00 trades and 15:00:01 does
    // not.
    expectAnswers(calendar, {
        {"au2406.SHF", utc8(2024, 1, 2, 1), true},   // Tuesday, Monday night's tail
        {"au2406.SHF", utc8(2024, 1, 1, 1), false},  // Monday: no Sunday night
        {"au2406.SHF", utc8(2024, 1, 1, 21), true},
        {"au2406.SHF", utc8(2024, 1, 6, 2), true},   // Saturday, Friday night's tail
        {"au2406.SHF", utc8(2024, 1, 6, 3), false},
        {"au2406.SHF", utc8(2024, 1, 7, 22), false}, // Sunday
        {"ag2406.SHF", utc8(2024, 1, 2, 10), false}, // no product row, and no fallback
        {"X.M", utc8(2024, 1, 2, 9, 0, 0), true},
        {"X.M", utc8(2024, 1, 2, 15, 0, 0), true},
        {"X.M", utc8(2024, 1, 2, 15, 0, 1), false},
        {"X.M", utc8(2024, 1, 2, 8, 59, 59), false},
        {"X.M", utc8(2024, 1, 3, 10), false},        // holiday
        {"X.M", utc8(2024, 1, 6, 10), false},        // Saturday
        {"X.TWO", utc8(2024, 1, 9, 14), true},
        {"X.TWO", utc8(2024, 1, 9, 12), false},
        {"X.NOWHERE", utc8(2024, 1, 9, 12), false},
    });
}

TEST_F(TradeTimeQuery, FixedRuleMarkets)
{
    // GOODS, ABC, DUDO and FX$ have no rows in the file, so these answers come from rules built
    // into the calendar. COPPER.GOODS opens Monday at 07:00 and stops after 06:50:00 on Saturday;
    // ABC opens an hour later than DUDO, and ABC still trades at Saturday 04:00:00 while DUDO is
    // closed a second later.
    expectAnswers(calendar, {
        {"COPPER.GOODS", utc8(2024, 1, 9, 6, 55), false},  // Tuesday pause
        {"COPPER.GOODS", utc8(2024, 1, 11, 6, 55), true},  // Thursday
        {"COPPER.GOODS", utc8(2024, 1, 13, 6, 50, 0), true},
        {"COPPER.GOODS", utc8(2024, 1, 13, 6, 50, 1), false},
        {"COPPER.GOODS", utc8(2024, 1, 8, 6, 59, 59), false},
        {"COPPER.GOODS", utc8(2024, 1, 8, 7, 0, 0), true},
        {"COPPER.GOODS", utc8(2024, 1, 14, 12), false},    // Sunday
        {"OTHER.GOODS", utc8(2024, 1, 11, 6, 55), false},  // only the three named codes
        {"AU.ABC", utc8(2024, 1, 8, 7, 59, 59), false},
        {"AU.ABC", utc8(2024, 1, 8, 8, 0, 0), true},
        {"AU.DUDO", utc8(2024, 1, 8, 6, 59, 59), false},
        {"AU.DUDO", utc8(2024, 1, 8, 7, 0, 0), true},
        {"AU.ABC", utc8(2024, 1, 13, 4, 0, 0), true},
        {"AU.DUDO", utc8(2024, 1, 13, 4, 0, 1), false},
        {"USD.FX$", utc8(2024, 1, 14, 3), true},
    });
}

TEST_F(TradeTimeQuery, DaylightSavingChoosesTheTaggedWindow)
{
    // NYM lists a DST window and an STD window, and the instant's DST state picks one. In July,
    // 05:30 falls in the gap between the 05:00 close and the 06:00 open. In January the STD window
    // runs until 05:59, so 05:30 trades.
    expectAnswers(calendar, {
        {"CL.NYM", utc8(2024, 7, 2, 5, 30), false}, // summer: 06:00 to 05:00
        {"CL.NYM", utc8(2024, 7, 2, 6, 30), true},
        {"CL.NYM", utc8(2024, 1, 9, 5, 30), true},  // winter: 07:00 to 05:59
        {"CL.NYM", utc8(2024, 1, 9, 6, 30), false},
        {"AXJO.INDEX", utc8(2024, 12, 3, 7, 30), true}, // southern summer spans New Year
        {"AXJO.INDEX", utc8(2024, 3, 5, 7, 30), true},
        {"AXJO.INDEX", utc8(2024, 6, 4, 7, 30), false},
        {"AXJO.INDEX", utc8(2024, 6, 4, 13, 30), true},
    });
}

TEST(DstRules, TransitionsOfTheQueriedYear)
{
    // Each rule is keyed by a market or by a full code such as TA25.INDEX. At the start instant
    // the clock is already DST; at the end instant it is still DST, and only the next second is
    // standard.
    const DstTable rules = SetDstRules();
    const DstRule& ny = rules.at("NYF");
    const DstRule& lme = rules.at("LME");
    const struct {
        const DstRule& rule;
        int64_t t;
        bool dst;
    } cases[] = {
        // 02:00 on the UTC-5 clock is 07:00 UTC.
        {ny, utc(2024, 3, 10, 7) - 1, false},
        {ny, utc(2024, 3, 10, 7), true},
        {ny, utc(2024, 11, 3, 7), true},
        {ny, utc(2024, 11, 3, 7) + 1, false},
        // The last Sundays move with the year: March 31 2024, 30 2025, 29 2026, 28 2027.
        {lme, utc(2024, 3, 31, 2), true},
        {lme, utc(2025, 3, 30, 2) - 1, false},
        {lme, utc(2025, 3, 30, 2), true},
        {lme, utc(2026, 3, 29, 2) - 1, false},
        {lme, utc(2026, 3, 29, 2), true},
        {lme, utc(2027, 3, 28, 2), true},
        {lme, utc(2026, 10, 25, 2), true},
        {lme, utc(2026, 10, 25, 2) + 1, false},
        {rules.at("BVSP.INDEX"), utc(2025, 1, 15), true},
        {rules.at("BVSP.INDEX"), utc(2025, 6, 15), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDst(c.t, c.rule), c.dst) << c.t;
    EXPECT_EQ(rules.count("TA25.INDEX"), 1u);
    EXPECT_EQ(rules.size(), 22u);
}

TEST_F(TradeTimeQuery, LastOpenTimeWalksBackToTheFirstWindow)
{
    // LastOpenTime gives the start of the first window of the current or last trading day, even
    // after the close or during a later window. It returns 0 for codes with no row.
    const struct {
        const char* code;
        int64_t t;
        int64_t opened;
    } cases[] = {
        {"X.M", utc8(2024, 1, 10, 16), utc8(2024, 1, 10, 9)},
        {"X.M", utc8(2024, 1, 10, 10, 30), utc8(2024, 1, 10, 9)},
        {"X.M", utc8(2024, 1, 3, 10), utc8(2024, 1, 2, 9)}, // holiday: back to Tuesday
        {"au2406.SHF", utc8(2024, 1, 10, 1), utc8(2024, 1, 9, 21)},
        {"au2406.SHF", utc8(2024, 1, 10, 22), utc8(2024, 1, 10, 21)},
        {"X.TWO", utc8(2024, 1, 9, 14), utc8(2024, 1, 9, 9)},
        {"ag2406.SHF", utc8(2024, 1, 9, 10), 0},
        {"X.NOWHERE", utc8(2024, 1, 9, 10), 0},
        {"XAG.RCT", utc8(2024, 1, 9, 10), utc8(2024, 1, 9, 0)}, // RCT's 00:00-00:00 window
    };
    for (const auto& c : cases)
        EXPECT_EQ(calendar.LastOpenTime(c.code, c.t), c.opened) << c.code << " " << c.t;
    // Before the day's first window, OpenTimeFrom gives that window's start.
    EXPECT_EQ(calendar.OpenTimeFrom("X.M", utc8(2024, 1, 10, 7)), utc8(2024, 1, 10, 9));
}

TEST(TradeTimeLoad, BeforeAnyFileOnlyFixedRulesTrade)
{
    TradeTime calendar;
    // A calendar with nothing loaded still trades XAG.RCT, while keys that exist only in the file,
    // such as M, stay closed and have no last open time.
    EXPECT_TRUE(calendar.CheckTradeTime("XAG.RCT", utc8(2024, 1, 9, 10)));
    EXPECT_FALSE(calendar.CheckTradeTime("X.M", utc8(2024, 1, 9, 10)));
    EXPECT_EQ(calendar.LastOpenTime("X.M", utc8(2024, 1, 9, 10)), 0);
}

TEST(TradeTimeLoad, ReloadReplacesEachReadableFileAndKeepsTheRest)
{
    TempDir dir;
    TradeTime calendar;
    dir.write("tradetime.csv", kWindows);
    dir.write("holiday.conf", kHolidays);
    ASSERT_TRUE(calendar.Init(dir.path()));

    // No trading-time file: the windows stay, the holiday file is still read.
    dir.remove("tradetime.csv");
    dir.write("holiday.conf", "[Holiday]\ncount=1\ntyps1=M\ndays1=20240110\n");
    // Init returns false when tradetime.csv is missing, yet it still reads holiday.conf, and
    // lastLoad reports that it did.
    EXPECT_FALSE(calendar.Init(dir.path()));
    EXPECT_TRUE(calendar.lastLoad().holidaysRead);
    // The new holiday file replaces the old set rather than adding to it.
    EXPECT_TRUE(calendar.CheckTradeTime("X.M", utc8(2024, 1, 3, 10)));  // old holiday gone
    EXPECT_FALSE(calendar.CheckTradeTime("X.M", utc8(2024, 1, 10, 10))); // new one applies

    // A new trading-time file replaces the whole table; a missing holiday file keeps holidays.
    dir.write("tradetime.csv", "h\n,M,10:00-11:00,1\n");
    dir.remove("holiday.conf");
    // A new trading-time file replaces the whole table, so TWO disappears and M opens only
    // 10:00-11:00. A missing holiday file leaves the current holidays in place.
    EXPECT_TRUE(calendar.Init(dir.path()));
    EXPECT_FALSE(calendar.lastLoad().holidaysRead);
    EXPECT_FALSE(calendar.CheckTradeTime("X.TWO", utc8(2024, 1, 9, 14)));
    EXPECT_FALSE(calendar.CheckTradeTime("X.M", utc8(2024, 1, 9, 9, 30)));
    EXPECT_TRUE(calendar.CheckTradeTime("X.M", utc8(2024, 1, 9, 10, 30)));
    EXPECT_FALSE(calendar.CheckTradeTime("X.M", utc8(2024, 1, 10, 10, 30)));
    EXPECT_EQ(calendar.WindowsOf("M"), (WindowList{{36000, 39600, false, false}}));
    EXPECT_TRUE(calendar.WindowsOf("TWO").empty());
}

TEST(TradeTimeLoad, QueriesDuringReloadsSeeOneWholeTable)
{
    // Two files that give key M different windows and different holidays: every answer must
    // come from one file, never a mix or a half-read table.
    TempDir a, b;
    // The files are built so that any mix shows up. With a's windows and b's holidays, X.N would
    // trade at 10:00 on the Tuesday.
    a.write("tradetime.csv", "h\n,M,09:00-15:00,1\n,N,09:00-15:00,1\n");
    a.write("holiday.conf", "[Holiday]\ncount=1\ntyps1=N\ndays1=20240109\n");
    b.write("tradetime.csv", "h\n,M,21:00-02:00,1\n,N,21:00-02:00,1\n");
    b.write("holiday.conf", "[Holiday]\ncount=1\ntyps1=N\ndays1=20240110\n");
    TradeTime calendar;
    ASSERT_TRUE(calendar.Init(a.path()));

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                // At Tuesday 10:00, a's day window opened at 09:00 that morning and b's night
                // window opened at 21:00 on Monday. Any other result, including 0 for a missing
                // row, counts as bad.
                const int64_t opened = calendar.LastOpenTime("X.M", utc8(2024, 1, 9, 10));
                if (opened != utc8(2024, 1, 9, 9) && opened != utc8(2024, 1, 8, 21))
                    ++bad;
                if (calendar.CheckTradeTime("X.N", utc8(2024, 1, 9, 10))) // a: holiday, b: closed
                    ++bad;
            }
        });
    }
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(calendar.Init(i % 2 ? a.path() : b.path()));
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
