// The receive loop over the real native library and a real gateway on loopback: the key
// handshake, scrambled payloads, the budget of messages between counter resets, routing into
// the four tables, and a malformed message skipped while the next one is applied.
#include "gateway_peer.h"
#include "net_fixture.h"

#include "app/core/log_utils.h"
#include "app/net/handle_msg.h"
#include "app/net/msg_packet.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using net_test::GatewayPeer;

// Opcodes used only by these cases. The trailing notes give each payload's layout after the
// opcode.
constexpr std::uint16_t kValue = 7001;   // u32 value
constexpr std::uint16_t kCut = 7002;     // claims a string longer than the message
constexpr std::uint16_t kRecords = 7003; // u32 count, then 8-byte records
constexpr std::uint16_t kMarker = 7999;  // u32 sequence

// Encodes opcode plus one u32 and returns the raw bytes that GatewayPeer::sendPayloads sends.
QByteArray payload(std::uint16_t opcode, std::uint32_t value)
{
    MsgPacket p;
    p.initSendMsg(opcode);
    p.writeUint32(value);
    return p.getUint8Content();
}

class ReceiveLoop : public NetWindowTest
{
protected:
    // Window 1's queue receives a copy of every packet right after window 0's, so once a
    // marker shows there, window 0 holds everything sent before it.
    static constexpr int kProbeWindow = 1;

    void SetUp() override
    {
        NetWindowTest::SetUp();
        // Without this registration, window 1's queue would not receive the copies that probeSees
        // reads.
        SocketHelper::registMsgPacket(kProbeWindow);
    }

    // Pops window 1's queue every 2 ms for up to 20 s, discarding packets that do not match.
    // Opcode 60002 carries a u16 socket status; every other opcode used here carries a u32.
    bool probeSees(std::uint16_t opcode, std::uint32_t value)
    {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            while (auto p = SocketHelper::popReceiveMsg(kProbeWindow)) {
                const std::uint16_t op = p->getOpcode();
                const std::uint32_t v = op == 60002 ? p->readUint16() : p->readUint32();
                if (op == opcode && v == value)
                    return true;
            }
            QThread::msleep(2);
        }
        return false;
    }

    // Connects the quote socket, lets the loop see status 1, asks for the key with "KEY" and
    // waits until the key has arrived.
    void handshake(GatewayPeer &peer, HandleMsg &loop)
    {
        SocketHelper::connectQuoteGateway(QStringLiteral("127.0.0.1"), peer.port());
        // The state stays connecting until the loop handles status 1. Sends are refused until
        // then, so "KEY" is built now but sent only after HandleMessage.
        EXPECT_EQ(SocketHelper::m_eQuoteSocketState, eSocketState_connecting);
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(probeSees(60002, 1));
        // No initSendMsg here: the packet holds only the three bytes, and the peer must read them
        // back as one frame.
        MsgPacket early;
        early.writeBytes("KEY");
        // Consumes status 1, which moves the quote socket to connected and leaves msgCount at 1.
        loop.HandleMessage();
        ASSERT_EQ(SocketHelper::m_eQuoteSocketState, eSocketState_connected);
        ASSERT_TRUE(SocketHelper::sendMsgPacket(early));
        const auto asked = peer.readFrame();
        ASSERT_TRUE(asked.has_value());
        ASSERT_EQ(*asked, QByteArray("KEY"));
        peer.sendKey(582913);
        // Status 2 stays queued for window 0, so the next HandleMessage meets it first.
        ASSERT_TRUE(probeSees(60002, 2));
    }
};

// At most 50 messages run between counter resets. Queued: status 2, 120 values and the marker, 122
// in all. Starting from 1, the first call handles 49 and resets the count to 0. The second call
// handles 50, and the third handles the remaining 23 and stops on the empty queue.
TEST_F(ReceiveLoop, HandlesAtMostFiftyMessagesBetweenCounterResets)
{
    GatewayPeer peer;
    HandleMsg loop(false);
    std::vector<std::uint32_t> applied;
    loop.quoteHandlers().registerHandler(kValue, [&](MsgPacket &p) { applied.push_back(p.readUint32()); });
    // The marker is registered as ignored, so handling it counts but fails nothing.
    loop.quoteHandlers().registerIgnored(kMarker);
    handshake(peer, loop);
    ASSERT_EQ(loop.msgCount(), 1) << "status 1 was handled";

    QList<QByteArray> batch;
    for (std::uint32_t i = 0; i < 120; ++i)
        batch.append(payload(kValue, i));
    batch.append(payload(kMarker, 1));
    peer.sendPayloads(batch);
    ASSERT_TRUE(probeSees(kMarker, 1));

    // Queued: status 2, 120 values, the marker; the counter already stands at 1.
    EXPECT_EQ(loop.HandleMessage(), 49);
    EXPECT_EQ(loop.msgCount(), 0);
    EXPECT_EQ(loop.HandleMessage(), 50);
    EXPECT_EQ(loop.HandleMessage(), 23);
    EXPECT_EQ(loop.msgCount(), 23) << "an emptied queue keeps the count";
    EXPECT_EQ(loop.HandleMessage(), 0);
    EXPECT_EQ(loop.msgCount(), 23);

    batch.clear();
    for (std::uint32_t i = 120; i < 160; ++i)
        batch.append(payload(kValue, i));
    batch.append(payload(kMarker, 2));
    peer.sendPayloads(batch);
    ASSERT_TRUE(probeSees(kMarker, 2));
    // 23 carried plus 27 makes 50, so this call stops at 27. The next call takes the remaining 13
    // values and the marker, 14 in all.
    EXPECT_EQ(loop.HandleMessage(), 27) << "the count carried over";
    EXPECT_EQ(loop.HandleMessage(), 14);

    ASSERT_EQ(applied.size(), 160u);
    for (std::uint32_t i = 0; i < 160; ++i)
        ASSERT_EQ(applied[i], i) << "descrambled and in order";
}

// kCut claims more bytes than it holds, and huge claims 1e9 records while holding one. Both must
// be skipped with a log line while the following messages still apply. 5000 and 3999 route to the
// quote table, which has no handler for them.
TEST_F(ReceiveLoop, MalformedMessagesAreSkippedAndTheNextOneApplied)
{
    GatewayPeer peer;
    HandleMsg loop(false);
    std::vector<std::uint32_t> applied;
    std::vector<std::uint16_t> trade, metal, futures;
    bool markerSeen = false;
    auto &quote = loop.quoteHandlers();
    int nested = -1;
    // The first value handler re-enters HandleMessage. Recording 0 shows that a nested step
    // handles nothing.
    quote.registerHandler(kValue, [&](MsgPacket &p) {
        applied.push_back(p.readUint32());
        // A handler that spins an event loop must not start a second step inside this one.
        if (nested < 0)
            nested = loop.HandleMessage();
    });
    quote.registerHandler(kCut, [&](MsgPacket &p) { applied.push_back(p.readString().size()); });
    quote.registerHandler(kRecords, [&](MsgPacket &p) {
        const std::uint32_t count = p.readUint32();
        // Rejects the count before the vector is sized. For huge, 1e9 records of 8 bytes are
        // refused here instead of allocated.
        p.requireCount(count, 8);
        std::vector<std::int64_t> records(count);
        for (auto &r : records)
            r = p.readInt64();
        applied.push_back(static_cast<std::uint32_t>(records.size()));
    });
    quote.registerHandler(kMarker, [&](MsgPacket &) { markerSeen = true; });
    loop.tradeHandlers().registerHandler(30005, [&](MsgPacket &p) { trade.push_back(p.getOpcode()); });
    loop.tradeHandlers().registerHandler(21108, [&](MsgPacket &p) { trade.push_back(p.getOpcode()); });
    loop.dudoMetalHandlers().registerHandler(4001, [&](MsgPacket &p) { metal.push_back(p.getOpcode()); });
    loop.futuresHandlers().registerHandler(3001, [&](MsgPacket &p) { futures.push_back(p.getOpcode()); });
    loop.futuresHandlers().registerHandler(22006, [&](MsgPacket &p) { futures.push_back(p.getOpcode()); });
    handshake(peer, loop);
    // From here the loop's timer calls HandleMessage while events are processed. The case makes no
    // direct calls.
    loop.timer()->start();

    MsgPacket cut;
    cut.initSendMsg(kCut);
    // A u16 length of 500 followed by only the 3 bytes "abc".
    cut.writeUint16(500);
    cut.writeBytes("abc");
    MsgPacket huge;
    huge.initSendMsg(kRecords);
    huge.writeUint32(1000000000);
    huge.writeInt64(1);
    MsgPacket two;
    two.initSendMsg(kRecords);
    two.writeUint32(2);
    two.writeInt64(1);
    two.writeInt64(2);
    peer.sendPayloads({payload(kValue, 1), cut.getUint8Content(), payload(kValue, 2),
                       huge.getUint8Content(), two.getUint8Content(), payload(3001, 0),
                       payload(4001, 0), payload(30005, 0), payload(21108, 0),
                       payload(22006, 0), payload(5000, 0), payload(3999, 0),
                       payload(kMarker, 0)});

    QDeadlineTimer deadline(20000);
    while (!markerSeen && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(markerSeen) << "the timer drives the loop";
    EXPECT_EQ(nested, 0);
    // Value 1, value 2, and the record count 2 from `two`. cut and huge add nothing.
    EXPECT_EQ(applied, (std::vector<std::uint32_t>{1, 2, 2}));
    EXPECT_EQ(trade, (std::vector<std::uint16_t>{30005, 21108}));
    EXPECT_EQ(metal, (std::vector<std::uint16_t>{4001}));
    EXPECT_EQ(futures, (std::vector<std::uint16_t>{3001, 22006}));
    const QString log = QString::fromStdString(LogUtils::pendingText());
    EXPECT_TRUE(log.contains(QStringLiteral("message 7002 of socket 60002 skipped: Not enough bytes to read.")));
    EXPECT_TRUE(log.contains(QStringLiteral("message 7003 of socket 60002 skipped: Count larger")));
}

// In a secondary window, "chart" at index 1, the quote table has no 60002 status handler and the
// trade table lacks 30001. 12001 stays registered.
TEST_F(ReceiveLoop, SecondaryWindowDropsQuoteSocketStates)
{
    startAs(QStringLiteral("chart"), 1);
    HandleMsg loop(false);
    EXPECT_FALSE(loop.quoteHandlers().contains(60002));
    EXPECT_FALSE(loop.tradeHandlers().contains(30001));
    EXPECT_TRUE(loop.quoteHandlers().contains(12001)) << "consumed silently in every window";
}

} // namespace
