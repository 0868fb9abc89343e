/*
 * Holds one received message in a buffer that keeps its reserved capacity across reloads. It also
 * links packets into a first-in first-out list through their own next_ field, so moving a packet
 * between lists never allocates.
 */
#include "native/net/msg_packet.h"

#include <cstring>

namespace tessaly::native {

MsgPacket::MsgPacket()
{
    storage_.reserve(kReserved);
}

bool MsgPacket::write(const uint8_t* bytes, std::size_t count)
{
    // The content must stay below 64,000 bytes: with 63,990 held, 10 more are refused.
    if (count >= kMaxLength || storage_.size() + count >= kMaxLength)
        return false;
    const std::size_t at = storage_.size();
    storage_.resize(at + count);
    std::memcpy(storage_.data() + at, bytes, count);
    return true;
}

bool MsgPacket::load(const uint8_t* bytes, std::size_t count)
{
    // Cleared first, so a refused load leaves an empty packet with opcode 0.
    storage_.clear();
    opcode_ = 0;
    if (!bytes || count < 2 || !write(bytes, count))
        return false;
    // Little-endian: bytes 34 12 give opcode 0x1234.
    opcode_ = static_cast<uint32_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool MsgPacket::appendU16(uint16_t value)
{
    const uint8_t le[2] = {static_cast<uint8_t>(value & 0xff), static_cast<uint8_t>(value >> 8)};
    return write(le, 2);
}

void PacketList::pushBack(MsgPacket* packet)
{
    packet->next_ = nullptr;
    if (tail_)
        tail_->next_ = packet;
    else
        head_ = packet;
    tail_ = packet;
    ++size_;
}

void PacketList::pushFront(MsgPacket* packet)
{
    packet->next_ = head_;
    head_ = packet;
    if (!tail_)
        tail_ = packet;
    ++size_;
}

MsgPacket* PacketList::popFront()
{
    MsgPacket* p = head_;
    if (!p)
        return nullptr;
    head_ = p->next_;
    if (!head_)
        tail_ = nullptr;
    // The popped packet carries no stale link into the next list.
    p->next_ = nullptr;
    --size_;
    return p;
}

} // namespace tessaly::native
