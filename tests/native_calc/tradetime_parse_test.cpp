// Reading "tradetime.csv" and "holiday.conf": the file rules and their odd corners.

#include "native/tradetime/holiday_table.h"
#include "native/tradetime/key_value_file.h"
#include "native/tradetime/trade_window_table.h"
#include "tradetime_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>

namespace {

using namespace tessaly::native::tradetime;
using tessaly::testing::TempDir;
using tessaly::testing::utc;
using tessaly::testing::utc8;

// readFileInt drops spaces anywhere and takes one optional sign, yielding 0 if any other character
// remains. Values past the int32 range saturate at INT_MAX or INT_MIN.
TEST(TradeTimeFile, IntegerRule)
{
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"08", 8}, {"1 5", 15}, {"8h", 0}, {"", 0}, {"  12", 12}, {"+7", 7}, {"-3", -3},
        {"--3", 0}, {"-", 0}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readFileInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(TradeTimeFile, KeysWindowsAndMalformedLines)
{
    // The first line is skipped and a row needs four fields. The fourth field sets the key: 2
    // gives market.code (SHF.au), 0 or an unreadable kind gives code.market, 1 gives the market
    // alone, and any other number gives the empty key. Windows are seconds after midnight, and
    // hours past 23 are kept as written, so 24:00 is 86400.
    const WindowTable table = parseTradeTimeText(
        "XAUUSD,FX,09:00-10:00,0\n"                              // header: skipped
        "au , SHF , 21:00-02:30|09:00-10:15 , 2 \n"               // spaces removed
        "XAUUSD,FX,00:00-00:00,0\n"
        "CL,NYF,09:00-10:00,2x\n"                                // kind 0
        ",NYM,DST:21:30-DST:04:00|STD:22:30-STD:05:00,1\n"
        "a,BAD,09:00-10:00|11:00|13:00-15:00,1\n"                // stops at the lone time
        "b,EMPTYEND,09:00-10:00|09:00-,1\n"                      // stops at the empty end
        "c,TWICE,09:00-10:00,1\n"
        "d,TWICE,13:00-14:00,1\n"
        "e,THREE,09:00-10:00\n"                                  // three fields: ignored
        "f,TRAIL,09:00-10:00,\n"                                 // empty kind is 0
        "g,LATE,24:00-25:30,1\n"
        "x,ODD,09:00-10:00,7\n");                                // unknown kind: empty key

    // 21:00 is 75600 and 02:30 is 9000, so an end below its start means the window runs past
    // midnight. Both flags stay false when there is no DST or STD tag.
    const WindowList au{{75600, 9000, false, false}, {32400, 36900, false, false}};
    EXPECT_EQ(table.at("SHF.au"), au);
    EXPECT_EQ(table.at("XAUUSD.FX"), (WindowList{{0, 0, false, false}}));
    EXPECT_EQ(table.at("CL.NYF"), (WindowList{{32400, 36000, false, false}}));
    // Any tag sets the second flag and DST also sets the first, so an STD window has the first
    // flag false and the second true.
    EXPECT_EQ(table.at("NYM"), (WindowList{{77400, 14400, true, true}, {81000, 18000, false, true}}));
    // A malformed window ends the list but keeps the windows already read.
    EXPECT_EQ(table.at("BAD"), (WindowList{{32400, 36000, false, false}}));
    EXPECT_EQ(table.at("EMPTYEND"), (WindowList{{32400, 36000, false, false}}));
    // A later row with the same key replaces the earlier one instead of adding to it.
    EXPECT_EQ(table.at("TWICE"), (WindowList{{46800, 50400, false, false}}));
    EXPECT_EQ(table.count("THREE"), 0u);
    EXPECT_EQ(table.count("e.THREE"), 0u);
    EXPECT_EQ(table.count("f.TRAIL"), 1u);
    EXPECT_EQ(table.at("LATE"), (WindowList{{86400, 91800, false, false}}));
    EXPECT_EQ(table.at(""), (WindowList{{32400, 36000, false, false}}));
    // There are ten keys: the header and the three-field row add none, and the two TWICE rows
    // share one.
    EXPECT_EQ(table.size(), 10u);
}

TEST(TradeTimeFile, CrLfReadsAsLfAndMissingFileIsReported)
{
    TempDir dir;
    // The last line has no newline and is still read.
    const std::string lf = "h\nau,SHF,21:00-02:30,2\n,LME,08:00-10:00,1";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(parseTradeTimeText(crlf), parseTradeTimeText(lf));

    // With no file, the reload yields an empty optional rather than an empty table.
    EXPECT_FALSE(ReloadTradeTime(dir.path()).has_value());
    dir.write("tradetime.csv", crlf);
    ASSERT_TRUE(ReloadTradeTime(dir.path()).has_value());
    EXPECT_EQ(*ReloadTradeTime(dir.path()), parseTradeTimeText(lf));
}

KeyValueFile parsed(const std::string& text)
{
    KeyValueFile file;
    file.Parse(text);
    return file;
}

TEST(HolidayFile, SectionsContinuationsAndFirstValue)
{
    const KeyValueFile file = parsed(
        "top = 1 # comment\n"
        "\n"
        "[Holiday]\n"
        "count = 3abc\n"
        "typs1 = SHF, INE\n"
        "typs1 = LME\n"
        "days1 = 20240101,\n"
        "20240212\r\n"
        "# only a comment\n"
        "\n"
        "[Broken\n"
        "still = holiday\n"
        "\n"
        "[]\n"
        "key = value\n"
        "[Other]\n"
        "\n"
        "[Next]\n"
        "later = x\n");
    EXPECT_EQ(file.GetString("", "top", "-"), "1");
    // GetInt reads the leading digits, so "3abc" is 3, unlike readFileInt. A value with no digits
    // gives 0, not the default.
    EXPECT_EQ(file.GetInt("Holiday", "count", -1), 3);
    // The first of two same-named keys wins, and inner spaces survive trimming.
    EXPECT_EQ(file.GetString("Holiday", "typs1", "-"), "SHF, INE");
    // A following line without '=' continues the value after a newline, with its trailing carriage
    // return dropped. Comment lines and blank lines end the continuation.
    EXPECT_EQ(file.GetString("Holiday", "days1", "-"), "20240101,\n20240212");
    // An unclosed bracket line and the empty "[]" leave the section unchanged, so "still" and
    // "key" stay in Holiday.
    EXPECT_EQ(file.GetString("Holiday", "still", "-"), "holiday");
    // A section line right after a key line continues the value; the section stays.
    EXPECT_EQ(file.GetString("Holiday", "key", "-"), "value\n[Other]");
    EXPECT_EQ(file.GetString("Next", "later", "-"), "x");
    EXPECT_EQ(file.GetInt("Holiday", "absent", 9), 9);
    EXPECT_EQ(parsed("[Holiday]\ncount=abc\n").GetInt("Holiday", "count", 9), 0);
}

TEST(HolidayFile, DatesAreUtc8DaysWhateverTheLocalZone)
{
    // The machine's zone must not move the days.
    setenv("TZ", "America/New_York", 1);
    // tzset makes the C library reread TZ, so any conversion through local time would now use the
    // New York offset.
    tzset();
    // A trailing comma in a typs list adds the empty key. " 20240212" is read despite its space,
    // while "2024-03-01" is not taken as a day.
    const HolidayTable table = HolidayTable::FromFile(parsed(
        "[Holiday]\n"
        "count=4\n"
        "typs1=SHF,INE,\n"
        "days1=20240102, 20240212,2024-03-01,2024031,\n"
        "typs2=RCT\n"
        "days2=20240103\n"
        "typs3=XAG.RCT\n"
        "days3=20240104\n"
        "typs4=LME\n"));

    // A holiday covers the whole UTC+8 day, so 16:00 UTC on the previous day is its first second.
    // Lookups use the market after the dot, so the listed key "XAG.RCT" is never reached by the
    // code XAG.RCT.
    const struct {
        const char* code;
        int64_t t;
        bool holiday;
    } cases[] = {
        {"au2406.SHF", utc8(2024, 1, 2, 0, 0, 0), true},
        {"au2406.SHF", utc8(2024, 1, 2, 23, 59, 59), true},
        {"au2406.SHF", utc8(2024, 1, 1, 23, 59, 59), false},
        {"au2406.SHF", utc8(2024, 1, 3, 0, 0, 0), false},
        {"au2406.SHF", utc(2024, 1, 1, 16, 0, 0), true}, // UTC+8 midnight
        {"sc2406.INE", utc8(2024, 2, 12, 10), true},
        {"", utc8(2024, 2, 12, 10), true},               // trailing "," names the empty key
        {"au2406.SHF", utc8(2024, 3, 1, 10), false},     // dashes: skipped
        {"XAG.RCT", utc8(2024, 1, 3, 10), true},
        {"XAG.RCT", utc8(2024, 1, 4, 10), false},        // the market's entry is the one asked
        {"LMCADS.LME", utc8(2024, 1, 2, 10), false},     // a group without days adds none
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.IsHoliday(c.code, c.t), c.holiday) << c.code << " " << c.t;
    // LME is listed with no days and still gets an entry.
    EXPECT_EQ(table.days().count("LME"), 1u);
    // Clears the zone and rereads it, so later tests in the process do not run under New York
    // time.
    unsetenv("TZ");
    tzset();
}

TEST(HolidayFile, CountBeyondTheGroupsAndMissingFile)
{
    // Groups are found by their decimal number up to count, so group 2000000000 and group 5 are
    // read, while "typs05" matches no number.
    const HolidayTable table = HolidayTable::FromFile(parsed(
        "[Holiday]\ncount=2147483647\ntyps2000000000=SHF\ndays2000000000=20240102\n"
        "typs5=INE\ndays5=20240103\ntyps05=LME\ndays05=20240104\n"));
    EXPECT_TRUE(table.IsHoliday("a.SHF", utc8(2024, 1, 2, 12)));
    EXPECT_TRUE(table.IsHoliday("a.INE", utc8(2024, 1, 3, 12)));
    EXPECT_EQ(table.days().count("LME"), 0u);
    // A negative count reads no groups.
    EXPECT_TRUE(HolidayTable::FromFile(parsed("[Holiday]\ncount=-2\ntyps1=SHF\ndays1=20240102\n"))
                    .days()
                    .empty());

    TempDir dir;
    // As with the trading-time file, an absent holiday file yields an empty optional.
    EXPECT_FALSE(HolidayTable::Load(dir.path()).has_value());
}

} // namespace
