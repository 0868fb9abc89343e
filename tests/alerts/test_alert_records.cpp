// Alert records on the wire, the 10017 replies applied to the store, and the store's own
// rules; usage record times.
#include "alerts_fixture.h"

#include "app/data/user_data.h"
#include "app/net/byte_reader.h"
#include "app/net/session_mgr.h"
#include "app/net/warn_messages.h"

#include <cmath>
#include <limits>

namespace {

// An instrument that the catalogue fixture contains. The list test keeps its record and drops the
// one for "nope.XX".
constexpr const char *kGold = "au2412.SHF";

// Starts a 10017 message: the opcode, then the sub-type, both as 16-bit fields. The tests below
// use 21 for a list, 22 for an add result, 23 for a delete, 24 for a clear and 25 for a trigger.
Bytes warnMessage(int sub)
{
    Bytes b;
    b.u16(10017).u16(unsigned(sub));
    return b;
}

// Appends the quote block that a trigger (sub-type 25) carries. It is nine 64-bit values, each
// written as a low and a high 32-bit word, and the values are 1000000, 2000000 and so on up to
// 9000000. At the 1e-6 price scale the first one reads back as a current price of 1.0.
Bytes &quote(Bytes &b)
{
    for (int i = 0; i < 9; ++i)
        b.u32(unsigned(i + 1) * 1000000u).u32(0);
    return b;
}

} // namespace

TEST_F(AlertsTest, RecordRoundTripKeepsTheSetThreshold)
{
    UserData::GetInstance().setUserID(100001);
    struct Case {
        std::int64_t up, down;
        qint64 wirePrice;
        int flag;
    };
    // A rise alert has its up price set and its down price unset, so the up price goes on the wire
    // with flag 1. A fall alert sends its down price with flag 0. For example, 3700010000 is
    // 3700.01 at the 1e-6 scale.
    const Case cases[] = {
        {3700010000, STWarn::kUnsetDown, 3700010000, 1},
        {STWarn::kUnsetUp, 1500000, 1500000, 0},
    };
    for (const Case &c : cases) {
        STWarn w;
        w.iWarnID = 9;
        w.iUpPrice = c.up;
        w.iDownPrice = c.down;
        w.strCodeMarket = QString::fromLatin1(kGold);
        MsgPacket out;
        w.write(out);
        const QByteArray bytes = out.getUint8Content();
        // The expected record is built with the fixture's user 77. Bytes 1 to 4, after the state
        // byte, are then overwritten low byte first with the user set above, because write() puts
        // that user on the wire.
        Bytes expected;
        warnRecord(expected, 9, kGold, c.wirePrice, c.flag == 1);
        expected.b[1] = char(0xA1); // user 100001 = 0x000186A1
        expected.b[2] = char(0x86);
        expected.b[3] = char(0x01);
        expected.b[4] = 0;
        EXPECT_EQ(bytes.toHex(), expected.b.toHex());

        MsgPacket in;
        in.initWithByteData(bytes);
        STWarn back;
        back.read(in);
        EXPECT_EQ(back.iUpPrice, c.up);
        EXPECT_EQ(back.iDownPrice, c.down);
        EXPECT_EQ(back.strCodeMarket, w.strCodeMarket);
        // Only the side named by the flag is checked for its double form, which is the wire value
        // times 1e-6. For example, 1500000 reads back as 1.5.
        EXPECT_DOUBLE_EQ(c.flag ? back.fUpPrice : back.fDownPrice, double(c.wirePrice) * 1e-6);
    }
}

TEST_F(AlertsTest, RepliesDriveTheStore)
{
    loadCatalogue();
    // Each Watch counts emissions of the named signal and keeps the last argument.
    Watch changed("warnChange");
    Watch result("addWarnResult");
    Watch fired("triggerWarn");
    WarnData &store = WarnData::GetInstance();

    // A list: the unknown instrument is dropped.
    Bytes list = warnMessage(21);
    // The record count. Two records follow.
    list.u16(2);
    warnRecord(list, 1, kGold, 600000000, true);
    warnRecord(list, 2, "nope.XX", 1, true);
    MsgPacket m = reader(list.b);
    WarnMessages::handleWarn(m);
    ASSERT_EQ(store.vtWarn.size(), 1u);
    EXPECT_EQ(changed.count, 1);

    // Accepted adds are kept (a repeat of the same id replaces in place), refused ones are not.
    struct Add {
        int result, id;
        qint64 price;
        std::size_t sizeAfter;
    };
    // First, an accepted add of id 2 grows the store to 2. Next, a second accepted add with the
    // same id replaces that alert, so the size stays 2. Last, a refused add (result 0) of id 3
    // leaves the size at 2. The result watch carries each reply's result code.
    for (const Add &a : {Add{1, 2, 500000000, 2}, Add{1, 2, 450000000, 2}, Add{0, 3, 1, 2}}) {
        Bytes op = warnMessage(22);
        op.u16(unsigned(a.result));
        warnRecord(op, a.id, kGold, a.price, false);
        MsgPacket p = reader(op.b);
        WarnMessages::handleWarn(p);
        EXPECT_EQ(store.vtWarn.size(), a.sizeAfter);
        EXPECT_EQ(result.last.toInt(), a.result);
    }
    // The repeat's price went to the down side because its record had the rise flag false.
    EXPECT_EQ(store.getWarnByID(2)->iDownPrice, 450000000);
    EXPECT_FALSE(store.getWarnByID(3));

    // A trigger of another kind fires nothing; a price alert's does.
    for (int kind : {1, 0}) {
        Bytes t = warnMessage(25);
        warnRecord(t, 1, kGold, 600000000, true, kind);
        quote(t);
        MsgPacket p = reader(t.b);
        WarnMessages::handleWarn(p);
    }
    ASSERT_EQ(fired.count, 1);
    const STWarn hit = fired.last.value<STWarn>();
    EXPECT_EQ(hit.iWarnID, 1);
    // The fired copy is marked triggered (state 1).
    EXPECT_EQ(hit.iState, 1);
    ASSERT_TRUE(hit.tQuote);
    EXPECT_DOUBLE_EQ(hit.tQuote->fCurPrice, 1.0);
    // Both alerts are on gold. Alert 1 is now triggered, so only alert 2 is listed.
    EXPECT_EQ(store.getWarnListByCode(QString::fromLatin1(kGold)).size(), 1u) << "only active ones";

    // Clear with a value other than 1 keeps the alerts; a removal posts a change.
    Bytes keep = warnMessage(24);
    keep.u16(2);
    MsgPacket k = reader(keep.b);
    WarnMessages::handleWarn(k);
    EXPECT_EQ(store.vtWarn.size(), 2u);
    Bytes del = warnMessage(23);
    // A count of 1, followed by the 32-bit id to remove.
    del.u16(1).u32(2);
    MsgPacket d = reader(del.b);
    const int before = changed.count;
    WarnMessages::handleWarn(d);
    EXPECT_EQ(store.vtWarn.size(), 1u);
    EXPECT_EQ(changed.count, before + 1);
    Bytes clear = warnMessage(24);
    clear.u16(1);
    MsgPacket c = reader(clear.b);
    WarnMessages::handleWarn(c);
    EXPECT_TRUE(store.vtWarn.empty());
}

TEST_F(AlertsTest, MalformedRepliesChangeNothing)
{
    loadCatalogue();
    Bytes seed = warnMessage(21);
    seed.u16(1);
    warnRecord(seed, 1, kGold, 600000000, true);
    MsgPacket s = reader(seed.b);
    WarnMessages::handleWarn(s);

    Watch changed("warnChange");
    Bytes longCount = warnMessage(21);
    // Claims 5000 records while only one follows, so the reader runs out of bytes.
    longCount.u16(5000);
    warnRecord(longCount, 4, kGold, 1, true);
    Bytes cutCode = warnMessage(21);
    // State, user and id, then a 16-bit length prefix of 400 for the code. Only two bytes follow
    // it.
    cutCode.u16(1).u8(0).u32(1).u32(4).u16(400).raw("au");
    // A trigger without its quote block.
    Bytes noQuote = warnMessage(25);
    warnRecord(noQuote, 1, kGold, 600000000, true);
    Bytes deleteCount = warnMessage(23);
    // Claims 60000 ids while only one follows.
    deleteCount.u16(60000).u32(1);
    for (const Bytes &bad : {longCount, cutCode, noQuote, deleteCount}) {
        MsgPacket p = reader(bad.b);
        EXPECT_THROW(WarnMessages::handleWarn(p), ByteReadError);
    }
    // Every bad message throws before it touches the store. The seeded alert is still there and
    // untriggered, and no change was posted.
    ASSERT_EQ(WarnData::GetInstance().vtWarn.size(), 1u);
    EXPECT_EQ(WarnData::GetInstance().vtWarn[0].iState, 0);
    EXPECT_EQ(changed.count, 0);
}

TEST_F(AlertsTest, ListBeforeTheCatalogueWaitsForIt)
{
    Watch changed("warnChange");
    Bytes list = warnMessage(21);
    list.u16(2);
    warnRecord(list, 1, kGold, 600000000, true);
    warnRecord(list, 1, "USDJPY.FXCM", 150000000, false);
    MsgPacket m = reader(list.b);
    // The catalogue is not loaded yet, so neither record can join the store. A change is still
    // posted once.
    WarnMessages::handleWarn(m);
    EXPECT_TRUE(WarnData::GetInstance().vtWarn.empty());
    EXPECT_EQ(changed.count, 1);
    loadCatalogue();
    // Same id on two instruments: both kept, and both removed by the id.
    EXPECT_EQ(WarnData::GetInstance().vtWarn.size(), 2u);
    EXPECT_TRUE(WarnData::GetInstance().vtWaitWarn.empty());
    // Loading the catalogue moves the waiting records in without posting another change.
    EXPECT_EQ(changed.count, 1);
    WarnData::GetInstance().removeWarnByID(1);
    EXPECT_TRUE(WarnData::GetInstance().vtWarn.empty());
}

TEST_F(AlertsTest, MovingAndMakingAlerts)
{
    loadCatalogue();
    WarnData &store = WarnData::GetInstance();
    STWarn w;
    w.iWarnID = 4;
    w.strCodeMarket = QString::fromLatin1(kGold);
    w.iUpPrice = 600000000;
    w.iDownPrice = STWarn::kUnsetDown;
    store.addWarnData(w);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double cur, next;
        bool rise;
        std::int64_t wire;
    };
    for (const Case &c : {Case{500, 3700.01, true, 3700010000}, Case{500, 500, false, 500000000},
                          Case{nan, 510, false, 510000000}}) {
        // The expected results of moving an alert's price: when the next price is above the
        // current one, the alert becomes a rise alert with the other side unset. An equal price,
        // or a NaN current price, gives a fall alert. For example, 3700.01 goes on the wire as
        // 3700010000.
        const auto moved = store.changePriceByWarnID(4, c.cur, c.next);
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->isRiseAlert(), c.rise);
        EXPECT_EQ(c.rise ? moved->iUpPrice : moved->iDownPrice, c.wire);
        EXPECT_EQ(c.rise ? moved->iDownPrice : moved->iUpPrice,
                  c.rise ? STWarn::kUnsetDown : STWarn::kUnsetUp);
    }
    EXPECT_FALSE(store.changePriceByWarnID(4, 500, nan)) << "a price that is not a number";
    EXPECT_FALSE(store.changePriceByWarnID(99, 500, 510));

    // Refused while the user is a visitor.
    EXPECT_FALSE(store.makeNewWarn(QString::fromLatin1(kGold), 600, 500)) << "a visitor";
    UserData::GetInstance().setIsVisitor(false);
    UserData::GetInstance().setUserID(100001);
    const auto made = store.makeNewWarn(QString::fromLatin1(kGold), 600, 500);
    ASSERT_TRUE(made);
    // With only id 4 stored, the new alert gets id 5.
    EXPECT_EQ(made->iWarnID, 5);
    EXPECT_TRUE(made->isRiseAlert());
    // Pads the store with copies up to kMaxWarns, so one more is refused.
    store.vtWarn.resize(WarnData::kMaxWarns, w);
    EXPECT_FALSE(store.makeNewWarn(QString::fromLatin1(kGold), 600, 500)) << "the store is full";
}

TEST(UsageRecords, WireTimeKeepsTheLow32BitsOfTheMilliseconds)
{
    // The low 32 bits are read as signed. 1700000000000 minus 395 × 2^32 leaves 3487918080, and
    // that minus 2^32 gives -807049216. Values that already fit, such as 1000, pass through
    // unchanged.
    EXPECT_EQ(SessionMgr::wireTime(1700000000000), -807049216);
    EXPECT_EQ(SessionMgr::wireTime(1000), 1000);
}
