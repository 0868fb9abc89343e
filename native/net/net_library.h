#pragma once
// The process-wide socket side of the native library: the socket list, the registry of window
// indexes, the queues the library owns while sockets exist, the remote-queue sinks of the window
// link, and, in a secondary process, the forwarder and the local queues. The exported C functions
// and the window-link hooks are thin calls into this one object.
//
// Locks: the library lock guards the socket list, registry, queues and sinks and is held by every
// socket function; inside it a socket's mutex, then a queue's mutexes. Service threads never take
// the library lock. The local queues of a secondary process have their own mutex.

#include "native/native_link.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

struct ReceiveData;

namespace tessaly::native {

class ClientSocket;
class PacketQueue;
class WindowQueue;

class NetLibrary {
public:
    static NetLibrary& instance();
    ~NetLibrary();

    void regist(int32_t windowIndex);
    void unregist(int32_t windowIndex);
    int32_t create(const char* address, int32_t port, uint16_t socketId, int32_t keyFlag);
    int32_t free(int32_t socketId);
    void clear(uint16_t socketId);
    int32_t send(int32_t socketId, const uint8_t* bytes, int32_t count);
    ReceiveData* pop(int32_t windowIndex);

    void attachRemote(int32_t windowIndex, std::shared_ptr<RemoteQueueSink> sink);
    void detachRemote(int32_t windowIndex);
    void installForwarder(Forwarder forwarder);
    bool forwarding() const { return forwarding_.load(); }
    void deliverLocal(int32_t windowIndex, uint16_t socketId, const uint8_t* data, int32_t length);
    void clearLocal(uint16_t socketId);

    // Back to a fresh main process: every socket stopped, registry, sinks and forwarder gone.
    void resetForTesting();

private:
    NetLibrary() = default;
    std::unique_ptr<WindowQueue> makeQueue(int32_t windowIndex) const;
    // Replaces (or drops, with null) the queue of an index in every socket; the old queue is
    // returned so that the caller decides whether its far side hears of the clear.
    std::unique_ptr<WindowQueue> swapQueue(int32_t windowIndex, std::unique_ptr<WindowQueue> queue);
    ClientSocket* find(int32_t socketId) const;
    std::shared_ptr<const Forwarder> forwarder() const;
    void stopAll();

    std::mutex lock_;
    std::set<int32_t> registry_;
    std::map<int32_t, std::unique_ptr<WindowQueue>> queues_; // every index's queue while sockets exist
    std::map<int32_t, std::shared_ptr<RemoteQueueSink>> sinks_;
    std::vector<std::unique_ptr<ClientSocket>> sockets_; // creation order

    std::atomic<bool> forwarding_{false};
    mutable std::mutex forwarderMutex_;
    std::shared_ptr<const Forwarder> forwarder_;
    std::mutex localMutex_;
    std::map<int32_t, std::unique_ptr<PacketQueue>> localQueues_;
};

} // namespace tessaly::native
