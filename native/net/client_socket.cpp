/*
 * Runs one gateway connection on a private asio service thread. Other threads touch only the send
 * queue (under sendMutex_) and the queue map (under mutex_). Everything else is driven by posted
 * handlers and timers through the cycle Connecting, Connected, Closing, then either Connecting
 * again or Stopped. Each phase change bumps epoch_, and every handler compares the epoch it
 * captured, so completions left from an earlier phase do nothing. Received frames are unframed
 * and, once the key is known, unscrambled; they go with status pseudo-messages to every attached
 * window queue.
 */
#include "native/net/client_socket.h"

#include "native/net/gateway_frame.h"
#include "native/net/net_log.h"
#include "native/net/window_queue.h"

#include <asio.hpp>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tessaly::native {
namespace {

using Clock = std::chrono::steady_clock;
// Cap on waitingBytes_, which counts each queued payload plus its 2-byte header. The check comes
// before adding, so the total can pass the cap by at most one payload.
constexpr std::size_t kSendQueueCap = 1048576;
// A complete frame whose big-endian total of 2 covers only the header; the framing treats that as
// a heartbeat.
constexpr uint8_t kHeartbeat[2] = {0x00, 0x02};

// The request for the connection key is exactly the three bytes K, E, Y. It is the only payload
// that may leave before the key arrives, and it goes out unscrambled.
bool isKeyRequest(const std::vector<uint8_t>& payload)
{
    return payload.size() == 3 && payload[0] == 'K' && payload[1] == 'E' && payload[2] == 'Y';
}

} // namespace

class ClientSocket::Impl {
public:
    Impl(const std::string& address, uint16_t port, const SocketTimings& timings);
    ~Impl();

    void start();
    bool send(const uint8_t* bytes, std::size_t count);
    void stop();

    // Sent as the first two bytes of every status pseudo-message and with every delivered packet.
    uint16_t socketId_ = 60000;
    bool keyFlag_ = false;
    std::mutex mutex_; // guards queues_
    std::map<int32_t, WindowQueue*> queues_;

private:
    enum class State { Idle, Connecting, Connected, Closing, Stopped };

    // Everything below runs on the service thread. A handler carries the epoch it was armed in
    // and does nothing once a connect or close has moved the socket on.
    void beginConnecting();
    void armConnect(std::chrono::milliseconds delay);
    void armTimeout();
    void attempt();
    void onConnected();
    void armHeartbeat(Clock::time_point at);
    void heartbeat();
    void startRead();
    void onPayload(uint8_t* bytes, std::size_t count);
    void tryWrite();
    void startWrite();
    void beginClose();
    void finishClose();
    void postStatus(LinkStatus status);
    void deliver(const uint8_t* bytes, std::size_t count);

    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::thread thread_;
    asio::ip::tcp::socket socket_;
    asio::steady_timer connectTimer_;
    asio::steady_timer timeoutTimer_;
    asio::steady_timer heartbeatTimer_;
    asio::steady_timer closeTimer_;
    std::optional<asio::ip::tcp::endpoint> endpoint_;
    std::string name_;
    SocketTimings timings_;

    State state_ = State::Idle;
    bool reconnect_ = true;
    // Bumped by beginConnecting, onConnected and beginClose; handlers armed before the bump see a
    // different value and return.
    uint64_t epoch_ = 0;
    // True while an async_write is in flight. writeBuffer_ must not change then, which is why
    // heartbeat and tryWrite both check this flag.
    bool writing_ = false;
    std::string key_; // the current connection's key; empty until its key message
    Clock::time_point lastReceive_{};
    Clock::time_point lastSend_{};
    FrameUnpacker unpacker_;
    std::vector<uint8_t> writeBuffer_;

    // Plain payloads waiting to be written; shared with the sending threads.
    std::mutex sendMutex_;
    std::deque<std::vector<uint8_t>> sendQueue_;
    std::size_t waitingBytes_ = 0;
    // Cleared once by stop; every later send is refused.
    bool accepting_ = true;

    bool started_ = false; // calling thread only
    bool stopped_ = false;
};

ClientSocket::Impl::Impl(const std::string& address, uint16_t port, const SocketTimings& timings)
    : work_(asio::make_work_guard(io_))
    , socket_(io_)
    , connectTimer_(io_)
    , timeoutTimer_(io_)
    , heartbeatTimer_(io_)
    , closeTimer_(io_)
    , name_(address + ":" + std::to_string(port))
    , timings_(timings)
{
    if (address.empty()) {
        endpoint_.emplace(asio::ip::address_v4::any(), port);
    } else {
        asio::error_code ec;
        const auto ip = asio::ip::make_address(address, ec);
        if (ec)
            netLog(NetLogLevel::Error, "%s: not a numeric address; the socket will never connect",
                   name_.c_str());
        else
            endpoint_.emplace(ip, port);
    }
}

ClientSocket::Impl::~Impl()
{
    stop();
}

void ClientSocket::Impl::start()
{
    if (started_)
        return;
    started_ = true;
    // The loop restarts run after a handler throws, so an exception is logged and the service goes
    // on. run returns normally only after finishClose releases the work guard and stops the
    // context.
    thread_ = std::thread([this] {
        for (;;) {
            try {
                io_.run();
                return;
            } catch (const std::exception& e) {
                netLog(NetLogLevel::Error, "%s: service thread: %s", name_.c_str(), e.what());
            }
        }
    });
    // Connecting is posted so that it, like every state change, happens on the service thread.
    asio::post(io_, [this] { beginConnecting(); });
}

bool ClientSocket::Impl::send(const uint8_t* bytes, std::size_t count)
{
    if (!bytes || count == 0) {
        netLog(NetLogLevel::Debug, "%s: empty payload not sent", name_.c_str());
        return false;
    }
    if (count > kMaxPayload) {
        netLog(NetLogLevel::Warning, "%s: payload of %zu bytes exceeds a frame; dropped",
               name_.c_str(), count);
        return false;
    }
    {
        std::lock_guard lock(sendMutex_);
        if (!accepting_)
            return false;
        if (waitingBytes_ >= kSendQueueCap) {
            netLog(NetLogLevel::Warning, "%s: send queue full; %zu-byte payload dropped",
                   name_.c_str(), count);
            return false;
        }
        sendQueue_.emplace_back(bytes, bytes + count);
        // Counted with the 2 header bytes it gets in tryWrite, which subtracts the same amount
        // when it takes the payload.
        waitingBytes_ += count + 2;
    }
    // This only wakes the writer. While a write is in flight or the link is down, the payload
    // waits for a later tryWrite.
    asio::post(io_, [this] { tryWrite(); });
    return true;
}

void ClientSocket::Impl::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    {
        std::lock_guard lock(sendMutex_);
        accepting_ = false;
    }
    // A socket that was never started has no thread to stop; refusing further sends is all that is
    // needed.
    if (!started_)
        return;
    // reconnect_ is cleared on the service thread so that finishClose takes the stop path. The
    // join then waits until finishClose has posted Closed and stopped the context.
    asio::post(io_, [this] {
        reconnect_ = false;
        if (state_ != State::Closing) // a close under way finishes as a stop
            beginClose();
    });
    if (thread_.joinable())
        thread_.join();
}

void ClientSocket::Impl::beginConnecting()
{
    ++epoch_;
    state_ = State::Connecting;
    armConnect(timings_.connectDelay);
    armTimeout();
}

void ClientSocket::Impl::armConnect(std::chrono::milliseconds delay)
{
    connectTimer_.expires_after(delay);
    connectTimer_.async_wait([this, e = epoch_](const asio::error_code& ec) {
        if (!ec && e == epoch_)
            attempt();
    });
}

void ClientSocket::Impl::armTimeout()
{
    timeoutTimer_.expires_after(timings_.connectTimeout);
    timeoutTimer_.async_wait([this, e = epoch_](const asio::error_code& ec) {
        // Failed attempts do not change the epoch, so this timer keeps running across retries. It
        // posts ConnectTimeout once per connectTimeout until onConnected bumps the epoch or a
        // close begins.
        if (ec || e != epoch_ || state_ != State::Connecting)
            return;
        postStatus(LinkStatus::ConnectTimeout);
        armTimeout();
    });
}

void ClientSocket::Impl::attempt()
{
    // Without a parsed endpoint the socket only keeps re-arming the retry timer.
    if (!endpoint_) {
        armConnect(timings_.retryDelay);
        return;
    }
    asio::error_code ignored;
    // Resets whatever an earlier attempt left in the socket before connecting again.
    socket_.close(ignored);
    socket_.async_connect(*endpoint_, [this, e = epoch_](const asio::error_code& ec) {
        if (e != epoch_)
            return;
        if (ec) {
            asio::error_code ignored;
            socket_.close(ignored);
            armConnect(timings_.retryDelay);
            return;
        }
        onConnected();
    });
}

void ClientSocket::Impl::onConnected()
{
    // The new epoch makes this phase's pending connect and timeout handlers stale.
    ++epoch_;
    state_ = State::Connected;
    timeoutTimer_.cancel();
    asio::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    postStatus(LinkStatus::Connected);
    const auto now = Clock::now();
    // The link timeout counts from this connection, not from the last receive of an earlier one.
    lastReceive_ = now;
    armHeartbeat(now + timings_.heartbeatInterval);
    startRead();
    // Flushes payloads that were queued while disconnected.
    tryWrite();
}

void ClientSocket::Impl::armHeartbeat(Clock::time_point at)
{
    heartbeatTimer_.expires_at(at);
    // Each tick is scheduled from the previous planned time rather than from now, so the interval
    // does not drift with handler latency.
    heartbeatTimer_.async_wait([this, e = epoch_, at](const asio::error_code& ec) {
        if (ec || e != epoch_)
            return;
        heartbeat();
        // heartbeat may have started a close, which bumps the epoch; the timer is re-armed only if
        // this connection is still current.
        if (e == epoch_)
            armHeartbeat(at + timings_.heartbeatInterval);
    });
}

void ClientSocket::Impl::heartbeat()
{
    const auto now = Clock::now();
    // startRead refreshes lastReceive_ on any received bytes, heartbeats included, so only a
    // silent link reaches this close and reconnect.
    if (now - lastReceive_ >= timings_.linkTimeout) {
        netLog(NetLogLevel::Info, "%s: nothing received for too long; reconnecting", name_.c_str());
        beginClose();
        return;
    }
    // A heartbeat goes out only when the writer is idle and nothing has been written for a full
    // interval. lastSend_ moves on every completed write, so regular traffic replaces heartbeats.
    if (!writing_ && now - lastSend_ >= timings_.heartbeatInterval) {
        writeBuffer_.assign(std::begin(kHeartbeat), std::end(kHeartbeat));
        startWrite();
    }
}

void ClientSocket::Impl::startRead()
{
    // A leftover partial frame is always shorter than 32,000 bytes and has been moved to the
    // front, so the room passed here is never zero.
    socket_.async_read_some(
        asio::buffer(unpacker_.space(), unpacker_.room()),
        [this, e = epoch_](const asio::error_code& ec, std::size_t n) {
            if (e != epoch_)
                return;
            if (ec) {
                netLog(NetLogLevel::Info, "%s: receive ended: %s", name_.c_str(),
                       ec.message().c_str());
                beginClose();
                return;
            }
            lastReceive_ = Clock::now();
            // The epoch check stops the unpacker as soon as a payload has started a close, so
            // later frames of the same read are not processed.
            const bool framed = unpacker_.consume(n, [this, e](uint8_t* p, std::size_t count) {
                onPayload(p, count);
                return e == epoch_;
            });
            if (e != epoch_)
                return;
            if (!framed) {
                netLog(NetLogLevel::Warning, "%s: bad frame header; reconnecting", name_.c_str());
                beginClose();
                return;
            }
            startRead();
        });
}

void ClientSocket::Impl::onPayload(uint8_t* bytes, std::size_t count)
{
    // When a key is expected, the first payload of a connection is the key: its first four bytes
    // as a little-endian u32, kept as decimal text. Example: 39 30 00 00 gives 12345, and later
    // payloads are XORed with the characters of "12345" in turn. The key message itself is neither
    // unscrambled nor delivered.
    if (keyFlag_ && key_.empty()) {
        if (count < 4) {
            netLog(NetLogLevel::Warning, "%s: key message of %zu bytes; reconnecting",
                   name_.c_str(), count);
            beginClose();
            return;
        }
        const uint32_t key = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                             uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        key_ = std::to_string(key);
        postStatus(LinkStatus::KeyReceived);
        tryWrite(); // frames held for the key may go now
        return;
    }
    if (keyFlag_)
        scramble(bytes, count, key_);
    if (count < 2)
        return;
    // The opcode is the first u16, little-endian: bytes 01 00 give 1.
    const unsigned opcode = bytes[0] | (bytes[1] << 8);
    if (opcode == 1) // the gateway's answer to a connection check
        return;
    deliver(bytes, count);
}

void ClientSocket::Impl::tryWrite()
{
    if (state_ != State::Connected || writing_)
        return;
    // With a key expected, only the bare request for it may leave before the key is known;
    // everything else waits so that it is scrambled with this connection's key.
    const bool keyed = !keyFlag_ || !key_.empty();
    std::vector<uint8_t> payload;
    {
        std::lock_guard lock(sendMutex_);
        // Before the key arrives, only a key request is searched for, so it may jump ahead of
        // queued payloads. After the key, the queue is strictly first in, first out.
        auto it = keyed ? sendQueue_.begin()
                        : std::find_if(sendQueue_.begin(), sendQueue_.end(), isKeyRequest);
        if (it == sendQueue_.end())
            return;
        payload = std::move(*it);
        sendQueue_.erase(it);
        waitingBytes_ -= payload.size() + 2;
    }
    const std::size_t total = payload.size() + 2;
    writeBuffer_.resize(total);
    // The header is the big-endian total including itself: a 3-byte KEY payload makes a total of
    // 5, written as 00 05.
    writeBuffer_[0] = static_cast<uint8_t>(total >> 8);
    writeBuffer_[1] = static_cast<uint8_t>(total & 0xff);
    std::copy(payload.begin(), payload.end(), writeBuffer_.begin() + 2);
    // Only the payload is scrambled, never the header. keyed is false only for a key request sent
    // before the key exists.
    if (keyFlag_ && keyed)
        scramble(writeBuffer_.data() + 2, payload.size(), key_);
    // Frames are written one at a time; the completion handler calls tryWrite again to take the
    // next one.
    startWrite();
}

void ClientSocket::Impl::startWrite()
{
    writing_ = true;
    asio::async_write(socket_, asio::buffer(writeBuffer_),
                      [this, e = epoch_](const asio::error_code& ec, std::size_t) {
                          // A stale completion returns at once, because beginClose has already
                          // cleared writing_.
                          if (e != epoch_)
                              return;
                          writing_ = false;
                          if (ec) {
                              netLog(NetLogLevel::Info, "%s: send failed: %s", name_.c_str(),
                                     ec.message().c_str());
                              beginClose();
                              return;
                          }
                          lastSend_ = Clock::now();
                          tryWrite();
                      });
}

void ClientSocket::Impl::beginClose()
{
    // Repeated close triggers (read error, write error, link timeout, stop) are harmless while one
    // close is under way.
    if (state_ == State::Closing || state_ == State::Stopped)
        return;
    ++epoch_;
    state_ = State::Closing;
    connectTimer_.cancel();
    timeoutTimer_.cancel();
    heartbeatTimer_.cancel();
    asio::error_code ignored;
    // Shutdown wakes pending operations first; the socket itself is closed only after closeDelay,
    // in finishClose.
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    // The in-flight write's completion is now stale and would never clear the flag.
    writing_ = false;
    closeTimer_.expires_after(timings_.closeDelay);
    closeTimer_.async_wait([this, e = epoch_](const asio::error_code& ec) {
        if (!ec && e == epoch_)
            finishClose();
    });
}

void ClientSocket::Impl::finishClose()
{
    asio::error_code ignored;
    socket_.close(ignored);
    // Drops any partial frame and the key, so the next connection starts framing afresh and waits
    // for a new key.
    unpacker_.reset();
    key_.clear();
    postStatus(LinkStatus::Closed);
    {
        std::lock_guard lock(sendMutex_);
        // A key request belongs to the connection it was sent on; the next one asks anew.
        for (auto it = sendQueue_.begin(); it != sendQueue_.end();) {
            if (isKeyRequest(*it)) {
                waitingBytes_ -= it->size() + 2;
                it = sendQueue_.erase(it);
            } else {
                ++it;
            }
        }
        // On stop, every unsent payload is dropped and waitingBytes_ goes back to zero.
        if (!reconnect_) {
            sendQueue_.clear();
            waitingBytes_ = 0;
        }
    }
    if (reconnect_) {
        beginConnecting();
        return;
    }
    state_ = State::Stopped;
    // Releasing the work guard and stopping the context makes run return, which ends the service
    // thread that stop joins.
    work_.reset();
    io_.stop();
}

void ClientSocket::Impl::postStatus(LinkStatus status)
{
    // A 4-byte pseudo-message: the socket id, then the status, each little-endian. Example: socket
    // 60000 (0xEA60) reporting Closed gives 60 EA 04 00.
    const auto s = static_cast<uint16_t>(status);
    const uint8_t bytes[4] = {static_cast<uint8_t>(socketId_ & 0xff),
                              static_cast<uint8_t>(socketId_ >> 8),
                              static_cast<uint8_t>(s & 0xff), static_cast<uint8_t>(s >> 8)};
    deliver(bytes, sizeof bytes);
}

void ClientSocket::Impl::deliver(const uint8_t* bytes, std::size_t count)
{
    // Delivery holds mutex_, so attachQueue and detachQueue wait for it, and no queue pointer is
    // used after detachQueue returns.
    std::lock_guard lock(mutex_);
    for (const auto& [index, queue] : queues_)
        queue->deliver(socketId_, bytes, count);
}

ClientSocket::ClientSocket(const std::string& address, uint16_t port, const SocketTimings& timings)
    : impl_(std::make_unique<Impl>(address, port, timings))
{
}

ClientSocket::~ClientSocket() = default;

void ClientSocket::setSocketId(uint16_t id) { impl_->socketId_ = id; }
uint16_t ClientSocket::socketId() const { return impl_->socketId_; }
void ClientSocket::setKeyFlag(bool on) { impl_->keyFlag_ = on; }

void ClientSocket::attachQueue(int32_t windowIndex, WindowQueue* queue)
{
    std::lock_guard lock(impl_->mutex_);
    // Replaces any queue already attached under this index; the socket never owns the queue.
    impl_->queues_[windowIndex] = queue;
}

// Returns the detached pointer, or null when none is attached; the caller decides what happens to
// it.
WindowQueue* ClientSocket::detachQueue(int32_t windowIndex)
{
    std::lock_guard lock(impl_->mutex_);
    auto it = impl_->queues_.find(windowIndex);
    if (it == impl_->queues_.end())
        return nullptr;
    WindowQueue* queue = it->second;
    impl_->queues_.erase(it);
    return queue;
}

void ClientSocket::visitQueues(const std::function<void(int32_t, WindowQueue*)>& visit)
{
    std::lock_guard lock(impl_->mutex_);
    for (const auto& [index, queue] : impl_->queues_)
        visit(index, queue);
}

void ClientSocket::start() { impl_->start(); }
bool ClientSocket::send(const uint8_t* bytes, std::size_t count) { return impl_->send(bytes, count); }
void ClientSocket::stop() { impl_->stop(); }

} // namespace tessaly::native
