/*
 * Decodes fixed-size little-endian quote blocks and turns wire integers into prices. Each read()
 * checks the byte count against the type's kWireSize, then readBlock hands a WireCursor to that
 * type's readFrom, which pulls 8-byte fields in wire order. The cursor never checks bounds itself.
 * AdvancedQuote and mS_AdvancedQuoteShort scale prices by 1e-6 and derive change and percent. The
 * three stores are function-local singletons.
 */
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
    std::int64_t readInt64() { return qFromLittleEndian<std::int64_t>(take()); }
    std::uint64_t readUint64() { return qFromLittleEndian<std::uint64_t>(take()); }

private:
    // Returns the current position and moves 8 bytes on, so each read consumes exactly one field.
    const char *take()
    {
        const char *at = m_at;
        m_at += 8;
        return at;
    }
    const char *m_at;
};

// The size check here is the only bounds check. For example, 71 bytes for S_AdvancedQuote give
// nothing, while bytes beyond kWireSize are ignored.
template <typename Info> std::optional<Info> readBlock(QByteArrayView bytes)
{
    if (bytes.size() < Info::kWireSize)
        return std::nullopt;
    WireCursor cursor(bytes.data());
    return Info::readFrom(cursor);
}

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
    // The upper bound is inclusive, so index 3 (eAddedInfo_h5futures) is accepted and 4 is not.
    if (index < 0 || index > int(AddedInfo::eAddedInfo_h5futures))
        return std::nullopt;
    return AddedInfo(index);
}

std::optional<S_AdvancedQuote> S_AdvancedQuote::read(QByteArrayView bytes)
{
    return readBlock<S_AdvancedQuote>(bytes);
}

void mS_AdvancedQuoteShort::updateRiseFall()
{
    fCurPrice = double(iCurPrice) * 1e-6;
    fHstClose = double(iHstClose) * 1e-6;
    // For example, 10500000 against 10000000 gives prices 10.5 and 10, a change of 0.5 and a
    // percent of 5. fabs keeps the percent's sign equal to the change's sign.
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
    // The previous close serves as the reference here; fPreSettle keeps its default of 0.
    updateRiseFall(fHstClose);
}

void AdvancedQuote::updateRiseFall(double reference)
{
    if (fCurPrice == 0 || fHstClose == 0) {
        fRiseFall = 0;
        fRiseFallPercent = 0;
        return;
    }
    // A zero, infinite or NaN reference falls back to the previous close, which is known to be
    // non-zero at this point.
    if (reference == 0 || !std::isfinite(reference))
        reference = fHstClose;
    fRiseFall = fCurPrice - reference;
    fRiseFallPercent = fRiseFall * 100.0 / std::fabs(reference);
}

std::optional<H5AddedInfo> H5AddedInfo::read(QByteArrayView bytes)
{
    return readBlock<H5AddedInfo>(bytes);
}

bool H5AddedInfo::isEmpty() const
{
    // Only levels that are present are compared, so a missing level counts as 0.
    for (std::size_t i = 0; i < 4; ++i) {
        if ((i < vtAskPrice.size() && vtAskPrice[i] != 0)
            || (i < vtBidPrice.size() && vtBidPrice[i] != 0))
            return false;
    }
    return true;
}

std::optional<DudoMetalAddInfo> DudoMetalAddInfo::read(QByteArrayView bytes)
{
    return readBlock<DudoMetalAddInfo>(bytes);
}

std::optional<SH_SZ_AddInfo> SH_SZ_AddInfo::read(QByteArrayView bytes)
{
    return readBlock<SH_SZ_AddInfo>(bytes);
}

H5FutureData &H5FutureData::GetInstance()
{
    // The instance is created on the first call, and that initialisation is thread-safe under
    // C++11 rules.
    static H5FutureData instance;
    return instance;
}

DudoData &DudoData::GetInstance()
{
    static DudoData instance;
    return instance;
}

SzShData &SzShData::GetInstance()
{
    static SzShData instance;
    return instance;
}
