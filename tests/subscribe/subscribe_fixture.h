#pragma once
// Shared by the subscription tests: members of the four registries with settable wants, a
// loopback quote gateway connected through the real native library, and waiting on the event
// loop. Each case starts as the main window with every socket closed and the remembered unions
// empty.

#include "support/wait_for.h"
#include "net/gateway_peer.h"
#include "net/net_fixture.h"

#include "app/net/quote_subscribe.h"
#include "app/shell/home_page_subscribe.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace subscribe_test {

using support::waitFor;

struct ShortMember : BaseShortSubscribe
{
    explicit ShortMember(QStringList c = {}) : codes(std::move(c)) { constract(); }
    void getShortQuote(OrderedTextSet &set) override
    {
        for (const QString &c : codes)
            set.insert(c);
    }
    QStringList codes;
};

struct AdvMember : BaseAdvQuoteSubscribe
{
    explicit AdvMember(QStringList c = {}) : codes(std::move(c)) { constract(); }
    void getAdvQuote(OrderedTextSet &set) override
    {
        for (const QString &c : codes)
            set.insert(c);
    }
    QStringList codes;
};

struct KlineMember : BaseKlineSubscribe
{
    explicit KlineMember(QStringList k = {}) : keys(std::move(k)) { constractKlineSubscribe(); }
    void getKlineQuote(OrderedTextSet &set) override
    {
        for (const QString &k : keys)
            set.insert(k);
    }
    QStringList keys;
};

struct LongShortMember : BaseLongShortSubscribe
{
    explicit LongShortMember(QString c = {}) : code(std::move(c)) { constractLongShortSubscribe(); }
    QString longShortCodeMarket() const override { return code; }
    QString code;
};

// One decoded subscription request as the gateway received it.
struct Request
{
    std::uint16_t opcode = 0;
    std::uint32_t kind = 0;
    QStringList codes;
    std::vector<int> periods; // 10002 only
};
std::optional<Request> decodeRequest(const QByteArray &payload);

// A gateway peer behind a socket of the real native library, keyed and ready: what the
// application sends on that socket arrives here, unscrambled.
class GatewayRig
{
public:
    // Connects the quote socket (or the trade socket) to the peer and completes the key
    // handshake, the event loop driving the window's receive loop meanwhile.
    bool connectQuote();
    bool connectTrade();

    // Sends a marker on the socket and returns the subscription requests (of the given
    // opcodes) that arrived before it.
    std::vector<Request> requestsUntilFence(std::initializer_list<std::uint16_t> opcodes);

    net_test::GatewayPeer peer;

private:
    bool m_trade = false;
};

class SubscribeTest : public NetWindowTest
{
protected:
    void SetUp() override
    {
        NetWindowTest::SetUp();
        HomePageSubscribe::resetForTest();
    }
    void TearDown() override
    {
        HomePageSubscribe::resetForTest();
        NetWindowTest::TearDown();
    }
};

} // namespace subscribe_test
