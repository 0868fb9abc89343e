/*
 * Runs the mini-quote process's receive loop: the constructor fills a private table with the quote
 * socket's state handler and the short-quote handler, and a QTimer calls HandleMessage every
 * kTickMs, which runs one ReceiveStep for the current window's index with that table as
 * dispatcher. The state handler writes the shared SocketHelper::m_eQuoteSocketState, which
 * connectGateway sets to connecting and reqestShortQuote checks before sending. The calls must go
 * in order: connectGateway, then the key-received event, then the subscription.
 */
#include "app/net/handle_min_quote_msg.h"

#include "app/core/log_utils.h"
#include "app/net/msg_packet.h"
#include "app/net/quote_messages.h"
#include "app/net/socket_helper.h"
#include "app/shell/min_quote_window_link.h"
#include "app/shell/multi_window.h"

#include <QtCore/QTimer>


namespace {

// With no current window set, window 0's queue is read.
int currentWindowIndex()
{
    return MultiWindow::_currentWindow ? MultiWindow::_currentWindow->index : 0;
}

} // namespace

HandleMinQuoteMsg &HandleMinQuoteMsg::GetInstance()
{
    // Created on first call with its timer running; the pointer is never deleted here.
    static HandleMinQuoteMsg *instance = new HandleMinQuoteMsg(true);
    return *instance;
}

HandleMinQuoteMsg::HandleMinQuoteMsg(bool startTimer, QObject *parent) : QObject(parent)
{
    // State events of the quote socket are dispatched with the socket's id as their opcode.
    m_handlers.registerHandler(SocketHelper::kQuoteSocketId,
                               [this](MsgPacket &p) { handleQuoteSocketEvent(p); });
    m_handlers.registerHandler(kShortQuoteOpcode, &QuoteMessages::handleShortQuote);

    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    // The timer is a child of this object and the lambda's context is this, so ticks stop once the
    // object is destroyed.
    connect(m_timer, &QTimer::timeout, this, [this] { HandleMessage(); });
    if (startTimer)
        m_timer->start();
}

HandleMinQuoteMsg::~HandleMinQuoteMsg() = default;

int HandleMinQuoteMsg::HandleMessage()
{
    return m_step.run(currentWindowIndex(), [this](MsgPacket &p) { m_handlers.HandleMessage(p); });
}

void HandleMinQuoteMsg::handleQuoteSocketEvent(MsgPacket &packet)
{
    const std::uint16_t status = packet.readUint16();
    LogUtils::i(QStringLiteral("quote socket state:") + QString::number(status));
    switch (static_cast<LinkStatus>(status)) {
    case LinkStatus::keyReceived:
        // Connected is set only here, not when the socket opens, so reqestShortQuote stays refused
        // until the key has arrived.
        SocketHelper::m_eQuoteSocketState = eSocketState_connected;
        // A new connection knows nothing of earlier subscriptions: send the whole set again.
        MinQuoteWindowLink::setShortSubscribe(false);
        break;
    case LinkStatus::closed:
        SocketHelper::m_eQuoteSocketState = eSocketState_close;
        break;
    default:
        break; // 1, 3 and 5: the server sends its key without being asked
    }
}

bool HandleMinQuoteMsg::connectGateway(const QString &address, int port)
{
    // For example, port 0 or 70000 is refused before the old socket is touched.
    if (address.isEmpty() || port <= 0 || port > 0xFFFF) {
        LogUtils::e(QStringLiteral("HandleMinQuoteMsg.connectGateway without a usable address"));
        return false;
    }
    SocketHelper::freeClientSocket(SocketHelper::kQuoteSocketId);
    SocketHelper::clearMsgPacket(SocketHelper::kQuoteSocketId);
    // The state is set to connecting before the socket is created, and it stays there until the
    // key-received event.
    SocketHelper::m_eQuoteSocketState = eSocketState_connecting;
    SocketHelper::createClientSocket(SocketHelper::kQuoteSocketId, address, port);
    return true;
}

bool HandleMinQuoteMsg::reqestShortQuote(const QStringList &codes)
{
    if (SocketHelper::m_eQuoteSocketState != eSocketState_connected)
        return false;
    // The count is written as a u16, so a list of 70000 codes would be announced as 4464; such a
    // list is refused instead.
    if (codes.size() > 0xFFFF) {
        LogUtils::e(QStringLiteral("HandleMinQuoteMsg.reqestShortQuote: too many codes"));
        return false;
    }
    MsgPacket packet;
    // Layout: the opcode, the u32 value, the u16 count, then one string for each code, in list
    // order.
    packet.initSendMsg(kShortSubscribeOpcode);
    packet.writeUint32(kShortSubscribeValue);
    packet.writeUint16(static_cast<std::uint16_t>(codes.size()));
    for (const QString &code : codes)
        packet.writeString(code);
    return SocketHelper::sendMsgPacket(packet);
}
