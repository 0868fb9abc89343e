// The mini-quote loop: nothing is sent before the server's key, the key brings the whole
// subscription with 2000, unchanged unions are not sent again, trade-range opcodes are dropped;
// the server list is read safely; and end to end against the dev server's short-quote server.
#include "min_quote_support.h"
#include "net/gateway_peer.h"
#include "support/dev_server_process.h"

#include "app/core/config_base.h"
#include "app/core/notify_center.h"
#include "app/data/stock_data.h"
#include "app/data/stock_info.h"
#include "app/net/handle_min_quote_msg.h"
#include "app/net/msg_packet.h"
#include "app/net/socket_helper.h"
#include "app/shell/min_quote_window_link.h"

#include <QtCore/QDataStream>

namespace {

using namespace min_quote_test;
using net_test::GatewayPeer;

// A short-subscription source whose codes the test sets directly. getShortQuote copies them into
// an OrderedTextSet, so a repeated code is sent once, at its first position. The constructor calls
// constract, and each test calls release before the object goes out of scope.
class Rows : public BaseShortSubscribe
{
public:
    QStringList codes;
    Rows() { constract(); }
    void getShortQuote(OrderedTextSet &set) override
    {
        for (const QString &c : codes)
            set.insert(c);
    }
};

struct Subscription
{
    // Opcode read first from the frame, for example 10020 for the subscription sent after the key.
    std::uint16_t opcode = 0;
    // The 32-bit value that follows the opcode; the subscription frames carry 2000.
    std::uint32_t value = 0;
    QStringList codes;
};

// Reads the fields in the frame's fixed order: 16-bit opcode, 32-bit value, 16-bit count, then
// that many strings. Any other order would misparse every later field.
Subscription decode(const QByteArray &payload)
{
    MsgPacket p;
    p.initWithByteData(payload);
    Subscription s;
    s.opcode = p.readUint16();
    s.value = p.readUint32();
    const int n = p.readUint16();
    for (int i = 0; i < n; ++i)
        s.codes.append(p.readString());
    return s;
}

// Builds a frame for the peer to push, made of initSendMsg with the opcode plus one 16-bit value.
// For example, payload(30001, 2) carries the value 2.
QByteArray payload(std::uint16_t opcode, std::uint16_t value)
{
    MsgPacket p;
    p.initSendMsg(opcode);
    p.writeUint16(value);
    return p.getUint8Content();
}

class MiniQuoteLoop : public WindowHomeTest
{
};

TEST_F(MiniQuoteLoop, KeyBringsTheWholeSubscriptionAndOnlyChangesFollow)
{
    GatewayPeer peer;
    HandleMinQuoteMsg loop(false);
    // Each waiting round lets the loop handle pending messages before checking the condition, so
    // waiting also drives the loop. Without this, no message would ever be handled on this thread.
    const auto pump = [&](const std::function<bool()> &until) {
        return waitFor([&] {
            loop.HandleMessage();
            return until();
        });
    };
    ASSERT_TRUE(HandleMinQuoteMsg::connectGateway(QStringLiteral("127.0.0.1"), peer.port()));
    ASSERT_TRUE(peer.accept());
    // The first handled message is the connection status, which leaves the quote socket
    // connecting, not connected.
    ASSERT_TRUE(pump([&] { return loop.msgCount() >= 1; })) << "status 1";
    EXPECT_EQ(SocketHelper::m_eQuoteSocketState, eSocketState_connecting);
    // This request comes before the key, and the first frame read later is the one sent after the
    // key. So nothing from this call reaches the peer.
    MinQuoteWindowLink::setShortSubscribe(true); // the 1 s tick before the key: refused

    peer.sendKey(7); // one digit: every byte is scrambled with the same character
    ASSERT_TRUE(pump([] { return SocketHelper::m_eQuoteSocketState == eSocketState_connected; }));
    auto first = peer.readFrame();
    ASSERT_TRUE(first.has_value());
    // Once the key arrives, the whole subscription goes out with opcode 10020 and value 2000. No
    // Rows exists yet, so the code list is empty.
    const Subscription empty = decode(*first);
    EXPECT_EQ(empty.opcode, 10020) << "the first frame: no \"KEY\" request on status 1";
    EXPECT_EQ(empty.value, 2000u);
    EXPECT_TRUE(empty.codes.isEmpty());

    Rows rows;
    rows.codes = {QStringLiteral("EURUSD.NY$"), QStringLiteral("au2406.SHF"), QStringLiteral("EURUSD.NY$")};
    MinQuoteWindowLink::setShortSubscribe(true);
    // The union still holds the same two codes, so no frame is sent. That is why the next frame
    // read already holds the prepended code.
    MinQuoteWindowLink::setShortSubscribe(true); // unchanged: nothing
    rows.codes.prepend(QStringLiteral("600519.SH"));
    MinQuoteWindowLink::setShortSubscribe(true);
    auto second = peer.readFrame();
    auto third = peer.readFrame();
    ASSERT_TRUE(second && third);
    EXPECT_EQ(decode(*second).codes, (QStringList{"EURUSD.NY$", "au2406.SHF"}));
    EXPECT_EQ(decode(*third).codes, (QStringList{"600519.SH", "EURUSD.NY$", "au2406.SHF"}));

    // A trade-socket state on this socket is not routed anywhere.
    const int before = loop.msgCount();
    // Opcode 30001 is a trade-socket state on the quote socket. The loop counts both frames, but
    // the trade socket stays closed, so the state is not routed.
    peer.sendPayloads({payload(30001, 2), payload(4001, 1)});
    ASSERT_TRUE(pump([&] { return loop.msgCount() >= before + 2; }));
    EXPECT_EQ(SocketHelper::m_eTradeSocketState, eSocketState_close);
    rows.release();
}

TEST(MiniQuoteServerList, UsableEntriesOnly)
{
    // pickServer gets a draw that maps the count of usable entries to an index. first always takes
    // index 0 and last takes n-1.
    const auto first = [](int) { return 0; };
    const auto last = [](int n) { return n - 1; };
    struct Case
    {
        const char *body;
        std::optional<MinQuoteWindowLink::ServerAddress> expected;
    } cases[] = {
        {R"({"server":["127.0.0.1:9001"]})", {{"127.0.0.1", 9001}}},
        {R"({"server":["[::1]:9002"]})", {{"::1", 9002}}},
        {R"({"server":["127.0.0.1:0","127.0.0.1:65536","127.0.0.1",":80","host.example:80",
                      "127.0.0.1:80x","127.0.0.1:+80",7,"10.0.0.1:65535"]})", {{"10.0.0.1", 65535}}},
        {R"({"server":[]})", std::nullopt},
        {R"({"server":"127.0.0.1:9001"})", std::nullopt},
        {R"(["127.0.0.1:9001"])", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const Case &c : cases) {
        QString error;
        const auto got = MinQuoteWindowLink::pickServer(QByteArray(c.body), first, &error);
        EXPECT_EQ(got, c.expected) << c.body;
        // An error message is written exactly when no server is chosen, so a picked server always
        // leaves it empty.
        EXPECT_EQ(error.isEmpty(), c.expected.has_value()) << c.body;
    }
    const auto two = MinQuoteWindowLink::pickServer(R"({"server":["1.2.3.4:1","bad","5.6.7.8:2"]})", last);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->port, 2) << "the draw is among usable entries";
}

TEST_F(MiniQuoteLoop, ReceivesShortQuotesFromTheDevServer)
{
    if (DevServerProcess::program().isEmpty())
        GTEST_SKIP() << "the dev server is not built";
    DevServerProcess server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    ASSERT_NE(server.port(QStringLiteral("minquote")), 0);
    QByteArray list;
    ASSERT_EQ(fetch(server.configUrl(), &list), 200);
    // Merging the dev server's document supplies the StockList address read below and the
    // short-quote server list.
    ASSERT_TRUE(Config().mergeDocument(list));
    QByteArray symbols;
    ASSERT_EQ(fetch(Config().getString("StockList"), &symbols), 200);
    ASSERT_TRUE(StockData::GetInstance().onSymbolListDownloaded(200, symbols));

    Rows rows;
    rows.codes = {QStringLiteral("EURUSD.NY$")};
    int quotes = 0;
    // Counts the shortQuote notifications for EURUSD.NY$ only; other codes or empty values are
    // ignored.
    const auto id = NotifyCenter::GetInstance().addObserver(QStringLiteral("shortQuote"), [&](const QVariant &v) {
        if (auto info = v.value<StockInfoPtr>(); info && info->strCodeMarket == QLatin1String("EURUSD.NY$"))
            ++quotes;
    });
    MinQuoteWindowLink::GetInstance().start();
    // The dev server pushes on its own schedule, so the wait allows up to 60000 ms for two quotes.
    EXPECT_TRUE(waitFor([&] { return quotes >= 2; }, 60000)) << "pushed quotes reach the catalogue";
    EXPECT_EQ(MinQuoteWindowLink::vtLastShortQuote.toList(), QStringList{QStringLiteral("EURUSD.NY$")});
    NotifyCenter::GetInstance().removeCallback(id);
    rows.release();
    // Restores the built-in values of the merged keys, so later tests do not see this dev server's
    // addresses.
    for (const auto &c : {"shortQuote", "StockList"})
        Config().set(c, ConfigBase::builtIn(c));
}

} // namespace
