#pragma once
// The gateways' framing: a big-endian u16 total length (counting itself), then the payload; a
// total of 2 is a heartbeat. Plus the key scrambling applied to payloads once a key is known.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tessaly::native {

inline constexpr std::size_t kMaxFrame = 32000;
inline constexpr std::size_t kMaxPayload = kMaxFrame - 2;

// XOR with the key's characters, restarting at the first character for every payload; applying
// it twice restores the bytes.
inline void scramble(uint8_t* bytes, std::size_t count, std::string_view key)
{
    if (key.empty())
        return;
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] ^= static_cast<uint8_t>(key[i % key.size()]);
}

// Cuts received bytes into payloads. The buffer holds one maximal frame, so a partial frame
// always fits; nothing is allocated.
class FrameUnpacker {
public:
    // Where the next receive writes, and how much room is left.
    uint8_t* space() { return buffer_.data() + used_; }
    std::size_t room() const { return buffer_.size() - used_; }

    // Takes count new bytes and calls onPayload(bytes, n) for every complete non-heartbeat frame,
    // in order; the payload may be changed in place. Stops early when onPayload returns false.
    // Returns false on a header outside 2..32,000 (the buffer is then unusable until reset).
    template <class F>
    bool consume(std::size_t count, F&& onPayload);

    void reset() { used_ = 0; }

private:
    std::array<uint8_t, kMaxFrame> buffer_{};
    std::size_t used_ = 0;
};

template <class F>
bool FrameUnpacker::consume(std::size_t count, F&& onPayload)
{
    used_ += count;
    std::size_t at = 0;
    bool ok = true;
    while (used_ - at >= 2) {
        const std::size_t total = (std::size_t(buffer_[at]) << 8) | buffer_[at + 1];
        if (total < 2 || total > kMaxFrame) {
            ok = false;
            break;
        }
        if (used_ - at < total)
            break;
        const std::size_t start = at;
        at += total;
        if (total > 2 && !onPayload(buffer_.data() + start + 2, total - 2)) {
            used_ = 0;
            return true;
        }
    }
    if (!ok) {
        used_ = 0;
        return false;
    }
    if (at > 0) {
        std::memmove(buffer_.data(), buffer_.data() + at, used_ - at);
        used_ -= at;
    }
    return true;
}

} // namespace tessaly::native
