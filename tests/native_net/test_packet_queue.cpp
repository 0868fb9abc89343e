// The receive queue on its own: pool refills, hand-over on the C heap, clears by socket.

#include "native/net/msg_packet.h"
#include "native/net/net_exports.h"
#include "native/net/packet_queue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace tessaly::native {
namespace {

using Bytes = std::vector<uint8_t>;

// Byte i is seed plus i, wrapping at 256, so pattern(6, 1) gives 01 02 03 04 05 06 and payloads of
// different seeds can be told apart.
Bytes pattern(std::size_t n, uint8_t seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i);
    return b;
}

struct Popped {
    uint16_t socketId;
    Bytes data;
};

// The queue hands over both the ReceiveData block and its data on the C heap, so both are released
// with std::free after the bytes are copied; an empty queue gives nullopt and nothing to free.
std::optional<Popped> popFrom(PacketQueue& q)
{
    ReceiveData* rd = q.popHandOver();
    if (!rd)
        return std::nullopt;
    Popped p{rd->socketId, Bytes(rd->data, rd->data + rd->length)};
    std::free(rd->data);
    std::free(rd);
    return p;
}

TEST(PacketQueue, PollingAnEmptyQueueGivesNothingAndMakesNoPackets)
{
    PacketQueue q;
    EXPECT_EQ(q.popHandOver(), nullptr);
    EXPECT_EQ(q.stats().made, 0u);

    // After one delivery has been handed over, a second poll of the now empty queue must leave
    // both pool counters where they were.
    q.deliver(1, pattern(6, 1).data(), 6);
    ASSERT_TRUE(popFrom(q));
    const auto before = q.stats();
    EXPECT_EQ(q.popHandOver(), nullptr);
    EXPECT_EQ(q.stats().pooled, before.pooled);
    EXPECT_EQ(q.stats().made, before.made);
}

TEST(PacketQueue, HandsOverExactlyTheMessageWithItsSocket)
{
    PacketQueue q;
    const Bytes payload = pattern(10, 3);
    const Bytes status = {0x62, 0xea, 0x04, 0x00};
    q.deliver(60002, payload.data(), payload.size());
    q.deliver(60002, status.data(), status.size());

    auto first = popFrom(q);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data, payload);
    EXPECT_EQ(first->socketId, 60002);
    auto second = popFrom(q);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->data, status);
}

// Three loads are refused: one byte, a null pointer with a length of 4, and exactly
// MsgPacket::kMaxLength bytes; none may wait, and every packet made must be back in the pool.
TEST(PacketQueue, RefusesWhatCannotBeAMessage)
{
    PacketQueue q;
    const Bytes big(MsgPacket::kMaxLength, 1);
    q.deliver(1, big.data(), 1);
    q.deliver(1, nullptr, 4);
    q.deliver(1, big.data(), big.size());
    EXPECT_EQ(q.stats().waiting, 0u);
    EXPECT_EQ(q.stats().pooled, q.stats().made) << "refused loads go back to the pool";
}

// The first take fills the pool with 50, so 50 takes leave it empty; the 51st finds it empty and
// makes 50 more, leaving made 100 and pooled 49. Everything is recycled at the end.
TEST(PacketQueue, PoolGrowsByFiftyWhenFoundEmpty)
{
    PacketQueue q;
    std::vector<MsgPacket*> taken;
    for (int i = 0; i < 50; ++i)
        taken.push_back(q.take());
    EXPECT_EQ(q.stats().made, 50u);
    EXPECT_EQ(q.stats().pooled, 0u);
    taken.push_back(q.take());
    EXPECT_EQ(q.stats().made, 100u);
    EXPECT_EQ(q.stats().pooled, 49u);
    for (MsgPacket* p : taken)
        q.recycle(p);
}

// Taking all 50 empties the pool, so the single recycled packet is what the next take returns. Its
// 300-byte load must not show through the 4-byte one, and the opcode is read little-endian from 15
// 27 as 0x2715.
TEST(PacketQueue, ReusedPacketHoldsOnlyItsNewBytes)
{
    PacketQueue q;
    std::vector<MsgPacket*> all;
    for (int i = 0; i < 50; ++i)
        all.push_back(q.take());
    const Bytes large = pattern(300, 9), small = {0x15, 0x27, 0x01, 0x02};
    ASSERT_TRUE(all[0]->load(large.data(), large.size()));
    q.recycle(all[0]);
    MsgPacket* again = q.take();
    ASSERT_EQ(again, all[0]);
    ASSERT_TRUE(again->load(small.data(), small.size()));
    EXPECT_EQ(Bytes(again->data(), again->data() + again->size()), small);
    EXPECT_EQ(again->opcode(), 0x2715u);
    for (MsgPacket* p : all)
        q.recycle(p);
}

// Odd tags go to 30001 and even ones to 60002, interleaved, so clearing 60002 must remove tags 0,
// 2 and 4 and leave 1, 3 and 5 in delivery order.
TEST(PacketQueue, ClearingOneSocketKeepsTheOthersInOrder)
{
    PacketQueue q;
    for (uint8_t i = 0; i < 6; ++i) {
        const Bytes m = {i, 0};
        q.deliver(i % 2 ? 30001 : 60002, m.data(), m.size());
    }
    q.clearSocket(60002);
    for (uint8_t want : {1, 3, 5}) {
        auto p = popFrom(q);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->socketId, 30001);
        EXPECT_EQ(p->data[0], want);
    }
    EXPECT_FALSE(popFrom(q));
}

// One thread delivers the counters 0 to 19999 on socket 7, each as 4 little-endian bytes, while
// this thread drains the queue and clears it every third round.
TEST(PacketQueue, ClearingWhileDeliveringLosesTrackOfNoPacket)
{
    PacketQueue q;
    constexpr uint32_t kCount = 20000;
    std::thread producer([&] {
        for (uint32_t i = 0; i < kCount; ++i) {
            const Bytes m = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), uint8_t(i >> 24)};
            q.deliver(7, m.data(), m.size());
        }
    });
    std::vector<uint32_t> popped;
    auto popAll = [&] {
        while (auto p = popFrom(q))
            popped.push_back(uint32_t(p->data[0]) | uint32_t(p->data[1]) << 8 |
                             uint32_t(p->data[2]) << 16 | uint32_t(p->data[3]) << 24);
    };
    for (int round = 0; round < 2000; ++round) {
        popAll();
        if (round % 3 == 0)
            q.clearAll();
    }
    producer.join();
    popAll();

    // Strictly rising counters rule out both a duplicate hand-over and a reordering.
    for (std::size_t i = 1; i < popped.size(); ++i)
        ASSERT_LT(popped[i - 1], popped[i]) << "a packet came out twice or out of order";
    const auto s = q.stats();
    EXPECT_EQ(s.waiting, 0u);
    // Packets made but no longer pooled are counted as the ones the clears deleted.
    const std::size_t deleted = s.made - s.pooled;
    EXPECT_EQ(popped.size() + deleted, kCount) << "every packet was either handed over or deleted";
}

} // namespace
} // namespace tessaly::native
