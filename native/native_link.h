#pragma once
// What the host's window link needs of the native library (C++, not exported by name).
//
// Only the main window's process owns gateway sockets. In that process the link attaches, for
// every secondary window, a remote queue whose packets go to a sink that streams them to that
// window's process. In a secondary process the link installs a forwarder, so the exported socket
// functions reach the host instead of creating sockets, and it delivers the streamed packets into
// the local queue that popReceiveMsg reads.

#include <cstdint>
#include <functional>
#include <memory>

namespace tessaly::native {

// Receives, in delivery order, what a remote queue would have held. Called on a socket's service
// thread (or the thread that clears), under the library's locks: it must only copy and return.
class RemoteQueueSink {
public:
    virtual ~RemoteQueueSink() = default;
    // One received payload, or a status pseudo-message, exactly as popReceiveMsg would hand it
    // over in the main process (the same bytes and length).
    virtual void packet(uint16_t socketId, const uint8_t* data, int32_t length) = 0;
    // The queue dropped every waiting packet of this socket id.
    virtual void cleared(uint16_t socketId) = 0;
};

// Main process: registers windowIndex like registMsgPacket, but its queue is the sink.
// Replaces an earlier sink of the same index.
void attachRemoteQueue(int32_t windowIndex, std::shared_ptr<RemoteQueueSink> sink);
// Main process: unregisters the index and drops the sink (the child's link closed).
void detachRemoteQueue(int32_t windowIndex);

// Secondary process: the host side of the exported socket functions.
struct Forwarder {
    std::function<void(int32_t windowIndex)> regist;
    std::function<void(int32_t windowIndex)> unregist;
    std::function<void(uint16_t socketId)> clear;
    // Returns what sendMsgBySocketID returns; forwarding never blocks on the network.
    std::function<int32_t(int32_t socketId, const uint8_t* bytes, int32_t count)> send;
};
// Switches this process to secondary mode for good: CreateClinetSocket and FreeClientSocket
// refuse (return 0 and log), the other socket functions go to the forwarder, popReceiveMsg
// reads the local queue filled by deliverLocal.
void installForwarder(Forwarder forwarder);
bool isForwarding();

// Secondary process: a packet streamed from the host, in order, for the local queue of
// windowIndex (the length is the handed-over length, as in the main process).
void deliverLocal(int32_t windowIndex, uint16_t socketId, const uint8_t* data, int32_t length);
// Secondary process: the host cleared this socket id's packets; drop the local ones too.
void clearLocal(uint16_t socketId);

} // namespace tessaly::native
