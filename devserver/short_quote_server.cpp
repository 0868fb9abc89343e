/*
 * Serves the short-quote protocol on loopback. The server gives each accepted socket a session
 * with a random key. The session sends that key first in a plain frame, then scrambles every later
 * payload in both directions with the key's decimal text. A 10020 subscription replaces the
 * session's instrument list, is answered with that list, and starts a timer that pushes one 10021
 * quote per instrument each interval. The server that listened last is recorded process-wide so
 * the static server-list document can name its port.
 */
#include "devserver/short_quote_server.h"

#include "devserver/market.h"
#include "devserver/wire_codec.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <vector>

namespace devserver {
namespace {

constexpr uint16_t kOpShortSubscribe = 10020;
constexpr uint16_t kOpShortQuote = 10021;
// Cap on bytes already queued in the socket; above it a push round is skipped instead of queuing
// more.
constexpr qint64 kMaxUnsent = 8 * 1024 * 1024;
constexpr int kKeepAliveMs = 10000;

// Process-wide record of the last server whose listen succeeded; the destructor clears it only if
// it still points at that server.
ShortQuoteServer *&listening()
{
    static ShortQuoteServer *server = nullptr;
    return server;
}

int64_t wallMs() { return QDateTime::currentMSecsSinceEpoch(); }

// One connection; deletes itself once its socket disconnects.
class ShortQuoteSession : public QObject
{
public:
    ShortQuoteSession(QTcpSocket *socket, const Market &market, uint32_t key, QObject *parent)
        : QObject(parent), m_socket(socket), m_market(market), m_pushTimer(new QTimer(this)),
          m_houseTimer(new QTimer(this))
    {
        // Parenting the socket ties its lifetime to the session, and deleteLater on disconnect
        // avoids deleting the session inside the socket's own signal.
        m_socket->setParent(this);
        connect(m_socket, &QTcpSocket::readyRead, this, &ShortQuoteSession::onReadyRead);
        connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(m_pushTimer, &QTimer::timeout, this, &ShortQuoteSession::pushQuotes);
        m_houseTimer->setInterval(1000);
        connect(m_houseTimer, &QTimer::timeout, this, [this] {
            // Checked once a second, so the keep-alive goes out 10 to 11 s after the last write;
            // the key frame written below sets the first send time.
            if (wallMs() - m_lastSendMs >= kKeepAliveMs)
                writeRaw(QByteArray("\x00\x02", 2));
        });
        m_houseTimer->start();
        // The key goes out unasked and plain; every later payload is scrambled with it.
        PacketWriter w;
        w.u32(key);
        writeRaw(encodeFrame(w.bytes()));
        // Set only after the key frame went out; e.g. key 12345678 scrambles with the eight bytes
        // "12345678".
        m_key = QByteArray::number(key);
    }

private:
    void writeRaw(const QByteArray &bytes)
    {
        // Writes after the socket left the connected state are dropped, and only sent bytes move
        // the keep-alive clock.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        m_socket->write(bytes);
        m_lastSendMs = wallMs();
    }

    void sendFrame(QByteArray payload)
    {
        xorWithKey(payload, m_key);
        const QByteArray frame = encodeFrame(payload);
        if (!frame.isEmpty())
            writeRaw(frame);
    }

    void onReadyRead()
    {
        m_rx.append(m_socket->readAll());
        for (;;) {
            QByteArray payload;
            switch (m_rx.next(payload)) {
            case FrameReader::Next::Incomplete:
                return;
            case FrameReader::Next::BadHeader:
                qWarning("short quote: frame header %d from the client, closing", m_rx.badHeader());
                m_socket->abort();
                return;
            case FrameReader::Next::Heartbeat:
                // A heartbeat is answered with the same two bytes, unscrambled.
                writeRaw(QByteArray("\x00\x02", 2));
                continue;
            case FrameReader::Next::Payload:
                xorWithKey(payload, m_key);
                onPayload(payload);
                continue;
            }
        }
    }

    void onPayload(const QByteArray &payload)
    {
        PacketReader r(payload);
        if (r.u16() != kOpShortSubscribe)
            return; // nothing else is served here
        const uint32_t interval = r.u32();
        const int count = r.u16();
        // Each key needs at least its 2-byte length, so 10 remaining bytes allow at most 5 keys; a
        // larger count drops the whole message.
        if (!r.ok() || count > r.remaining() / 2) {
            qWarning("short quote: subscription with a count past its message dropped");
            return;
        }
        std::vector<const Instrument *> instruments;
        for (int i = 0; i < count; ++i) {
            const QByteArray key = r.str();
            if (!r.ok()) {
                qWarning("short quote: subscription cut short, dropped");
                return;
            }
            const Instrument *inst = m_market.find(key.toStdString());
            // Unknown keys and repeats are skipped, so the answer's count can be smaller than the
            // request's.
            if (inst && std::find(instruments.begin(), instruments.end(), inst) == instruments.end())
                instruments.push_back(inst);
        }
        m_short = std::move(instruments);
        PacketWriter w(kOpShortSubscribe);
        w.u16(static_cast<uint16_t>(m_short.size()));
        // Count, server time in seconds, then per instrument its key with a zero byte and a zero
        // u32.
        w.u32(static_cast<uint32_t>(m_market.nowMs() / 1000));
        for (const Instrument *inst : m_short)
            w.str(inst->key()).i8(0).u32(0);
        sendFrame(w.bytes());
        // The subscription's number is taken as the push interval in milliseconds.
        m_pushTimer->setInterval(static_cast<int>(std::clamp<uint32_t>(interval, 100, 10000)));
        m_pushTimer->start();
        pushQuotes();
    }

    void pushQuotes()
    {
        // The whole round is skipped, so a slow reader gets fewer quotes, not a growing queue.
        if (m_socket->bytesToWrite() > kMaxUnsent)
            return;
        const int64_t now = m_market.nowMs();
        for (const Instrument *inst : m_short) {
            const QuoteSnapshot q = m_market.snapshot(*inst, now);
            PacketWriter w(kOpShortQuote);
            w.str(inst->key()).u32(q.quoteTime).i64(q.last).i64(q.prevClose);
            sendFrame(w.bytes());
        }
    }

    QTcpSocket *m_socket;
    const Market &m_market;
    QTimer *m_pushTimer;
    QTimer *m_houseTimer;
    FrameReader m_rx;
    QByteArray m_key;
    std::vector<const Instrument *> m_short;
    int64_t m_lastSendMs = 0;
};

} // namespace

ShortQuoteServer::ShortQuoteServer(const Market &market, QObject *parent)
    : QObject(parent), m_market(market), m_server(new QTcpServer(this)), m_keyRng(std::random_device{}())
{
    connect(m_server, &QTcpServer::newConnection, this, &ShortQuoteServer::onNewConnection);
}

ShortQuoteServer::~ShortQuoteServer()
{
    if (listening() == this)
        listening() = nullptr;
}

bool ShortQuoteServer::listen(uint16_t port)
{
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server->serverPort();
    listening() = this;
    return true;
}

QByteArray ShortQuoteServer::serverListDocument()
{
    if (!listening())
        return R"({"server":[]})";
    return R"({"server":["127.0.0.1:)" + QByteArray::number(listening()->port()) + R"("]})";
}

void ShortQuoteServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Keys fall between 10000000 and 4294967294, so their decimal text is eight to ten digits.
        const auto key = static_cast<uint32_t>(10000000 + m_keyRng() % (4294967295u - 10000000u));
        new ShortQuoteSession(socket, m_market, key, this);
    }
}

} // namespace devserver
