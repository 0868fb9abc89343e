#pragma once
// A real gateway peer on loopback for the socket checks: listens on a free port, accepts the
// client, reads and writes frames with blocking calls bounded by generous timeouts.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::testing {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

class TestGateway {
public:
    // Listens at once, or only after listen() when deferred (the port is reserved meanwhile by
    // having been bound once; nothing accepts on it).
    explicit TestGateway(bool deferred = false);
    ~TestGateway();

    uint16_t port() const { return port_; }
    void listen();
    bool accept(std::chrono::milliseconds timeout = 10s);
    void closeConnection();

    void sendRaw(const Bytes& bytes);
    void sendFrame(const Bytes& payload); // header + payload, nothing scrambled
    void sendKey(uint32_t key);           // the key message
    // The next frame's payload (an empty vector for a heartbeat), or none on timeout or close.
    std::optional<Bytes> readFrame(std::chrono::milliseconds timeout = 10s);
    // True when the client closed the connection within the timeout (frames read meanwhile are
    // dropped).
    bool waitClosed(std::chrono::milliseconds timeout = 10s);

private:
    bool readExact(uint8_t* out, std::size_t n, std::chrono::milliseconds timeout);

    int listenFd_ = -1;
    int connFd_ = -1;
    uint16_t port_ = 0;
};

Bytes le16(uint16_t v);
Bytes concat(std::initializer_list<Bytes> parts);
Bytes xorWith(Bytes bytes, const std::string& key);

} // namespace tessaly::testing
