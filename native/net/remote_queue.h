#pragma once
// The queue of a secondary window's index in the main process: instead of keeping packets it
// passes each one, and each clear, to the window link's sink, one call at a time in delivery
// order. Shares ownership of the sink with the library's sink table.

#include "native/net/window_queue.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tessaly::native {

class RemoteQueueSink;

class RemoteQueue final : public WindowQueue {
public:
    explicit RemoteQueue(std::shared_ptr<RemoteQueueSink> sink);

    void deliver(uint16_t socketId, const uint8_t* bytes, std::size_t count) override;
    void clearSocket(uint16_t socketId) override;
    // Tells the sink that every socket that delivered here was cleared.
    void clearAll() override;

private:
    std::mutex mutex_;
    std::shared_ptr<RemoteQueueSink> sink_;
    std::vector<uint16_t> socketsSeen_; // whose packets the far side may still hold
};

} // namespace tessaly::native
