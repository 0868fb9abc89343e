// The quote gateway of the dev server: key, login, subscriptions, bars, history files and the
// market's determinism.

#include "wire_client.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace wire;

namespace {

// Builds a subscription payload: a 32-bit field set to 1000, the key count, then each key as a
// string, followed by the bar period when one is given. A negative period leaves periods out,
// which is how the quote subscriptions here are built.
QByteArray subscription(uint16_t opcode, const std::vector<QByteArray> &keys, int period = -1)
{
    Writer w(opcode);
    w.u32(1000).u16(static_cast<uint16_t>(keys.size()));
    for (const QByteArray &k : keys) {
        w.str(k);
        if (period >= 0)
            w.u16(static_cast<uint16_t>(period));
    }
    return w.b;
}

// One bar as it appears both on the wire and in history files: six 64-bit values, 48 bytes in all,
// which is why sizes below are checked in multiples of 48.
struct BarRecord { int64_t time, high, open, low, close, volume; };

BarRecord readBar(Reader &r)
{
    BarRecord b;
    // The built-in comma operator sequences these reads left to right, so the fields are taken in
    // wire order.
    b.time = r.i64(), b.high = r.i64(), b.open = r.i64(), b.low = r.i64(), b.close = r.i64(), b.volume = r.i64();
    return b;
}

// Checks only relations that must hold for any bar: a positive time and low, a low no higher than
// open and close, a high no lower than either, and a volume that is not negative.
void expectSane(const BarRecord &b)
{
    EXPECT_GT(b.time, 0);
    EXPECT_GT(b.low, 0);
    EXPECT_LE(b.low, std::min(b.open, b.close));
    EXPECT_GE(b.high, std::max(b.open, b.close));
    EXPECT_GE(b.volume, 0);
}

// Trade-state list: count, server time, then the entries; returns the keys.
std::set<QByteArray> readTradeStates(const QByteArray &payload)
{
    Reader r(payload);
    r.u16();
    const int n = r.u16();
    const int64_t serverTime = r.u32();
    // The server time must fall within 86400 seconds of this machine's clock.
    EXPECT_NEAR(static_cast<double>(serverTime), static_cast<double>(QDateTime::currentSecsSinceEpoch()), 86400.0);
    std::set<QByteArray> keys;
    for (int i = 0; i < n; ++i) {
        keys.insert(r.str());
        // Each entry is a key, a state byte that must be 0, and a 32-bit value that is skipped.
        EXPECT_EQ(r.u8(), 0) << "open";
        r.u32();
    }
    // ok together with zero remaining shows that the declared count matched the bytes exactly,
    // with nothing short and nothing left over.
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.remaining(), 0);
    return keys;
}

} // namespace

TEST(DevServerGateway, KeyAndLoginAreCheckedAgainstTheIssuedToken)
{
    DevServer s;
    ASSERT_TRUE(s.started());
    const LoginAnswer a = login(s, "demo", "demo123", false);
    ASSERT_EQ(a.code, 1);

    Gateway gw;
    ASSERT_TRUE(gw.connectTo(s.quotePort));
    gw.send("hello"); // before the key only "KEY" means anything
    ASSERT_TRUE(gw.requestKey());
    // The key is the decimal text of a number from the server; it must be at least 8 characters,
    // unlike the one-digit fault.
    EXPECT_GE(gw.key.size(), 8);

    // A refused login leaves the connection usable, so all three attempts share one socket; 13 is
    // the refusal code and 1 means accepted.
    gw.send(loginRecord("not-a-token"));
    auto refused = gw.waitFor(21100);
    ASSERT_TRUE(refused);
    Reader r(*refused);
    r.u16();
    EXPECT_EQ(static_cast<int16_t>(r.u16()), 13);

    gw.send(loginRecord(a.gatewayToken, a.userId + 1));
    refused = gw.waitFor(21100);
    ASSERT_TRUE(refused);
    EXPECT_EQ(Reader(*refused).le(4) >> 16, 13u) << "a token used for another user is refused";

    gw.send(loginRecord(a.gatewayToken, a.userId));
    const auto accepted = gw.waitFor(21100);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(Reader(*accepted).le(4) >> 16, 1u);

    // sendRaw skips the key, which does not matter here because a header-only frame has no payload
    // to scramble.
    gw.sendRaw(QByteArray("\x00\x02", 2));
    const auto echo = gw.next();
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->header, 2) << "a heartbeat is answered by a heartbeat";

    // A client frame header outside 2..32000 ends that connection only.
    Gateway bad;
    ASSERT_TRUE(bad.connectTo(s.quotePort));
    bad.sendRaw(QByteArray("\x7D\x01", 2));
    EXPECT_TRUE(bad.waitClosed());
    // A new connection logs in after the bad one was closed, which shows the server kept running;
    // the same gateway token serves this login too.
    Gateway other;
    ASSERT_TRUE(other.connectTo(s.quotePort));
    EXPECT_EQ(other.logIn(a.gatewayToken), 1);
}

TEST(DevServerGateway, SubscriptionsYieldQuotesThatDecode)
{
    Session t({"--rate", "500"});
    ASSERT_TRUE(t.loggedIn);

    // The unknown key nothing.XX is dropped without an error: the trade-state answer lists only
    // the two known instruments.
    t.gw.send(subscription(10020, {"au888.SHF", "EURUSD.NY$", "nothing.XX"}));
    const auto states = t.gw.waitFor(10020);
    ASSERT_TRUE(states);
    EXPECT_EQ(readTradeStates(*states), (std::set<QByteArray>{"au888.SHF", "EURUSD.NY$"}));

    // Prices travel as integers; each key maps to the divisor its prices must be a multiple of,
    // for example 10000 for au888.SHF.
    const std::map<QByteArray, int64_t> unit{{"au888.SHF", 10000}, {"EURUSD.NY$", 10}};
    for (int i = 0; i < 20; ++i) {
        const auto q = t.gw.waitFor(10021);
        ASSERT_TRUE(q);
        Reader r(*q);
        r.u16();
        const QByteArray key = r.str();
        // Skips the 32-bit field between the key and the two prices.
        r.u32();
        const int64_t last = r.i64(), prevClose = r.i64();
        ASSERT_TRUE(r.ok && r.remaining() == 0);
        ASSERT_TRUE(unit.count(key)) << key.constData();
        EXPECT_GT(last, 0);
        EXPECT_GT(prevClose, 0);
        EXPECT_EQ(last % unit.at(key), 0) << "prices keep the instrument's decimals";
    }

    // Full quotes: each market kind carries its own added information after the record.
    const std::map<QByteArray, std::pair<int, int>> kinds{
        {"au2406.SHF", {3, 232}}, {"EURUSD.NY$", {0, 0}}, {"Ag(T+D).ICBCM", {2, 400}}, {"600519.SH", {1, 160}}};
    // Each pair holds the kind byte expected and the number of extra bytes after it, for example
    // kind 3 with 232 bytes for au2406.SHF and kind 0 with none for EURUSD.NY$.
    std::vector<QByteArray> keys;
    for (const auto &k : kinds)
        keys.push_back(k.first);
    t.gw.send(subscription(10003, keys));
    // Waits for the 10013 acknowledgement; any full quotes that arrive before it are discarded by
    // waitFor.
    ASSERT_TRUE(t.gw.waitFor(10013));
    std::set<QByteArray> seen;
    // Each quote carries one key, so up to 200 are read until all four instruments have been seen.
    for (int i = 0; i < 200 && seen.size() < kinds.size(); ++i) {
        const auto q = t.gw.waitFor(10005);
        ASSERT_TRUE(q);
        Reader r(*q);
        r.u16();
        const QByteArray key = r.str();
        const int64_t last = r.i64(), bid = r.i64(), ask = r.i64(), volume = r.i64();
        const int64_t high = r.i64(), open = r.i64(), low = r.i64(), prevClose = r.i64();
        // Skips a 64-bit field and a 32-bit field that this test does not check.
        r.i64();
        r.u32();
        const int kind = r.u8();
        ASSERT_TRUE(r.ok && kinds.count(key)) << key.constData();
        EXPECT_EQ(kind, kinds.at(key).first) << key.constData();
        EXPECT_EQ(r.remaining(), kinds.at(key).second) << key.constData();
        // Every quote must have its bid below last and its ask above it, and its high and low must
        // bracket both open and last.
        EXPECT_LT(bid, last);
        EXPECT_GT(ask, last);
        EXPECT_LE(low, std::min(open, last));
        EXPECT_GE(high, std::max(open, last));
        EXPECT_GT(prevClose, 0);
        EXPECT_GE(volume, 0);
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), kinds.size());
}

TEST(DevServerGateway, BarsAndHistoryFilesAgree)
{
    Session t;
    ASSERT_TRUE(t.loggedIn);

    // Subscribes to period-1 bars; the first 10007 message must carry at least 200 past bars.
    t.gw.send(subscription(10002, {"Ag(T+D).ICBCM"}, 1));
    ASSERT_TRUE(t.gw.waitFor(10002));
    const auto first = t.gw.waitFor(10007);
    ASSERT_TRUE(first);
    Reader r(*first);
    r.u16();
    EXPECT_EQ(r.str(), "Ag(T+D).ICBCM");
    EXPECT_EQ(r.u8(), 1);
    const uint32_t n = r.u32();
    ASSERT_GE(n, 200u);
    // The count must use up exactly the remaining bytes at 48 per bar, so a short or padded
    // message fails here.
    ASSERT_EQ(static_cast<uint32_t>(r.remaining()), n * 48);
    std::vector<BarRecord> bars;
    for (uint32_t i = 0; i < n; ++i) {
        bars.push_back(readBar(r));
        expectSane(bars.back());
        if (i > 0) {
            // Consecutive period-1 bars must be exactly 60 seconds apart.
            EXPECT_EQ(bars[i].time - bars[i - 1].time, 60);
        }
    }

    // Live updates arrive as 10004 with a count field of 1 and a single bar, whose time must not
    // be earlier than the last past bar.
    const auto live = t.gw.waitFor(10004);
    ASSERT_TRUE(live);
    Reader lr(*live);
    lr.u16();
    EXPECT_EQ(lr.str(), "Ag(T+D).ICBCM");
    EXPECT_EQ(lr.u32(), 1u);
    const BarRecord liveBar = readBar(lr);
    EXPECT_EQ(lr.remaining(), 0);
    expectSane(liveBar);
    EXPECT_GE(liveBar.time, bars.back().time);

    // History file names for the time before the first bars, then the files themselves.
    Writer q(10006);
    // The request names the key, period 1 and the first bar's time, then 7 and 0xFF. The answer
    // echoes 7, then 0xFF read back as -1, the period and the time, followed by a count of file
    // names.
    q.str("Ag(T+D).ICBCM").u8(1).u64(static_cast<uint64_t>(bars.front().time)).u16(7).u8(0xFF);
    t.gw.send(q.b);
    const auto names = t.gw.waitFor(10006);
    ASSERT_TRUE(names);
    Reader nr(*names);
    nr.u16();
    EXPECT_EQ(nr.str(), "Ag(T+D).ICBCM");
    EXPECT_EQ(nr.u16(), 7);
    EXPECT_EQ(static_cast<int8_t>(nr.u8()), -1);
    EXPECT_EQ(nr.u8(), 1);
    EXPECT_EQ(static_cast<int64_t>(nr.le(8)), bars.front().time);
    const int count = nr.u8();
    ASSERT_GE(count, 1);
    const QList<QByteArray> parts = nr.str().split('.');
    ASSERT_EQ(parts.size(), 5); // name.version.start.end.sort
    // Fields 2 and 3 of the name give the file's first and last bar times, which are checked
    // against its contents below.
    const int64_t start = parts[2].toLongLong(), end = parts[3].toLongLong();
    EXPECT_LT(start, bars.front().time) << "the file holds bars before the first bars";

    // The plus in the key is sent as %2B; httpGet hands the text to QUrl::fromEncoded, which keeps
    // that encoding as written.
    const HttpReply file = httpGet(t.server.url("/store/Ag(T%2BD).ICBCM/1/" + QString::fromLatin1(parts[0])));
    ASSERT_EQ(file.status, 200);
    const QByteArray records = gunzip(file.body);
    ASSERT_FALSE(records.isEmpty());
    // A decompressed file is a whole number of 48-byte bars with no header, starting at the name's
    // start time and ending at its end time.
    ASSERT_EQ(records.size() % 48, 0);
    Reader fr(records);
    int64_t previous = 0;
    for (int i = 0; fr.remaining() > 0; ++i) {
        const BarRecord b = readBar(fr);
        expectSane(b);
        if (i == 0) {
            EXPECT_EQ(b.time, start);
        } else {
            EXPECT_EQ(b.time - previous, 60);
        }
        previous = b.time;
    }
    EXPECT_EQ(previous, end);

    // An unknown file name and an unknown instrument must each give 404.
    EXPECT_EQ(httpGet(t.server.url("/store/Ag(T%2BD).ICBCM/1/k99999999999")).status, 404);
    EXPECT_EQ(httpGet(t.server.url("/store/nothing.XX/1/" + QString::fromLatin1(parts[0]))).status, 404);
}

TEST(DevServerGateway, TheSameSeedGivesTheSameMarket)
{
    // All three servers share an epoch three days back, so only the seed differs between them; a
    // logs in to ask for names, and the other two only serve HTTP.
    const QString epoch = QString::number(QDateTime::currentMSecsSinceEpoch() - 86400000LL * 3);
    Session a({"--seed", "7", "--epoch-ms", epoch});
    DevServer same({"--seed", "7", "--epoch-ms", epoch});
    DevServer other({"--seed", "8", "--epoch-ms", epoch});
    ASSERT_TRUE(a.loggedIn && same.started() && other.started());

    Writer q(10006);
    // Asks for period-2 file names for 600519.SH up to now; only the first name's leading part is
    // needed, so the fields before it are read and dropped.
    q.str("600519.SH").u8(2).u64(static_cast<uint64_t>(QDateTime::currentSecsSinceEpoch())).u16(1).u8(0xFF);
    a.gw.send(q.b);
    const auto names = a.gw.waitFor(10006);
    ASSERT_TRUE(names);
    Reader nr(*names);
    nr.u16(), nr.str(), nr.u16(), nr.u8(), nr.u8(), nr.le(8);
    ASSERT_GE(nr.u8(), 1);
    const QString path = "/store/600519.SH/2/" + QString::fromLatin1(nr.str().split('.').front());

    const HttpReply fromA = httpGet(a.server.url(path));
    ASSERT_EQ(fromA.status, 200);
    const QByteArray bars = gunzip(fromA.body);
    ASSERT_FALSE(bars.isEmpty());
    // The same seed must give byte-identical bars from a separate server process, and a different
    // seed must give different bars.
    EXPECT_EQ(gunzip(httpGet(same.url(path)).body), bars);
    EXPECT_NE(gunzip(httpGet(other.url(path)).body), bars);
}

TEST(DevServerGateway, GarbageFromTheClientIsDroppedWithoutHarm)
{
    Session t;
    ASSERT_TRUE(t.loggedIn);
    // A fixed seed makes the garbage the same on every run.
    std::mt19937 rng(99);
    // Known opcodes with counts and lengths that run past their message, then random bytes.
    for (uint16_t op : {10020, 10003, 10002, 10006, 21100, 21105}) {
        // For each opcode three broken messages go out: a count of 60000 with no items, one item
        // whose length of 500 runs past the end, and a lone byte.
        t.gw.send(Writer(op).u32(1000).u16(60000).b);
        t.gw.send(Writer(op).u32(1000).u16(1).u16(500).b);
        t.gw.send(Writer(op).u8(1).b);
    }
    for (int i = 0; i < 300; ++i) {
        // Junk is 1 to 200 bytes long; send still frames and key-scrambles it, so only the payload
        // is garbage and the framing stays valid.
        QByteArray junk(static_cast<int>(1 + rng() % 200), Qt::Uninitialized);
        for (char &c : junk)
            c = static_cast<char>(rng());
        if (i % 2 == 0)
            junk[0] = static_cast<char>(0x20 + rng() % 8), junk[1] = 0x27; // 10016 .. 10023 range
        t.gw.send(junk);
    }
    for (int i = 0; i < 50; ++i) {
        QByteArray body(static_cast<int>(rng() % 120), Qt::Uninitialized);
        for (char &c : body)
            c = static_cast<char>(rng());
        // Random login bodies must get either an answer or 400; a server error, or no reply at all
        // (status 0), fails.
        const int status = httpPost(t.server.url("/login/login"), body).status;
        EXPECT_TRUE(status == 200 || status == 400) << status;
    }

    // The connection and the server still work.
    // Junk that happens to parse as a subscription is answered like one; skip those answers.
    t.gw.send(subscription(10020, {"600519.SH"}));
    bool answered = false;
    // Loops until the 10020 answer for exactly this one key arrives; a timeout fails through the
    // ASSERT inside.
    while (!answered) {
        const auto states = t.gw.waitFor(10020);
        ASSERT_TRUE(states);
        Reader r(*states);
        r.u16();
        const int count = r.u16();
        r.u32();
        answered = count == 1 && r.str() == "600519.SH";
    }
    const auto quote = t.gw.waitFor(10021);
    ASSERT_TRUE(quote);
    Gateway fresh;
    ASSERT_TRUE(fresh.connectTo(t.server.quotePort));
    EXPECT_EQ(fresh.logIn(t.answer.gatewayToken), 1) << "the gateway token serves a reconnect";
}
