// End-to-end quote rate: the dev server pushes short quotes at a fixed rate to this process,
// acting as the main window, through the native socket and the window's 100 ms receive loop
// into "shortQuote" observers. Reports the rate handled, the rate observed (a post needs a
// changed price), and the packets still queued for the window when the measurement ends: the
// loop handles at most 50 messages per 100 ms tick, so beyond 500 a second the queue grows.
#include "tests/quote_e2e/terminal_session.h"

#include "app/net/handle_msg.h"
#include "app/net/msg_packet.h"
#include "app/net/quote_messages.h"
#include "app/net/quote_subscribe.h"
#include "app/net/socket_helper.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace quote_e2e;

constexpr int kWindowMs = 4000;

struct Rows : BaseShortSubscribe
{
    Rows() { constract(); }
    void getShortQuote(OrderedTextSet &set) override
    {
        for (const char *k : {"au888.SHF", "rb888.SHF", "au2406.SHF", "rb2410.SHF", "EURUSD.NY$", "USDJPY.NY$",
                              "Au(T+D).ICBCM", "600519.SH"})
            set.insert(QString::fromLatin1(k));
    }
};

void BM_QuoteRoad(benchmark::State &state)
{
    const int rate = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TerminalSession session;
        if (!session.start({QStringLiteral("--rate"), QString::number(rate)})) {
            state.SkipWithError(qPrintable(session.error));
            return;
        }
        Rows rows;
        std::int64_t handled = 0;
        HandleMsg::GetInstance().quoteHandlers().registerHandler(QuoteMessages::kShortQuote, [&](MsgPacket &p) {
            ++handled;
            QuoteMessages::handleShortQuote(p);
        });
        PostCount observed(QStringLiteral("shortQuote"));
        session.login();
        if (!waitFor([&] { return observed.count > 0; }, 30000)) {
            state.SkipWithError("no quote arrived");
            return;
        }
        // Let the first second's backlog settle into its steady growth, then measure.
        waitFor([] { return false; }, 1000);
        const std::int64_t handled0 = handled;
        const int observed0 = observed.count;
        QElapsedTimer clock;
        clock.start();
        waitFor([] { return false; }, kWindowMs);
        const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        const std::int64_t handledIn = handled - handled0;
        const int observedIn = observed.count - observed0;
        session.server.stop();
        std::int64_t backlog = 0;
        while (SocketHelper::popReceiveMsg(0))
            ++backlog;
        state.SetIterationTime(seconds);
        state.counters["sent_per_s"] = rate;
        state.counters["handled_per_s"] = static_cast<double>(handledIn) / seconds;
        state.counters["observed_per_s"] = static_cast<double>(observedIn) / seconds;
        state.counters["queued_left"] = static_cast<double>(backlog);
    }
}
BENCHMARK(BM_QuoteRoad)->Arg(1000)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TESSALY_BIN_DIR"))
        qputenv("TESSALY_BIN_DIR", TESSALY_BENCH_BIN_DIR);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
