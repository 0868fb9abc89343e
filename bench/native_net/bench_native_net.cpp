// Delivery of received payloads into window queues: through a real loopback connection (the
// service thread unframes, descrambles and copies into every queue) and, as the baseline of the
// same run, straight into the queues on one thread. Counts operator-new calls per message once
// the pools are warm; popReceiveMsg's own hand-over blocks come from malloc by contract and are
// not among them.

#include "native/net/net_exports.h"
#include "native/net/net_testing.h"
#include "native/net/packet_queue.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {
std::atomic<uint64_t> allocations{0};
}

// Counting replacements of the global allocation functions; they pair with each other.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

constexpr uint16_t kSocketId = 60002;
constexpr std::size_t kBatch = 20000;
constexpr std::size_t kPayload = 64; // about a short quote
const std::string kKey = "2718281828";

std::vector<uint8_t> payload(uint32_t seq)
{
    std::vector<uint8_t> p(kPayload);
    p[0] = 0x25; // opcode 10021
    p[1] = 0x27;
    for (std::size_t i = 2; i < p.size(); ++i)
        p[i] = static_cast<uint8_t>(seq + i);
    return p;
}

// A gateway that accepts one client, sends the key and then whole batches of frames.
class Feeder {
public:
    Feeder()
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(listen_, 1);
        for (uint32_t i = 0; i < kBatch; ++i) {
            auto p = payload(i);
            for (std::size_t j = 0; j < p.size(); ++j)
                p[j] ^= static_cast<uint8_t>(kKey[j % kKey.size()]);
            batch_.push_back(static_cast<uint8_t>((p.size() + 2) >> 8));
            batch_.push_back(static_cast<uint8_t>(p.size() + 2));
            batch_.insert(batch_.end(), p.begin(), p.end());
        }
    }
    ~Feeder()
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        if (sender_.joinable())
            sender_.join();
        if (conn_ >= 0)
            ::close(conn_);
        ::close(listen_);
    }
    uint16_t port() const { return port_; }
    void acceptAndKey()
    {
        conn_ = ::accept(listen_, nullptr, nullptr);
        const uint32_t key = static_cast<uint32_t>(std::stoul(kKey));
        const uint8_t frame[6] = {0, 6, uint8_t(key), uint8_t(key >> 8), uint8_t(key >> 16),
                                  uint8_t(key >> 24)};
        sendAll(frame, sizeof frame);
    }
    void sendBatch() { sendAll(batch_.data(), batch_.size()); }
    // Sends one batch from the feeder's own thread, started once so that timed rounds make no
    // thread of their own.
    void sendBatchAsync()
    {
        if (!sender_.joinable())
            sender_ = std::thread([this] { run(); });
        {
            std::lock_guard lock(mutex_);
            ++pending_;
        }
        wake_.notify_one();
    }

private:
    void sendAll(const uint8_t* p, std::size_t n)
    {
        while (n > 0) {
            ssize_t r = ::send(conn_, p, n, MSG_NOSIGNAL);
            if (r <= 0)
                return;
            p += r;
            n -= static_cast<std::size_t>(r);
        }
    }
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || pending_ > 0; });
            if (quit_)
                return;
            --pending_;
            lock.unlock();
            sendBatch();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    int pending_ = 0;
    bool quit_ = false;
    std::thread sender_;
    int listen_ = -1;
    int conn_ = -1;
    uint16_t port_ = 0;
    std::vector<uint8_t> batch_;
};

// Pops every window until each has received `count` payloads (status messages are skipped).
void drain(int windows, std::size_t count)
{
    std::array<std::size_t, 8> got{}; // no allocation of our own inside the timed rounds
    int done = 0;
    while (done < windows) {
        for (int w = 0; w < windows; ++w) {
            if (got[w] == count)
                continue;
            ReceiveData* rd = popReceiveMsg(w);
            if (!rd) {
                std::this_thread::yield();
                continue;
            }
            const bool isPayload = rd->length == int32_t(kPayload);
            std::free(rd->data);
            std::free(rd);
            if (isPayload && ++got[w] == count)
                ++done;
        }
    }
}

void BM_SocketDelivery(benchmark::State& state)
{
    const int windows = static_cast<int>(state.range(0));
    tessaly::native::resetNetLibraryForTesting();
    for (int w = 0; w < windows; ++w)
        registMsgPacket(w);
    Feeder feeder;
    CreateClinetSocket("127.0.0.1", feeder.port(), kSocketId, 1);
    feeder.acceptAndKey();
    // Warm-up: a whole batch waits before anything is polled, so the pools grow to the deepest
    // backlog the timed rounds can reach.
    feeder.sendBatch();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    drain(windows, kBatch);
    feeder.sendBatchAsync(); // starts the feeder's thread outside the timed rounds
    drain(windows, kBatch);

    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t before = allocations.load();
        feeder.sendBatchAsync();
        drain(windows, kBatch);
        allocs += allocations.load() - before;
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBatch) * windows);
    state.counters["allocs/msg"] = double(allocs) / double(state.iterations() * kBatch * windows);
    state.counters["allocs/batch"] = double(allocs) / double(state.iterations());
    FreeClientSocket(kSocketId);
    tessaly::native::resetNetLibraryForTesting();
}
BENCHMARK(BM_SocketDelivery)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the same copies into the queues, on one thread, no network.
void BM_QueueDeliver(benchmark::State& state)
{
    const int windows = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<tessaly::native::PacketQueue>> queues;
    for (int w = 0; w < windows; ++w)
        queues.push_back(std::make_unique<tessaly::native::PacketQueue>());
    const auto p = payload(1);
    auto round = [&] {
        for (std::size_t i = 0; i < kBatch; ++i)
            for (auto& q : queues)
                q->deliver(kSocketId, p.data(), p.size());
        for (auto& q : queues)
            while (ReceiveData* rd = q->popHandOver()) {
                std::free(rd->data);
                std::free(rd);
            }
    };
    round();
    uint64_t allocs = 0;
    for (auto _ : state) {
        const uint64_t before = allocations.load();
        round();
        allocs += allocations.load() - before;
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBatch) * windows);
    state.counters["allocs/msg"] = double(allocs) / double(state.iterations() * kBatch * windows);
}
BENCHMARK(BM_QueueDeliver)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
