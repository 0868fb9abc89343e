#include "test_gateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace tessaly::testing {
namespace {

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

bool waitReadable(int fd, std::chrono::milliseconds timeout)
{
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        // After a signal interruption poll is retried with the full timeout; timeout and errors
        // both return false.
        r = ::poll(&p, 1, static_cast<int>(timeout.count()));
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

} // namespace

TestGateway::TestGateway(bool deferred)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Port 0 lets the system choose a free port, which getsockname reads back so deferred mode can
    // bind it again later.
    sockaddr_in a = loopback(0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("bind");
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listenFd_ = fd;
    if (deferred) {
        ::close(listenFd_);
        listenFd_ = -1;
    } else {
        ::listen(listenFd_, 8);
    }
}

TestGateway::~TestGateway()
{
    closeConnection();
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

void TestGateway::listen()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Binds the port the constructor released, with SO_REUSEADDR set as before.
    sockaddr_in a = loopback(port_);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("bind again");
    ::listen(fd, 8);
    listenFd_ = fd;
}

bool TestGateway::accept(std::chrono::milliseconds timeout)
{
    // An earlier connection is closed first, so the client sees the old link end before the new
    // accept.
    closeConnection();
    if (!waitReadable(listenFd_, timeout))
        return false;
    connFd_ = ::accept(listenFd_, nullptr, nullptr);
    int on = 1;
    ::setsockopt(connFd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return connFd_ >= 0;
}

void TestGateway::closeConnection()
{
    if (connFd_ >= 0)
        ::close(connFd_);
    connFd_ = -1;
}

void TestGateway::sendRaw(const Bytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL avoids SIGPIPE on a closed peer; on error or zero the rest of the bytes are
        // dropped without notice.
        ssize_t n = ::send(connFd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

void TestGateway::sendFrame(const Bytes& payload)
{
    const std::size_t total = payload.size() + 2;
    // The total includes the header: a 4-byte key gives 6, sent as 00 06.
    Bytes frame{static_cast<uint8_t>(total >> 8), static_cast<uint8_t>(total & 0xff)};
    frame.insert(frame.end(), payload.begin(), payload.end());
    sendRaw(frame);
}

void TestGateway::sendKey(uint32_t key)
{
    // Little-endian: 1234 (0x04D2) goes out as D2 04 00 00.
    sendFrame({static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8),
               static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 24)});
}

bool TestGateway::readExact(uint8_t* out, std::size_t n, std::chrono::milliseconds timeout)
{
    std::size_t done = 0;
    while (done < n) {
        if (!waitReadable(connFd_, timeout))
            return false;
        ssize_t r = ::recv(connFd_, out + done, n - done, 0);
        if (r <= 0)
            return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

std::optional<Bytes> TestGateway::readFrame(std::chrono::milliseconds timeout)
{
    uint8_t header[2];
    if (connFd_ < 0 || !readExact(header, 2, timeout))
        return std::nullopt;
    const std::size_t total = (std::size_t(header[0]) << 8) | header[1];
    // A length below 2 cannot cover its own header and reads as no frame.
    if (total < 2)
        return std::nullopt;
    Bytes payload(total - 2);
    // Header 00 02 gives an empty payload, as in the heartbeat case, and returns without reading
    // further.
    if (!payload.empty() && !readExact(payload.data(), payload.size(), timeout))
        return std::nullopt;
    return payload;
}

bool TestGateway::waitClosed(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    uint8_t sink[4096];
    while (std::chrono::steady_clock::now() < end) {
        // Each wait gets only the time left, so the overall timeout holds across several reads.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (!waitReadable(connFd_, left))
            return false;
        ssize_t r = ::recv(connFd_, sink, sizeof sink, 0);
        // Received data is thrown away; recv returning 0 (orderly close) or an error counts as
        // closed.
        if (r <= 0)
            return true;
    }
    return false;
}

Bytes le16(uint16_t v)
{
    // Low byte first: 60002 (0xEA62) becomes 62 EA.
    return {static_cast<uint8_t>(v & 0xff), static_cast<uint8_t>(v >> 8)};
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes xorWith(Bytes bytes, const std::string& key)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= static_cast<uint8_t>(key[i % key.size()]);
    return bytes;
}

} // namespace tessaly::testing
