// Cost of a notification post per callback, and of one log call on the caller's path. The
// "allocs" counter is heap allocations per post (or per call) after warm-up.
#include "app/core/log_utils.h"
#include "app/core/notify_center.h"

#include <QtCore/QVariant>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> g_allocations{0};
}

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

void BM_NotifyPost(benchmark::State &state)
{
    auto &bus = NotifyCenter::GetInstance();
    const QString name = QStringLiteral("bench.post.%1").arg(state.range(0));
    long long sink = 0;
    std::vector<std::int64_t> ids;
    for (int i = 0; i < state.range(0); ++i)
        ids.push_back(bus.addObserver(name, [&sink](const QVariant &d) { sink += d.toInt(); }));
    const QVariant data(1);
    bus.postNotification(name, data); // warm-up
    const long long before = g_allocations.load();
    for (auto _ : state)
        bus.postNotification(name, data);
    const long long allocations = g_allocations.load() - before;
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * state.range(0)); // callbacks per second
    state.counters["allocs_per_post"] =
        benchmark::Counter(double(allocations) / double(state.iterations()));
    state.counters["ns_per_callback"] = benchmark::Counter(
        double(state.iterations() * state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (auto id : ids)
        bus.removeCallback(id);
}
BENCHMARK(BM_NotifyPost)->Arg(1)->Arg(50);

void BM_LogInfo(benchmark::State &state)
{
    const QString text = QStringLiteral("NetClient.Get error url:  http://127.0.0.1/x , timeout");
    long long calls = 0;
    for (auto _ : state) {
        LogUtils::i(text);
        // What the 5 s timer would do, outside the measured path.
        if (++calls % 4096 == 0) {
            state.PauseTiming();
            LogUtils::flush();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_LogInfo);

} // namespace
