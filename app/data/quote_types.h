#pragma once
// Quote values as the stores keep them: the wire full quote and short quote the decoders fill,
// the full quote in prices (AdvancedQuote), the kinds of added information with their records
// and wire layouts, and the per-key stores of the latest futures and stock added information.
// The decoders of the quote messages build these and hand them to StockData.

#include <QtCore/QHash>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

class QByteArrayView;

// Kind of added information; the index is the byte of the full-quote message.
enum class AddedInfo : int {
    eAddedInfo_null = 0,
    eAddedInfo_sz_sh,
    eAddedInfo_dudoMetal,
    eAddedInfo_h5futures,
};
QString enumText(AddedInfo value);
std::optional<AddedInfo> addedInfoFromIndex(int index);

// The full quote on the wire (72 bytes): prices times 1e6.
struct S_AdvancedQuote
{
    std::int64_t iCurPrice = 0;
    std::int64_t iBidPrice = 0;
    std::int64_t iAskPrice = 0;
    std::int64_t iVolume = 0;
    std::int64_t iHigh = 0;
    std::int64_t iOpen = 0;
    std::int64_t iLow = 0;
    std::int64_t iHstClose = 0;
    std::uint64_t iExtra = 0;

    static constexpr int kWireSize = 72;
    // Nothing when fewer than kWireSize bytes are given.
    static std::optional<S_AdvancedQuote> read(QByteArrayView bytes);
    // From the read position of a message reader (readInt64/readUint64, as MsgPacket).
    template <typename Reader> static S_AdvancedQuote readFrom(Reader &msg);
};

// The short quote: last price and previous close.
struct mS_AdvancedQuoteShort
{
    QString strCodeMarket;
    std::int64_t iCurPrice = 0;
    std::int64_t iHstClose = 0;
    double fCurPrice = 0.0;
    double fHstClose = 0.0;
    double fRiseFall = 0.0;
    double iRiseFallPercent = 0.0;

    // Prices from the integers; change and percent against the previous close, both 0 unless
    // both integers are non-zero.
    void updateRiseFall();
};

// A full quote in prices. Shared read-only between a record and its duplicates once applied.
struct AdvancedQuote
{
    double fCurPrice = 0;
    double fBidPrice = 0;
    double fAskPrice = 0;
    std::int64_t iVolume = 0;
    double fHigh = 0;
    double fOpen = 0;
    double fLow = 0;
    double fHstClose = 0;
    double fPreSettle = 0;
    double fRiseFall = 0;
    double fRiseFallPercent = 0;
    std::int64_t iExtra = 1;

    AdvancedQuote() = default;
    explicit AdvancedQuote(const S_AdvancedQuote &s_quote);

    // Change and percent against the reference price, both 0 unless the last price and the
    // previous close are non-zero. A reference of 0 (no settlement known) falls back to the
    // previous close, so the percent is never a division by zero.
    void updateRiseFall(double reference);
};

// Order-book depth, level 1 first: prices times 1e6 and volumes.
struct BaseAddInfo
{
    std::vector<std::uint64_t> vtBidPrice;
    std::vector<std::uint64_t> vtBidVolume;
    std::vector<std::uint64_t> vtAskPrice;
    std::vector<std::uint64_t> vtAskVolume;
};

// Added information of futures.
struct H5AddedInfo : BaseAddInfo
{
    std::int64_t iPreSettle = 0;
    std::int64_t iLimitUp = 0;
    std::int64_t iLimitDown = 0;
    std::int64_t iAvgPrice = 0;
    std::int64_t iOpenInterest = 0;
    std::int64_t iAmplitude = 0;
    std::int64_t iOuterVolume = 0;
    std::int64_t iInnerVolume = 0;
    std::int64_t iDayOIChange = 0;

    static constexpr int kLevels = 5;
    static constexpr int kWireSize = 232;
    static std::optional<H5AddedInfo> read(QByteArrayView bytes);
    template <typename Reader> static H5AddedInfo readFrom(Reader &msg);
    // True when the first four ask and bid prices are all 0.
    bool isEmpty() const;
};

// Added information of bank precious metals.
struct DudoMetalAddInfo : BaseAddInfo
{
    std::uint64_t iPreSettle = 0;
    std::uint64_t iVolume = 0;
    std::uint64_t iLimitUp = 0;
    std::uint64_t iLimitDown = 0;
    std::uint64_t iOpenInterest = 0;
    std::uint64_t iTurnover = 0;
    std::uint64_t iAvgPrice = 0;

    static constexpr int kLevels = 10;
    static constexpr int kWireSize = 400;
    static std::optional<DudoMetalAddInfo> read(QByteArrayView bytes);
    template <typename Reader> static DudoMetalAddInfo readFrom(Reader &msg);
};

// Added information of Shanghai and Shenzhen stocks: the depth only.
struct SH_SZ_AddInfo : BaseAddInfo
{
    static constexpr int kLevels = 5;
    static constexpr int kWireSize = 160;
    static std::optional<SH_SZ_AddInfo> read(QByteArrayView bytes);
    template <typename Reader> static SH_SZ_AddInfo readFrom(Reader &msg);
};

namespace quote_wire {
template <typename Reader> std::vector<std::uint64_t> levels(Reader &msg, int n)
{
    std::vector<std::uint64_t> out(std::size_t(n), 0);
    for (auto &v : out)
        v = msg.readUint64();
    return out;
}
} // namespace quote_wire

template <typename Reader> S_AdvancedQuote S_AdvancedQuote::readFrom(Reader &msg)
{
    S_AdvancedQuote q;
    q.iCurPrice = msg.readInt64();
    q.iBidPrice = msg.readInt64();
    q.iAskPrice = msg.readInt64();
    q.iVolume = msg.readInt64();
    q.iHigh = msg.readInt64();
    q.iOpen = msg.readInt64();
    q.iLow = msg.readInt64();
    q.iHstClose = msg.readInt64();
    q.iExtra = msg.readUint64();
    return q;
}

template <typename Reader> H5AddedInfo H5AddedInfo::readFrom(Reader &msg)
{
    H5AddedInfo info;
    info.iPreSettle = msg.readInt64();
    info.iLimitUp = msg.readInt64();
    info.iLimitDown = msg.readInt64();
    info.iAvgPrice = msg.readInt64();
    info.iOpenInterest = msg.readInt64();
    info.iAmplitude = msg.readInt64();
    info.iOuterVolume = msg.readInt64();
    info.iInnerVolume = msg.readInt64();
    info.iDayOIChange = msg.readInt64();
    // Futures depth comes with the ask side first.
    info.vtAskPrice = quote_wire::levels(msg, kLevels);
    info.vtAskVolume = quote_wire::levels(msg, kLevels);
    info.vtBidPrice = quote_wire::levels(msg, kLevels);
    info.vtBidVolume = quote_wire::levels(msg, kLevels);
    return info;
}

template <typename Reader> DudoMetalAddInfo DudoMetalAddInfo::readFrom(Reader &msg)
{
    DudoMetalAddInfo info;
    info.iPreSettle = msg.readUint64();
    msg.readUint64(); // reserved
    info.vtBidPrice = quote_wire::levels(msg, kLevels);
    info.vtBidVolume = quote_wire::levels(msg, kLevels);
    info.vtAskPrice = quote_wire::levels(msg, kLevels);
    info.vtAskVolume = quote_wire::levels(msg, kLevels);
    info.iVolume = msg.readUint64();
    info.iLimitUp = msg.readUint64();
    info.iLimitDown = msg.readUint64();
    info.iOpenInterest = msg.readUint64();
    msg.readUint64(); // reserved
    msg.readUint64(); // reserved
    info.iTurnover = msg.readUint64();
    info.iAvgPrice = msg.readUint64();
    return info;
}

template <typename Reader> SH_SZ_AddInfo SH_SZ_AddInfo::readFrom(Reader &msg)
{
    SH_SZ_AddInfo info;
    info.vtBidPrice = quote_wire::levels(msg, kLevels);
    info.vtBidVolume = quote_wire::levels(msg, kLevels);
    info.vtAskPrice = quote_wire::levels(msg, kLevels);
    info.vtAskVolume = quote_wire::levels(msg, kLevels);
    return info;
}

// The latest added information per instrument key; replaced by every full quote of that key,
// never removed. One store per kind and window.
template <typename Info> class AddedInfoStore
{
public:
    std::optional<Info> getInfoByCode(const QString &key) const
    {
        const auto it = m_map.constFind(key);
        if (it == m_map.cend())
            return std::nullopt;
        return *it;
    }
    void updateInfo(const QString &key, Info info) { m_map.insert(key, std::move(info)); }
    void clearForTest() { m_map.clear(); }

private:
    QHash<QString, Info> m_map;
};

class H5FutureData : public AddedInfoStore<H5AddedInfo>
{
public:
    static H5FutureData &GetInstance();
};

class DudoData : public AddedInfoStore<DudoMetalAddInfo>
{
public:
    static DudoData &GetInstance();
};

class SzShData : public AddedInfoStore<SH_SZ_AddInfo>
{
public:
    static SzShData &GetInstance();
};
