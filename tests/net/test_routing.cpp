// Which handler table an opcode reaches, which sends are refused, and which are trade-logged.
#include "net_fixture.h"

#include "app/net/handle_msg.h"
#include "app/net/msg_packet.h"
#include "native/native_link.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pairs pin each edge. 3000 and 3999 stay Quote around Futures 3001–3998, and 4001–4999 is
// DudoMetal. 21108 and 21111 are Trade while 21109 is Quote, and 22005 is Quote while 22006 and
// 22007 are Futures. 30001–39999 is Trade.
TEST(Routing, OpcodeBoundaries)
{
    const std::pair<std::uint16_t, MsgRoute> cases[] = {
        {3000, MsgRoute::Quote},      {3001, MsgRoute::Futures},    {3002, MsgRoute::Futures},
        {3998, MsgRoute::Futures},    {3999, MsgRoute::Quote},      {4000, MsgRoute::Quote},
        {4001, MsgRoute::DudoMetal},  {4999, MsgRoute::DudoMetal},  {5000, MsgRoute::Quote},
        {21108, MsgRoute::Trade},     {21111, MsgRoute::Trade},     {21109, MsgRoute::Quote},
        {21200, MsgRoute::Futures},   {22006, MsgRoute::Futures},   {22007, MsgRoute::Futures},
        {22005, MsgRoute::Quote},     {30000, MsgRoute::Quote},     {30001, MsgRoute::Trade},
        {39999, MsgRoute::Trade},     {40000, MsgRoute::Quote},     {60002, MsgRoute::Quote},
        {10021, MsgRoute::Quote},     {12001, MsgRoute::Quote},
    };
    for (const auto &[opcode, route] : cases)
        EXPECT_EQ(HandleMsg::routeOf(opcode), route) << opcode;
}

// The cases mark 3001–3998 and 4001–4999 as logged. Their neighbours 3000, 3999, 4000 and 5000 are
// not, and neither is the trade opcode 30003.
TEST(Routing, TradeLogCoversFuturesAndBankRequestsOnly)
{
    const std::pair<std::uint16_t, bool> cases[] = {
        {3000, false}, {3001, true}, {3998, true}, {3999, false},
        {4000, false}, {4001, true}, {4999, true}, {5000, false}, {30003, false},
    };
    for (const auto &[opcode, logged] : cases)
        EXPECT_EQ(SocketHelper::isLoggedTradeOpcode(opcode), logged) << opcode;
}

// HandleMessage returns true for a registered handler and for an opcode registered as ignored. It
// returns false for opcode 9, which is in neither.
TEST(Routing, HandlerTableRunsTheRegisteredHandlerAndReportsTheRest)
{
    MsgHandlerTable table(QStringLiteral("test"));
    int seen = 0;
    table.registerHandler(7, [&](MsgPacket &p) { seen = p.readUint16(); });
    table.registerIgnored(8);
    // Encodes, then re-reads the bytes with initWithByteData, so the table sees a packet the way
    // one arrives from a socket.
    auto packetOf = [](std::uint16_t opcode, std::uint16_t value) {
        MsgPacket out;
        out.initSendMsg(opcode);
        out.writeUint16(value);
        MsgPacket in;
        in.initWithByteData(out.getUint8Content());
        return in;
    };
    MsgPacket seven = packetOf(7, 99);
    EXPECT_TRUE(table.HandleMessage(seven));
    EXPECT_EQ(seen, 99);
    MsgPacket eight = packetOf(8, 1);
    EXPECT_TRUE(table.HandleMessage(eight)) << "known and ignored";
    MsgPacket nine = packetOf(9, 1);
    EXPECT_FALSE(table.HandleMessage(nine));
}

class SendGuard : public NetWindowTest
{
};

// In the main window a quote send fails while closed and while connecting. A trade send fails
// while connecting.
TEST_F(SendGuard, MainWindowSendsOnlyOnConnectedSockets)
{
    MsgPacket quote;
    quote.initSendMsg(10020);
    EXPECT_FALSE(SocketHelper::sendMsgPacket(quote)) << "closed";
    SocketHelper::m_eQuoteSocketState = eSocketState_connecting;
    EXPECT_FALSE(SocketHelper::sendMsgPacket(quote)) << "connecting, before status 1";
    MsgPacket trade;
    trade.initSendMsg(3001);
    SocketHelper::m_eTradeSocketState = eSocketState_connecting;
    EXPECT_FALSE(SocketHelper::sendTradeMsgPacket(trade)) << "before the trade key";
}

// A secondary window hands every send to the installed Forwarder regardless of socket state.
// Socket id 60002 carries quote sends and 30001 carries trade sends. The hex shows opcodes low
// byte first: 10020 is 0x2724, giving "2427", and 30003 is 0x7533, giving "3375" followed by the
// 01 payload byte.
TEST_F(SendGuard, SecondaryWindowForwardsEverySendWhateverTheState)
{
    startAs(QStringLiteral("chart1"), 2);
    std::vector<QByteArray> forwarded;
    tessaly::native::Forwarder forwarder;
    forwarder.regist = [](int32_t) {};
    forwarder.unregist = [](int32_t) {};
    forwarder.clear = [](uint16_t) {};
    forwarder.send = [&](int32_t socketId, const uint8_t *bytes, int32_t count) {
        forwarded.push_back(QByteArray::number(socketId) + ':'
                            + QByteArray(reinterpret_cast<const char *>(bytes), count).toHex());
        return 1;
    };
    tessaly::native::installForwarder(forwarder);

    MsgPacket quote;
    quote.initSendMsg(10020);
    EXPECT_TRUE(SocketHelper::sendMsgPacket(quote));
    MsgPacket trade;
    trade.initSendMsg(30003);
    trade.writeUint8(1);
    EXPECT_TRUE(SocketHelper::sendTradeMsgPacket(trade));
    EXPECT_EQ(forwarded, (std::vector<QByteArray>{"60002:2427", "30001:337501"}));
}

// An empty address stores the port and login without connecting. A later address with port 0
// stores the address too. The trade state stays close, and freeClientSocket finds no socket to
// free.
TEST_F(SendGuard, TradeConnectWithoutAddressStoresItAndOpensNothing)
{
    PCTradeConnectGateway trade;
    trade.connectTradeGateway(QString(), 9000, QStringLiteral("login"));
    EXPECT_EQ(trade.m_iTradePort, 9000);
    EXPECT_EQ(trade.m_strTradeLogin, QStringLiteral("login"));
    trade.connectTradeGateway(QStringLiteral("127.0.0.1"), 0, QStringLiteral("again"));
    EXPECT_EQ(trade.m_strTradeIp, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(SocketHelper::m_eTradeSocketState, eSocketState_close);
    EXPECT_FALSE(SocketHelper::freeClientSocket(SocketHelper::kTradeSocketId)) << "none was made";
}

} // namespace
