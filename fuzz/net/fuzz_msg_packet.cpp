// Reads arbitrary bytes as a received message: the first byte picks the order of field reads,
// so every reader path meets short, long and lying counts. A read may throw ByteReadError;
// anything else (a crash, an overrun, undefined behaviour) is a finding.
#include "app/net/msg_packet.h"
#include "native/net/net_exports.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    auto *rd = static_cast<ReceiveData *>(std::malloc(sizeof(ReceiveData)));
    rd->length = static_cast<int32_t>(size - 1);
    rd->data = static_cast<uint8_t *>(std::malloc(size));
    std::memcpy(rd->data, data + 1, size - 1);
    rd->socketId = 60002;
    MsgPacket packet(rd);
    unsigned plan = data[0];
    try {
        packet.getOpcode();
        for (int step = 0; step < 64 && !packet.isReadEnd(); ++step) {
            switch ((plan + static_cast<unsigned>(step)) % 12) {
            case 0: packet.readUint8(); break;
            case 1: packet.readInt16(); break;
            case 2: packet.readUint32(); break;
            case 3: packet.readInt64(); break;
            case 4: packet.readFloat64(); break;
            case 5: packet.readString(); break;
            case 6: packet.readUTFString(); break;
            case 7: packet.readCString2(); break;
            case 8: packet.readChar(); break;
            case 9: packet.readCharToString(packet.readUint8()); break;
            case 10: packet.requireCount(packet.readUint32(), 8); break;
            case 11: packet.readBoolean(); break;
            }
            plan = plan * 31 + 7;
        }
    } catch (const ByteReadError &) {
    }
    QByteArray body(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    MsgPacket answer;
    answer.initWithResponse(body, true);
    try {
        answer.readString();
        answer.readCString2();
    } catch (const ByteReadError &) {
    }
    return 0;
}
