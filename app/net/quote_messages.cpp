/*
 * Decodes the quote gateway's messages into the stock, chart and added-information stores. Each
 * handler reads its fields in wire order and uses requireCount to check that a fixed-size run or a
 * counted list fits before reading it. Only then does it write to the stores, so a short message
 * throws before anything changes. Trade states and quotes go to StockData and bars to
 * ChartManager. A full quote can also carry one block of added information, chosen by a kind byte,
 * which goes to its own singleton and may set the quote's reference price.
 */
#include "app/net/quote_messages.h"

#include "app/chart/chart_manager.h"
#include "app/core/notify_center.h"
#include "app/core/user_default.h"
#include "app/data/kline.h"
#include "app/data/quote_types.h"
#include "app/data/stock_data.h"
#include "app/data/user_data.h"
#include "app/net/msg_handler_table.h"
#include "app/net/msg_packet.h"

#include <QtCore/QVariantMap>

#include <optional>
#include <vector>

namespace {

// Typed reads past the end give 0; a record that must be whole is checked before it is read.
void requireBytes(const MsgPacket &packet, qsizetype bytes)
{
    // One record of the given size must remain.
    packet.requireCount(1, bytes);
}

constexpr qsizetype kMinString = 2;
// The smallest trade-state entry: an empty string's 2-byte length, the i8 state and the u32 next
// opening. It bounds a count before any entry is read.
constexpr qsizetype kTradeStateEntry = kMinString + 1 + 4;

struct TradeStateEntry
{
    QString codeMarket;
    int state = 0;
    std::int64_t nextOpen = 0;
};

TradeStateEntry readTradeState(MsgPacket &packet)
{
    TradeStateEntry e;
    // The string comes first because its length is known only from its own prefix; the fixed five
    // bytes after it are checked separately.
    e.codeMarket = packet.readString();
    requireBytes(packet, 1 + 4);
    e.state = packet.readInt8();
    // Held as an i64, so a u32 above 2^31 stays positive.
    e.nextOpen = packet.readUint32();
    return e;
}

void applyTradeState(const TradeStateEntry &e)
{
    // An entry with an empty code changes nothing.
    if (!e.codeMarket.isEmpty())
        StockData::GetInstance().updateCodeTradeState(e.codeMarket, e.state, e.nextOpen);
}

S_KLine readBar(MsgPacket &packet)
{
    // A partial bar throws here instead of being read as zeros.
    requireBytes(packet, S_KLine::kWireSize);
    return S_KLine::readFrom(packet);
}

template <typename Info> Info readInfo(MsgPacket &packet)
{
    requireBytes(packet, Info::kWireSize);
    return Info::readFrom(packet);
}

} // namespace

void QuoteMessages::registerHandlers(MsgHandlerTable &table)
{
    table.registerHandler(kShortQuote, &handleShortQuote);
    table.registerHandler(kShortQuoteStates, &handleReqChangeStockKline);
    table.registerHandler(kAdvQuoteStates, &handleReqChangeStockKline);
    table.registerHandler(kKlineStates, &handleReqChangeStockKline);
    table.registerHandler(kTradeState, &handleCodeTradeState);
    table.registerHandler(kKline, &handleKineQuote);
    table.registerHandler(kFirstKline, &handleFirstKline);
    table.registerHandler(kAdvanceQuote, &handleAdvanceQuote);
    table.registerHandler(kHistoryFile, &handleOnGetHistoryFile);
}

void QuoteMessages::handleShortQuote(MsgPacket &packet)
{
    mS_AdvancedQuoteShort quote;
    quote.strCodeMarket = packet.readString();
    requireBytes(packet, 4 + 8 + 8);
    packet.readUint32(); // the gateway's, not used
    quote.iCurPrice = packet.readInt64();
    quote.iHstClose = packet.readInt64();
    // Rise and fall are computed from the two prices just read, before the quote is stored.
    quote.updateRiseFall();
    StockData::GetInstance().updateShortQuoteByCode(quote.strCodeMarket, quote);
}

void QuoteMessages::handleReqChangeStockKline(MsgPacket &packet)
{
    // One handler serves opcodes 10020, 10013 and 10002; each carries a u16 count and the server
    // time ahead of its entries.
    requireBytes(packet, 2 + 4);
    const std::uint16_t count = packet.readUint16();
    const std::int64_t serverTime = packet.readUint32();
    packet.requireCount(count, kTradeStateEntry);
    std::vector<TradeStateEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries.push_back(readTradeState(packet));

    // The server time is set only after every entry has been read, and then the entries apply in
    // wire order.
    UserData::GetInstance().setServerTime(serverTime);
    for (const TradeStateEntry &e : entries)
        applyTradeState(e);
}

void QuoteMessages::handleCodeTradeState(MsgPacket &packet)
{
    applyTradeState(readTradeState(packet));
}

void QuoteMessages::handleKineQuote(MsgPacket &packet)
{
    const QString codeMarket = packet.readString();
    requireBytes(packet, 4);
    const int period = packet.readInt32();
    const KLine bar(readBar(packet));
    ChartManager::GetInstance().updateKline(codeMarket, bar, period);
}

void QuoteMessages::handleFirstKline(MsgPacket &packet)
{
    FirstKLine first;
    first.strCodeMarket = packet.readString();
    requireBytes(packet, 1 + 4);
    first.iPeriod = packet.readInt8();
    const std::uint32_t count = packet.readUint32();
    packet.requireCount(count, S_KLine::kWireSize);
    first.vtKLine.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const S_KLine wire = readBar(packet);
        // Bars with a non-positive time or any zero price are skipped but still consumed, so the
        // bars after them stay aligned. Example: of 3 bars where the second has open 0, the
        // FirstKLine keeps 2.
        if (wire.time <= 0 || wire.high == 0 || wire.open == 0 || wire.low == 0 || wire.close == 0)
            continue;
        first.vtKLine.emplace_back(wire);
    }
    ChartManager::GetInstance().addFirstKLine(first);
}

void QuoteMessages::handleAdvanceQuote(MsgPacket &packet)
{
    const QString codeMarket = packet.readString();
    // A quote without a code is ignored before any further read, and nothing is stored.
    if (codeMarket.isEmpty())
        return;
    // The fixed quote, the u32 time and the kind byte are checked together. The added-information
    // block is checked later by readInfo, because its size depends on the kind.
    requireBytes(packet, S_AdvancedQuote::kWireSize + 4 + 1);
    AdvancedQuote quote(S_AdvancedQuote::readFrom(packet));
    const std::int64_t quoteTime = packet.readUint32();
    const int kindByte = packet.readUint8();
    const std::optional<AddedInfo> kind = addedInfoFromIndex(kindByte);
    if (!kind)
        throw ByteReadError("unknown added-information kind " + std::to_string(kindByte));

    std::optional<SH_SZ_AddInfo> shSz;
    std::optional<DudoMetalAddInfo> metal;
    std::optional<H5AddedInfo> futures;
    switch (*kind) {
    case AddedInfo::eAddedInfo_null:
        break;
    case AddedInfo::eAddedInfo_sz_sh:
        shSz = readInfo<SH_SZ_AddInfo>(packet);
        break;
    case AddedInfo::eAddedInfo_dudoMetal:
        metal = readInfo<DudoMetalAddInfo>(packet);
        // Example: an iPreSettle of 12,345,000 gives an fPreSettle of 12.345, and rise and fall
        // are recomputed against it.
        quote.fPreSettle = double(metal->iPreSettle) * 1e-6;
        quote.updateRiseFall(quote.fPreSettle);
        break;
    case AddedInfo::eAddedInfo_h5futures:
        futures = readInfo<H5AddedInfo>(packet);
        quote.fPreSettle = double(futures->iPreSettle) * 1e-6;
        quote.updateRiseFall(quote.fPreSettle);
        break;
    }

    // The stores are written only after the whole message, block included, has been read.
    if (shSz)
        SzShData::GetInstance().updateInfo(codeMarket, std::move(*shSz));
    if (metal)
        DudoData::GetInstance().updateInfo(codeMarket, std::move(*metal));
    if (futures)
        H5FutureData::GetInstance().updateInfo(codeMarket, std::move(*futures));
    StockData::GetInstance().updateAdvanceQuoteByCode(codeMarket, quote, quoteTime, *kind);

    QVariantMap event;
    event.insert(QStringLiteral("tag"), 0);
    event.insert(QStringLiteral("index"), QVariant::fromValue<qint64>(quoteTime));
    event.insert(QStringLiteral("strCode"), codeMarket);
    NotifyCenter::GetInstance().postNotification(QStringLiteral("updateAdvance"), event);
}

void QuoteMessages::handleOnGetHistoryFile(MsgPacket &packet)
{
    HistoryFileResult result;
    result.strCodeMarket = packet.readString();
    requireBytes(packet, 2 + 1 + 1 + 8 + 1);
    result.iChartId = packet.readUint16();
    result.iDirection = packet.readInt8();
    result.iPeriod = packet.readUint8();
    result.iTime = static_cast<std::int64_t>(packet.readUint64());
    // The count is a signed byte, so at most 127 names are read. A count of zero or less reads no
    // names but is still stored as iCount.
    const int count = packet.readInt8();
    result.iCount = count;
    if (count > 0) {
        packet.requireCount(std::uint64_t(count), kMinString);
        for (int i = 0; i < count; ++i)
            result.vtFileName.append(packet.readString());
    }
    ChartManager::GetInstance().getHistoryFileName(result);
    // With isDebugServer set, the same result also goes to ChartDataManager.
    if (UserDefault::GetBoolForKey(QStringLiteral("isDebugServer")))
        ChartDataManager::GetInstance().getHistoryFileName(result);
}
