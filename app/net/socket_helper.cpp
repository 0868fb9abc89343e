/*
 * Wraps the native socket library for this window: it connects and frees gateway sockets, pulls
 * received packets from the window's queue, and sends packets after checking the per-socket state
 * held in the three static fields. A send takes the packet's content block and hands it to
 * _sendMsgBySocketID, which frees it. The trading-time calls convert text to UTF-8 and clamp times
 * into the range the native side takes.
 */
#include "app/net/socket_helper.h"

#include "app/core/log_utils.h"
#include "app/core/trade_log.h"
#include "app/net/msg_packet.h"
#include "app/net/native_bridge.h"
#include "app/shell/multi_window.h"
#include "native/net/net_exports.h"

#include <cstdlib>
#include <limits>

// Every socket starts closed; the connect calls here set connecting, and nothing in this file sets
// connected.
SocketState SocketHelper::m_eQuoteSocketState = eSocketState_close;
SocketState SocketHelper::m_eTradeSocketState = eSocketState_close;
SocketState SocketHelper::m_eFutuSocketState = eSocketState_close;

namespace {

// Only the main window's process owns the sockets and sees their states; a secondary window
// has no state to test and hands everything to the native forwarder.
bool guardRefuses(SocketState state)
{
    // A null _currentWindow counts as the main window, so the state is tested then too.
    const bool mainWindow = !MultiWindow::_currentWindow || MultiWindow::IsMainWindow();
    return mainWindow && state != eSocketState_connected;
}

} // namespace

void SocketHelper::createClientSocket(std::uint16_t socketId, const QString &address, int port)
{
    const QByteArray text = address.toUtf8(); // NUL-terminated, freed when the call returns
    NativeBridge::instance().createSocket(text.constData(), port, socketId, 1);
}

bool SocketHelper::freeClientSocket(int socketId)
{
    return NativeBridge::instance().freeSocket(socketId) != 0;
}

void SocketHelper::clearMsgPacket(std::uint16_t socketId)
{
    NativeBridge::instance().clearPacket(socketId);
}

void SocketHelper::registMsgPacket(int windowIndex)
{
    NativeBridge::instance().registMsgPacketMethod(windowIndex);
}

void SocketHelper::unregistMsgPacket(int windowIndex)
{
    NativeBridge::instance().unregistMsgPacketMethod(windowIndex);
}

std::optional<MsgPacket> SocketHelper::popReceiveMsg(int windowIndex)
{
    ReceiveData *data = NativeBridge::instance().popMsg(windowIndex);
    if (!data)
        return std::nullopt;
    // The packet is built in place around the native block, which it owns from here on.
    return std::optional<MsgPacket>(std::in_place, data);
}

bool SocketHelper::_sendMsgBySocketID(int socketId, std::uint8_t *bytes, int length)
{
    // A null block or a non-positive length is not sent, yet the block is still freed below.
    const bool sent = bytes && length > 0
                      && NativeBridge::instance().sendMsg(socketId, bytes, length) != 0;
    std::free(bytes);
    return sent;
}

bool SocketHelper::sendMsgPacket(MsgPacket &packet)
{
    // Testing the state first means a refused send never calls getContent, so no block is taken
    // that would need freeing.
    if (guardRefuses(m_eQuoteSocketState))
        return false;
    std::uint8_t *content = packet.getContent();
    return _sendMsgBySocketID(kQuoteSocketId, content, packet.length());
}

bool SocketHelper::isLoggedTradeOpcode(std::uint16_t opcode)
{
    // 3999 and 4000 fall between the two ranges and are not logged; 3001 and 4999 are.
    return (opcode >= 3001 && opcode <= 3998) || (opcode >= 4001 && opcode <= 4999);
}

bool SocketHelper::sendTradeMsgPacket(MsgPacket &packet)
{
    if (guardRefuses(m_eTradeSocketState))
        return false;
    std::uint8_t *content = packet.getContent();
    const std::uint16_t opcode = packet.getOpcode();
    if (isLoggedTradeOpcode(opcode))
        TradeLog::write(QStringLiteral("sendTradeMsgPacket ") + QString::number(opcode));
    return _sendMsgBySocketID(kTradeSocketId, content, packet.length());
}

void SocketHelper::connectQuoteGateway(const QString &address, int port)
{
    LogUtils::i(QStringLiteral("connectGateway"));
    // Only ports 1 to 65535 pass; with a bad address or port the old socket is left as it was.
    if (address.isEmpty() || port <= 0 || port > 0xFFFF) {
        LogUtils::e(QStringLiteral("connectGateway without a usable address"));
        return;
    }
    // Freeing the old socket and clearing its queued packets before creating the new one keeps
    // packets of the old connection from being read as the new one's.
    freeClientSocket(kQuoteSocketId);
    clearMsgPacket(kQuoteSocketId);
    m_eQuoteSocketState = eSocketState_connecting;
    createClientSocket(kQuoteSocketId, address, port);
}

void SocketHelper::connectTradeGateway(const QString &address, int port)
{
    if (address.isEmpty() || port <= 0 || port > 0xFFFF)
        return;
    freeClientSocket(kTradeSocketId);
    clearMsgPacket(kTradeSocketId);
    m_eTradeSocketState = eSocketState_connecting;
    createClientSocket(kTradeSocketId, address, port);
}

bool SocketHelper::initTradeTimeConfig(const QString &directory)
{
    const QByteArray text = directory.toUtf8();
    return NativeBridge::instance().initTradeTime(text.constData()) > 0;
}

bool SocketHelper::isTradeTime(const QString &codeMarket, std::int64_t seconds)
{
    const QByteArray text = codeMarket.toUtf8();
    // Negative seconds are clamped to 0 before the unsigned conversion.
    const auto when = static_cast<std::uint64_t>(seconds < 0 ? 0 : seconds);
    return NativeBridge::instance().isTradeTimeEx(text.constData(), when) > 0;
}

std::int64_t SocketHelper::getLastOpenTime(const QString &codeMarket, std::int64_t iTime)
{
    const QByteArray text = codeMarket.toUtf8();
    constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
    // Clamps to the uint32 range: -5 becomes 0 and 5000000000 becomes 4294967295.
    const auto when = static_cast<std::uint32_t>(iTime < 0 ? 0 : (iTime > kMax ? kMax : iTime));
    return NativeBridge::instance().getLastOpenTimeEx(text.constData(), when);
}

void SocketHelper::resetStatesForTest()
{
    m_eQuoteSocketState = eSocketState_close;
    m_eTradeSocketState = eSocketState_close;
    m_eFutuSocketState = eSocketState_close;
}

void PCTradeConnectGateway::connectTradeGateway(const QString &address, int port,
                                                const QString &loginText)
{
    // Stored before SocketHelper::connectTradeGateway checks the address, so unusable values are
    // still kept.
    m_strTradeIp = address;
    m_iTradePort = port;
    m_strTradeLogin = loginText;
    SocketHelper::connectTradeGateway(address, port);
}
