/*
 * Implements the window's receive loop and the requests that use its login data. The constructor
 * seeds the client sequence, registers the quote, warning and notice handlers, and, only in the
 * main window, creates the GatewayLogin and the trade-socket state handler. Each timer tick runs
 * one ReceiveStep, and route sends each packet to exactly one of four tables chosen by routeOf.
 * The gateway and trade fields are filled from the login answer elsewhere; connectGateway and
 * connectTradeGateway read them, and clear resets only the trade part.
 */
#include "app/net/handle_msg.h"

#include "app/core/config_base.h"
#include "app/core/log_utils.h"
#include "app/net/gateway_login.h"
#include "app/net/login_requests.h"
#include "app/net/msg_packet.h"
#include "app/net/notice_messages.h"
#include "app/net/quote_messages.h"
#include "app/net/socket_helper.h"
#include "app/net/warn_messages.h"
#include "app/shell/multi_window.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QTime>
#include <QtCore/QTimer>


namespace {

constexpr std::uint16_t kUsageAnswer = 12001;

int currentWindowIndex()
{
    return MultiWindow::_currentWindow ? MultiWindow::_currentWindow->index : 0;
}

// A process with no current window set counts as the main window.
bool isMainWindow()
{
    return !MultiWindow::_currentWindow || MultiWindow::IsMainWindow();
}

} // namespace

HandleMsg &HandleMsg::GetInstance()
{
    static HandleMsg *instance = new HandleMsg(true);
    return *instance;
}

HandleMsg::HandleMsg(bool startTimer, QObject *parent)
    : QObject(parent), m_tradeGateway(std::make_unique<PCTradeConnectGateway>())
{
    // bounded(99999u) gives 0 to 99998 and the seconds add 0 to 59, so the seed lies between 0 and
    // 100057.
    m_iClientSeq = QRandomGenerator::global()->bounded(99999u)
                   + static_cast<std::uint32_t>(QTime::currentTime().second());

    QuoteMessages::registerHandlers(m_handlers);
    WarnMessages::install(*this);
    NoticeMessages::install(*this);
    // Secondary windows get no gateway-login handlers, so gatewayLogin() returns null there and
    // trade-socket events find no entry.
    if (isMainWindow()) {
        m_gatewayLogin = new GatewayLogin(*this);
        m_gatewayLogin->registerHandlers(m_handlers);
        // This entry is reached only when routeOf maps the trade socket's id to Trade, because
        // route consults m_tradeHandlers for no other route.
        m_tradeHandlers.registerHandler(SocketHelper::kTradeSocketId,
                                        [this](MsgPacket &p) { handleTradeSocketEvent(p); });
    }
    // The gateway's answer to the usage records carries nothing we use.
    m_handlers.registerIgnored(kUsageAnswer);

    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, [this] { HandleMessage(); });
    if (startTimer)
        m_timer->start();
}

HandleMsg::~HandleMsg() = default;

// The bounds are strict. For example, 35000, 21108 and 21111 go to Trade; 30000 and 40000 fall
// through to Quote; 4001 and 4999 go to DudoMetal; 3999 goes to Quote; 22006 goes to Futures;
// 12001 goes to Quote.
MsgRoute HandleMsg::routeOf(std::uint16_t opcode)
{
    if ((opcode > 30000 && opcode < 40000) || opcode == 21108 || opcode == 21111)
        return MsgRoute::Trade;
    if (opcode >= 4001 && opcode <= 4999)
        return MsgRoute::DudoMetal;
    if ((opcode >= 3001 && opcode <= 3998) || opcode == 21200 || opcode == 22006 || opcode == 22007)
        return MsgRoute::Futures;
    return MsgRoute::Quote;
}

void HandleMsg::route(MsgPacket &packet)
{
    switch (routeOf(packet.getOpcode())) {
    case MsgRoute::Trade:
        m_tradeHandlers.HandleMessage(packet);
        break;
    case MsgRoute::DudoMetal:
        m_dudoMetalHandlers.HandleMessage(packet);
        break;
    case MsgRoute::Futures:
        m_futuresHandlers.HandleMessage(packet);
        break;
    case MsgRoute::Quote:
        m_handlers.HandleMessage(packet);
        break;
    }
}

int HandleMsg::HandleMessage()
{
    // The window index selects which queue the step pops; route is applied to each packet it pops.
    return m_step.run(currentWindowIndex(), [this](MsgPacket &p) { route(p); });
}

void HandleMsg::handleTradeSocketEvent(MsgPacket &packet)
{
    // The trade gateway is usable only once its key arrived: it sends the key unasked.
    switch (static_cast<LinkStatus>(packet.readUint16())) {
    case LinkStatus::keyReceived:
        SocketHelper::m_eTradeSocketState = eSocketState_connected;
        break;
    case LinkStatus::closed:
        SocketHelper::m_eTradeSocketState = eSocketState_close;
        break;
    default:
        break;
    }
}

void HandleMsg::connectGateway()
{
    SocketHelper::connectQuoteGateway(m_strGatewayIp, m_iGatewayPort);
}

// Layout: opcode 21100 followed by the login record from writeLoginRecord.
bool HandleMsg::sendGatewayPacket()
{
    MsgPacket packet;
    packet.initSendMsg(GatewayLogin::kLoginGateway);
    GatewayLogin::writeLoginRecord(packet, *this);
    return SocketHelper::sendMsgPacket(packet);
}

// The force byte comes before the record, which is the order writeLoginRecord's declaration
// describes for 21105.
bool HandleMsg::requestLoginElseWhere(bool force)
{
    MsgPacket packet;
    packet.initSendMsg(GatewayLogin::kLoginElseWhere);
    packet.writeInt8(force ? 1 : 0);
    GatewayLogin::writeLoginRecord(packet, *this);
    return SocketHelper::sendMsgPacket(packet);
}

// Both trade-flag requests share opcode 21106 and differ only in the values written after it.
bool HandleMsg::requestSetUserFutuTradeFlag()
{
    MsgPacket packet;
    packet.initSendMsg(GatewayLogin::kTradeFlag);
    packet.writeUint32(1);
    packet.writeUint8(7);
    return SocketHelper::sendMsgPacket(packet);
}

bool HandleMsg::requestSetUserIcbcmTradeFlag()
{
    MsgPacket packet;
    packet.initSendMsg(GatewayLogin::kTradeFlag);
    packet.writeUint32(2);
    packet.writeUint8(6);
    packet.writeUint8(4);
    return SocketHelper::sendMsgPacket(packet);
}

bool HandleMsg::requestGetCoin()
{
    MsgPacket packet;
    packet.initSendMsg(GatewayLogin::kGetCoin);
    packet.writeUint8(1);
    return SocketHelper::sendMsgPacket(packet);
}

bool HandleMsg::requestCoinGetState()
{
    MsgPacket packet;
    packet.initSendMsg(GatewayLogin::kCoinState);
    packet.writeUint8(1);
    return SocketHelper::sendMsgPacket(packet);
}

void HandleMsg::connectTradeGateway()
{
    // The IPv6 address is used only when m_bIpv6 is set; checkIPV6 fills m_strIpv6 but leaves that
    // flag unchanged.
    m_tradeGateway->connectTradeGateway(m_bIpv6 ? m_strIpv6 : m_strTradeIp, m_iTradePort,
                                       m_strTradeKey);
}

bool HandleMsg::checkIPV6()
{
    // The address is cleared first, so a failed check leaves no earlier address behind.
    m_strIpv6.clear();
    const std::optional<QString> address = Config().findString("Ipv6");
    // A value without a colon, such as a dotted IPv4 form, is refused.
    if (!address || !address->contains(QLatin1Char(':')))
        return false;
    m_strIpv6 = *address;
    return true;
}

void HandleMsg::showLoginErrTip(int code)
{
    LoginRequests::showLoginErrTip(code);
}

// Only the trade data is dropped; the gateway token, address, port and the IPv6 fields keep their
// values.
void HandleMsg::clear()
{
    m_strTradeKey.clear();
    m_strTradeIp.clear();
    m_iTradePort = 0;
}
