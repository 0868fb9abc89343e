// Cost of a burst of 1,000 setting changes in the main window, and how many writes of the
// preferences file it causes: saving after every change (the baseline) against the scheduled
// save. The "writes" counter is the number of atomic file commits per burst.
#include "app/core/global.h"
#include "app/core/secure_store.h"
#include "app/core/setting_data.h"
#include "app/core/user_default.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

int g_commits = 0;

void burst()
{
    SettingItem *item = SettingData::GetInstance().item(QStringLiteral("tempKlineType"));
    for (int i = 0; i < 1000; ++i)
        item->setValue(i % 5);
}

void BM_Burst_SaveEachChange(benchmark::State &state)
{
    SettingData &s = SettingData::GetInstance();
    SettingItem *item = s.item(QStringLiteral("tempKlineType"));
    g_commits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            item->setValue(i % 5);
            s.saveToLocal();
        }
    }
    state.counters["writes"] = benchmark::Counter(g_commits, benchmark::Counter::kAvgIterations);
}

void BM_Burst_ScheduledSave(benchmark::State &state)
{
    SettingData &s = SettingData::GetInstance();
    g_commits = 0;
    for (auto _ : state) {
        burst();
        // The save's own delay is not work: wait for it untimed, as the event loop would.
        state.PauseTiming();
        const QDeadlineTimer deadline(30000);
        while (s.hasPendingSave() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.ResumeTiming();
    }
    state.counters["writes"] = benchmark::Counter(g_commits, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_Burst_SaveEachChange)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Burst_ScheduledSave)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("TESSALY_HOME", home.path().toUtf8());
    UserDefault::setSecretStore(makeUnavailableSecretStore());
    QString error;
    if (!UserDefault::Init(&error) || !Global::Init(QStringLiteral("main"), &error)) {
        std::fprintf(stderr, "cannot open the store: %s\n", qPrintable(error));
        return EXIT_FAILURE;
    }
    Global::setBeforeCommitHook([](const QString &) { ++g_commits; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
