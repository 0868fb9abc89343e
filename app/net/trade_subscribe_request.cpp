/*
 * Writes the count and each key into one 30020 packet and sends it on the trade socket.
 */
#include "app/net/trade_subscribe_request.h"

#include "app/net/msg_packet.h"
#include "app/net/socket_helper.h"

bool TradeSubscribeRequest::sendSubscriptionsPer(const QStringList &codes)
{
    MsgPacket packet;
    packet.initSendMsg(kOpcode);
    packet.writeInt32(static_cast<std::int32_t>(codes.size()));
    for (const QString &code : codes)
        packet.writeString(code);
    return SocketHelper::sendTradeMsgPacket(packet);
}
