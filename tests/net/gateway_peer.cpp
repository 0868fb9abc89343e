/*
 * A gateway peer on loopback for the receive-loop tests. The constructor binds a kernel-chosen
 * port and listens, and accept waits for one client with poll. Frames carry a big-endian u16
 * length that counts its own two bytes, followed by the payload. readFrame skips heartbeats and
 * descrambles incoming payloads, while frame and sendAll scramble and write outgoing ones. m_key
 * stays empty until sendKey sets it, so from then on payloads in both directions are XORed with
 * the key's decimal text.
 */
#include "gateway_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QList>

#include <stdexcept>

namespace net_test {

// Port 0 lets the kernel choose a free port, and getsockname reads it back; the backlog of 4 holds
// clients that have not yet been accepted.
GatewayPeer::GatewayPeer()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listenFd < 0)
        throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(m_listenFd, 4) != 0)
        throw std::runtime_error("bind/listen");
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
}

GatewayPeer::~GatewayPeer()
{
    if (m_connFd >= 0)
        ::close(m_connFd);
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

bool GatewayPeer::accept(std::chrono::milliseconds timeout)
{
    // A poll result of 0 means timeout and a negative one an error; both give false without
    // calling accept.
    pollfd p{m_listenFd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return false;
    m_connFd = ::accept(m_listenFd, nullptr, nullptr);
    return m_connFd >= 0;
}

// Each wait gets the full timeout, so a frame that arrives in several pieces can take longer than
// timeout overall. A recv result of 0 means the client closed the connection.
bool GatewayPeer::readExact(char *out, std::size_t n, std::chrono::milliseconds timeout)
{
    std::size_t got = 0;
    while (got < n) {
        pollfd p{m_connFd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
            return false;
        const ssize_t r = ::recv(m_connFd, out + got, n - got, 0);
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

std::optional<QByteArray> GatewayPeer::readFrame(std::chrono::milliseconds timeout)
{
    for (;;) {
        unsigned char head[2];
        if (!readExact(reinterpret_cast<char *>(head), 2, timeout))
            return std::nullopt;
        // The length includes the two header bytes, so 00 07 announces a 5-byte payload. A length
        // below 2 cannot be a frame.
        const int total = (head[0] << 8) | head[1];
        if (total < 2)
            return std::nullopt;
        QByteArray payload(total - 2, '\0');
        if (total > 2 && !readExact(payload.data(), static_cast<std::size_t>(total - 2), timeout))
            return std::nullopt;
        // An empty frame is a heartbeat: reading starts over with a fresh timeout and never
        // returns it.
        if (total == 2)
            continue; // heartbeat
        // Byte i is XORed with key character i modulo the key length. This is the same step
        // frame() applies, so applying it twice restores the bytes.
        if (!m_key.empty()) {
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = static_cast<char>(payload[i] ^ m_key[i % m_key.size()]);
        }
        return payload;
    }
}

// The header is computed from the scrambled body, which has the same size as the payload, so a
// 3-byte payload gets 00 05.
QByteArray GatewayPeer::frame(const QByteArray &payload)
{
    QByteArray body = payload;
    if (!m_key.empty()) {
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(body[i] ^ m_key[i % m_key.size()]);
    }
    const int total = static_cast<int>(body.size()) + 2;
    QByteArray out;
    out.append(static_cast<char>((total >> 8) & 0xFF));
    out.append(static_cast<char>(total & 0xFF));
    out.append(body);
    return out;
}

// MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. A short send
// continues from where it stopped, and any failure throws.
void GatewayPeer::sendAll(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t r = ::send(m_connFd, bytes.constData() + sent,
                                 static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (r <= 0)
            throw std::runtime_error("send");
        sent += r;
    }
}

// The key goes out as 4 little-endian bytes, so 55 is sent as 37 00 00 00. m_key is set only after
// frame() runs, so the key message itself stays unscrambled.
void GatewayPeer::sendKey(std::uint32_t key)
{
    QByteArray payload;
    for (int i = 0; i < 4; ++i)
        payload.append(static_cast<char>((key >> (8 * i)) & 0xFF));
    sendAll(frame(payload));
    m_key = std::to_string(key);
}

void GatewayPeer::sendPayload(const QByteArray &payload) { sendAll(frame(payload)); }

// All frames go out in one send, so the client may receive several of them in a single read.
void GatewayPeer::sendPayloads(const QList<QByteArray> &payloads)
{
    QByteArray all;
    for (const QByteArray &p : payloads)
        all.append(frame(p));
    sendAll(all);
}

} // namespace net_test
