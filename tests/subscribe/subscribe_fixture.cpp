/*
 * Decodes the subscription requests a loopback gateway peer receives, and drives that peer for the
 * tests. GatewayRig connects the quote socket or the trade socket through SocketHelper and
 * completes the key exchange. To collect requests, it sends a fence message on the same socket and
 * reads frames until the fence arrives, so everything the application sent before the call is
 * seen, in order. requestsUntilFence hands only frames with the chosen opcodes to decodeRequest.
 */
#include "subscribe_fixture.h"

#include "app/net/handle_msg.h"
#include "app/net/msg_packet.h"
#include "app/net/socket_helper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace subscribe_test {

namespace {
// The fence is the one opcode requestsUntilFence stops on, and it is never decoded as a request.
constexpr std::uint16_t kFence = 7999;
}

std::optional<Request> decodeRequest(const QByteArray &payload)
{
    MsgPacket p;
    p.initWithByteData(payload);
    Request r;
    // An exception from any read, such as one past the end of a short payload, turns the whole
    // request into nullopt.
    try {
        r.opcode = p.readUint16();
        // 30020, the long-short request, has no kind: an int32 count, then that many codes.
        if (r.opcode == 30020) {
            const std::int32_t n = p.readInt32();
            for (std::int32_t i = 0; i < n; ++i)
                r.codes.append(p.readString());
            return r;
        }
        // Every other request carries a uint32 kind and a uint16 count. For 10002 each code is
        // followed by its uint16 period, so two codes read as code, period, code, period.
        r.kind = p.readUint32();
        const int n = p.readUint16();
        for (int i = 0; i < n; ++i) {
            r.codes.append(p.readString());
            if (r.opcode == 10002)
                r.periods.push_back(p.readUint16());
        }
    } catch (...) {
        return std::nullopt;
    }
    return r;
}

bool GatewayRig::connectQuote()
{
    HandleMsg::GetInstance(); // the window's receive loop, which takes the socket states
    SocketHelper::connectQuoteGateway(QStringLiteral("127.0.0.1"), peer.port());
    if (!peer.accept())
        return false;
    // The key request goes out only after the socket state reports connected.
    if (!waitFor([] { return SocketHelper::m_eQuoteSocketState == eSocketState_connected; }))
        return false;
    // The login handler may ask for the key itself; a second request is harmless here.
    MsgPacket key;
    key.writeBytes("KEY");
    SocketHelper::sendMsgPacket(key);
    // Frames before the "KEY" request are skipped; a read that fails ends the connect as false.
    for (;;) {
        const auto frame = peer.readFrame();
        if (!frame)
            return false;
        if (*frame == "KEY")
            break;
    }
    peer.sendKey(4172093);
    return true;
}

bool GatewayRig::connectTrade()
{
    // Set before connecting, so that requestsUntilFence later sends its fence on the trade socket.
    m_trade = true;
    HandleMsg::GetInstance();
    SocketHelper::connectTradeGateway(QStringLiteral("127.0.0.1"), peer.port());
    if (!peer.accept())
        return false;
    peer.sendKey(903117); // the trade gateway sends its key unasked
    return waitFor([] { return SocketHelper::m_eTradeSocketState == eSocketState_connected; });
}

std::vector<Request> GatewayRig::requestsUntilFence(std::initializer_list<std::uint16_t> opcodes)
{
    MsgPacket fence;
    fence.initSendMsg(kFence);
    // The fence travels on the same socket as the requests, so the peer receives it after every
    // request sent earlier.
    if (!(m_trade ? SocketHelper::sendTradeMsgPacket(fence) : SocketHelper::sendMsgPacket(fence)))
        ADD_FAILURE() << "the fence was not sent";
    std::vector<Request> out;
    for (;;) {
        const auto frame = peer.readFrame();
        if (!frame) {
            ADD_FAILURE() << "no fence from the application";
            return out;
        }
        // A frame of fewer than two bytes has no opcode and is passed over.
        if (frame->size() < 2)
            continue;
        // The opcode is read low byte first: bytes 0x3F then 0x1F give 0x1F3F, which is 7999, the
        // fence.
        const auto opcode = static_cast<std::uint16_t>(static_cast<std::uint8_t>((*frame)[0])
                                                       | static_cast<std::uint8_t>((*frame)[1]) << 8);
        if (opcode == kFence)
            return out;
        if (std::find(opcodes.begin(), opcodes.end(), opcode) == opcodes.end())
            continue;
        if (auto r = decodeRequest(*frame))
            out.push_back(*r);
        else
            ADD_FAILURE() << "undecodable request " << opcode;
    }
}

} // namespace subscribe_test
