// The exported socket functions: binding by name, the registry and its queues, sockets sharing
// queues, freeing, clearing and sending.

#include "net_test_support.h"

#include <dlfcn.h>

#include <cstdlib>

namespace tessaly::testing {
namespace {

constexpr uint16_t kQuote = 60002;
constexpr uint16_t kTrade = 30001;

// Four bytes: the opcode little-endian, then tag and tag·3 modulo 256; tests read the tag back
// from byte 2 to check ordering.
Bytes msg(uint16_t opcode, uint8_t tag) { return concat({le16(opcode), {tag, uint8_t(tag * 3)}}); }

// Connects a socket to its own gateway, key flag 0, and waits for status 1 in window 0's inbox.
void connectPlain(uint16_t id, TestGateway& gateway, Inbox& inbox)
{
    ASSERT_EQ(CreateClinetSocket("127.0.0.1", gateway.port(), id, 0), 0);
    ASSERT_TRUE(gateway.accept());
    ASSERT_TRUE(inbox.waitStatus(id, 1));
}

std::vector<Message> popAll(int32_t index)
{
    // Polls the queue directly without an Inbox, so nothing is recorded, and it stops at the first
    // empty poll.
    std::vector<Message> out;
    while (auto m = popOnce(index))
        out.push_back(*m);
    return out;
}

TEST(NativeExports, BoundByNameFromTheSharedLibrary)
{
    const char* dir = std::getenv("TESSALY_LIB_DIR");
    // When TESSALY_LIB_DIR is set the library is loaded from that directory, otherwise dlopen
    // searches its usual paths.
    const std::string path = dir ? std::string(dir) + "/libnative.so" : "libnative.so";
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char* name : {"registMsgPacket", "unregistMsgPacket", "CreateClinetSocket",
                             "FreeClientSocket", "clearMsgPacket", "sendMsgBySocketID",
                             "popReceiveMsg", "getIPV6"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;

    auto freeSocket = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(lib, "FreeClientSocket"));
    auto pop = reinterpret_cast<ReceiveData* (*)(int32_t)>(dlsym(lib, "popReceiveMsg"));
    auto send = reinterpret_cast<int32_t (*)(int32_t, const uint8_t*, int32_t)>(
        dlsym(lib, "sendMsgBySocketID"));
    auto ipv6 = reinterpret_cast<intptr_t (*)(intptr_t)>(dlsym(lib, "getIPV6"));
    ASSERT_TRUE(freeSocket && pop && send && ipv6);
    // Through the raw pointers on a library with no sockets: an unknown id frees nothing (0), an
    // empty queue pops null, sending to an unknown id returns 0, and getIPV6 returns its argument
    // unchanged.
    EXPECT_EQ(freeSocket(70000), 0);
    EXPECT_EQ(pop(0), nullptr);
    const uint8_t b[2] = {1, 2};
    EXPECT_EQ(send(kQuote, b, 2), 0);
    EXPECT_EQ(ipv6(intptr_t(0x1234abcd)), intptr_t(0x1234abcd));
    dlclose(lib);
}

class ExportsTest : public NetTest {};

TEST_F(ExportsTest, WithoutSocketsNothingIsFound)
{
    // Registering a window creates no socket, so every call below still finds nothing.
    registMsgPacket(0);
    const uint8_t b[2] = {1, 2};
    EXPECT_EQ(popReceiveMsg(0), nullptr);
    EXPECT_EQ(sendMsgBySocketID(kQuote, b, 2), 0);
    EXPECT_EQ(FreeClientSocket(kQuote), 0);
    EXPECT_EQ(FreeClientSocket(70000), 0);
    EXPECT_EQ(FreeClientSocket(-1), 0);
    clearMsgPacket(kQuote);
}

TEST_F(ExportsTest, RegistrationsBeforeTheFirstSocketGetQueues)
{
    registMsgPacket(3);
    registMsgPacket(8);
    unregistMsgPacket(8); // known to no socket: only leaves the registry
    TestGateway gateway;
    Inbox main(0), third(3);
    connectPlain(kQuote, gateway, main);
    // Window 3 was registered before the first socket and so has its own copy of status 1; 8 was
    // removed in time and gets no queue.
    EXPECT_TRUE(third.waitStatus(kQuote, 1));
    EXPECT_EQ(popReceiveMsg(8), nullptr);
}

TEST_F(ExportsTest, PollingAnUnknownIndexCreatesNoQueue)
{
    TestGateway gateway;
    Inbox main(0), late(9);
    connectPlain(kQuote, gateway, main);
    EXPECT_EQ(popReceiveMsg(9), nullptr);
    gateway.sendFrame(msg(700, 1));
    ASSERT_TRUE(main.waitFor([](const Message& m) { return m.opcode() == 700; }));
    EXPECT_EQ(popReceiveMsg(9), nullptr) << "the earlier poll left no queue behind";

    // Registering 9 after the socket exists still gives it a queue, holding only messages that
    // arrive from then on: 701 but not 700.
    registMsgPacket(9);
    gateway.sendFrame(msg(701, 2));
    auto got = late.waitFor([](const Message& m) { return m.opcode() == 701; });
    ASSERT_TRUE(got);
    EXPECT_EQ(late.seen().size(), 1u) << "a new queue starts empty";
}

TEST_F(ExportsTest, TwoSocketsShareQueuesAndFreeingOneKeepsThemServed)
{
    registMsgPacket(5);
    TestGateway quote, trade;
    Inbox main(0), fifth(5);
    connectPlain(kQuote, quote, main);
    connectPlain(kTrade, trade, main);
    for (uint8_t i = 0; i < 20; ++i) {
        quote.sendFrame(msg(10021, i));
        trade.sendFrame(msg(30007, i));
    }
    // Window 5 is served after window 0 in the same pass, so what window 5 has, window 0 has.
    int seen = 0;
    // Only the 40 data messages are counted, so statuses in the queue cannot end the wait early.
    ASSERT_TRUE(fifth.waitFor([&](const Message& m) {
        return (m.opcode() == 10021 || m.opcode() == 30007) && ++seen == 40;
    }));
    uint8_t nextQuote = 0, nextTrade = 0;
    for (const auto& m : fifth.seen()) {
        if (m.opcode() == 10021) {
            EXPECT_EQ(m.socketId, kQuote);
            EXPECT_EQ(m.data[2], nextQuote++) << "one socket's messages keep their order";
        } else if (m.opcode() == 30007) {
            EXPECT_EQ(m.socketId, kTrade);
            EXPECT_EQ(m.data[2], nextTrade++);
        }
    }

    // FreeClientSocket returns 1 when it found and freed a socket with this id.
    EXPECT_EQ(FreeClientSocket(kQuote), 1);
    EXPECT_TRUE(fifth.waitStatus(kQuote, 4, 1s)) << "the final close is already queued";
    // Window 0 was polled only for connect statuses, so it still holds all 20 quote messages, with
    // quote's final status 4 at the end.
    auto waiting = popAll(0);
    ASSERT_FALSE(waiting.empty());
    EXPECT_TRUE(waiting.back().isStatus(kQuote, 4));
    std::size_t quoteMsgs = 0;
    for (const auto& m : waiting)
        quoteMsgs += m.opcode() == 10021;
    EXPECT_EQ(quoteMsgs, 20u) << "waiting messages survive the free";

    // Trade still reaches both windows after quote is freed, so the shared queues outlive one of
    // their sockets.
    trade.sendFrame(msg(30008, 9));
    EXPECT_TRUE(main.waitFor([](const Message& m) { return m.opcode() == 30008; }));
    EXPECT_TRUE(fifth.waitFor([](const Message& m) { return m.opcode() == 30008; }));
}

TEST_F(ExportsTest, FreeingTheLastSocketDropsItsQueues)
{
    registMsgPacket(2);
    TestGateway gateway;
    Inbox main(0), second(2);
    connectPlain(kQuote, gateway, main);
    gateway.sendFrame(msg(800, 1));
    ASSERT_TRUE(second.waitFor([](const Message& m) { return m.opcode() == 800; }));
    // With the only socket freed, its queues go too: window 0's 800 message and statuses are gone.
    EXPECT_EQ(FreeClientSocket(kQuote), 1);
    EXPECT_EQ(popReceiveMsg(0), nullptr);

    TestGateway again;
    ASSERT_EQ(CreateClinetSocket("127.0.0.1", again.port(), kQuote, 0), 0);
    ASSERT_TRUE(again.accept());
    // A new socket under the same id gets fresh queues for window 0 and the still-registered
    // window 2; each queue's first message is the new status 1.
    auto first = second.waitFor([](const Message&) { return true; });
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isStatus(kQuote, 1)) << "fresh queues, still registered";
    auto firstMain = popOnce(0);
    ASSERT_TRUE(firstMain);
    EXPECT_TRUE(firstMain->isStatus(kQuote, 1)) << "the old message is gone";
}

TEST_F(ExportsTest, ClearingOneSocketKeepsTheOtherSocketsMessages)
{
    registMsgPacket(1);
    TestGateway quote, trade;
    Inbox watcher(1);
    connectPlain(kQuote, quote, watcher);
    connectPlain(kTrade, trade, watcher);
    quote.sendFrame(msg(10021, 1));
    trade.sendFrame(msg(30007, 2));
    quote.sendFrame(msg(10021, 3));
    trade.sendFrame(msg(30007, 4));
    int seen = 0;
    ASSERT_TRUE(watcher.waitFor([&](const Message& m) { return (m.opcode() == 10021 || m.opcode() == 30007) && ++seen == 4; }));

    // Window 0 was never polled in this test, so it holds everything; clearing quote must leave
    // trade's tags 2 and 4 in their order.
    clearMsgPacket(kQuote);
    std::vector<uint8_t> tags;
    for (const auto& m : popAll(0)) {
        EXPECT_EQ(m.socketId, kTrade) << "nothing of the cleared socket is left";
        if (m.opcode() == 30007)
            tags.push_back(m.data[2]);
    }
    EXPECT_EQ(tags, (std::vector<uint8_t>{2, 4}));
}

TEST_F(ExportsTest, EmptySendsReportTheSocketButSendNothing)
{
    TestGateway gateway;
    Inbox main(0);
    connectPlain(kQuote, gateway, main);
    const uint8_t b[4] = {9, 0, 1, 2};
    // Zero, negative, null and 64000-byte sends (64000 is above the 32000 frame limit) still
    // return 1 because the id exists; only the unknown kTrade returns 0.
    EXPECT_EQ(sendMsgBySocketID(kQuote, b, 0), 1);
    EXPECT_EQ(sendMsgBySocketID(kQuote, b, -3), 1);
    EXPECT_EQ(sendMsgBySocketID(kQuote, nullptr, 4), 1);
    EXPECT_EQ(sendMsgBySocketID(kQuote, b, 64000), 1);
    EXPECT_EQ(sendMsgBySocketID(kTrade, b, 4), 0);
    EXPECT_EQ(sendMsgBySocketID(kQuote, b, 4), 1);
    EXPECT_EQ(gateway.readFrame(), (Bytes{9, 0, 1, 2})) << "the first frame is the real one";
}

TEST_F(ExportsTest, ASecondSocketWithTheSameIdReplacesTheFirst)
{
    TestGateway first, second;
    Inbox main(0);
    connectPlain(kQuote, first, main);
    // Reusing the id: the first gateway should see its connection end and window 0 get status 4
    // before the new connection's status 1.
    ASSERT_EQ(CreateClinetSocket("127.0.0.1", second.port(), kQuote, 0), 0);
    EXPECT_TRUE(first.waitClosed()) << "the earlier connection is closed, not leaked";
    EXPECT_TRUE(main.waitStatus(kQuote, 4));
    ASSERT_TRUE(second.accept());
    ASSERT_TRUE(main.waitStatus(kQuote, 1));
    const uint8_t b[2] = {5, 6};
    EXPECT_EQ(sendMsgBySocketID(kQuote, b, 2), 1);
    EXPECT_EQ(second.readFrame(), (Bytes{5, 6}));
    EXPECT_EQ(FreeClientSocket(kQuote), 1);
    EXPECT_EQ(FreeClientSocket(kQuote), 0) << "only one socket had the id";
}

} // namespace
} // namespace tessaly::testing
