/*
 * Keeps one window's received packets in this process. deliver takes a pooled packet, loads it and
 * appends it to the received list; popHandOver copies the oldest onto the C heap and returns the
 * packet to the pool, so steady traffic reuses the same packets.
 */
#include "native/net/packet_queue.h"

#include "native/net/net_exports.h"
#include "native/net/net_log.h"

#include <cstdlib>
#include <cstring>

namespace tessaly::native {

PacketQueue::~PacketQueue()
{
    received_.deleteIf([](const MsgPacket&) { return true; });
    pool_.deleteIf([](const MsgPacket&) { return true; });
}

MsgPacket* PacketQueue::take()
{
    std::lock_guard lock(poolMutex_);
    // An empty pool grows by kPoolRefill: the first take on a new queue makes 50 packets, returns
    // one and leaves 49 pooled, with made at 50.
    if (pool_.empty()) {
        for (std::size_t i = 0; i < kPoolRefill; ++i)
            pool_.pushBack(new MsgPacket);
        made_ += kPoolRefill;
    }
    return pool_.popFront();
}

void PacketQueue::push(MsgPacket* packet)
{
    std::lock_guard lock(receivedMutex_);
    received_.pushBack(packet);
}

MsgPacket* PacketQueue::pop()
{
    std::lock_guard lock(receivedMutex_);
    return received_.popFront();
}

void PacketQueue::recycle(MsgPacket* packet)
{
    std::lock_guard lock(poolMutex_);
    pool_.pushBack(packet);
}

void PacketQueue::deliver(uint16_t socketId, const uint8_t* bytes, std::size_t count)
{
    MsgPacket* packet = take();
    // A packet that fails to load goes straight back to the pool, and the message is dropped.
    if (!packet->load(bytes, count)) {
        recycle(packet);
        return;
    }
    // The source id is what clearSocket matches on.
    packet->setSourceSocketId(socketId);
    push(packet);
}

void PacketQueue::clearSocket(uint16_t socketId)
{
    std::lock_guard lock(receivedMutex_);
    received_.deleteIf([socketId](const MsgPacket& p) { return p.sourceSocketId() == socketId; });
}

void PacketQueue::clearAll()
{
    std::lock_guard lock(receivedMutex_);
    received_.deleteIf([](const MsgPacket&) { return true; });
}

ReceiveData* PacketQueue::popHandOver()
{
    MsgPacket* packet = pop();
    if (!packet)
        return nullptr;
    auto* rd = static_cast<ReceiveData*>(std::malloc(sizeof(ReceiveData)));
    auto* block = static_cast<uint8_t*>(std::malloc(packet->size()));
    if (!rd || !block) {
        std::free(rd);
        std::free(block);
        // Keep the message for the next poll rather than lose it.
        std::lock_guard lock(receivedMutex_);
        // pop has already released the lock, so the packet goes back to the front to stay the
        // oldest, ahead of anything pushed meanwhile.
        received_.pushFront(packet);
        netLog(NetLogLevel::Error, "out of memory handing over a %zu-byte message", packet->size());
        return nullptr;
    }
    std::memcpy(block, packet->data(), packet->size());
    rd->length = static_cast<int32_t>(packet->size());
    rd->data = block;
    rd->socketId = packet->sourceSocketId();
    recycle(packet);
    return rd;
}

PacketQueue::Stats PacketQueue::stats() const
{
    // The counts are read under each mutex in turn, so waiting and pooled may come from different
    // moments.
    Stats s;
    {
        std::lock_guard lock(receivedMutex_);
        s.waiting = received_.size();
    }
    std::lock_guard lock(poolMutex_);
    s.pooled = pool_.size();
    s.made = made_;
    return s;
}

} // namespace tessaly::native
