/*
 * Glue between the tests and the library's receive queues: popOnce takes one ReceiveData off a
 * window's queue, copies it into a Message and releases it. Inbox polls popOnce until a predicate
 * matches or time runs out, keeping every message it pulled. NetTest resets the library around
 * each case and runs it with fastTimings.
 */
#include "net_test_support.h"

#include <cstdlib>
#include <thread>

namespace tessaly::testing {

std::optional<Message> popOnce(int32_t windowIndex)
{
    // Null means no message is waiting for this window, including when the index has no queue at
    // all.
    ReceiveData* rd = popReceiveMsg(windowIndex);
    if (!rd)
        return std::nullopt;
    Message m;
    m.socketId = rd->socketId;
    // The bytes are copied out before both blocks are released with free, so the Message owns its
    // own data.
    m.data.assign(rd->data, rd->data + rd->length);
    std::free(rd->data);
    std::free(rd);
    return m;
}

std::optional<Message> Inbox::waitFor(const std::function<bool(const Message&)>& match,
                                      std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (auto m = popOnce(index_)) {
            // Non-matching messages are still recorded, so a later scan of seen() can find
            // statuses that went by earlier.
            seen_.push_back(*m);
            if (match(*m))
                return m;
            continue;
        }
        std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
}

std::optional<Message> Inbox::waitStatus(uint16_t socketId, uint16_t status,
                                         std::chrono::milliseconds timeout)
{
    return waitFor([&](const Message& m) { return m.isStatus(socketId, status); }, timeout);
}

void Inbox::drainFor(std::chrono::milliseconds window)
{
    // The predicate never matches, so the whole window is spent collecting arrivals into seen().
    waitFor([](const Message&) { return false; }, window);
}

native::SocketTimings fastTimings()
{
    native::SocketTimings t;
    t.connectDelay = 20ms;
    t.retryDelay = 100ms;
    t.connectTimeout = 250ms;
    t.heartbeatInterval = 60s;
    t.linkTimeout = 180s;
    t.closeDelay = 20ms;
    return t;
}

void NetTest::SetUp()
{
    native::resetNetLibraryForTesting();
    native::setSocketTimings(fastTimings());
}

void NetTest::TearDown()
{
    native::resetNetLibraryForTesting();
    // Default timings are put back after the reset, so later code outside this fixture does not
    // inherit the short intervals.
    native::setSocketTimings(native::SocketTimings{});
}

} // namespace tessaly::testing
