// Faults and pushes of the dev server, on command over HTTP and as standing command-line flags.

#include "wire_client.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace wire;

namespace {

// A frame whose two-byte big-endian header is 2, the whole frame length, so it carries no payload;
// the server answers it with another header-2 frame.
const QByteArray kHeartbeat("\x00\x02", 2);

} // namespace

TEST(DevServerFaults, DropClosesTheConnection)
{
    Session t;
    ASSERT_TRUE(t.loggedIn);
    // Each fault is posted as JSON to the server's control endpoint and acts on the logged-in
    // session; status 200 means the server accepted it.
    ASSERT_EQ(t.server.fault(R"({"kind":"drop"})").status, 200);
    EXPECT_TRUE(t.gw.waitClosed());
}

TEST(DevServerFaults, BadHeaderSendsThatHeader)
{
    // Headers 0 and 1 lie below the valid frame range and 32001 lies above it. Each header gets a
    // fresh session, and frames with valid headers are skipped until the raw header appears, which
    // next returns without reading a payload.
    for (int header : {0, 1, 32001}) {
        Session t;
        ASSERT_TRUE(t.loggedIn);
        ASSERT_EQ(t.server.fault(QByteArray(R"({"kind":"badHeader","value":)") + QByteArray::number(header) + "}").status, 200);
        std::optional<Gateway::Frame> f;
        do {
            f = t.gw.next();
        } while (f && f->header >= 2 && f->header <= 32000);
        ASSERT_TRUE(f) << header;
        EXPECT_EQ(f->header, header);
    }
}

TEST(DevServerFaults, SilenceSendsNothingUntilCleared)
{
    // Frequent quotes and news mean that any output leaking through the silence would show up
    // within the quiet windows checked below.
    Session t({"--rate", "50", "--news-interval-ms", "100"});
    ASSERT_TRUE(t.loggedIn);
    ASSERT_EQ(t.server.fault(R"({"kind":"silence","value":600000})").status, 200);
    while (!t.gw.quietFor(300)) // drain what was already on its way
        t.gw.next();
    // The heartbeat is sent during the silence to show that even echoes are held back, not only
    // the timed pushes.
    t.gw.sendRaw(kHeartbeat);
    EXPECT_TRUE(t.gw.quietFor(1500)) << "no heartbeat echo, no news, no quotes";

    // After the clear, other frames may arrive before the heartbeat echo, so they are skipped
    // until a header-2 frame shows up.
    ASSERT_EQ(t.server.fault(R"({"kind":"clear"})").status, 200);
    t.gw.sendRaw(kHeartbeat);
    std::optional<Gateway::Frame> f;
    do {
        f = t.gw.next();
    } while (f && f->header != 2);
    EXPECT_TRUE(f) << "the heartbeat is answered again";
}

TEST(DevServerFaults, DelayedAcceptRefusesConnectionsForAWhile)
{
    DevServer s;
    ASSERT_TRUE(s.started());
    // The server refuses connections for 3000 ms, so a connect made at once is expected to fail.
    // The loop then retries every 200 ms until kWaitMs runs out, and it counts as success only
    // when the key exchange also works on the new connection.
    ASSERT_EQ(s.fault(R"({"kind":"delayAccept","value":3000})").status, 200);
    {
        Gateway early;
        EXPECT_FALSE(early.connectTo(s.quotePort));
    }
    bool connected = false;
    const QDeadlineTimer deadline(kWaitMs);
    while (!connected && !deadline.hasExpired()) {
        Gateway later;
        connected = later.connectTo(s.quotePort) && later.requestKey();
        if (!connected)
            QThread::msleep(200);
    }
    EXPECT_TRUE(connected);
}

TEST(DevServerFaults, OneDigitKeyScramblesWithOneCharacter)
{
    DevServer s;
    ASSERT_TRUE(s.started());
    // The HTTP login runs before the fault, so the gateway token comes from a normal login; only
    // the key handed out by the next KEY request is affected.
    const LoginAnswer a = login(s, "demo", "demo123", false);
    ASSERT_EQ(s.fault(R"({"kind":"oneDigitKey"})").status, 200);
    Gateway gw;
    ASSERT_TRUE(gw.connectTo(s.quotePort));
    EXPECT_EQ(gw.logIn(a.gatewayToken), 1) << "the login answer decodes with the one-digit key";
    // requestKey turns the server's number into its decimal text, so a one-character key means the
    // number was a single digit, and here that digit must be at least 1.
    EXPECT_EQ(gw.key.size(), 1);
    EXPECT_GE(gw.key[0], '1');
}

TEST(DevServerFaults, MalformedRecordsRunPastTheirMessage)
{
    Session t;
    ASSERT_TRUE(t.loggedIn);
    ASSERT_EQ(t.server.fault(R"({"kind":"malformedRecord"})").status, 200);
    const auto bars = t.gw.waitFor(10007);
    ASSERT_TRUE(bars);
    Reader r(*bars);
    // The bar message starts with the opcode, key, period byte and a 32-bit count. At 48 bytes per
    // bar, the claimed count needs more bytes than remain. The product is done in 64 bits so a
    // huge count cannot wrap.
    r.u16(), r.str(), r.u8();
    const uint64_t count = r.u32();
    EXPECT_GT(count * 48, static_cast<uint64_t>(r.remaining()));
    const auto quote = t.gw.waitFor(10021);
    ASSERT_TRUE(quote);
    Reader q(*quote);
    q.u16();
    EXPECT_GT(q.u16(), q.remaining()) << "the key's length runs past the message";
}

TEST(DevServerFaults, ConnectionCheckSendsOpcodeOne)
{
    Session t;
    ASSERT_TRUE(t.loggedIn);
    ASSERT_EQ(t.server.fault(R"({"kind":"connectionCheck"})").status, 200);
    // waitFor discards every other frame until one with opcode 1 arrives.
    EXPECT_TRUE(t.gw.waitFor(1));
}

TEST(DevServerFaults, StandingFaultsFromTheCommandLine)
{
    // Faults given as repeated --fault flags hold from startup: the gateway login still succeeds
    // with a one-digit key, and the connection is then dropped.
    Session t({"--fault", "oneDigitKey", "--fault", "drop"});
    ASSERT_TRUE(t.loggedIn) << "the login is answered before the drop";
    EXPECT_EQ(t.gw.key.size(), 1);
    EXPECT_TRUE(t.gw.waitClosed());
}

TEST(DevServerFaults, BadControlRequestsAreRefused)
{
    DevServer s;
    ASSERT_TRUE(s.started());
    // Each body must be refused: text that is not JSON, an unknown kind, a value that is not a
    // number, a header above the 16-bit range, a missing kind, and a value beyond 32 bits.
    for (const char *body : {"not json", R"({"kind":"nope"})", R"({"kind":"silence","value":"x"})",
                             R"({"kind":"badHeader","value":70000})", R"({"value":1})",
                             R"({"kind":"badHeader","value":4294967297})"})
        EXPECT_EQ(s.fault(body).status, 400) << body;
    EXPECT_EQ(s.push(R"({"opcode":42})").status, 400);
}

TEST(DevServerPushes, TimedPushesAndPushesOnCommand)
{
    // Push intervals of 200 ms make the news, live and state messages arrive soon after login
    // instead of at the server's default pace.
    Session t({"--news-interval-ms", "200", "--live-interval-ms", "200", "--state-interval-ms", "200"});
    ASSERT_TRUE(t.loggedIn);

    const auto news = t.gw.waitFor(1000);
    ASSERT_TRUE(news);
    Reader nr(*news);
    nr.u16();
    // The news payload is a JSON text after the opcode; value() falls back to 0 or an empty string
    // when a field is missing, which then fails the checks.
    const auto flash = nlohmann::json::parse(nr.str().toStdString());
    EXPECT_EQ(flash.value("action", 0), 1);
    EXPECT_FALSE(flash.value("id", "").empty());
    EXPECT_FALSE(flash["data"].value("content", "").empty());

    const auto live = t.gw.waitFor(1001);
    ASSERT_TRUE(live);
    Reader lr(*live);
    lr.u16();
    EXPECT_EQ(nlohmann::json::parse(lr.str().toStdString()).value("is_live", 0), 1);

    // Opcode 714 carries a non-empty text followed by a byte that must be 0.
    const auto state = t.gw.waitFor(714);
    ASSERT_TRUE(state);
    Reader sr(*state);
    sr.u16();
    EXPECT_FALSE(sr.str().isEmpty());
    EXPECT_EQ(sr.u8(), 0);

    // A forced disconnect must carry back the reason given in the request, 3, in the field after
    // the opcode.
    ASSERT_EQ(t.server.push(R"({"opcode":21110,"reason":3})").status, 200);
    const auto disconnect = t.gw.waitFor(21110);
    ASSERT_TRUE(disconnect);
    EXPECT_EQ(Reader(*disconnect).le(4) >> 16, 3u);
    ASSERT_EQ(t.server.push(R"({"opcode":21105})").status, 200);
    const auto elsewhere = t.gw.waitFor(21105);
    ASSERT_TRUE(elsewhere);
    // The elsewhere-login push is only its two-byte opcode, with no body.
    EXPECT_EQ(elsewhere->size(), 2);
}
