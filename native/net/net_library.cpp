/*
 * Implements the exported socket functions over one process-wide NetLibrary. In the main process
 * it keeps, under lock_, the sockets, one queue per registered window and the sinks of secondary
 * windows. A window's queue exists only while some socket does, and every socket has every queue
 * attached, so each window sees every socket's packets. Once a forwarder is installed, calls go to
 * the host, and popReceiveMsg reads local queues that deliverLocal fills under localMutex_. The
 * extern "C" functions only forward to the singleton.
 */
#include "native/net/net_library.h"

#include "native/net/client_socket.h"
#include "native/net/net_exports.h"
#include "native/net/net_log.h"
#include "native/net/net_testing.h"
#include "native/net/packet_queue.h"
#include "native/net/remote_queue.h"

#include <algorithm>
#include <cstddef>
#include <string>

// Both sides of the boundary read the block by these offsets.
static_assert(sizeof(void*) != 8 || (sizeof(ReceiveData) == 24 && offsetof(ReceiveData, data) == 8 &&
                                     offsetof(ReceiveData, socketId) == 16));

namespace tessaly::native {

NetLibrary& NetLibrary::instance()
{
    // Built on first use; its destructor at exit stops every remaining socket.
    static NetLibrary library;
    return library;
}

NetLibrary::~NetLibrary()
{
    std::lock_guard lock(lock_);
    stopAll();
}

void NetLibrary::stopAll()
{
    // Sockets point into the queues, so they go first.
    for (auto& socket : sockets_)
        socket->stop();
    // stop joins each service thread, so no delivery is in flight when the queues are destroyed.
    sockets_.clear();
    queues_.clear();
}

std::unique_ptr<WindowQueue> NetLibrary::makeQueue(int32_t windowIndex) const
{
    // An index with a sink gets a queue that streams to that sink; every other index gets an
    // ordinary local queue.
    auto sink = sinks_.find(windowIndex);
    if (sink != sinks_.end())
        return std::make_unique<RemoteQueue>(sink->second);
    return std::make_unique<PacketQueue>();
}

std::unique_ptr<WindowQueue> NetLibrary::swapQueue(int32_t windowIndex,
                                                   std::unique_ptr<WindowQueue> queue)
{
    // Each socket switches to the new queue, or drops the index, under its own mutex before the
    // old queue leaves the map. So no service thread still points at the queue handed back.
    for (auto& socket : sockets_) {
        if (queue)
            socket->attachQueue(windowIndex, queue.get());
        else
            socket->detachQueue(windowIndex);
    }
    std::unique_ptr<WindowQueue> old;
    auto it = queues_.find(windowIndex);
    if (it != queues_.end()) {
        old = std::move(it->second);
        queues_.erase(it);
    }
    if (queue)
        queues_.emplace(windowIndex, std::move(queue));
    // The caller owns the old queue and decides whether to clear it.
    return old;
}

ClientSocket* NetLibrary::find(int32_t socketId) const
{
    // Ids outside the u16 range can match no socket.
    if (socketId < 0 || socketId > 0xffff)
        return nullptr;
    for (const auto& socket : sockets_)
        if (socket->socketId() == socketId)
            return socket.get();
    return nullptr;
}

std::shared_ptr<const Forwarder> NetLibrary::forwarder() const
{
    std::lock_guard lock(forwarderMutex_);
    // The copy keeps the forwarder alive while it is called outside the mutex.
    return forwarder_;
}

void NetLibrary::regist(int32_t windowIndex)
{
    if (forwarding()) {
        {
            std::lock_guard lock(localMutex_);
            // try_emplace keeps an existing queue and its waiting packets when a window registers
            // again.
            localQueues_.try_emplace(windowIndex, std::make_unique<PacketQueue>());
        }
        if (auto f = forwarder(); f && f->regist)
            f->regist(windowIndex);
        return;
    }
    std::lock_guard lock(lock_);
    registry_.insert(windowIndex);
    // Without sockets the index is only remembered, and create gives it a queue later; a repeated
    // registration keeps the queue it already has.
    if (sockets_.empty() || queues_.count(windowIndex))
        return;
    swapQueue(windowIndex, makeQueue(windowIndex));
}

void NetLibrary::unregist(int32_t windowIndex)
{
    if (forwarding()) {
        if (auto f = forwarder(); f && f->unregist)
            f->unregist(windowIndex);
        std::lock_guard lock(localMutex_);
        localQueues_.erase(windowIndex);
        return;
    }
    std::lock_guard lock(lock_);
    registry_.erase(windowIndex);
    // The old queue is cleared only after no socket can deliver into it.
    if (auto old = swapQueue(windowIndex, nullptr))
        old->clearAll();
}

int32_t NetLibrary::create(const char* address, int32_t port, uint16_t socketId, int32_t keyFlag)
{
    if (forwarding()) {
        netLog(NetLogLevel::Error, "gateway sockets belong to the main window; socket %u not created",
               socketId);
        return 0;
    }
    const std::string text = address ? address : "";
    std::lock_guard lock(lock_);

    // Two sockets with one id would leave the second unreachable and the first unfreeable; the
    // newer request wins. The old socket still reports its close into the shared queues.
    auto same = std::find_if(sockets_.begin(), sockets_.end(),
                             [socketId](const auto& s) { return s->socketId() == socketId; });
    if (same != sockets_.end()) {
        netLog(NetLogLevel::Warning, "socket id %u already in use; the earlier socket is closed",
               socketId);
        std::unique_ptr<ClientSocket> old = std::move(*same);
        sockets_.erase(same);
        // stop blocks, with lock_ held, until the old service thread ends. Its Closed status lands
        // in the shared queues before the new socket exists.
        old->stop();
    }

    auto socket = std::make_unique<ClientSocket>(text, static_cast<uint16_t>(port), socketTimings());
    socket->setSocketId(socketId);
    socket->setKeyFlag(keyFlag == 1);
    // Window 0 is always registered, so the main window has a queue even if it never registered.
    registry_.insert(0);
    // Every registered index gets a queue before the socket starts, so its first Connected status
    // reaches all of them.
    for (int32_t index : registry_)
        if (!queues_.count(index))
            swapQueue(index, makeQueue(index));
    for (const auto& [index, queue] : queues_)
        socket->attachQueue(index, queue.get());
    sockets_.push_back(std::move(socket));
    sockets_.back()->start();
    return 0;
}

int32_t NetLibrary::free(int32_t socketId)
{
    if (forwarding()) {
        netLog(NetLogLevel::Error, "gateway sockets belong to the main window; socket %d not freed",
               socketId);
        return 0;
    }
    std::lock_guard lock(lock_);
    ClientSocket* target = find(socketId);
    if (!target)
        return 0;
    auto it = std::find_if(sockets_.begin(), sockets_.end(),
                           [target](const auto& s) { return s.get() == target; });
    std::unique_ptr<ClientSocket> socket = std::move(*it);
    sockets_.erase(it);
    // When the last socket goes, the queues are detached from it before stop, so its Closed status
    // reaches no queue; they are then cleared and dropped, while registry_ keeps the indexes. When
    // other sockets remain, the queues stay attached and receive the Closed status.
    if (sockets_.empty()) {
        for (const auto& [index, queue] : queues_) {
            socket->detachQueue(index);
            queue->clearAll();
        }
        queues_.clear();
    }
    socket->stop();
    return 1;
}

void NetLibrary::clear(uint16_t socketId)
{
    if (forwarding()) {
        if (auto f = forwarder(); f && f->clear)
            f->clear(socketId);
        clearLocal(socketId);
        return;
    }
    std::lock_guard lock(lock_);
    ClientSocket* socket = find(socketId);
    if (!socket)
        return;
    // Every socket has every queue, so this drops the id's packets from all windows.
    socket->visitQueues([socketId](int32_t, WindowQueue* queue) { queue->clearSocket(socketId); });
}

int32_t NetLibrary::send(int32_t socketId, const uint8_t* bytes, int32_t count)
{
    if (forwarding()) {
        auto f = forwarder();
        if (!f || !f->send)
            return 0;
        // Null or negative input is passed on as an empty payload, and the host answers for it.
        if (!bytes || count < 0) {
            bytes = nullptr;
            count = 0;
        }
        return f->send(socketId, bytes, count);
    }
    std::lock_guard lock(lock_);
    ClientSocket* socket = find(socketId);
    if (!socket)
        return 0;
    // The result only says that the id exists: a payload the socket refuses (too large, or a full
    // send queue) still returns 1.
    if (bytes && count > 0)
        socket->send(bytes, static_cast<std::size_t>(count));
    return 1;
}

ReceiveData* NetLibrary::pop(int32_t windowIndex)
{
    if (forwarding()) {
        std::lock_guard lock(localMutex_);
        auto it = localQueues_.find(windowIndex);
        return it == localQueues_.end() ? nullptr : it->second->popHandOver();
    }
    std::lock_guard lock(lock_);
    if (sockets_.empty())
        return nullptr;
    auto it = queues_.find(windowIndex);
    return it == queues_.end() ? nullptr : it->second->popHandOver();
}

void NetLibrary::attachRemote(int32_t windowIndex, std::shared_ptr<RemoteQueueSink> sink)
{
    // A null sink is ignored.
    if (!sink)
        return;
    std::lock_guard lock(lock_);
    sinks_[windowIndex] = std::move(sink);
    registry_.insert(windowIndex);
    if (sockets_.empty())
        return;
    // An existing local queue for the index is replaced by the remote one and then cleared.
    if (auto old = swapQueue(windowIndex, makeQueue(windowIndex)))
        old->clearAll();
}

void NetLibrary::detachRemote(int32_t windowIndex)
{
    std::lock_guard lock(lock_);
    sinks_.erase(windowIndex);
    registry_.erase(windowIndex);
    // The far side is gone; nobody is left to tell about the clear.
    swapQueue(windowIndex, nullptr);
}

void NetLibrary::installForwarder(Forwarder forwarder)
{
    {
        std::lock_guard lock(lock_);
        // Existing sockets are not stopped; only a warning is logged.
        if (!sockets_.empty())
            netLog(NetLogLevel::Warning, "forwarding installed while %zu sockets exist",
                   sockets_.size());
    }
    {
        std::lock_guard lock(forwarderMutex_);
        forwarder_ = std::make_shared<const Forwarder>(std::move(forwarder));
    }
    forwarding_ = true;
}

void NetLibrary::deliverLocal(int32_t windowIndex, uint16_t socketId, const uint8_t* data,
                              int32_t length)
{
    // The handed-over length includes the opcode, so fewer than 2 bytes cannot be a message.
    if (!data || length < 2) {
        netLog(NetLogLevel::Warning, "streamed packet of %d bytes for window %d dropped", length,
               windowIndex);
        return;
    }
    std::lock_guard lock(localMutex_);
    // A packet for a window not yet registered in this process creates its queue, so packets
    // streamed early are kept.
    auto [it, made] = localQueues_.try_emplace(windowIndex);
    if (made)
        it->second = std::make_unique<PacketQueue>();
    it->second->deliver(socketId, data, static_cast<std::size_t>(length));
}

void NetLibrary::clearLocal(uint16_t socketId)
{
    std::lock_guard lock(localMutex_);
    for (const auto& [index, queue] : localQueues_)
        queue->clearSocket(socketId);
}

void NetLibrary::resetForTesting()
{
    {
        std::lock_guard lock(lock_);
        // Stops the sockets and forgets registrations and sinks, then leaves forwarding mode and
        // drops the local queues.
        stopAll();
        registry_.clear();
        sinks_.clear();
    }
    forwarding_ = false;
    {
        std::lock_guard lock(forwarderMutex_);
        forwarder_.reset();
    }
    std::lock_guard lock(localMutex_);
    localQueues_.clear();
}

void resetNetLibraryForTesting()
{
    NetLibrary::instance().resetForTesting();
}

void attachRemoteQueue(int32_t windowIndex, std::shared_ptr<RemoteQueueSink> sink)
{
    NetLibrary::instance().attachRemote(windowIndex, std::move(sink));
}

void detachRemoteQueue(int32_t windowIndex)
{
    NetLibrary::instance().detachRemote(windowIndex);
}

void installForwarder(Forwarder forwarder)
{
    NetLibrary::instance().installForwarder(std::move(forwarder));
}

bool isForwarding()
{
    return NetLibrary::instance().forwarding();
}

void deliverLocal(int32_t windowIndex, uint16_t socketId, const uint8_t* data, int32_t length)
{
    NetLibrary::instance().deliverLocal(windowIndex, socketId, data, length);
}

void clearLocal(uint16_t socketId)
{
    NetLibrary::instance().clearLocal(socketId);
}

} // namespace tessaly::native

using tessaly::native::NetLibrary;

extern "C" {

void registMsgPacket(int32_t windowIndex) { NetLibrary::instance().regist(windowIndex); }

void unregistMsgPacket(int32_t windowIndex) { NetLibrary::instance().unregist(windowIndex); }

int32_t CreateClinetSocket(const char* address, int32_t port, uint16_t socketId, int32_t keyFlag)
{
    return NetLibrary::instance().create(address, port, socketId, keyFlag);
}

int32_t FreeClientSocket(int32_t socketId) { return NetLibrary::instance().free(socketId); }

void clearMsgPacket(uint16_t socketId) { NetLibrary::instance().clear(socketId); }

int32_t sendMsgBySocketID(int32_t socketId, const uint8_t* bytes, int32_t count)
{
    return NetLibrary::instance().send(socketId, bytes, count);
}

ReceiveData* popReceiveMsg(int32_t windowIndex) { return NetLibrary::instance().pop(windowIndex); }

// Returns its argument unchanged.
intptr_t getIPV6(intptr_t value) { return value; }

} // extern "C"
