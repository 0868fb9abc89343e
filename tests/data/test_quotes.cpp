// Quote updates: short and full quotes, ticks, trade states and added information reach the
// records of a key and its duplicates, with their texts and notifications.
#include "data_helpers.h"

#include "app/core/event_dispatch.h"
#include "app/net/msg_packet.h"

#include <QtCore/QDateTime>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

namespace {

using data_test::DataHomeTest;
using data_test::PostRecorder;

// Exercises the quote update path of the stock catalogue: short quotes, full quotes, trade states,
// the tick history and the decoders of added-information blocks. Each fixture test loads the
// sample symbol list first, then feeds helper-built quotes through updateShortQuoteByCode or
// updateAdvanceQuoteByCode and checks the record's texts, the posts captured by PostRecorder and
// the typed events from EventDispatch. Prices travel as integers in millionths and come back as
// texts such as 1702.50. Posts are recorded by the time an update returns, while typed events
// arrive only after drainEvents.
mS_AdvancedQuoteShort shortQuote(double price, double close)
{
    mS_AdvancedQuoteShort q;
    // llround keeps 1702.5 at exactly 1702500000 instead of truncating a product such as
    // 1702499999.99.
    q.iCurPrice = std::llround(price * 1e6);
    q.iHstClose = std::llround(close * 1e6);
    // The change and its percent are derived from the two prices: 1.9 against 2.0 gives -0.1 and
    // -5%, and a zero on either side gives zeros, as the first test shows.
    q.updateRiseFall();
    return q;
}

// Builds a full quote around one price: bid and ask 0.1 away, high and low 1 away, open equal to
// the previous close, a fixed volume of 123456, and iExtra 9 so the tests can see that field
// carried over.
AdvancedQuote fullQuote(double price, double close)
{
    S_AdvancedQuote w;
    w.iCurPrice = std::llround(price * 1e6);
    w.iBidPrice = std::llround((price - 0.1) * 1e6);
    w.iAskPrice = std::llround((price + 0.1) * 1e6);
    w.iVolume = 123456;
    w.iHigh = std::llround((price + 1) * 1e6);
    w.iOpen = std::llround(close * 1e6);
    w.iLow = std::llround((price - 1) * 1e6);
    w.iHstClose = std::llround(close * 1e6);
    w.iExtra = 9;
    return AdvancedQuote(w);
}

// Every test starts with the symbol list parsed and its posts drained, so records such as
// 600519.SH exist and posts from loading do not reach the recorders.
class DataQuoteTest : public DataHomeTest
{
protected:
    void SetUp() override
    {
        DataHomeTest::SetUp();
        ASSERT_TRUE(data().parseSymbleList(symbolList(), false));
        data_test::drainEvents();
    }
    const QString moutai = QStringLiteral("600519.SH");
};

// Checks the change fields of a short quote on their own, without the catalogue.
TEST(DataQuoteRecordTest, ShortQuoteChange)
{
    const auto down = shortQuote(1.9, 2.0);
    EXPECT_NEAR(down.fRiseFall, -0.1, 1e-9);
    EXPECT_NEAR(down.iRiseFallPercent, -5.0, 1e-9);
    // Without a price or without a previous close there is no change to report, so both fields
    // must stay at zero.
    for (const auto &q : {shortQuote(0, 2.0), shortQuote(1.9, 0)}) {
        EXPECT_EQ(q.fRiseFall, 0.0);
        EXPECT_EQ(q.iRiseFallPercent, 0.0);
    }
}

TEST_F(DataQuoteTest, ShortQuotePostsFormattedTexts)
{
    PostRecorder posts({"shortQuote", "advQuote"});
    const auto stock = data().getStock(moutai);

    // The update still reports success for a known key when nothing changes.
    EXPECT_TRUE(data().updateShortQuoteByCode(moutai, shortQuote(0, 0)));
    EXPECT_TRUE(posts.posts.empty()); // a first price of 0 equals the empty quote
    EXPECT_EQ(stock->strPrice, QStringLiteral("--"));

    // 1702.5 against 1680 is a change of +22.50, and 22.5 / 1680 = 1.339%, shown as +1.34%; only
    // the short-quote post is sent, not a full-quote one.
    EXPECT_TRUE(data().updateShortQuoteByCode(moutai, shortQuote(1702.5, 1680)));
    ASSERT_EQ(posts.count("shortQuote"), 1);
    EXPECT_EQ(posts.posts[0].second, stock);
    EXPECT_EQ(stock->strPrice, QStringLiteral("1702.50"));
    EXPECT_EQ(stock->strRiseFall, QStringLiteral("+22.50"));
    EXPECT_EQ(stock->strPercent, QStringLiteral("+1.34%"));
    // The float percent on the record is taken from the short quote, not parsed back from the
    // rounded text.
    EXPECT_EQ(stock->fRiseFallPercent, stock->pShortQuote.iRiseFallPercent);
    EXPECT_EQ(posts.count("advQuote"), 0);

    // Same price and close: nothing. Same price after the close rolled over: the change follows.
    EXPECT_TRUE(data().updateShortQuoteByCode(moutai, shortQuote(1702.5, 1680)));
    EXPECT_EQ(posts.count("shortQuote"), 1);
    EXPECT_TRUE(data().updateShortQuoteByCode(moutai, shortQuote(1702.5, 1702.5)));
    EXPECT_EQ(posts.count("shortQuote"), 2);
    // With price equal to close the texts carry no sign: 0.00, not +0.00.
    EXPECT_EQ(stock->strRiseFall, QStringLiteral("0.00"));
    EXPECT_EQ(stock->strPercent, QStringLiteral("0.00%"));
}

// Each of the three update calls refuses an unknown key, and after resetForTest empties the
// catalogue even a known key is refused; no post is made in any case.
TEST_F(DataQuoteTest, UnknownKeysAndUnloadedCatalogueChangeNothing)
{
    PostRecorder posts({"shortQuote", "advQuote", "stockTick"});
    EXPECT_FALSE(data().updateShortQuoteByCode(QStringLiteral("x.SH"), shortQuote(1, 2)));
    EXPECT_FALSE(data().updateAdvanceQuoteByCode(QStringLiteral("x.SH"), fullQuote(1, 2), 1,
                                                 AddedInfo::eAddedInfo_null));
    EXPECT_FALSE(data().updateCodeTradeState(QStringLiteral("x.SH"), 1, 0));
    StockData::resetForTest();
    EXPECT_FALSE(data().updateShortQuoteByCode(moutai, shortQuote(1, 2)));
    EXPECT_TRUE(posts.posts.empty());
}

// One full quote fills every price text, appends a tick, posts three times and queues two typed
// events.
TEST_F(DataQuoteTest, FullQuoteFormatsOncePostsAndDispatches)
{
    PostRecorder posts({"shortQuote", "advQuote", "stockTick"});
    int advEvents = 0, stateEvents = 0;
    StockInfoPtr eventRecord;
    auto s1 = EventDispatch::GetInstance().getStream<EventCode::updateAdvQuote>().listen(
        [&](const StockInfoPtr &s) { ++advEvents; eventRecord = s; });
    auto s2 = EventDispatch::GetInstance().getStream<EventCode::updateTradeState>().listen(
        [&](const StockInfoPtr &) { ++stateEvents; });
    data_test::drainEvents();
    stateEvents = 0; // a replayed value of an earlier case

    const auto stock = data().getStock(moutai);
    // QDateTime without a zone means local time, so the 09:35:07 texts below rely on the update
    // formatting the time back in local time as well.
    const std::int64_t time = QDateTime(QDate(2024, 3, 1), QTime(9, 35, 7)).toSecsSinceEpoch();
    ASSERT_TRUE(data().updateAdvanceQuoteByCode(moutai, fullQuote(1702.5, 1680), time,
                                                AddedInfo::eAddedInfo_sz_sh));
    EXPECT_EQ(stock->strPrice, QStringLiteral("1702.50"));
    EXPECT_EQ(stock->strBid, QStringLiteral("1702.40"));
    EXPECT_EQ(stock->strAsk, QStringLiteral("1702.60"));
    EXPECT_EQ(stock->strHigh, QStringLiteral("1703.50"));
    EXPECT_EQ(stock->strLow, QStringLiteral("1701.50"));
    EXPECT_EQ(stock->strOpen, QStringLiteral("1680.00"));
    EXPECT_EQ(stock->strHstClose, QStringLiteral("1680.00"));
    // 123456 / 100 = 1234.56, rounded to 1235.
    EXPECT_EQ(stock->strVolume, QStringLiteral("1235")); // shares in hands of 100
    EXPECT_EQ(stock->strRiseFall, QStringLiteral("+22.50"));
    EXPECT_EQ(stock->strLastUpdate, QStringLiteral("最后更新:09:35:07"));
    EXPECT_EQ(stock->eAddedInfo, AddedInfo::eAddedInfo_sz_sh);
    EXPECT_EQ(stock->pAdvancedQuote->iExtra, 9);
    // The first full quote adds one tick, stamped with the minute of the quote time.
    ASSERT_EQ(stock->vtTick.size(), 1);
    EXPECT_EQ(stock->vtTick[0].strTime, QStringLiteral("09:35"));
    EXPECT_EQ(stock->vtTick[0].strPercent, QStringLiteral("+1.34%"));

    // Posts come in a fixed order: the tick, then the full quote, then the short-quote texts.
    ASSERT_EQ(posts.posts.size(), 3u);
    EXPECT_EQ(posts.posts[0].first, QStringLiteral("stockTick"));
    EXPECT_EQ(posts.posts[1].first, QStringLiteral("advQuote"));
    EXPECT_EQ(posts.posts[2].first, QStringLiteral("shortQuote"));
    // The full quote does not replace the short one.
    EXPECT_EQ(stock->pShortQuote.fCurPrice, 0.0);

    EXPECT_EQ(advEvents, 0); // typed events arrive after the update returned
    data_test::drainEvents();
    EXPECT_EQ(advEvents, 1);
    // The trade-state stream fires on a full quote as well, once the queued events are drained.
    EXPECT_EQ(stateEvents, 1);
    EXPECT_EQ(eventRecord, stock);
}

// The change is measured against the previous settlement when one is known, otherwise against the
// previous close; with no close or no price it is zero. For example 510 against a settlement of
// 500 gives +10.00 and +2.00%, and against a close of 505 gives +5.00 and 5 / 505 = 0.99%.
TEST_F(DataQuoteTest, ChangeReferenceRules)
{
    struct Case { const char *name; double price, close, settle; const char *change, *percent; };
    const Case cases[] = {
        {"no previous close", 510, 0, 0, "0.00", "0.00%"},
        {"against the settlement", 510, 505, 500, "+10.00", "+2.00%"},
        {"no settlement known", 510, 505, 0, "+5.00", "+0.99%"},
        {"no price", 0, 505, 500, "0.00", "0.00%"},
    };
    const QString key = QStringLiteral("au2412.SHF");
    for (const auto &c : cases) {
        AdvancedQuote q = fullQuote(c.price, c.close);
        q.fPreSettle = c.settle;
        // The change is recomputed after fPreSettle is set, so the settlement rule is already
        // applied when the quote reaches the catalogue.
        q.updateRiseFall(q.fPreSettle);
        ASSERT_TRUE(data().updateAdvanceQuoteByCode(key, q, 100, AddedInfo::eAddedInfo_h5futures));
        const auto s = data().getStock(key);
        EXPECT_EQ(s->strRiseFall, QLatin1String(c.change)) << c.name;
        EXPECT_EQ(s->strPercent, QLatin1String(c.percent)) << c.name;
        // Only the case without a close pins the colour, to grey.
        if (c.close == 0) {
            EXPECT_EQ(s->clrRiseFall, QColor(Qt::gray)) << c.name;
        }
    }
}

// A tick is skipped when its price repeats the last one, even with a later time, and the history
// keeps at most kMaxTicks entries with the newest first.
TEST_F(DataQuoteTest, TicksAreBoundedAndSkipRepeats)
{
    const auto stock = data().getStock(moutai);
    PostRecorder posts({"stockTick"});
    // 10 against 9 sets the first tick; the same price at time 160 adds none.
    data().updateAdvanceQuoteByCode(moutai, fullQuote(10, 9), 100, AddedInfo::eAddedInfo_null);
    data().updateAdvanceQuoteByCode(moutai, fullQuote(10, 9), 160, AddedInfo::eAddedInfo_null);
    EXPECT_EQ(stock->vtTick.size(), 1);
    EXPECT_EQ(posts.count("stockTick"), 1);
    for (int i = 1; i <= 100; ++i)
        data().updateAdvanceQuoteByCode(moutai, fullQuote(10 + i * 0.01, 9), 200 + i,
                                        AddedInfo::eAddedInfo_null);
    ASSERT_EQ(stock->vtTick.size(), StockInfo::kMaxTicks);
    // After 101 distinct prices the oldest, 10.00, has been dropped, and the front holds the
    // newest, 10 + 100 × 0.01 = 11.00.
    EXPECT_EQ(stock->vtTick.front().strPrice, QStringLiteral("11.00"));
    EXPECT_EQ(stock->vtTick.back().strPrice, QStringLiteral("10.01")); // 10.00 dropped
}

// A key with a duplicate entry updates both records, the first record's posts before its
// duplicate's.
TEST_F(DataQuoteTest, DuplicatesReceiveEveryUpdate)
{
    const QString key = QStringLiteral("au2412.SHF");
    const auto first = data().getStock(key);
    const auto second = first->vtDuplicates.at(0);
    PostRecorder posts({"shortQuote", "advQuote"});
    ASSERT_TRUE(data().updateAdvanceQuoteByCode(key, fullQuote(500, 490), 100,
                                                AddedInfo::eAddedInfo_h5futures));
    // Two posts for each of the two records: four in all, with the duplicate's starting at the
    // third.
    ASSERT_EQ(posts.posts.size(), 4u);
    EXPECT_EQ(posts.posts[0].second, first);
    EXPECT_EQ(posts.posts[2].second, second);
    EXPECT_EQ(first->pAdvancedQuote, second->pAdvancedQuote); // one shared quote
    // A short quote reaches the duplicate too; the two posts from the full quote plus two from
    // this one make four.
    ASSERT_TRUE(data().updateShortQuoteByCode(key, shortQuote(501, 490)));
    EXPECT_EQ(posts.count("shortQuote"), 4);
    EXPECT_EQ(second->strPrice, QStringLiteral("501.00"));
}

// Trade states arrive as numbers: 1 closes the market and stores the next opening time, 0 opens
// it, and an unrecognised number such as 7 leaves the state as it was.
TEST_F(DataQuoteTest, TradeStateAndLastUpdateText)
{
    const auto stock = data().getStock(moutai);
    ASSERT_TRUE(data().updateCodeTradeState(moutai, 1, 1700000000));
    EXPECT_EQ(stock->eTradeState, TradeState::eTradeState_close);
    EXPECT_EQ(stock->iNextOpenTimestamp, 1700000000);
    EXPECT_EQ(stock->strLastUpdate, QStringLiteral("最后更新:--")); // no quote time yet
    data().updateCodeTradeState(moutai, 7, 0); // unknown number: state kept
    EXPECT_EQ(stock->eTradeState, TradeState::eTradeState_close);
    data().updateCodeTradeState(moutai, 0, 0);
    EXPECT_EQ(stock->eTradeState, TradeState::eTradeState_open);

    // A listener added after the updates still counts exactly one delivery for this record once
    // events are drained.
    int replayed = 0;
    auto late = EventDispatch::GetInstance().getStream<EventCode::updateTradeState>().listen(
        [&](const StockInfoPtr &s) { replayed += s == stock; });
    data_test::drainEvents();
    EXPECT_EQ(replayed, 1);
}

// Packs 64-bit values little-endian into a zeroed buffer of total words, so every word not listed
// reads as zero.
QByteArray words(std::initializer_list<std::uint64_t> values, int total)
{
    QByteArray out(total * 8, '\0');
    int i = 0;
    for (auto v : values)
        qToLittleEndian(v, out.data() + 8 * i++);
    return out;
}

// Checks the byte layouts of the added-information decoders, their length checks, reading from a
// message, and the per-market store of decoded futures information.
TEST(DataAddedInfoTest, WireLayouts)
{
    // Futures: 9 figures, then asks before bids.
    QByteArray h5 = words({500000000, 550000000, 450000000, 0, 0, 0, 0, 0, 0,
                           11, 12, 13, 14, 15, 21, 22, 23, 24, 25, 31, 32, 33, 34, 35},
                          29);
    const auto futures = H5AddedInfo::read(h5);
    ASSERT_TRUE(futures);
    EXPECT_EQ(futures->iPreSettle, 500000000);
    EXPECT_EQ(futures->iLimitUp, 550000000);
    EXPECT_EQ(futures->vtAskPrice, (std::vector<std::uint64_t>{11, 12, 13, 14, 15}));
    EXPECT_EQ(futures->vtAskVolume.front(), 21u);
    EXPECT_EQ(futures->vtBidPrice.front(), 31u);
    // The bid volumes are trailing zero words, so the last of them reads 0.
    EXPECT_EQ(futures->vtBidVolume.back(), 0u);
    // 29 words are 232 bytes; one byte short is refused.
    EXPECT_FALSE(H5AddedInfo::read(h5.left(231)));

    // Only the fifth level set: empty depth.
    const auto fifth = H5AddedInfo::read(words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 99,
                                                0, 0, 0, 0, 0, 0, 0, 0, 0, 99}, 29));
    // Only the fifth ask price and the fifth bid price are set, at 99, and the depth still counts
    // as empty.
    EXPECT_TRUE(fifth->isEmpty());
    EXPECT_FALSE(futures->isEmpty());

    // Bank metal: settlement, a skipped word, ten levels of bids then asks, figures.
    std::initializer_list<std::uint64_t> metal = {7, 999, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Words 2 to 11 hold the ten bid prices 1 to 10; the listed values fill only the first twelve
    // of 50 words, the rest set by hand below.
    QByteArray dudo = words(metal, 50);
    qToLittleEndian<std::uint64_t>(77, dudo.data() + 8 * 42); // volume
    qToLittleEndian<std::uint64_t>(88, dudo.data() + 8 * 48); // turnover after 2 skipped
    qToLittleEndian<std::uint64_t>(66, dudo.data() + 8 * 49); // average price
    const auto bank = DudoMetalAddInfo::read(dudo);
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->iPreSettle, 7u);
    EXPECT_EQ(bank->vtBidPrice.size(), 10u);
    EXPECT_EQ(bank->vtBidPrice.back(), 10u);
    EXPECT_EQ(bank->iVolume, 77u);
    EXPECT_EQ(bank->iTurnover, 88u);
    EXPECT_EQ(bank->iAvgPrice, 66u);

    // The first six of 20 words are set; the sixth is read as the first bid volume.
    const auto stock = SH_SZ_AddInfo::read(words({1, 2, 3, 4, 5, 6}, 20));
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->vtBidVolume.front(), 6u);
    // 71 zero bytes are too short for a full quote and are refused.
    EXPECT_FALSE(S_AdvancedQuote::read(QByteArray(71, '\0')));

    // The decoders read the same layout from a message's read position.
    MsgPacket msg;
    // Both blocks are laid end to end; each readFrom moves the read position past its own block,
    // so after the two calls the message is fully read.
    msg.initWithByteData(h5 + dudo);
    const H5AddedInfo fromMsg = H5AddedInfo::readFrom(msg);
    EXPECT_EQ(fromMsg.vtBidPrice, futures->vtBidPrice);
    EXPECT_EQ(fromMsg.iLimitUp, futures->iLimitUp);
    EXPECT_EQ(DudoMetalAddInfo::readFrom(msg).iAvgPrice, 66u);
    EXPECT_TRUE(msg.isReadEnd());

    // Decoded futures information is stored by key in H5FutureData only, the stock store does not
    // see it, and clearForTest keeps it from reaching other tests.
    H5FutureData::GetInstance().updateInfo(QStringLiteral("au2412.SHF"), *futures);
    EXPECT_EQ(H5FutureData::GetInstance().getInfoByCode(QStringLiteral("au2412.SHF"))->iLimitUp,
              550000000);
    EXPECT_FALSE(SzShData::GetInstance().getInfoByCode(QStringLiteral("au2412.SHF")));
    H5FutureData::GetInstance().clearForTest();
}

} // namespace
