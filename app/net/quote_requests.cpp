// The quote requests of HandleMsg: subscriptions of short quotes, full quotes and bars, and
// the history-file query of a chart.

#include "app/net/handle_msg.h"

#include "app/core/log_utils.h"
#include "app/data/kline.h"
#include "app/net/msg_packet.h"
#include "app/net/socket_helper.h"

#include <QtCore/QStringList>

#include <limits>

namespace {

constexpr std::uint16_t kShortQuoteRequest = 10020;
constexpr std::uint16_t kAdvQuoteRequest = 10003;
constexpr std::uint16_t kKlineRequest = 10002;
constexpr std::uint16_t kHistoryFileRequest = 10006;
// Written first in every subscription list.
constexpr std::uint32_t kSubscribeKind = 1000;
// 65535, the largest count the u16 count field holds; it also caps a bar period.
constexpr qsizetype kMaxCount = std::numeric_limits<std::uint16_t>::max();

bool countFits(qsizetype count, std::uint16_t opcode)
{
    // A list longer than the count field is logged and refused whole, so no request carries a
    // count that disagrees with its entries.
    if (count <= kMaxCount)
        return true;
    LogUtils::e(QStringLiteral("request ") + QString::number(opcode) + QStringLiteral(" refused: ")
                + QString::number(count) + QStringLiteral(" entries exceed the count field"));
    return false;
}

bool sendCodeList(std::uint16_t opcode, const QStringList &codes)
{
    if (!countFits(codes.size(), opcode))
        return false;
    MsgPacket packet;
    packet.initSendMsg(opcode);
    packet.writeUint32(kSubscribeKind);
    packet.writeUint16(static_cast<std::uint16_t>(codes.size()));
    for (const QString &code : codes)
        packet.writeString(code);
    return SocketHelper::sendMsgPacket(packet);
}

} // namespace

bool HandleMsg::reqestShortQuote(const QStringList &codes)
{
    return sendCodeList(kShortQuoteRequest, codes);
}

bool HandleMsg::requestAdvQuote(const QStringList &codes)
{
    return sendCodeList(kAdvQuoteRequest, codes);
}

bool HandleMsg::requestAllKlineQuote(const std::vector<KLineQuoteItem> &items)
{
    std::vector<const KLineQuoteItem *> valid;
    valid.reserve(items.size());
    for (const KLineQuoteItem &item : items) {
        // Invalid items and periods above 65535 are dropped before counting, so the written count
        // matches the entries. A list that ends up empty is still sent, with count 0.
        if (item.isValid() && item.iPeriod <= kMaxCount)
            valid.push_back(&item);
    }
    if (!countFits(static_cast<qsizetype>(valid.size()), kKlineRequest))
        return false;
    MsgPacket packet;
    packet.initSendMsg(kKlineRequest);
    packet.writeUint32(kSubscribeKind);
    packet.writeUint16(static_cast<std::uint16_t>(valid.size()));
    for (const KLineQuoteItem *item : valid) {
        packet.writeString(item->strCodeMarket);
        // The period goes out as a u16, which the filter above guarantees it fits.
        packet.writeUint16(static_cast<std::uint16_t>(item->iPeriod));
    }
    return SocketHelper::sendMsgPacket(packet);
}

bool HandleMsg::requestFindHistoryFile(int chartId, const QString &codeMarket, int period,
                                       std::int64_t time, int direction)
{
    MsgPacket packet;
    packet.initSendMsg(kHistoryFileRequest);
    packet.writeString(codeMarket);
    // The field order differs from the 10006 reply: period and time come before chart id and
    // direction.
    packet.writeUint8(static_cast<std::uint8_t>(period));
    packet.writeUint64(static_cast<std::uint64_t>(time));
    packet.writeUint16(static_cast<std::uint16_t>(chartId));
    packet.writeInt8(static_cast<std::int8_t>(direction));
    SocketHelper::sendMsgPacket(packet);
    return true;
}
