// The hooks of the window link: remote queues in the main process, forwarding and the local
// queue in a secondary process.

#include "net_test_support.h"

#include "native/native_link.h"

#include <mutex>

namespace tessaly::testing {
namespace {

// The two socket ids the cases connect or deliver under.
constexpr uint16_t kQuote = 60002;
constexpr uint16_t kTrade = 30001;

// A clear event carries no data, and the defaulted equality lets whole event lists be compared.
struct Event {
    bool clear;
    uint16_t socketId;
    Bytes data;
    bool operator==(const Event&) const = default;
};

// The native library calls packet and cleared on its own threads, so every access goes through the
// mutex and events() returns a copy that readers can scan without holding it.
class RecordingSink : public native::RemoteQueueSink {
public:
    void packet(uint16_t socketId, const uint8_t* data, int32_t length) override
    {
        std::lock_guard lock(mutex_);
        events_.push_back({false, socketId, Bytes(data, data + length)});
    }
    void cleared(uint16_t socketId) override
    {
        std::lock_guard lock(mutex_);
        events_.push_back({true, socketId, {}});
    }
    std::vector<Event> events() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Rescans a fresh copy every 2 ms until an equal event appears; returns false once the timeout
    // has passed.
    bool waitFor(const Event& e, std::chrono::milliseconds timeout = 10s) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            for (const auto& seen : events())
                if (seen == e)
                    return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

// The opcode little-endian, then tag, 0, tag: five bytes, for example msg(10021, 1) gives 25 27 01
// 00 01.
Bytes msg(uint16_t opcode, uint8_t tag) { return concat({le16(opcode), {tag, 0, tag}}); }
// Four bytes, the id then the status, both little-endian, laid out like the status messages the
// sink receives.
Bytes status(uint16_t id, uint16_t s) { return concat({le16(id), le16(s)}); }

class WindowLinkTest : public NetTest {};

// The sink is attached to window 4 before the socket exists, so it sees every message from the
// start. The gateway scrambles with the text of key 55, and the sink must still receive the plain
// bytes.
TEST_F(WindowLinkTest, RemoteQueueStreamsWhatAPollWouldHandOverInOrder)
{
    auto sink = std::make_shared<RecordingSink>();
    native::attachRemoteQueue(4, sink);
    TestGateway gateway;
    Inbox main(0);
    ASSERT_EQ(CreateClinetSocket("127.0.0.1", gateway.port(), kQuote, 1), 0);
    ASSERT_TRUE(gateway.accept());
    gateway.sendKey(55);
    gateway.sendFrame(xorWith(msg(10021, 1), "55"));
    gateway.sendFrame(xorWith(msg(10021, 2), "55"));
    ASSERT_TRUE(sink->waitFor({false, kQuote, msg(10021, 2)}));
    EXPECT_EQ(popReceiveMsg(4), nullptr) << "a remote queue keeps nothing to poll";

    std::vector<Event> polled;
    while (auto m = popOnce(0))
        polled.push_back({false, m->socketId, m->data});
    EXPECT_EQ(sink->events(), polled) << "same messages, bytes and lengths as window 0";

    // A clear reaches the sink as a cleared event, and messages arriving afterwards are still
    // streamed to it.
    clearMsgPacket(kQuote);
    gateway.sendFrame(xorWith(msg(10021, 3), "55"));
    ASSERT_TRUE(sink->waitFor({false, kQuote, msg(10021, 3)}));
    EXPECT_EQ(FreeClientSocket(kQuote), 1);

    // The full stream: two status messages, the two payloads, the clear, the later payload, and a
    // final cleared event when FreeClientSocket removes the socket.
    const std::vector<Event> expected = {
        {false, kQuote, status(kQuote, 1)}, {false, kQuote, status(kQuote, 2)},
        {false, kQuote, msg(10021, 1)},     {false, kQuote, msg(10021, 2)},
        {true, kQuote, {}},                 {false, kQuote, msg(10021, 3)},
        {true, kQuote, {}}, // the last socket went, and its queues with it
    };
    EXPECT_EQ(sink->events(), expected);
}

// The sinks are attached only after window 0 has seen status 1, so neither receives status
// messages. The replaced first sink gets a cleared event; the second gets none on detach, and the
// third message goes to window 0.
TEST_F(WindowLinkTest, AReplacedOrDetachedSinkHearsNothingMore)
{
    auto first = std::make_shared<RecordingSink>();
    auto second = std::make_shared<RecordingSink>();
    TestGateway gateway;
    Inbox main(0);
    ASSERT_EQ(CreateClinetSocket("127.0.0.1", gateway.port(), kTrade, 0), 0);
    ASSERT_TRUE(gateway.accept());
    ASSERT_TRUE(main.waitStatus(kTrade, 1));

    native::attachRemoteQueue(6, first);
    gateway.sendFrame(msg(30007, 1));
    ASSERT_TRUE(first->waitFor({false, kTrade, msg(30007, 1)}));
    native::attachRemoteQueue(6, second);
    gateway.sendFrame(msg(30007, 2));
    ASSERT_TRUE(second->waitFor({false, kTrade, msg(30007, 2)}));
    native::detachRemoteQueue(6);
    gateway.sendFrame(msg(30007, 3));
    ASSERT_TRUE(main.waitFor([](const Message& m) { return m.data == msg(30007, 3); }));

    EXPECT_EQ(first->events(), (std::vector<Event>{{false, kTrade, msg(30007, 1)}, {true, kTrade, {}}}));
    EXPECT_EQ(second->events(), (std::vector<Event>{{false, kTrade, msg(30007, 2)}}));
}

// calls keeps every forwarded call in order; sent holds only the bytes of the latest send.
struct ForwardLog {
    std::mutex mutex;
    std::vector<std::string> calls;
    Bytes sent;
    void add(std::string s)
    {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(s));
    }
};

// Each hook logs its call, and send also copies its bytes and reports 1. The hooks hold the log by
// reference, so it must outlive their use within the case.
native::Forwarder recordingForwarder(ForwardLog& log)
{
    native::Forwarder f;
    f.regist = [&log](int32_t i) { log.add("regist " + std::to_string(i)); };
    f.unregist = [&log](int32_t i) { log.add("unregist " + std::to_string(i)); };
    f.clear = [&log](uint16_t id) { log.add("clear " + std::to_string(id)); };
    f.send = [&log](int32_t id, const uint8_t* b, int32_t n) {
        log.add("send " + std::to_string(id) + " " + std::to_string(n));
        log.sent.assign(b, b + n);
        return int32_t(1);
    };
    return f;
}

// While forwarding, CreateClinetSocket still returns 0, but no connection reaches the gateway
// within 300 ms and FreeClientSocket returns 0. A send with null bytes is forwarded with a length
// of 0.
TEST_F(WindowLinkTest, ASecondaryProcessForwardsAndCreatesNoSockets)
{
    ForwardLog log;
    native::installForwarder(recordingForwarder(log));
    EXPECT_TRUE(native::isForwarding());

    TestGateway gateway;
    EXPECT_EQ(CreateClinetSocket("127.0.0.1", gateway.port(), kQuote, 1), 0);
    EXPECT_FALSE(gateway.accept(300ms)) << "children never open gateway connections";
    EXPECT_EQ(FreeClientSocket(kQuote), 0);

    registMsgPacket(3);
    const uint8_t bytes[3] = {0x14, 0x27, 0x09};
    EXPECT_EQ(sendMsgBySocketID(kQuote, bytes, 3), 1);
    EXPECT_EQ(sendMsgBySocketID(kQuote, nullptr, 3), 1);
    clearMsgPacket(kTrade);
    unregistMsgPacket(3);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"regist 3", "send 60002 3", "send 60002 0",
                                                    "clear 30001", "unregist 3"}));
}

// After the first pop, trade 2, the quote status and trade 3 remain. clearLocal drops the status,
// clearMsgPacket drops trade 3, and the one-byte delivery never counted. Window 7 receives without
// having been registered.
TEST_F(WindowLinkTest, TheLocalQueueKeepsTheHandOverContract)
{
    ForwardLog log;
    native::installForwarder(recordingForwarder(log));
    registMsgPacket(3);
    EXPECT_EQ(popReceiveMsg(3), nullptr);

    native::deliverLocal(3, kQuote, msg(10021, 1).data(), 5);
    native::deliverLocal(3, kTrade, msg(30007, 2).data(), 5);
    native::deliverLocal(3, kQuote, status(kQuote, 4).data(), 4);
    native::deliverLocal(3, kTrade, msg(30007, 3).data(), 5);
    native::deliverLocal(3, kTrade, msg(30007, 9).data(), 1); // not a message

    auto first = popOnce(3);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->socketId, kQuote);
    EXPECT_EQ(first->data, msg(10021, 1));

    native::clearLocal(kQuote);
    auto second = popOnce(3);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->data, msg(30007, 2));
    clearMsgPacket(kTrade); // forwarded, and the local copies go at once
    EXPECT_EQ(popReceiveMsg(3), nullptr);

    native::deliverLocal(7, kTrade, msg(30007, 4).data(), 5);
    auto other = popOnce(7);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->data, msg(30007, 4));
}

} // namespace
} // namespace tessaly::testing
