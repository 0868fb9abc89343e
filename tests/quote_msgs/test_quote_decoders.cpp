// The quote decoders over hand-built messages: change and percent of short quotes, the
// trade-state lists and the server time, bars to the right charts, full quotes with their
// added information, history-file lists, and messages whose counts or records run past their
// end refused whole.
#include "quote_fixture.h"

#include "app/data/quote_types.h"
#include "app/data/stock_info.h"
#include "app/data/user_data.h"

#include <gmock/gmock.h>

using namespace quote_test;

namespace {

class QuoteDecoders : public QuoteTest
{
};

// Wire prices are integers scaled by M, so 19 * M / 10 decodes as 1.9 and 3 * M as 3.0.
constexpr std::int64_t M = 1000000; // price scale

TEST_F(QuoteDecoders, ShortQuoteChangeAgainstTheAbsolutePreviousClose)
{
    struct Case { const char *key; std::int64_t cur, prev; double change, percent; };
    const Case cases[] = {
        {"au2412.SHF", 19 * M / 10, 2 * M, -0.1, -5.0},
        {"sc2501.INE", 3 * M, 0, 0.0, 0.0},              // no previous close: no division
        {"m2501.DCE", 22 * M / 10, -2 * M, 4.2, 210.0},  // divisor is |previous close|
    };
    for (const Case &c : cases) {
        Watch posted("shortQuote");
        feed(Packet().op(10021).s(c.key).u32(0).i64(c.cur).i64(c.prev));
        const StockInfoPtr s = stock(c.key);
        ASSERT_TRUE(s) << c.key;
        EXPECT_NEAR(s->pShortQuote.fRiseFall, c.change, 1e-9) << c.key;
        EXPECT_NEAR(s->pShortQuote.iRiseFallPercent, c.percent, 1e-9) << c.key;
        EXPECT_GE(posted.count, 1) << c.key; // once per duplicate of the key
        EXPECT_FALSE(s->strPrice.isEmpty()) << c.key;
    }
}

// These three opcodes share a layout: a u16 count, then a u32 server time. Even with no entries
// the time is stored, as the sent value plus one.
TEST_F(QuoteDecoders, TradeStateListsSetTheServerTimeEvenWhenEmpty)
{
    for (unsigned opcode : {10020u, 10013u, 10002u}) {
        UserData::GetInstance().iServerTime = 0;
        feed(Packet().op(opcode).u16(0).u32(1700000000));
        EXPECT_EQ(UserData::GetInstance().iServerTime, 1700000001) << opcode;
    }
    // Entries with an empty code are passed over; the others reach their records.
    feed(Packet().op(10020).u16(3).u32(1700000100)
             .s("au2412.SHF").i8(1).u32(1700003600)
             .s("").i8(1).u32(5)
             .s("600519.SH").i8(0).u32(0));
    // A state byte of 1 reads as closed, with its next-open timestamp, and 0 reads as open. Opcode
    // 714 carries a single entry with no count or time.
    EXPECT_EQ(stock("au2412.SHF")->eTradeState, TradeState::eTradeState_close);
    EXPECT_EQ(stock("au2412.SHF")->iNextOpenTimestamp, 1700003600);
    EXPECT_EQ(stock("600519.SH")->eTradeState, TradeState::eTradeState_open);

    feed(Packet().op(714).s("m2501.DCE").i8(1).u32(1700007200));
    EXPECT_EQ(stock("m2501.DCE")->eTradeState, TradeState::eTradeState_close);
}

// Each message here claims more than its bytes hold, so it must throw ByteReadError and apply
// nothing. The server time stays 0, so the count is checked before the time is stored.
TEST_F(QuoteDecoders, MessagesThatRunPastTheirEndChangeNothing)
{
    UserData::GetInstance().iServerTime = 0;
    const auto stateBefore = stock("au2412.SHF")->eTradeState;
    const auto quoteBefore = stock("au2412.SHF")->pAdvancedQuote;
    // Counts far beyond the bytes that follow: refused before any loop or allocation.
    EXPECT_THROW(feed(Packet().op(10020).u16(0xFFFF).u32(1700000000).s("au2412.SHF").i8(1).u32(7)),
                 ByteReadError);
    EXPECT_EQ(UserData::GetInstance().iServerTime, 0);
    EXPECT_EQ(stock("au2412.SHF")->eTradeState, stateBefore);
    EXPECT_NE(stock("au2412.SHF")->iNextOpenTimestamp, 7);

    RecordingChart chart(ChartReceiver::Role::Pool, 1, QStringLiteral("au2412.SHF"), 1);
    EXPECT_THROW(feed(Packet().op(10007).s("au2412.SHF").i8(1).u32(0x7FFFFFFF)
                          .bar(1700000000, 2 * M, 2 * M, 2 * M, 2 * M, 1)),
                 ByteReadError);
    EXPECT_TRUE(chart.firsts.empty());

    // A short quote cut after its code, and a full quote whose added information is missing.
    Watch shortQuote("shortQuote");
    EXPECT_THROW(feed(Packet().op(10021).s("au2412.SHF").u32(0)), ByteReadError);
    EXPECT_EQ(shortQuote.count, 0);
    Watch advance("updateAdvance");
    Packet full;
    full.op(10005).s("au2412.SHF");
    for (int i = 0; i < 9; ++i)
        full.i64(2 * M);
    // A futures body needs 29 i64 values, which is 232 bytes, yet only one follows the kind byte.
    full.u32(1700000000).u8(3).i64(2 * M); // futures kind, 8 of 232 bytes
    EXPECT_THROW(feed(full), ByteReadError);
    EXPECT_EQ(advance.count, 0);
    EXPECT_EQ(stock("au2412.SHF")->pAdvancedQuote, quoteBefore);
    EXPECT_FALSE(H5FutureData::GetInstance().getInfoByCode(QStringLiteral("au2412.SHF")));
}

// A live bar from 10004 must reach the Pool and Overlay charts of the same key and period, but not
// the QuoteWall chart. Its high of 3 * M reads 3.0, and a volume of -4 is stored as 0.
TEST_F(QuoteDecoders, BarsReachTheChartsOfTheirInstrumentAndPeriod)
{
    RecordingChart pool(ChartReceiver::Role::Pool, 1, QStringLiteral("au2412.SHF"), 1);
    RecordingChart overlay(ChartReceiver::Role::Overlay, 2, QStringLiteral("au2412.SHF"), 1);
    RecordingChart wall(ChartReceiver::Role::QuoteWall, 3, QStringLiteral("au2412.SHF"), 1);
    RecordingChart otherPeriod(ChartReceiver::Role::Pool, 4, QStringLiteral("au2412.SHF"), 2);
    RecordingChart otherKey(ChartReceiver::Role::Pool, 5, QStringLiteral("m2501.DCE"), 1);

    feed(Packet().op(10004).s("au2412.SHF").u32(1).bar(1700000000, 3 * M, 2 * M, M, 2 * M, -4));
    ASSERT_EQ(pool.bars.size(), 1u);
    EXPECT_EQ(overlay.bars.size(), 1u);
    EXPECT_TRUE(wall.bars.empty());
    EXPECT_TRUE(otherPeriod.bars.empty() && otherKey.bars.empty());
    EXPECT_DOUBLE_EQ(pool.bars[0].fHigh, 3.0);
    EXPECT_EQ(pool.bars[0].iVolume, 0);

    // The second bar has a zero low, the third a time of 0: only the first and last stay.
    feed(Packet().op(10007).s("au2412.SHF").i8(1).u32(4)
             .bar(1700000000, 3 * M, 2 * M, M, 2 * M, 10)
             .bar(1700000060, 3 * M, 2 * M, 0, 2 * M, 10)
             .bar(0, 3 * M, 2 * M, M, 2 * M, 10)
             .bar(1700000180, 4 * M, 3 * M, 2 * M, 3 * M, 12));
    // First bars do reach the QuoteWall chart, unlike live bars.
    ASSERT_EQ(pool.firsts.size(), 1u);
    EXPECT_EQ(wall.firsts.size(), 1u);
    EXPECT_TRUE(otherPeriod.firsts.empty());
    const auto &bars = pool.firsts[0].vtKLine;
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].iTime, 1700000000);
    EXPECT_EQ(bars[1].iTime, 1700000180);

    // Across these three charts the re-requests add up to one each, and the QuoteWall chart is
    // never asked.
    ChartManager::GetInstance().onReconnect();
    EXPECT_EQ(pool.reRequests + overlay.reRequests + otherPeriod.reRequests, 3);
    EXPECT_EQ(wall.reRequests, 0);
}

// Writes the code, eight i64 fields from the current price to the previous close, an extra i64,
// the u32 time and the kind. The caller appends the body that the kind needs.
Packet fullQuote(const char *key, std::int64_t cur, std::int64_t prevClose, int kind)
{
    Packet p;
    p.op(10005).s(key).i64(cur).i64(cur - M / 100).i64(cur + M / 100).i64(100)
        .i64(cur).i64(cur).i64(cur).i64(prevClose);
    p.i64(0); // extra
    p.u32(1700000000).u8(kind);
    return p;
}

// The current price is 6 and the previous close is 4. When a kind 3 or kind 2 body carries a
// settlement of 5, the change is 6 - 5 = 1. With a zero settlement, or no settlement at all, the
// change is 6 - 4 = 2.
TEST_F(QuoteDecoders, FullQuoteChangeFollowsTheSettlementOfItsAddedInformation)
{
    struct Case { const char *key; int kind; std::int64_t preSettle; double change; };
    const Case cases[] = {
        {"au2412.SHF", 3, 5 * M, 1.0},  // futures: against the previous settlement
        {"sc2501.INE", 3, 0, 2.0},      // no settlement known: against the previous close
        {"Au(T+D).ICBCM", 2, 5 * M, 1.0},
        {"600519.SH", 1, 0, 2.0},
        {"USDJPY.FXCM", 0, 0, 2.0},
    };
    for (const Case &c : cases) {
        Packet p = fullQuote(c.key, 6 * M, 4 * M, c.kind);
        // Kind 3 is the settlement plus 28 values, kind 2 the settlement plus 49, kind 1 twenty
        // depth values, and kind 0 nothing.
        if (c.kind == 3) {
            p.i64(c.preSettle);
            for (int i = 0; i < 8 + 20; ++i)
                p.i64(i);
        } else if (c.kind == 2) {
            p.i64(c.preSettle);
            for (int i = 0; i < 49; ++i)
                p.i64(i);
        } else if (c.kind == 1) {
            for (int i = 0; i < 20; ++i)
                p.i64(i + 1);
        }
        Watch advance("updateAdvance");
        feed(p);
        const StockInfoPtr s = stock(c.key);
        ASSERT_TRUE(s && s->pAdvancedQuote) << c.key;
        EXPECT_NEAR(s->pAdvancedQuote->fRiseFall, c.change, 1e-9) << c.key;
        EXPECT_EQ(s->eAddedInfo, AddedInfo(c.kind)) << c.key;
        ASSERT_EQ(advance.count, 1) << c.key;
        // In the post's map, the index is the message's u32 time and strCode is the key.
        const QVariantMap event = advance.last.toMap();
        EXPECT_EQ(event.value(QStringLiteral("index")).toLongLong(), 1700000000) << c.key;
        EXPECT_EQ(event.value(QStringLiteral("strCode")).toString(), QLatin1String(c.key));
    }
    const auto futures = H5FutureData::GetInstance().getInfoByCode(QStringLiteral("au2412.SHF"));
    ASSERT_TRUE(futures);
    EXPECT_EQ(futures->iPreSettle, 5 * M);
    // Kind 1's first bid is 1, the first of its twenty values.
    EXPECT_EQ(futures->vtAskPrice.front(), 8u); // depth follows the nine fields, asks first
    EXPECT_TRUE(DudoData::GetInstance().getInfoByCode(QStringLiteral("Au(T+D).ICBCM")));
    const auto depth = SzShData::GetInstance().getInfoByCode(QStringLiteral("600519.SH"));
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->vtBidPrice.front(), 1u);

    // An empty code stops the message before anything is read or posted.
    Watch advance("updateAdvance");
    feed(Packet().op(10005).s(""));
    EXPECT_EQ(advance.count, 0);
    // A kind the terminal does not know cannot be read past.
    EXPECT_THROW(feed(fullQuote("au2412.SHF", 6 * M, 4 * M, 9)), ByteReadError);
}

// Opcode 10006 is the key, a u16 chart id, an i8 direction, a u8 period, an i64 time and an i8
// name count. Only the chart with that id hears it, so chart 8 gets nothing even though its key
// and period match. A count of 100 with no names behind it throws and records nothing.
TEST_F(QuoteDecoders, HistoryFileListsReachTheChartOfTheirId)
{
    RecordingChart mine(ChartReceiver::Role::Pool, 7, QStringLiteral("au2412.SHF"), 5);
    RecordingChart other(ChartReceiver::Role::Pool, 8, QStringLiteral("au2412.SHF"), 5);
    feed(Packet().op(10006).s("au2412.SHF").u16(7).i8(-1).u8(5).i64(1700000000).i8(0));
    ASSERT_EQ(mine.histories.size(), 1u);
    EXPECT_TRUE(other.histories.empty());
    EXPECT_TRUE(mine.histories[0].vtFileName.isEmpty());
    EXPECT_EQ(mine.histories[0].iDirection, -1);
    EXPECT_EQ(mine.histories[0].iTime, 1700000000);

    feed(Packet().op(10006).s("au2412.SHF").u16(7).i8(1).u8(5).i64(1700000000).i8(2)
             .s("a.1.10.20.0").s("b.1.20.30.1"));
    ASSERT_EQ(mine.histories.size(), 2u);
    EXPECT_THAT(mine.histories[1].vtFileName,
                testing::ElementsAre(QStringLiteral("a.1.10.20.0"), QStringLiteral("b.1.20.30.1")));
    EXPECT_THROW(feed(Packet().op(10006).s("au2412.SHF").u16(7).i8(1).u8(5).i64(0).i8(100)),
                 ByteReadError);
    EXPECT_EQ(mine.histories.size(), 2u);
}

} // namespace
