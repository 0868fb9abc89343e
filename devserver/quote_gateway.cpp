/*
 * Runs the quote gateway on loopback. Each accepted socket becomes a QuoteSession owned by the
 * gateway; when it emits finished, it is removed from the list and deleted later. Timers built in
 * the constructor broadcast news flashes, live reminders and trade-state pushes. push() sends the
 * same messages, or takeover and disconnect notices, on command. Faults either act here on the
 * listener and settings or are passed to each open session. Loops over sessions work on a copy of
 * the list, because a session can finish while it is being handled.
 */
#include "devserver/quote_gateway.h"

#include "devserver/market.h"
#include "devserver/wire_codec.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <nlohmann/json.hpp>

namespace devserver {
namespace {
constexpr uint16_t kOpNews = 1000;
constexpr uint16_t kOpLive = 1001;
constexpr uint16_t kOpTradeState = 714;
constexpr uint16_t kOpElsewhere = 21105;
constexpr uint16_t kOpDisconnect = 21110;
} // namespace

QuoteGateway::QuoteGateway(const Market &market, Accounts &accounts, GatewaySettings settings,
                           PushIntervals intervals, QObject *parent)
    : QObject(parent), m_market(market), m_accounts(accounts), m_settings(std::move(settings)),
      m_server(new QTcpServer(this)), m_keyRng(std::random_device{}())
{
    connect(m_server, &QTcpServer::newConnection, this, &QuoteGateway::onNewConnection);
    // Starts a repeating timer that calls the given member function and broadcasts its payload; an
    // interval of zero or less leaves that push off.
    auto every = [this](int ms, auto make) {
        if (ms <= 0)
            return;
        auto *t = new QTimer(this);
        t->setInterval(ms);
        connect(t, &QTimer::timeout, this, [this, make] { broadcast((this->*make)()); });
        t->start();
    };
    every(intervals.newsMs, &QuoteGateway::newsFlash);
    every(intervals.liveMs, &QuoteGateway::liveReminder);
    every(intervals.tradeStateMs, &QuoteGateway::tradeStatePush);
}

QuoteGateway::~QuoteGateway() = default;

bool QuoteGateway::listen(uint16_t port)
{
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    // Records the port actually bound, so even after listening on port 0 a DelayAccept fault
    // reopens the same port.
    m_port = m_server->serverPort();
    return true;
}

int QuoteGateway::loggedInCount() const
{
    int n = 0;
    for (const QuoteSession *s : m_sessions)
        n += s->loggedIn() ? 1 : 0;
    return n;
}

void QuoteGateway::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Each session gets its own key seed from the gateway's generator, which
        // std::random_device seeds once.
        auto *session = new QuoteSession(socket, m_market, m_accounts, m_settings, m_keyRng(), this);
        m_sessions.append(session);
        // removeOne makes a second finished signal from the same session harmless instead of
        // deleting it twice.
        connect(session, &QuoteSession::finished, this, [this](QuoteSession *s) {
            if (m_sessions.removeOne(s))
                s->deleteLater();
        });
    }
}

void QuoteGateway::applyFault(const Fault &fault)
{
    switch (fault.kind) {
    case FaultKind::DelayAccept:
        // Closing the listener makes connection attempts fail at once, as with a gateway
        // that is not up yet; the same port opens again afterwards.
        m_server->close();
        // After fault.value ms the listener reopens unless it is already listening; a failure is
        // only logged.
        QTimer::singleShot(fault.value, this, [this] {
            if (!m_server->isListening() && !m_server->listen(QHostAddress::LocalHost, m_port))
                qWarning("quote: cannot listen again on port %u", m_port);
        });
        return;
    case FaultKind::OneDigitKey:
        // Returns before the session loop, so only the gateway's settings change, not open
        // sessions.
        m_settings.oneDigitKey = fault.value != 0;
        return;
    case FaultKind::Clear:
        m_settings.oneDigitKey = false;
        // Clear empties the faults applied at each login, then falls through so every session gets
        // it too.
        m_settings.atLogin.clear();
        break; // and every connection's silence ends
    default:
        break;
    }
    const QList<QuoteSession *> sessions = m_sessions; // a drop changes the list
    for (QuoteSession *s : sessions)
        s->applyFault(fault);
}

void QuoteGateway::broadcast(const QByteArray &payload)
{
    const QList<QuoteSession *> sessions = m_sessions;
    for (QuoteSession *s : sessions)
        s->sendPayload(payload);
}

// Unknown opcodes send nothing and return false; reason is used only by the disconnect push, cut
// to 16 bits.
bool QuoteGateway::push(int opcode, int reason)
{
    switch (opcode) {
    case kOpElsewhere:
        broadcast(PacketWriter(kOpElsewhere).bytes());
        return true;
    case kOpDisconnect:
        broadcast(PacketWriter(kOpDisconnect).u16(static_cast<uint16_t>(reason)).bytes());
        return true;
    case kOpNews:
        broadcast(newsFlash());
        return true;
    case kOpLive:
        broadcast(liveReminder());
        return true;
    case kOpTradeState:
        broadcast(tradeStatePush());
        return true;
    default:
        return false;
    }
}

QByteArray QuoteGateway::newsFlash()
{
    // The counter makes each flash id unique within a run and picks instruments round-robin,
    // starting from the second. Every fifth flash is important.
    const int n = ++m_newsCount;
    // Uses the market clock in UTC+8, not the wall clock.
    const QDateTime beijing = QDateTime::fromMSecsSinceEpoch(m_market.nowMs(), QTimeZone(8 * 3600));
    const Instrument &inst = m_market.instruments()[static_cast<size_t>(n) % m_market.instruments().size()];
    nlohmann::ordered_json flash{
        {"id", "dev-" + std::to_string(n)},
        {"time", beijing.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()},
        {"type", 0},
        {"action", 1},
        {"important", n % 5 == 0 ? 1 : 0},
        {"data", {{"content", "【演示快讯】" + inst.name + "最新报价更新，第" + std::to_string(n) + "条"}}},
    };
    return PacketWriter(kOpNews).str(flash.dump()).bytes();
}

QByteArray QuoteGateway::liveReminder()
{
    nlohmann::ordered_json live{{"is_live", 1}, {"title", "演示直播：今日行情回顾"}};
    return PacketWriter(kOpLive).str(live.dump()).bytes();
}

QByteArray QuoteGateway::tradeStatePush()
{
    const auto &all = m_market.instruments();
    const Instrument &inst = all[static_cast<size_t>(m_stateCursor++) % all.size()];
    // The dev market never closes: each push confirms one instrument as open.
    return PacketWriter(kOpTradeState).str(inst.key()).i8(0).u32(0).bytes();
}

} // namespace devserver
