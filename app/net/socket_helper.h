#pragma once
// The application side of the gateway sockets: connection state per socket id as this window
// sees it, connecting and freeing sockets, the window's receive queue, and sending. In the main
// window a send on a socket that is not connected is refused; in a secondary window's process
// every send goes on (the native library forwards it to the main window's socket). Also the
// three calls into the native trading-time calendar. Static members only; UI thread only.

#include <QtCore/QString>

#include <cstdint>
#include <optional>

class MsgPacket;

enum SocketState { eSocketState_close = 0, eSocketState_connecting = 1, eSocketState_connected = 2 };

// The u16 status of a socket-state pseudo-message.
enum class LinkStatus : std::uint16_t {
    connected = 1,
    keyReceived = 2,
    loginConfirmed = 3,
    closed = 4,
    connectTimeout = 5,
};

class SocketHelper
{
public:
    static constexpr std::uint16_t kQuoteSocketId = 60002;
    static constexpr std::uint16_t kTradeSocketId = 30001;
    static constexpr std::uint16_t kFutuSocketId = 3002;

    static SocketState m_eQuoteSocketState;
    static SocketState m_eTradeSocketState;
    static SocketState m_eFutuSocketState;

    static void createClientSocket(std::uint16_t socketId, const QString &address, int port);
    // True when a socket of that id existed and was removed.
    static bool freeClientSocket(int socketId);
    // Drops the packets of that socket waiting in the receive queues.
    static void clearMsgPacket(std::uint16_t socketId);
    static void registMsgPacket(int windowIndex);
    static void unregistMsgPacket(int windowIndex);
    // The oldest message of the window's queue; the packet owns (and frees) the native block.
    static std::optional<MsgPacket> popReceiveMsg(int windowIndex);

    // Quote socket 60002.
    static bool sendMsgPacket(MsgPacket &packet);
    // Trade socket 30001; futures and bank-metal requests are written to the trade log.
    static bool sendTradeMsgPacket(MsgPacket &packet);
    static bool sendFutuMsgPacket(MsgPacket &packet) { return sendTradeMsgPacket(packet); }
    // Sends the C block and frees it whatever the result.
    static bool _sendMsgBySocketID(int socketId, std::uint8_t *bytes, int length);

    // Drops the old quote socket and its queued packets, then connects anew.
    static void connectQuoteGateway(const QString &address, int port);
    // The same for the trade socket; nothing happens without an address and a port.
    static void connectTradeGateway(const QString &address, int port);

    static bool initTradeTimeConfig(const QString &directory);
    static bool isTradeTime(const QString &codeMarket, std::int64_t seconds);
    // Seconds since 1970 of the current trading window's opening, 0 when there is none;
    // iTime 0 means now.
    static std::int64_t getLastOpenTime(const QString &codeMarket, std::int64_t iTime = 0);

    // Whether opcodes of this value are written to the trade log when sent.
    static bool isLoggedTradeOpcode(std::uint16_t opcode);

    // Back to the start state (every socket closed), for tests.
    static void resetStatesForTest();
};

// The trade gateway's connection data, kept by the trade handler that logs in on it: the
// address, port and login text of the last HTTP login, stored even when they do not allow a
// connection.
class PCTradeConnectGateway
{
public:
    void connectTradeGateway(const QString &address, int port, const QString &loginText);

    QString m_strTradeIp;
    int m_iTradePort = 0;
    QString m_strTradeLogin;
};
