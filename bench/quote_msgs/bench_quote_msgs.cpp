// Decode-and-apply of quote messages as the receive loop runs them, with 50 observers of the
// notification each quote posts: microseconds per 10021 short quote and per 10005 full quote
// with futures added information. Prices alternate so every message changes the record.
#include "app/core/global.h"
#include "app/core/notify_center.h"
#include "app/data/stock_data.h"
#include "app/net/handle_msg.h"
#include "app/net/msg_packet.h"
#include "support/gzip.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

// Each of the two notification names gets this many observers, 100 in all.
constexpr int kObservers = 50;
// Prices are written as integer multiples of this, for example 501*M.
constexpr std::int64_t M = 1000000;

struct Writer
{
    MsgPacket p;
    explicit Writer(std::uint16_t opcode) { p.initSendMsg(opcode); }
};

// Carries a single record with no count field: code, a zero u32, the price, and 500*M.
QByteArray shortQuote(std::int64_t price)
{
    Writer w(10021);
    w.p.writeString(QStringLiteral("au2412.SHF"));
    w.p.writeUint32(0);
    w.p.writeInt64(price);
    w.p.writeInt64(500 * M);
    return w.p.getUint8Content();
}

QByteArray fullQuote(std::int64_t price)
{
    Writer w(10005);
    w.p.writeString(QStringLiteral("au2412.SHF"));
    // The eight int64 values are price, price-M, price+M, 1000, price three times, and 500*M.
    for (std::int64_t v : {price, price - M, price + M, std::int64_t(1000), price, price, price, 500 * M})
        w.p.writeInt64(v);
    w.p.writeUint64(0);
    w.p.writeUint32(1700000000);
    w.p.writeUint8(3);
    w.p.writeInt64(498 * M);
    // 28 more int64 values, price+0 through price+27, close the message.
    for (int i = 0; i < 28; ++i)
        w.p.writeInt64(price + i);
    return w.p.getUint8Content();
}

struct World
{
    QTemporaryDir home;
    std::unique_ptr<HandleMsg> loop;
    World()
    {
        // TESSALY_HOME points at the temporary directory before Global::Init runs, so it is in
        // effect for that call.
        qputenv("TESSALY_HOME", home.path().toUtf8());
        Global::Init(QStringLiteral("main"));
        QFile f(QStringLiteral(TESSALY_DATA_FIXTURES "/symbol_list.json"));
        f.open(QIODevice::ReadOnly);
        // The fixture file is gzip-compressed before parseSymbleList reads it.
        StockData::GetInstance().parseSymbleList(support::gzip(f.readAll()), false);
        loop = std::make_unique<HandleMsg>(false);
        for (const char *name : {"shortQuote", "advQuote"})
            for (int i = 0; i < kObservers; ++i)
                NotifyCenter::GetInstance().addObserver(QString::fromLatin1(name),
                                                        [](const QVariant &v) { benchmark::DoNotOptimize(v); });
    }
};

World &world()
{
    // A function-local static, built by the first benchmark that calls world() and shared by both
    // benchmarks.
    static World w;
    return w;
}

void run(benchmark::State &state, const QByteArray &a, const QByteArray &b)
{
    HandleMsg &loop = *world().loop;
    // flip starts false, so the first iteration uses b; after that a and b alternate, and each
    // message changes the price.
    bool flip = false;
    for (auto _ : state) {
        MsgPacket packet;
        packet.initWithByteData(flip ? a : b);
        // The opcode is read first, as the receive loop does, before the handler table dispatches
        // the packet.
        packet.getOpcode();
        loop.quoteHandlers().HandleMessage(packet);
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ShortQuote(benchmark::State &state)
{
    run(state, shortQuote(501 * M), shortQuote(502 * M));
}

void BM_FullQuoteFutures(benchmark::State &state)
{
    run(state, fullQuote(501 * M), fullQuote(502 * M));
}

BENCHMARK(BM_ShortQuote)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullQuoteFutures)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
