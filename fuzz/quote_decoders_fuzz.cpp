// Arbitrary bytes as each quote message: the first byte picks the opcode, the rest is the
// message after it, run through the receive loop's quote table over a small loaded catalogue.
// A decoder may refuse with ByteReadError; a crash, an overrun, undefined behaviour or another
// exception is a finding.
#include "app/core/global.h"
#include "app/data/stock_data.h"
#include "app/net/byte_reader.h"
#include "app/net/handle_msg.h"
#include "app/net/msg_packet.h"
#include "support/gzip.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::uint16_t kOpcodes[] = {10021, 10020, 10013, 10002, 714, 10004, 10007, 10005, 10006};

HandleMsg *g_loop = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir home;
    qputenv("TESSALY_HOME", home.path().toUtf8());
    Global::Init(QStringLiteral("main"));
    QFile f(QStringLiteral(TESSALY_DATA_FIXTURES "/symbol_list.json"));
    if (!f.open(QIODevice::ReadOnly)
        || !StockData::GetInstance().parseSymbleList(support::gzip(f.readAll()), false))
        std::abort();
    g_loop = new HandleMsg(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::uint16_t opcode = kOpcodes[data[0] % (sizeof kOpcodes / sizeof kOpcodes[0])];
    QByteArray bytes;
    bytes.append(char(opcode & 0xFF)).append(char(opcode >> 8));
    bytes.append(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    MsgPacket packet;
    packet.initWithByteData(bytes);
    packet.getOpcode();
    try {
        g_loop->quoteHandlers().HandleMessage(packet);
    } catch (const ByteReadError &) {
    }
    return 0;
}
