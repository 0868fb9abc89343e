#pragma once
// A gateway on loopback for the receive-loop checks: listens on a free port, accepts one
// client, and reads and writes frames (u16 big-endian length counting itself, then the
// payload) with blocking calls bounded by generous timeouts. After sendKey every payload it
// sends is scrambled with the key, as the gateways do.

#include <QtCore/QByteArray>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace net_test {

using namespace std::chrono_literals;

class GatewayPeer
{
public:
    GatewayPeer();
    ~GatewayPeer();

    std::uint16_t port() const { return m_port; }
    bool accept(std::chrono::milliseconds timeout = 20s);
    std::optional<QByteArray> readFrame(std::chrono::milliseconds timeout = 20s);
    // The key message, then scrambling from the next payload on.
    void sendKey(std::uint32_t key);
    void sendPayload(const QByteArray &payload);
    // Several payloads in one write.
    void sendPayloads(const QList<QByteArray> &payloads);

private:
    QByteArray frame(const QByteArray &payload);
    void sendAll(const QByteArray &bytes);
    bool readExact(char *out, std::size_t n, std::chrono::milliseconds timeout);

    int m_listenFd = -1;
    int m_connFd = -1;
    std::uint16_t m_port = 0;
    std::string m_key;
};

} // namespace net_test
