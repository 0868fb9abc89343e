// The gateway packet path across the window link, end to end: this test is the main process
// (the real WindowHub and the native library's sockets), a loopback gateway written here from
// the gateways' wire rules, and a real window process (packet_window) that calls the exported
// socket functions through its link.
#include "host_fixture.h"

#include "host/window_hub.h"

#include "native/net/net_exports.h"
#include "native/net/net_testing.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/types.h>

using namespace tessaly::host;
using tessaly::test::binDir;
using tessaly::test::waitUntil;

namespace {

constexpr uint16_t kSocket = 0x0a0b;
constexpr int kWindowIndex = 7;
const QString kKey = QStringLiteral("chart2");

// One gateway connection: u16 big-endian frame lengths that count themselves, a length of 2 is a
// heartbeat. With a key expected the client asks "KEY" in the clear; the answer is the key as a
// little-endian u32, and from then on every payload both ways is XORed with the key's decimal
// text, restarting at its first character for each payload.
class LoopbackGateway : public QObject {
public:
    static constexpr quint32 kKeyValue = 73519;

    bool start()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++connections;
                if (m_peer)
                    continue; // only the first connection is served; a second one is the fault
                m_peer = s;
                connect(s, &QTcpSocket::readyRead, this, &LoopbackGateway::readSome);
            }
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    bool keySent() const { return m_keySent; }

    void send(const QByteArray& payload) { write(scrambled(payload)); }

    int connections = 0;
    QList<QByteArray> received; // payloads after the key, unscrambled
    bool badFrame = false;

private:
    QByteArray scrambled(QByteArray bytes) const
    {
        const QByteArray key = QByteArray::number(kKeyValue);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(bytes[i] ^ key[i % key.size()]);
        return bytes;
    }
    void write(const QByteArray& payload)
    {
        QByteArray frame(2, '\0');
        qToBigEndian<quint16>(quint16(payload.size() + 2), frame.data());
        m_peer->write(frame + payload);
    }
    void readSome()
    {
        m_buffer += m_peer->readAll();
        while (m_buffer.size() >= 2) {
            const quint16 total = qFromBigEndian<quint16>(m_buffer.constData());
            if (total < 2) {
                badFrame = true;
                m_buffer.clear();
                return;
            }
            if (m_buffer.size() < total)
                return;
            const QByteArray payload = m_buffer.mid(2, total - 2);
            m_buffer.remove(0, total);
            if (payload.isEmpty())
                continue; // heartbeat
            if (!m_keySent) {
                if (payload != "KEY") {
                    badFrame = true; // nothing but the key request may come before the key
                    continue;
                }
                QByteArray key(4, '\0');
                qToLittleEndian<quint32>(kKeyValue, key.data());
                write(key);
                m_keySent = true;
                continue;
            }
            received << scrambled(payload);
        }
    }

    QTcpServer m_server;
    QTcpSocket* m_peer = nullptr;
    QByteArray m_buffer;
    bool m_keySent = false;
};

QByteArray status(uint16_t socketId, uint16_t code)
{
    const char bytes[4] = {char(socketId & 0xff), char(socketId >> 8), char(code & 0xff), char(code >> 8)};
    return QByteArray(bytes, 4);
}

QString text(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

class PacketPath : public tessaly::test::HostHome {
protected:
    void SetUp() override
    {
        HostHome::SetUp();
        tessaly::native::SocketTimings t;
        // No reconnects or timeout statuses while a loaded machine is slow.
        t.connectTimeout = std::chrono::minutes(10);
        t.linkTimeout = std::chrono::minutes(10);
        t.heartbeatInterval = std::chrono::minutes(5);
        tessaly::native::setSocketTimings(t);
        ASSERT_TRUE(gateway.start());

        hub = std::make_unique<WindowHub>(binDir() + QStringLiteral("/packet_window"));
        QString error;
        ASSERT_TRUE(hub->listen(&error)) << error.toStdString();
        // The main process's own listener of the window's key (WindowHub::listen opens the socket).
        static_cast<FanoutBackend*>(hub.get())->listen(kKey, [this](const QVariantMap& e) {
            if (e.value(QStringLiteral("type")).toString() == QLatin1String("user"))
                replies << QJsonDocument::fromJson(e.value(QStringLiteral("data")).toString().toUtf8()).object();
        });
        bool answered = false;
        hub->create({kKey, QStringLiteral(R"({"key":"chart2","index":7})"), QStringLiteral("K线"), QSizeF(640, 420)},
                    [&](const QString& e) {
                        error = e;
                        answered = true;
                    });
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(reply(QStringLiteral("ready")));
    }
    void TearDown() override
    {
        if (hub)
            hub->shutdown(120000);
        hub.reset();
        tessaly::native::resetNetLibraryForTesting();
    }

    void ask(const QJsonObject& message) { hub->emitTo(kKey, text(message)); }
    // The first reply of op, taken out of the list.
    std::optional<QJsonObject> reply(const QString& op)
    {
        std::optional<QJsonObject> found;
        waitUntil([&] {
            for (qsizetype i = 0; i < replies.size(); ++i)
                if (replies.at(i).value(QStringLiteral("op")).toString() == op) {
                    found = replies.takeAt(i);
                    return true;
                }
            return false;
        });
        return found;
    }
    // What the window popped: socket id and bytes of each packet.
    QList<std::pair<int, QByteArray>> childPops(int want)
    {
        ask({{QStringLiteral("op"), QStringLiteral("pop")}, {QStringLiteral("index"), kWindowIndex},
             {QStringLiteral("want"), want}});
        QList<std::pair<int, QByteArray>> out;
        if (const auto r = reply(QStringLiteral("popped")))
            for (const QJsonValue& p : r->value(QStringLiteral("packets")).toArray())
                out.append({p[QStringLiteral("socket")].toInt(),
                            QByteArray::fromHex(p[QStringLiteral("hex")].toString().toLatin1())});
        return out;
    }
    // Pops index in this process until one packet's bytes equal bytes.
    bool mainPopsUntil(int index, const QByteArray& bytes)
    {
        return waitUntil([&] {
            while (ReceiveData* r = popReceiveMsg(index)) {
                const QByteArray got(reinterpret_cast<const char*>(r->data), r->length);
                std::free(r->data);
                std::free(r);
                if (got == bytes)
                    return true;
            }
            return false;
        });
    }
    // The window registers its index, this process opens the keyed socket and asks for the key.
    void connectSocket()
    {
        ask({{QStringLiteral("op"), QStringLiteral("regist")}, {QStringLiteral("index"), kWindowIndex}});
        ASSERT_TRUE(reply(QStringLiteral("registered")));
        ASSERT_EQ(CreateClinetSocket("127.0.0.1", gateway.port(), kSocket, 1), 0);
        ASSERT_EQ(sendMsgBySocketID(kSocket, reinterpret_cast<const uint8_t*>("KEY"), 3), 1);
        ASSERT_TRUE(waitUntil([&] { return gateway.keySent(); }));
    }

    LoopbackGateway gateway;
    std::unique_ptr<WindowHub> hub;
    QList<QJsonObject> replies;
};

QByteArray payload(int n)
{
    // Opcode-first payloads of varied length; opcode 1 would be the gateway's connection check.
    QByteArray p = QByteArray("\x21\x40") + QByteArray::number(n) + QByteArray(n % 97, char('a' + n % 26));
    return p;
}

} // namespace

TEST_F(PacketPath, GatewayPacketsReachTheWindowInOrderAndItsSendReachesTheGateway)
{
    connectSocket();
    QList<std::pair<int, QByteArray>> expected{{kSocket, status(kSocket, 1)}, {kSocket, status(kSocket, 2)}};
    for (int n = 0; n < 300; ++n) {
        gateway.send(payload(n));
        expected.append({kSocket, payload(n)});
    }
    EXPECT_EQ(childPops(int(expected.size())), expected);

    const QByteArray order = QByteArrayLiteral("\x22\x41order 黄金2506 买入 1 手");
    ask({{QStringLiteral("op"), QStringLiteral("send")}, {QStringLiteral("socket"), kSocket},
         {QStringLiteral("hex"), QString::fromLatin1(order.toHex())}});
    const auto sent = reply(QStringLiteral("sent"));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->value(QStringLiteral("result")).toInt(), 1);
    ASSERT_TRUE(waitUntil([&] { return !gateway.received.isEmpty(); }));
    EXPECT_EQ(gateway.received, QList<QByteArray>{order});
    EXPECT_FALSE(gateway.badFrame);
}

TEST_F(PacketPath, ClearOfTheMainProcessReachesTheWindowInOrder)
{
    connectSocket();
    // The main process's own queue (index 0) sees every packet when the window's sink does.
    gateway.send(payload(1));
    gateway.send(payload(2));
    ASSERT_TRUE(mainPopsUntil(0, payload(2)));
    clearMsgPacket(kSocket);
    gateway.send(payload(3));
    ASSERT_TRUE(mainPopsUntil(0, payload(3)));
    // Statuses and the first two payloads went with the clear; what came after it stays.
    const QList<std::pair<int, QByteArray>> expected{{kSocket, payload(3)}};
    EXPECT_EQ(childPops(1), expected);
}

TEST_F(PacketPath, WindowCannotCreateOrFreeSocketsAndItsIndexGoesWithItsLink)
{
    connectSocket();
    ask({{QStringLiteral("op"), QStringLiteral("takeOver")}, {QStringLiteral("port"), gateway.port()},
         {QStringLiteral("socket"), kSocket}});
    const auto tookOver = reply(QStringLiteral("tookOver"));
    ASSERT_TRUE(tookOver);
    EXPECT_EQ(tookOver->value(QStringLiteral("create")).toInt(), 0);
    EXPECT_EQ(tookOver->value(QStringLiteral("free")).toInt(), 0);
    // The main process's socket still serves the window.
    gateway.send(payload(5));
    const QList<std::pair<int, QByteArray>> expected{
        {kSocket, status(kSocket, 1)}, {kSocket, status(kSocket, 2)}, {kSocket, payload(5)}};
    EXPECT_EQ(childPops(3), expected);
    QTest::qWait(200); // a socket the window had made would have connected by now
    EXPECT_EQ(gateway.connections, 1);

    const qint64 pid = hub->processIdOf(kKey);
    ASSERT_GT(pid, 0);
    bool closed = false;
    QObject::connect(hub.get(), &WindowHub::windowClosed, hub.get(), [&](const QString& key) { closed |= key == kKey; });
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    // The index is free again: registered here it gets a queue of its own, not the dead sink.
    registMsgPacket(kWindowIndex);
    gateway.send(payload(6));
    EXPECT_TRUE(mainPopsUntil(kWindowIndex, payload(6)));
}
