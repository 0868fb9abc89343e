#include "app/data/quote_types.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QtEndian>

#include <array>
#include <cmath>

namespace {

// Little-endian reads over a block whose size the caller has checked.
class WireCursor
{
public:
    explicit WireCursor(const char *data) : m_at(data) {}
    std::int64_t i64() { return qFromLittleEndian<std::int64_t>(take()); }
    std::uint64_t u64() { return qFromLittleEndian<std::uint64_t>(take()); }
    void skip() { m_at += 8; }
    std::vector<std::uint64_t> levels(int n)
    {
        std::vector<std::uint64_t> out(std::size_t(n), 0);
        for (auto &v : out)
            v = u64();
        return out;
    }

private:
    const char *take()
    {
        const char *at = m_at;
        m_at += 8;
        return at;
    }
    const char *m_at;
};

} // namespace

QString enumText(AddedInfo value)
{
    static constexpr std::array<const char *, 4> names = {
        "eAddedInfo_null", "eAddedInfo_sz_sh", "eAddedInfo_dudoMetal", "eAddedInfo_h5futures"};
    const int index = int(value);
    if (index < 0 || index >= int(names.size()))
        return QString();
    return QStringLiteral("AddedInfo.") + QString::fromLatin1(names[std::size_t(index)]);
}

std::optional<AddedInfo> addedInfoFromIndex(int index)
{
    if (index < 0 || index > int(AddedInfo::eAddedInfo_h5futures))
        return std::nullopt;
    return AddedInfo(index);
}

std::optional<S_AdvancedQuote> S_AdvancedQuote::read(QByteArrayView bytes)
{
    if (bytes.size() < kWireSize)
        return std::nullopt;
    WireCursor c(bytes.data());
    S_AdvancedQuote q;
    q.iCurPrice = c.i64();
    q.iBidPrice = c.i64();
    q.iAskPrice = c.i64();
    q.iVolume = c.i64();
    q.iHigh = c.i64();
    q.iOpen = c.i64();
    q.iLow = c.i64();
    q.iHstClose = c.i64();
    q.iExtra = c.u64();
    return q;
}

void mS_AdvancedQuoteShort::updateRiseFall()
{
    fCurPrice = double(iCurPrice) * 1e-6;
    fHstClose = double(iHstClose) * 1e-6;
    if (iCurPrice != 0 && iHstClose != 0) {
        fRiseFall = fCurPrice - fHstClose;
        iRiseFallPercent = fRiseFall * 100.0 / std::fabs(fHstClose);
    } else {
        fRiseFall = 0.0;
        iRiseFallPercent = 0.0;
    }
}

AdvancedQuote::AdvancedQuote(const S_AdvancedQuote &s_quote)
    : fCurPrice(double(s_quote.iCurPrice) * 1e-6), fBidPrice(double(s_quote.iBidPrice) * 1e-6),
      fAskPrice(double(s_quote.iAskPrice) * 1e-6),
      iVolume(s_quote.iVolume < 0 ? 0 : s_quote.iVolume), fHigh(double(s_quote.iHigh) * 1e-6),
      fOpen(double(s_quote.iOpen) * 1e-6), fLow(double(s_quote.iLow) * 1e-6),
      fHstClose(double(s_quote.iHstClose) * 1e-6), iExtra(std::int64_t(s_quote.iExtra))
{
    updateRiseFall(fHstClose);
}

void AdvancedQuote::updateRiseFall(double reference)
{
    if (fCurPrice == 0 || fHstClose == 0) {
        fRiseFall = 0;
        fRiseFallPercent = 0;
        return;
    }
    if (reference == 0 || !std::isfinite(reference))
        reference = fHstClose;
    fRiseFall = fCurPrice - reference;
    fRiseFallPercent = fRiseFall * 100.0 / std::fabs(reference);
}

std::optional<H5AddedInfo> H5AddedInfo::read(QByteArrayView bytes)
{
    if (bytes.size() < kWireSize)
        return std::nullopt;
    WireCursor c(bytes.data());
    H5AddedInfo info;
    info.iPreSettle = c.i64();
    info.iLimitUp = c.i64();
    info.iLimitDown = c.i64();
    info.iAvgPrice = c.i64();
    info.iOpenInterest = c.i64();
    info.iAmplitude = c.i64();
    info.iOuterVolume = c.i64();
    info.iInnerVolume = c.i64();
    info.iDayOIChange = c.i64();
    // Futures depth comes with the ask side first.
    info.vtAskPrice = c.levels(kLevels);
    info.vtAskVolume = c.levels(kLevels);
    info.vtBidPrice = c.levels(kLevels);
    info.vtBidVolume = c.levels(kLevels);
    return info;
}

bool H5AddedInfo::isEmpty() const
{
    for (std::size_t i = 0; i < 4; ++i) {
        if ((i < vtAskPrice.size() && vtAskPrice[i] != 0)
            || (i < vtBidPrice.size() && vtBidPrice[i] != 0))
            return false;
    }
    return true;
}

std::optional<DudoMetalAddInfo> DudoMetalAddInfo::read(QByteArrayView bytes)
{
    if (bytes.size() < kWireSize)
        return std::nullopt;
    WireCursor c(bytes.data());
    DudoMetalAddInfo info;
    info.iPreSettle = c.u64();
    c.skip();
    info.vtBidPrice = c.levels(kLevels);
    info.vtBidVolume = c.levels(kLevels);
    info.vtAskPrice = c.levels(kLevels);
    info.vtAskVolume = c.levels(kLevels);
    info.iVolume = c.u64();
    info.iLimitUp = c.u64();
    info.iLimitDown = c.u64();
    info.iOpenInterest = c.u64();
    c.skip();
    c.skip();
    info.iTurnover = c.u64();
    info.iAvgPrice = c.u64();
    return info;
}

std::optional<SH_SZ_AddInfo> SH_SZ_AddInfo::read(QByteArrayView bytes)
{
    if (bytes.size() < kWireSize)
        return std::nullopt;
    WireCursor c(bytes.data());
    SH_SZ_AddInfo info;
    info.vtBidPrice = c.levels(kLevels);
    info.vtBidVolume = c.levels(kLevels);
    info.vtAskPrice = c.levels(kLevels);
    info.vtAskVolume = c.levels(kLevels);
    return info;
}

H5FutureData &H5FutureData::GetInstance()
{
    static H5FutureData instance;
    return instance;
}

SzShData &SzShData::GetInstance()
{
    static SzShData instance;
    return instance;
}
