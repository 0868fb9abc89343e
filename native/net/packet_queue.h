#pragma once
// The receive queue of one window in this process: a received list in delivery order and a pool
// of reusable packets, each under its own mutex (never both at once). Owns every packet it holds.

#include "native/net/msg_packet.h"
#include "native/net/window_queue.h"

#include <mutex>

namespace tessaly::native {

class PacketQueue final : public WindowQueue {
public:
    static constexpr std::size_t kPoolRefill = 50;

    struct Stats {
        std::size_t waiting = 0; // packets in the received list
        std::size_t pooled = 0;  // packets ready for reuse
        std::size_t made = 0;    // packets ever made by this queue
    };

    PacketQueue() = default;
    ~PacketQueue() override;
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    void deliver(uint16_t socketId, const uint8_t* bytes, std::size_t count) override;
    void clearSocket(uint16_t socketId) override;
    void clearAll() override;

    // The oldest packet copied to the C heap (caller frees data, then the structure), the packet
    // itself back in the pool; null when nothing waits.
    ReceiveData* popHandOver() override;

    // The single steps, for the socket side and for checks of the pool's behaviour.
    MsgPacket* take();
    void push(MsgPacket* packet);
    MsgPacket* pop();
    void recycle(MsgPacket* packet);

    Stats stats() const;

private:
    mutable std::mutex receivedMutex_;
    PacketList received_;
    mutable std::mutex poolMutex_;
    PacketList pool_;
    std::size_t made_ = 0; // guarded by poolMutex_
};

} // namespace tessaly::native
