/*
 * Decodes the alert sub-commands of message 10017 into WarnData and builds the three alert
 * requests. handleWarn reads the sub-command and passes the rest of the packet to one reader. Each
 * reader takes every field it needs from the packet before it touches the store, so a short packet
 * throws out of the reader and leaves the store unchanged. Each request writes the opcode, then
 * the sub-command, then its fields, and returns whether the socket took the packet.
 */
#include "app/net/warn_messages.h"

#include "app/core/log_utils.h"
#include "app/core/notify_center.h"
#include "app/data/quote_types.h"
#include "app/data/user_data.h"
#include "app/data/warn_data.h"
#include "app/net/handle_msg.h"
#include "app/net/msg_packet.h"
#include "app/net/session_mgr.h"
#include "app/net/socket_helper.h"

#include <algorithm>

namespace {

std::vector<STWarn> readWarns(MsgPacket &msg, std::uint16_t count)
{
    // Fails before the vector is sized when the remaining bytes cannot hold count records of the
    // minimal size, so a large count does not allocate first.
    msg.requireCount(count, STWarn::kMinWireSize);
    std::vector<STWarn> warns(count);
    for (STWarn &w : warns)
        w.read(msg);
    return warns;
}

STWarn readOneWarn(MsgPacket &msg)
{
    msg.requireCount(1, STWarn::kMinWireSize);
    STWarn warn;
    warn.read(msg);
    return warn;
}

void onAll(MsgPacket &msg)
{
    // The u16 count comes before the records, and the store is cleared only after every record has
    // been read.
    const std::vector<STWarn> warns = readWarns(msg, msg.readUint16());
    WarnData &store = WarnData::GetInstance();
    store.clear();
    for (const STWarn &w : warns)
        store.addWarnData(w);
    NotifyCenter::GetInstance().postNotification(QStringLiteral("warnChange"));
}

void onOperate(MsgPacket &msg)
{
    const int result = msg.readUint16();
    const STWarn warn = readOneWarn(msg);
    // A refused alert is not the gateway's: keeping it would show an alert that never fires.
    if (result == 1)
        WarnData::GetInstance().addWarnData(warn);
    else
        LogUtils::i(QStringLiteral("alert ") + QString::number(warn.iWarnID)
                    + QStringLiteral(" refused by the gateway: ") + QString::number(result));
    // This is posted for a refused alert too, with the gateway's code, so the tool can show the
    // outcome either way.
    NotifyCenter::GetInstance().postNotification(QStringLiteral("addWarnResult"), result);
}

void onDelete(MsgPacket &msg)
{
    const std::uint16_t count = msg.readUint16();
    msg.requireCount(count, 4);
    std::vector<int> ids(count);
    // All ids are read before any removal, so a list that is cut short removes nothing.
    for (int &id : ids)
        id = static_cast<int>(msg.readUint32());
    for (int id : ids)
        WarnData::GetInstance().removeWarnByID(id);
}

void onTrigger(MsgPacket &msg)
{
    const STWarn warn = readOneWarn(msg);
    // The quote is checked and read for every alert type, but only a type 0 alert is triggered;
    // other types are read and ignored.
    if (msg.remaining() < S_AdvancedQuote::kWireSize)
        throw ByteReadError("Trigger without its quote.");
    const AdvancedQuote quote(S_AdvancedQuote::readFrom(msg));
    if (warn.iType == 0)
        WarnData::GetInstance().triggerWarning(warn.iWarnID, quote);
}

} // namespace

void WarnMessages::install(HandleMsg &loop)
{
    loop.quoteHandlers().registerHandler(kOpcode, &WarnMessages::handleWarn);
}

void WarnMessages::handleWarn(MsgPacket &msg)
{
    switch (msg.readUint16()) {
    case eAll:
        onAll(msg);
        break;
    case eOperate:
        onOperate(msg);
        break;
    case eDelete:
        onDelete(msg);
        break;
    case eClear:
        if (msg.readUint16() == 1)
            WarnData::GetInstance().clear();
        break;
    case eTrigger:
        onTrigger(msg);
        break;
    default:
        // An unknown sub-command is ignored and its bytes are left unread.
        break;
    }
}

bool WarnMessages::requestAllWarn()
{
    MsgPacket msg;
    msg.initSendMsg(kOpcode);
    msg.writeUint16(eAll);
    return SocketHelper::sendMsgPacket(msg);
}

bool WarnMessages::requestWarnOperate(const STWarn &warn)
{
    MsgPacket msg;
    msg.initSendMsg(kOpcode);
    msg.writeUint16(eOperate);
    warn.write(msg);
    const bool sent = SocketHelper::sendMsgPacket(msg);
    // The usage entry is recorded whatever the send returned, with the integer prices widened to
    // double.
    SessionMgr::GetInstance().addWarn(warn.strCodeMarket, static_cast<double>(warn.iUpPrice),
                                      static_cast<double>(warn.iDownPrice));
    return sent;
}

bool WarnMessages::requestDeleteWarn(const std::vector<int> &ids)
{
    if (ids.empty())
        return false;
    MsgPacket msg;
    msg.initSendMsg(kOpcode);
    msg.writeUint16(eDelete);
    // The layout is the sub-command, then the user id as a u32, then the u16 count, then each id
    // as a u32.
    msg.writeUint32(static_cast<std::uint32_t>(UserData::GetInstance().userID.value_or(0)));
    // The count is a u16: a longer list goes out in its first 65535 ids.
    const std::size_t count = std::min<std::size_t>(ids.size(), 0xFFFF);
    msg.writeUint16(static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i)
        msg.writeUint32(static_cast<std::uint32_t>(ids[i]));
    return SocketHelper::sendMsgPacket(msg);
}
