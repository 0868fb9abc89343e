#pragma once
// A temporary home with preferences, fresh alert and notice stores, the data tests' catalogue
// fixture, and hand-made 10017 records.

#include "data/data_helpers.h"
#include "user/user_support.h"

#include "app/data/user_news_mgr.h"
#include "app/data/warn_data.h"
#include "app/net/msg_packet.h"

class AlertsTest : public UserHomeTest
{
protected:
    void SetUp() override
    {
        UserHomeTest::SetUp();
        StockData::resetForTest();
        WarnData::resetForTest();
        UserNewsMgr::resetForTest();
    }
    void TearDown() override
    {
        WarnData::resetForTest();
        UserNewsMgr::resetForTest();
        StockData::resetForTest();
        UserHomeTest::TearDown();
    }
    static void loadCatalogue()
    {
        ASSERT_TRUE(StockData::GetInstance().parseSymbleList(
            data_test::gzip(data_test::fixture("symbol_list.json")), false));
    }
    // A reader positioned after the opcode.
    static MsgPacket reader(const QByteArray &payload)
    {
        MsgPacket p;
        p.initWithByteData(payload);
        p.getOpcode();
        return p;
    }
};

// state, user, id, code, kind, price, rise flag.
inline Bytes &warnRecord(Bytes &b, int id, const QByteArray &code, qint64 price, bool rise,
                         int kind = 0, int state = 0)
{
    b.u8(state).u32(77).u32(unsigned(id)).str(code).u32(unsigned(kind));
    b.u32(quint32(quint64(price) & 0xFFFFFFFFu)).u32(quint32(quint64(price) >> 32));
    return b.i8(rise ? 1 : 0);
}
