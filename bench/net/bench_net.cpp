// Decoding a short-quote message of 20 records, and the receive loop's cost per packet over
// the native library's own queue (fed as a secondary window's queue is fed).
#include "app/net/handle_msg.h"
#include "app/net/msg_packet.h"
#include "app/shell/multi_window.h"
#include "native/native_link.h"
#include "native/net/net_exports.h"
#include "native/net/net_testing.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kRecords = 20;

// Builds opcode 10021 with a u16 record count, then per record a code, a zero u32 and two int64
// values. arg pads the index to two digits, so record 3 is "au2403.SHF".
QByteArray shortQuoteMessage()
{
    MsgPacket p;
    p.initSendMsg(10021);
    p.writeUint16(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        p.writeString(QStringLiteral("au24%1.SHF").arg(i, 2, 10, QLatin1Char('0')));
        p.writeUint32(0);
        p.writeInt64(452'120000 + i);
        p.writeInt64(451'000000);
    }
    return p.getUint8Content();
}

struct Quote
{
    QString codeMarket;
    double price = 0;
    double close = 0;
};

// out must hold count entries; quotes is sized kRecords, which matches the built message.
void decode(MsgPacket &p, Quote *out)
{
    p.getOpcode();
    const std::uint16_t count = p.readUint16();
    // Before trusting count, requireCount is given the fixed part of a record: 2+4+8+8 = 22 bytes.
    p.requireCount(count, 2 + 4 + 8 + 8);
    for (std::uint16_t i = 0; i < count; ++i) {
        out[i].codeMarket = p.readString();
        // The u32 is read only to step past it.
        p.readUint32();
        // Integer prices are scaled by 1e-6, so 452120003 becomes about 452.120003.
        out[i].price = static_cast<double>(p.readInt64()) * 1e-6;
        out[i].close = static_cast<double>(p.readInt64()) * 1e-6;
    }
}

// Builds a malloc'd ReceiveData in the shape the native library hands over, copying the bytes and
// tagging socket 60002.
ReceiveData *block(const QByteArray &bytes)
{
    auto *rd = static_cast<ReceiveData *>(std::malloc(sizeof(ReceiveData)));
    rd->length = static_cast<std::int32_t>(bytes.size());
    rd->data = static_cast<std::uint8_t *>(std::malloc(bytes.size()));
    std::memcpy(rd->data, bytes.constData(), bytes.size());
    rd->socketId = 60002;
    return rd;
}

void BM_Decode10021(benchmark::State &state)
{
    const QByteArray message = shortQuoteMessage();
    Quote quotes[kRecords];
    for (auto _ : state) {
        // The block's malloc and copy run inside the timed loop, so they are part of the measured
        // cost per message.
        MsgPacket p(block(message));
        decode(p, quotes);
        benchmark::DoNotOptimize(quotes);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items = messages of 20 records");
}
BENCHMARK(BM_Decode10021);

void BM_ReceiveLoopPerPacket(benchmark::State &state)
{
    // A secondary window's process: its queue is local and filled as the window link fills it.
    tessaly::native::resetNetLibraryForTesting();
    // _currentWindow persists across repetitions, so MultiWindow is initialised once; the index 3
    // in its JSON is the window that deliverLocal fills below.
    if (!MultiWindow::_currentWindow)
        MultiWindow::init({QStringLiteral("{\"key\":\"chart\",\"index\":3}")});
    // Every forwarder callback is a no-op, and send reports 1, so nothing leaves the process.
    tessaly::native::Forwarder forwarder;
    forwarder.regist = [](int32_t) {};
    forwarder.unregist = [](int32_t) {};
    forwarder.clear = [](uint16_t) {};
    forwarder.send = [](int32_t, const uint8_t *, int32_t) { return 1; };
    tessaly::native::installForwarder(forwarder);

    const QByteArray message = shortQuoteMessage();
    HandleMsg loop(false);
    Quote quotes[kRecords];
    // Arg 0: the handler only consumes (the loop's own cost); arg 1: it decodes the records.
    if (state.range(0) == 0)
        loop.quoteHandlers().registerIgnored(10021);
    else
        loop.quoteHandlers().registerHandler(10021, [&](MsgPacket &p) { decode(p, quotes); });
    const auto *bytes = reinterpret_cast<const uint8_t *>(message.constData());
    for (auto _ : state) {
        // The queue is filled with exactly kMsgBudget packets while timing is paused. One
        // HandleMessage call then times only popping, handling and freeing.
        state.PauseTiming();
        for (int i = 0; i < HandleMsg::kMsgBudget; ++i)
            tessaly::native::deliverLocal(3, 60002, bytes, static_cast<int32_t>(message.size()));
        state.ResumeTiming();
        benchmark::DoNotOptimize(loop.HandleMessage());
    }
    state.SetItemsProcessed(state.iterations() * HandleMsg::kMsgBudget);
    state.SetLabel("items = packets popped, handled and freed");
    // The library is reset again so later benchmarks do not see this window's queue or forwarder.
    tessaly::native::resetNetLibraryForTesting();
}
BENCHMARK(BM_ReceiveLoopPerPacket)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char **argv)
{
    // The Qt application object exists for the whole run, before any benchmark builds Qt objects.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
