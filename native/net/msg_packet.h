#pragma once
// One message held in a window's receive queue: the payload bytes (opcode first), the opcode and
// the id of the socket that delivered it. Packets are owned by their PacketQueue and reused
// through its pool, so the storage keeps its capacity between loads.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly::native {

class MsgPacket {
public:
    static constexpr std::size_t kMaxLength = 64000;
    static constexpr std::size_t kReserved = 1024;

    MsgPacket();

    // Replaces the content; refused (false, packet left empty) for null, a count below 2, or
    // what breaks the length limit. The opcode is the first u16, little-endian.
    bool load(const uint8_t* bytes, std::size_t count);
    // Appends a little-endian u16 after what was loaded.
    bool appendU16(uint16_t value);

    uint32_t opcode() const { return opcode_; }
    uint16_t sourceSocketId() const { return sourceSocketId_; }
    void setSourceSocketId(uint16_t id) { sourceSocketId_ = id; }
    const uint8_t* data() const { return storage_.data(); }
    std::size_t size() const { return storage_.size(); }

private:
    friend class PacketList;
    bool write(const uint8_t* bytes, std::size_t count);

    std::vector<uint8_t> storage_;
    uint32_t opcode_ = 0;
    uint16_t sourceSocketId_ = 0;
    MsgPacket* next_ = nullptr; // link in the one list (received or pool) that holds the packet
};

// A first-in first-out list of packets linked through the packets themselves, so moving a packet
// between the pool and the received list never allocates. Owns nothing; not locked.
class PacketList {
public:
    void pushBack(MsgPacket* packet);
    void pushFront(MsgPacket* packet);
    MsgPacket* popFront();
    bool empty() const { return head_ == nullptr; }
    std::size_t size() const { return size_; }
    // Unlinks every packet for which drop(packet) is true and deletes it; returns how many.
    template <class Pred>
    std::size_t deleteIf(Pred drop);

private:
    MsgPacket* head_ = nullptr;
    MsgPacket* tail_ = nullptr;
    std::size_t size_ = 0;
};

template <class Pred>
std::size_t PacketList::deleteIf(Pred drop)
{
    std::size_t removed = 0;
    MsgPacket* kept = nullptr;
    MsgPacket* p = head_;
    head_ = tail_ = nullptr;
    while (p) {
        MsgPacket* next = p->next_;
        if (drop(*p)) {
            delete p;
            ++removed;
        } else {
            p->next_ = nullptr;
            if (kept)
                kept->next_ = p;
            else
                head_ = p;
            kept = p;
        }
        p = next;
    }
    tail_ = kept;
    size_ -= removed;
    return removed;
}

} // namespace tessaly::native
