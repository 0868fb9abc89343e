#pragma once
// What a socket delivers into: the receive queue of one window index. The library owns every
// queue; sockets only point to the ones attached to them. A local queue keeps the packets for
// popReceiveMsg; a remote queue hands them to the window link for a secondary process.

#include <cstddef>
#include <cstdint>

struct ReceiveData;

namespace tessaly::native {

class WindowQueue {
public:
    virtual ~WindowQueue() = default;
    // A payload (or a status pseudo-message) received by socketId; the bytes are copied.
    virtual void deliver(uint16_t socketId, const uint8_t* bytes, std::size_t count) = 0;
    // Drops every waiting packet that came from socketId.
    virtual void clearSocket(uint16_t socketId) = 0;
    // Drops every waiting packet; called before the queue is destroyed.
    virtual void clearAll() = 0;
    // The oldest waiting packet on the C heap, or null; a remote queue never holds any.
    virtual ReceiveData* popHandOver() { return nullptr; }
};

} // namespace tessaly::native
