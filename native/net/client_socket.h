#pragma once
// One gateway connection with its own service thread: connects and reconnects by itself, frames
// and unframes, takes the connection key and applies the scrambling, keeps the link alive with
// heartbeats, and posts status pseudo-messages and received payloads into the attached window
// queues (which it does not own). Everything but send and the queue map runs on the service thread.

#include "native/net/socket_timings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tessaly::native {

class WindowQueue;

enum class LinkStatus : uint16_t {
    Connected = 1,
    KeyReceived = 2,
    LoginConfirmed = 3, // reserved, never posted
    Closed = 4,
    ConnectTimeout = 5,
};

class ClientSocket {
public:
    ClientSocket(const std::string& address, uint16_t port, const SocketTimings& timings);
    ~ClientSocket(); // stops first when still running
    ClientSocket(const ClientSocket&) = delete;
    ClientSocket& operator=(const ClientSocket&) = delete;

    // Set before start.
    void setSocketId(uint16_t id);
    uint16_t socketId() const;
    void setKeyFlag(bool on);

    // The queue map, under the socket's mutex; safe while the service thread delivers.
    void attachQueue(int32_t windowIndex, WindowQueue* queue);
    WindowQueue* detachQueue(int32_t windowIndex);
    void visitQueues(const std::function<void(int32_t, WindowQueue*)>& visit);

    void start();
    // Copies the payload into the send queue; it is scrambled and framed when written. False when
    // refused: empty, above 31,998 bytes, a full send queue, or a stopped socket.
    bool send(const uint8_t* bytes, std::size_t count);
    // Closes without reconnecting (status 4 reaches the attached queues), drops unsent frames and
    // returns once the service thread has ended.
    void stop();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tessaly::native
