#pragma once
// Shared pieces of the socket checks: a fixture that starts every case from a fresh library with
// short intervals, and an inbox that polls one window's queue through popReceiveMsg.

#include "test_gateway.h"

#include "native/net/net_exports.h"
#include "native/net/net_testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tessaly::testing {

struct Message {
    uint16_t socketId = 0;
    Bytes data;
    bool isStatus(uint16_t id, uint16_t status) const { return data == concat({le16(id), le16(status)}); }
    uint16_t opcode() const { return data.size() >= 2 ? uint16_t(data[0] | data[1] << 8) : 0; }
};

// One handed-over message, freed the way the application frees it.
std::optional<Message> popOnce(int32_t windowIndex);

class Inbox {
public:
    explicit Inbox(int32_t windowIndex) : index_(windowIndex) {}
    // Polls until a message satisfies match; every message seen is kept in seen().
    std::optional<Message> waitFor(const std::function<bool(const Message&)>& match,
                                   std::chrono::milliseconds timeout = 10s);
    std::optional<Message> waitStatus(uint16_t socketId, uint16_t status,
                                      std::chrono::milliseconds timeout = 10s);
    // Whatever arrives within the window, for checks that something did not come.
    void drainFor(std::chrono::milliseconds window);
    const std::vector<Message>& seen() const { return seen_; }
    void forget() { seen_.clear(); }

private:
    int32_t index_;
    std::vector<Message> seen_;
};

// Connect quickly and retry quickly; heartbeat checks far away unless a case needs them.
native::SocketTimings fastTimings();

class NetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace tessaly::testing
