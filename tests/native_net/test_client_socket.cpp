// The gateway link against a real peer on loopback: connect and reconnect, key, scrambling,
// framing limits, heartbeats.

#include "net_test_support.h"

#include <thread>

namespace tessaly::testing {
namespace {

// Every case uses this one id, and nextPayload relies on it: a status message begins with
// le16(kId), and no payload opcode here equals it.
constexpr uint16_t kId = 60002;

// Body byte i is seed + 7·i truncated to 8 bits, so seed 1 gives 1, 8, 15, …; different seeds keep
// the 33 frames of FullSendQueueRefusesFrames apart.
Bytes message(uint16_t opcode, std::size_t bodyBytes, uint8_t seed = 1)
{
    Bytes m = le16(opcode);
    for (std::size_t i = 0; i < bodyBytes; ++i)
        m.push_back(static_cast<uint8_t>(seed + i * 7));
    return m;
}

struct Scenario {
    TestGateway& gateway;
    Inbox& inbox;

    // Key flag 1 makes the client treat the gateway's first frame as its key; with flag 0 no
    // status 2 is expected.
    void create(int32_t keyFlag = 1, const char* address = "127.0.0.1")
    {
        ASSERT_EQ(CreateClinetSocket(address, gateway.port(), kId, keyFlag), 0);
    }
    // TestGateway::accept drops any previous connection first, and status 1 shows the client
    // noticed the new one.
    void reaccept()
    {
        ASSERT_TRUE(gateway.accept());
        ASSERT_TRUE(inbox.waitStatus(kId, 1));
    }
    void keyed(uint32_t key)
    {
        // The key travels as four little-endian bytes in a single frame.
        gateway.sendKey(key);
        ASSERT_TRUE(inbox.waitStatus(kId, 2));
    }
    void connect(uint32_t key)
    {
        create();
        reaccept();
        keyed(key);
    }
    void clientSends(const Bytes& payload)
    {
        ASSERT_EQ(sendMsgBySocketID(kId, payload.data(), static_cast<int32_t>(payload.size())), 1);
    }
    std::optional<Message> nextPayload()
    {
        // Anything not starting with kId's two bytes counts as payload, so statuses are skipped
        // but remain in seen().
        return inbox.waitFor([](const Message& m) { return m.opcode() != kId; });
    }
    // Looks only at what earlier waits already pulled, so it must follow a wait or drainFor.
    bool sawStatus(uint16_t status) const
    {
        for (const auto& m : inbox.seen())
            if (m.isStatus(kId, status))
                return true;
        return false;
    }
};

// tune edits a copy of fastTimings before the library gets it; deferredGateway reserves the port
// without listening, so connects fail until listen().
struct GatewayCase {
    const char* name;
    void (*tune)(native::SocketTimings&);
    bool deferredGateway;
    void (*run)(Scenario&);
};

// gtest uses this to print the parameter by its name instead of raw bytes.
void PrintTo(const GatewayCase& c, std::ostream* os) { *os << c.name; }

void noTuning(native::SocketTimings&) {}

const GatewayCase kCases[] = {
    {"SilenceDropsTheLinkAndReconnects",
     [](native::SocketTimings& t) {
         // A 400 ms link timeout with a silent gateway: status 4 is expected, then a fresh accept
         // shows the client reconnects by itself.
         t.heartbeatInterval = 100ms;
         t.linkTimeout = 400ms;
     },
     false,
     [](Scenario& s) {
         s.connect(1234);
         ASSERT_TRUE(s.inbox.waitStatus(kId, 4));
         s.reaccept();
     }},

    {"HeartbeatsAloneKeepTheLinkUp",
     [](native::SocketTimings& t) {
         t.heartbeatInterval = 100ms;
         t.linkTimeout = 1500ms;
     },
     false,
     [](Scenario& s) {
         s.connect(1234);
         int clientBeats = 0;
         const auto end = std::chrono::steady_clock::now() + 20s;
         while (clientBeats < 6 && std::chrono::steady_clock::now() < end) {
             // Each round the gateway sends one empty frame and reads for 50 ms; every frame back
             // must be empty, so six of them show that the link stayed up well past the 1500 ms
             // link timeout.
             s.gateway.sendFrame({});
             if (auto f = s.gateway.readFrame(50ms)) {
                 ASSERT_TRUE(f->empty()) << "only heartbeats are sent on an idle link";
                 ++clientBeats;
             }
         }
         EXPECT_GE(clientBeats, 6);
         // Statuses from the connect are cleared so the drain below judges only new arrivals.
         s.inbox.forget();
         s.inbox.drainFor(100ms);
         EXPECT_TRUE(s.inbox.seen().empty()) << "no heartbeat and no close reaches the queue";
     }},

    {"GatewayReachableOnlyLater", noTuning, true,
     [](Scenario& s) {
         s.create();
         // With a 250 ms connect timeout and a 100 ms retry delay, 1200 ms leaves room for several
         // failed attempts before anything listens.
         std::this_thread::sleep_for(1200ms);
         s.gateway.listen();
         s.reaccept();
         s.keyed(77);
         std::vector<uint16_t> statuses;
         for (const auto& m : s.inbox.seen())
             statuses.push_back(uint16_t(m.data[2] | m.data[3] << 8));
         ASSERT_GE(statuses.size(), 3u);
         EXPECT_EQ(statuses.back(), 2);
         EXPECT_EQ(statuses[statuses.size() - 2], 1);
         // i + 2 < size leaves out the last two entries, already checked as 1 then 2.
         for (std::size_t i = 0; i + 2 < statuses.size(); ++i)
             EXPECT_EQ(statuses[i], 5) << "only connect timeouts before the connection";
     }},

    {"OneDigitKeyScramblesBothWays", noTuning, false,
     [](Scenario& s) {
         s.connect(7);
         // Key 7 becomes the string "7", so each byte is XORed with '7'; the length header is not
         // scrambled, since readFrame parses it before the comparison.
         const Bytes out = message(500, 9);
         s.clientSends(out);
         EXPECT_EQ(s.gateway.readFrame(), xorWith(out, "7"));
         const Bytes in = message(10021, 13);
         s.gateway.sendFrame(xorWith(in, "7"));
         auto got = s.nextPayload();
         ASSERT_TRUE(got);
         EXPECT_EQ(got->data, in);
         EXPECT_EQ(got->socketId, kId);
     }},

    {"KeyFlagZeroTravelsPlain", noTuning, false,
     [](Scenario& s) {
         // With flag 0 no key frame is awaited, so the first gateway frame arrives as data and
         // nothing is XORed.
         s.create(0);
         s.reaccept();
         const Bytes in = message(10021, 5);
         s.gateway.sendFrame(in);
         auto got = s.nextPayload();
         ASSERT_TRUE(got);
         EXPECT_EQ(got->data, in) << "the first frame is no key message without the flag";
         const Bytes out = message(300, 6);
         s.clientSends(out);
         EXPECT_EQ(s.gateway.readFrame(), out);
         s.inbox.drainFor(100ms);
         EXPECT_FALSE(s.sawStatus(2));
     }},

    {"ConnectionCheckReplyNeverQueued", noTuning, false,
     [](Scenario& s) {
         s.connect(4321);
         // An opcode-1 frame goes ahead of the real payload; nextPayload returns the first
         // non-status message, so receiving 714 shows the opcode-1 frame was never queued.
         s.gateway.sendFrame(xorWith(message(1, 4), "4321"));
         const Bytes in = message(714, 3);
         s.gateway.sendFrame(xorWith(in, "4321"));
         auto got = s.nextPayload();
         ASSERT_TRUE(got);
         EXPECT_EQ(got->data, in);
     }},

    {"FramesSplitAndJoinedAcrossReads", noTuning, false,
     [](Scenario& s) {
         s.create(0);
         s.reaccept();
         const Bytes a = message(11, 3), b = message(12, 40), c = message(13, 1);
         auto frame = [](const Bytes& p) {
             // The big-endian length counts its own two bytes: a has 2 + 3 bytes, so its frame is
             // 7 bytes with header 00 07.
             return concat({{uint8_t((p.size() + 2) >> 8), uint8_t(p.size() + 2)}, p});
         };
         const Bytes joined = concat({frame(a), frame(b)});
         // frame(a) is 7 bytes and frame(b) is 44, so these 10 bytes hold all of a plus b's header
         // and its first opcode byte; the rest of b comes joined with all of c.
         s.gateway.sendRaw(Bytes(joined.begin(), joined.begin() + 10));
         std::this_thread::sleep_for(50ms);
         s.gateway.sendRaw(concat({Bytes(joined.begin() + 10, joined.end()), frame(c)}));
         for (const Bytes* want : {&a, &b, &c}) {
             auto got = s.nextPayload();
             ASSERT_TRUE(got);
             EXPECT_EQ(got->data, *want);
         }
     }},

    {"BadFrameHeadersCloseAndReconnect", noTuning, false,
     [](Scenario& s) {
         s.connect(99);
         // Headers 0 and 1 are below the 2-byte minimum and 32001 is above 32000; each is expected
         // to close the link (status 4), followed by a reconnect and a new key.
         for (uint16_t header : {0, 1, 32001}) {
             SCOPED_TRACE(header);
             s.gateway.sendRaw(concat({{uint8_t(header >> 8), uint8_t(header)}, message(20, 6)}));
             ASSERT_TRUE(s.inbox.waitStatus(kId, 4));
             s.reaccept();
             s.keyed(99);
         }
         // 2 opcode bytes + 31996 body bytes + 2 header bytes = 32000, the largest frame that
         // still arrives.
         const Bytes largest = message(10007, 31996);
         s.gateway.sendFrame(xorWith(largest, "99"));
         auto got = s.nextPayload();
         ASSERT_TRUE(got);
         EXPECT_EQ(got->data, largest);
     }},

    {"SendSizeLimits", noTuning, false,
     [](Scenario& s) {
         s.connect(5);
         const Bytes largest = message(33, 31996);
         s.clientSends(largest);
         auto frame = s.gateway.readFrame();
         ASSERT_TRUE(frame);
         // readFrame strips the header, so adding 2 gives the length on the wire.
         EXPECT_EQ(frame->size() + 2, 32000u);
         EXPECT_EQ(*frame, xorWith(largest, "5"));
         s.clientSends(message(34, 31997)); // one byte too many: dropped, still reported sent
         const Bytes small = message(35, 1);
         s.clientSends(small);
         EXPECT_EQ(s.gateway.readFrame(), xorWith(small, "5"));
     }},

    {"FullSendQueueRefusesFrames", noTuning, false,
     [](Scenario& s) {
         s.create();
         s.reaccept(); // no key yet: everything sent now waits
         for (uint8_t i = 0; i < 33; ++i) // 33 frames of 32,000 bytes pass the 1 MiB mark
             s.clientSends(message(40, 31996, i));
         s.clientSends(message(41, 2)); // refused: the queue is full
         s.keyed(6);
         // 33 × 32000 = 1,056,000 bytes against 1,048,576; each waiting frame must leave in order,
         // XORed with the key that arrived after it was queued.
         for (uint8_t i = 0; i < 33; ++i) {
             auto frame = s.gateway.readFrame();
             ASSERT_TRUE(frame);
             ASSERT_EQ(*frame, xorWith(message(40, 31996, i), "6"));
         }
         const Bytes after = message(42, 2);
         s.clientSends(after);
         EXPECT_EQ(s.gateway.readFrame(), xorWith(after, "6"));
     }},

    {"NewKeyAfterReconnect", noTuning, false,
     [](Scenario& s) {
         s.connect(1234);
         // Closing from the gateway side should make the client report status 4, reconnect and
         // accept a new key, which then applies in both directions.
         s.gateway.closeConnection();
         ASSERT_TRUE(s.inbox.waitStatus(kId, 4));
         s.reaccept();
         s.keyed(98765);
         const Bytes in = message(10005, 20);
         s.gateway.sendFrame(xorWith(in, "98765"));
         auto got = s.nextPayload();
         ASSERT_TRUE(got);
         EXPECT_EQ(got->data, in);
         const Bytes out = message(10020, 11);
         s.clientSends(out);
         EXPECT_EQ(s.gateway.readFrame(), xorWith(out, "98765"));
     }},

    {"FramesBeforeTheKeyWaitButTheKeyRequestGoesFirst", noTuning, false,
     [](Scenario& s) {
         s.create();
         s.reaccept();
         const Bytes login = message(21100, 12);
         s.clientSends(login);
         // A bare KEY frame sent while keyless must leave at once and unscrambled, while the login
         // frame queued earlier keeps waiting.
         s.clientSends({'K', 'E', 'Y'});
         EXPECT_EQ(s.gateway.readFrame(), (Bytes{'K', 'E', 'Y'}));
         EXPECT_FALSE(s.gateway.readFrame(300ms)) << "nothing else leaves before the key";
         s.keyed(4242);
         EXPECT_EQ(s.gateway.readFrame(), xorWith(login, "4242"));
     }},

    {"WaitingFramesTakeTheNextConnectionsKey", noTuning, false,
     [](Scenario& s) {
         s.connect(1111);
         s.gateway.closeConnection();
         ASSERT_TRUE(s.inbox.waitStatus(kId, 4));
         const Bytes out = message(10020, 8);
         // Sent while disconnected, this frame waits and goes out under the second connection's
         // key 2222, not 1111.
         s.clientSends(out);
         s.reaccept();
         s.keyed(2222);
         EXPECT_EQ(s.gateway.readFrame(), xorWith(out, "2222"));
     }},

    {"ShortKeyMessageReconnects", noTuning, false,
     [](Scenario& s) {
         s.create();
         s.reaccept();
         // Only two bytes where four key bytes are expected: the client is expected to drop the
         // link without status 2, then accept a proper key on the next connection.
         s.gateway.sendFrame({0x05, 0x00});
         ASSERT_TRUE(s.inbox.waitStatus(kId, 4));
         EXPECT_FALSE(s.sawStatus(2));
         s.reaccept();
         s.keyed(3);
     }},

    {"NonNumericAddressOnlyTimesOut", noTuning, false,
     [](Scenario& s) {
         // A host name instead of a dotted address: only connect timeouts (status 5, twice) are
         // expected, never status 1 or an accept.
         s.create(1, "gateway.invalid");
         ASSERT_TRUE(s.inbox.waitStatus(kId, 5));
         ASSERT_TRUE(s.inbox.waitStatus(kId, 5));
         EXPECT_FALSE(s.sawStatus(1));
         EXPECT_FALSE(s.gateway.accept(200ms));
     }},
};

class GatewayCaseTest : public NetTest, public ::testing::WithParamInterface<GatewayCase> {};

TEST_P(GatewayCaseTest, Runs)
{
    // The tuned timings are installed before the gateway and the socket exist, so the first
    // connect already uses them.
    native::SocketTimings t = fastTimings();
    GetParam().tune(t);
    native::setSocketTimings(t);
    TestGateway gateway(GetParam().deferredGateway);
    // Window 0 is the queue every case reads statuses and payloads from.
    Inbox inbox(0);
    Scenario scenario{gateway, inbox};
    GetParam().run(scenario);
}

INSTANTIATE_TEST_SUITE_P(Gateway, GatewayCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tessaly::testing
