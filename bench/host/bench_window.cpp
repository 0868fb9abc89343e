// Opening a secondary window: from MultiWindow::create to the window's first shown frame (as
// its test probe reports it), and the resident memory of an idle secondary process.
// Run by hand: bench_host --benchmark_repetitions=20 (it sets its own defaults).
#include "app/shell/multi_window.h"
#include "host/host_app.h"
#include "host/window_hub.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace tessaly::host;

namespace {

// Pumps events in 5 ms slices until done is true. It returns false if limitMs passes first, so
// callers check their own state.
bool waitUntil(const std::function<bool()>& done, int limitMs = 60000)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QString opOf(const DataEvent& e)
{
    // Parses the event's data as a JSON object and returns its op string; data that is not such an
    // object yields an empty string.
    return QJsonDocument::fromJson(e.data.toString().toUtf8()).object().value(QStringLiteral("op")).toString();
}

HostApp* mainHost()
{
    // One host, started on the first call and reused by both benchmarks; main deletes it after the
    // runs.
    static HostApp* host = [] {
        auto* h = new HostApp(QCoreApplication::applicationDirPath() + QStringLiteral("/Tessaly"));
        h->start({QStringLiteral("Tessaly")});
        return h;
    }();
    return host;
}

// Opens chart2, waits for its first frame; returns the window and its stream's state.
struct Opened {
    std::shared_ptr<MultiWindow> window;
    // The flags are shared_ptrs, so the connected lambda holds its own copies whichever Opened
    // copy the caller keeps.
    std::shared_ptr<bool> shown = std::make_shared<bool>(false);
    std::shared_ptr<bool> closed = std::make_shared<bool>(false);
};

Opened open()
{
    Opened o;
    // Opens chart2 with index 2. The callback stores the window and, when one was made, listens to
    // its event stream.
    MultiWindow::create(QStringLiteral("chart2"), 2, QStringLiteral(R"({"key":"chart2","index":2})"),
                        QSizeF(800, 600), QStringLiteral("chart"),
                        [&o](std::shared_ptr<MultiWindow> w, const QString&) {
                            o.window = std::move(w);
                            if (!o.window)
                                return;
                            auto shown = o.shown;
                            auto closed = o.closed;
                            QObject::connect(o.window->events(), &DataEventStream::event, [shown, closed](const DataEvent& e) {
                                // A user event whose op is probe marks the first frame; any system
                                // event marks the window closed.
                                if (e.type == DataEventType::user && opOf(e) == QLatin1String("probe"))
                                    *shown = true;
                                else if (e.type == DataEventType::system)
                                    *closed = true;
                            });
                        });
    // If no probe arrives within 60 s, shown stays false and BM_CreateToFirstFrame stops with an
    // error.
    waitUntil([&] { return *o.shown; });
    return o;
}

void closeWindow(Opened& o)
{
    if (o.window)
        o.window->emit_(QStringLiteral(R"({"op":"probeClose"})"));
    // Waits for the close event and for the hub's window count to reach zero, so the next
    // iteration starts with no secondary window.
    waitUntil([&] { return *o.closed && mainHost()->hub()->windowCount() == 0; });
}

void BM_CreateToFirstFrame(benchmark::State& state)
{
    mainHost();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Opened o = open();
        const auto end = std::chrono::steady_clock::now();
        if (!*o.shown) {
            state.SkipWithError("the window never showed");
            break;
        }
        // Manual time: only create-to-probe is reported, and the close stays out of the figure.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        closeWindow(o);
    }
}
BENCHMARK(BM_CreateToFirstFrame)->UseManualTime()->Iterations(1)->Repetitions(20)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_IdleSecondaryResidentMemory(benchmark::State& state)
{
    mainHost();
    for (auto _ : state) {
        Opened o = open();
        // Let start-up settle before reading the figure.
        QDeadlineTimer idle(2000);
        while (!idle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Reads VmRSS from the process's /proc status. The line VmRSS: 12345 kB gives 12345 once
        // the label and unit are cut, or 12.06 MiB. An unreadable file leaves 0.
        const qint64 pid = mainHost()->hub()->processIdOf(QStringLiteral("chart2"));
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        double rssKiB = 0;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    rssKiB = line.mid(6).trimmed().split(' ').first().toDouble();
        state.counters["rss_MiB"] = rssKiB / 1024.0;
        closeWindow(o);
    }
}
BENCHMARK(BM_IdleSecondaryResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("TESSALY_HOME", home.path().toUtf8());
    // The temporary home and the probe switch are set before the application starts; offscreen is
    // used only when no platform is given.
    qputenv("TESSALY_TEST_PROBE", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete mainHost();
    return 0;
}
