// The main window's gateway session over hand-built messages: the socket states, the login
// answer's refusal texts, the login record's wire layout, user information, the daily coin.
#include "quote_fixture.h"

#include "app/core/config_base.h"

#include <nlohmann/json.hpp>
#include "app/core/platform_data.h"
#include "app/data/user_data.h"
#include "app/net/gateway_login.h"
#include "app/net/login_requests.h"
#include "app/net/socket_helper.h"

using namespace quote_test;

namespace {

// Adds only a teardown, because the cases set the quote socket state, which is static in
// SocketHelper and would otherwise carry into the next case.
class GatewaySession : public QuoteTest
{
protected:
    void TearDown() override
    {
        SocketHelper::resetStatesForTest();
        QuoteTest::TearDown();
    }
};

// Opcode 60002 carries a u16 status. The case starts from connected so that only a change away
// from it can show: statuses 3 and 5 must leave the state alone and post nothing, and 4 must close
// it.
TEST_F(GatewaySession, SocketStatesThreeAndFiveChangeNothingAndFourPostsTheDisconnect)
{
    SocketHelper::m_eQuoteSocketState = eSocketState_connected;
    Watch down("netDisconnect");
    for (unsigned status : {3u, 5u}) {
        feed(Packet().op(60002).u16(status));
        EXPECT_EQ(SocketHelper::m_eQuoteSocketState, eSocketState_connected) << status;
    }
    EXPECT_EQ(down.count, 0);
    feed(Packet().op(60002).u16(4));
    EXPECT_EQ(SocketHelper::m_eQuoteSocketState, eSocketState_close);
    ASSERT_EQ(down.count, 1);
    EXPECT_EQ(down.last, QVariant(false));
}

// Opcode 21100 carries an i16 code. Each code gets fresh watchers, so each count belongs to that
// code alone: one reminder text, one refusal post carrying the code, and no netConnectSuccess.
// Codes 300, 503 and 0 show the fixed text, and code 2 shows what loginErrTipText gives for it.
TEST_F(GatewaySession, RefusedLoginShowsTheTableTextAndPostsTheCode)
{
    struct Case { int code; const char *text; };
    const Case cases[] = {
        {300, "未知错误"}, {503, "未知错误"}, {0, "未知错误"}, {2, nullptr},
    };
    for (const Case &c : cases) {
        Reminders shown;
        Watch failed("onLoginGatewayFail");
        Watch success("netConnectSuccess");
        feed(Packet().op(21100).i16(c.code));
        // A code of the table shows its own entry, whatever language texts are loaded.
        const QString expected = c.text ? QString::fromUtf8(c.text)
                                        : LoginRequests::loginErrTipText(c.code);
        EXPECT_EQ(shown.texts, QStringList{expected}) << c.code;
        ASSERT_EQ(failed.count, 1);
        EXPECT_EQ(failed.last.toInt(), c.code);
        EXPECT_EQ(success.count, 0);
    }
}

TEST_F(GatewaySession, LoginRecordLayout)
{
    // Seeds every value that writeLoginRecord reads, so each byte of the expected record is known
    // in advance.
    loop->m_strGatewayToken = QStringLiteral("tok");
    loop->m_iClientSeq = 4242;
    UserData::GetInstance().setUserID(77);
    UserData::GetInstance().setGuestID(std::nullopt);
    MsgPacket p;
    p.initSendMsg(21105);
    p.writeInt8(1);
    GatewayLogin::writeLoginRecord(p, *loop);
    // Built field by field after the opcode and the i8 the test wrote itself. The absent guest id
    // appears as a zero u32 between the user id and the final u8.
    const Packet expected = [] {
        Packet e;
        e.op(21105).i8(1).s("tok").i8(PlatformData::GetPlatformType()).s("");
        e.str(PlatformData::GetDiriveID().toLatin1());
        e.u32(unsigned(Config().getInt("UpdateVersion"))).u32(4242).i64(122).u32(77).u32(0).u8(2);
        return e;
    }();
    EXPECT_EQ(p.getUint8Content().toHex(), expected.b.toHex());
}

// Opcode 40004 with i16 1 is an accepted answer whose second string is the phone. An
// eleven-character number shows its first four and last three characters around four stars, while
// strAPhone keeps it whole. A ten-character number is shown unchanged and leaves strAPhone at the
// earlier number.
TEST_F(GatewaySession, UserInformationMasksOnlyAnElevenCharacterPhone)
{
    auto info = [](const char *phone) {
        return Packet().op(40004).i16(1).s("nick").s(phone).s("x").s("y").i8(0).u32(0)
            .s("a").s("b").s("c");
    };
    UserInfo::GetInstance().clearData();
    feed(info("13812345678"));
    EXPECT_EQ(UserInfo::GetInstance().strPhone, QStringLiteral("1381****678"));
    EXPECT_EQ(UserInfo::GetInstance().strAPhone, QStringLiteral("13812345678"));
    feed(info("1381234567"));
    EXPECT_EQ(UserInfo::GetInstance().strPhone, QStringLiteral("1381234567"));
    EXPECT_EQ(UserInfo::GetInstance().strAPhone, QStringLiteral("13812345678"));
    // A refused answer changes nothing.
    feed(Packet().op(40004).i16(0));
    EXPECT_EQ(UserInfo::GetInstance().strPhone, QStringLiteral("1381234567"));
}

// Opcode 40015 is a u8 flag, a u32 status and a text. Status 200 posts the text on getCoin and
// posts updateCoinNum once. Status 500 shows a fixed reminder instead, and a zero flag posts no
// coin.
TEST_F(GatewaySession, CoinRewardAndItsState)
{
    Watch coin("getCoin");
    Watch count("updateCoinNum");
    Reminders shown;
    feed(Packet().op(40015).u8(1).u32(200).str(QByteArray("+5 金币")));
    ASSERT_EQ(coin.count, 1);
    EXPECT_EQ(coin.last.toString(), QStringLiteral("+5 金币"));
    EXPECT_EQ(count.count, 1);
    feed(Packet().op(40015).u8(1).u32(500).s("x"));
    EXPECT_EQ(shown.texts, QStringList{QStringLiteral("网关网络异常")});
    feed(Packet().op(40015).u8(0));
    EXPECT_EQ(coin.count, 1);

    // The i64 becomes the sign-in time only when the flag is 1, yet both answers post
    // getRewardState.
    Watch state("getRewardState");
    feed(Packet().op(40016).u8(1).i64(1700000000));
    EXPECT_EQ(UserData::GetInstance().iSignInTime, 1700000000);
    feed(Packet().op(40016).u8(0).i64(5));
    EXPECT_EQ(UserData::GetInstance().iSignInTime, 1700000000);
    EXPECT_EQ(state.count, 2);

    // An incoming 21105 with no body posts loginElseWhere, and 21110 passes its u16 on in the
    // disconnect post.
    Watch disconnect("disconnect");
    feed(Packet().op(21110).u16(3));
    EXPECT_EQ(disconnect.last.toInt(), 3);
    Watch elsewhere("loginElseWhere");
    feed(Packet().op(21105));
    EXPECT_EQ(elsewhere.count, 1);
}

// A host name is refused and leaves m_strIpv6 empty, while a literal address is accepted and
// stored. The setting is restored to its built-in value for later cases.
TEST_F(GatewaySession, IpvSixAddressOnlyWhenTheSettingHoldsOne)
{
    Config().set("Ipv6", "gateway.example");
    EXPECT_FALSE(loop->checkIPV6());
    EXPECT_TRUE(loop->m_strIpv6.isEmpty());
    Config().set("Ipv6", "::1");
    EXPECT_TRUE(loop->checkIPV6());
    EXPECT_EQ(loop->m_strIpv6, QStringLiteral("::1"));
    Config().set("Ipv6", ConfigBase::builtIn("Ipv6"));
}

} // namespace
