/*
 * Every call takes the queue's mutex before touching the sink. deliver also records each socket's
 * id once, and clearAll walks that list to announce a clear for each, then empties it.
 */
#include "native/net/remote_queue.h"

#include "native/native_link.h"

#include <algorithm>

namespace tessaly::native {

RemoteQueue::RemoteQueue(std::shared_ptr<RemoteQueueSink> sink)
    : sink_(std::move(sink))
{
}

void RemoteQueue::deliver(uint16_t socketId, const uint8_t* bytes, std::size_t count)
{
    // Null data or fewer than two bytes never reach the sink.
    if (!bytes || count < 2)
        return;
    std::lock_guard lock(mutex_);
    if (std::find(socketsSeen_.begin(), socketsSeen_.end(), socketId) == socketsSeen_.end())
        socketsSeen_.push_back(socketId);
    sink_->packet(socketId, bytes, static_cast<int32_t>(count));
}

void RemoteQueue::clearSocket(uint16_t socketId)
{
    std::lock_guard lock(mutex_);
    // The id stays recorded, so a later clearAll announces it again.
    sink_->cleared(socketId);
}

void RemoteQueue::clearAll()
{
    std::lock_guard lock(mutex_);
    for (uint16_t id : socketsSeen_)
        sink_->cleared(id);
    socketsSeen_.clear();
}

} // namespace tessaly::native
