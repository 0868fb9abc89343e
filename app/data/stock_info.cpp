/*
 * Implements the instrument record. init fills identity and classification flags from one
 * symbol-list entry. The quote updates turn a short or full quote into display texts, a rise/fall
 * colour and a tick line, then post notifications with the record itself as data.
 * updateAdvanceQuote drives the others in order: it stores the quote, formats every text, prepends
 * a tick, recolours, refreshes the trade-state text, then notifies. Notifications use self(), so
 * listeners get a non-null pointer only when the record is owned by a shared_ptr, as the catalogue
 * creates them.
 */
#include "app/data/stock_info.h"

#include "app/controls/notices/image_mgr.h"
#include "app/core/event_dispatch.h"
#include "app/core/notify_center.h"
#include "app/core/skin_mgr.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Placeholder of every display text until a quote fills it; strLastUpdate starts as the prefix
// followed by this dash.
const QString kDash = QStringLiteral("--");
const QString kLastUpdate = QStringLiteral("最后更新:");

// Grey for an unchanged or undefined change, shared by the constructor and updateColor.
QColor neutralColor()
{
    return QColor(Qt::gray);
}

// Decimals of a display text: a broken "d" of the symbol list must not produce an endless or
// shortest-form text.
int clampDecimals(int decimals)
{
    // Clamping keeps the precision non-negative and bounded: -3 gives 0 digits ("12"), 40 gives
    // 16.
    return std::clamp(decimals, 0, 16);
}

} // namespace

// A value cast from an int other than 0 or 1 falls through to the empty text.
QString enumText(TradeState value)
{
    switch (value) {
    case TradeState::eTradeState_open:
        return QStringLiteral("TradeState.eTradeState_open");
    case TradeState::eTradeState_close:
        return QStringLiteral("TradeState.eTradeState_close");
    }
    return QString();
}

QString enumText(StockAccountType value)
{
    // Indexed by the enum's int value, so the order must match the enumerators 0 to 6; a new
    // enumerator needs its name here or it yields an empty text.
    static constexpr std::array<const char *, 7> names = {
        "StockAccountType_None",  "StockAccountType_AccountTD", "StockAccountType_SHSZ",
        "StockAccountType_CnFut", "StockAccountType_FnFut",     "StockAccountType_FXSpot",
        "StockAccountType_End"};
    const int index = int(value);
    if (index < 0 || index >= int(names.size()))
        return QString();
    return QStringLiteral("StockAccountType.") + QString::fromLatin1(names[std::size_t(index)]);
}

// pAdvancedQuote starts as a default quote rather than null, so readers can dereference it before
// the first full quote arrives.
StockInfo::StockInfo()
    : pAdvancedQuote(std::make_shared<const AdvancedQuote>()), strPrice(kDash),
      strRiseFall(kDash), strPercent(kDash), strBid(kDash), strAsk(kDash), strHstClose(kDash),
      strVolume(kDash), strHigh(kDash), strLow(kDash), strOpen(kDash),
      strLastUpdate(kLastUpdate + kDash), clrRiseFall(neutralColor())
{
}

void StockInfo::init(bool calendar, bool trade, int decimals, int order, const QString &name,
                     const QString &code, const QString &currency, const QString &market,
                     const QString &type)
{
    strMarket = market;
    strCNName = name;
    strCode = code;
    strNType = type;
    iDecimal = decimals;
    strCurrency = currency;
    bTrade = trade;
    bCalendar = calendar;
    iOrder = order;

    // These are reset on every call, so re-initialising a record puts it back to open, with no
    // next-open time and no account type.
    iFavoritesSort = 65000;
    eTradeState = TradeState::eTradeState_open;
    iNextOpenTimestamp = 0;
    eAccountType = StockAccountType::StockAccountType_None;

    // For example, code "600000" and market "SH" give the key "600000.SH"; market "SH" with type
    // "STOCK" gives "SH-STOCK".
    strCodeMarket = MAKE_CODE_KEY(code, market);
    strMarketNType = market + QLatin1Char('-') + type;
    strLastUpdate = kLastUpdate + kDash;

    // Every flag comes from the market alone except bOption, which comes from the type; bFutures
    // covers SHF and INE (through bSHF), CF, CZC and DCE.
    bSHF = market == QLatin1String("SHF") || market == QLatin1String("INE");
    bCF = market == QLatin1String("CF");
    bSHSZ = market == QLatin1String("SH") || market == QLatin1String("SZ");
    bICBCM = market == QLatin1String("ICBCM");
    bFutures = bCF || bSHF || market == QLatin1String("CZC") || market == QLatin1String("DCE");
    bOption = type == QLatin1String("OPTION");

    // Shanghai and Shenzhen records look their flag up by the full key, all others by the code
    // alone; an image unknown to ImageMgr falls back to the default flag.
    const QString flag = QStringLiteral("img/flags/") + (bSHSZ ? strCodeMarket : code)
        + QStringLiteral(".png");
    strFlag = ImageMgr::isContain(flag) ? flag : QStringLiteral("img/flags/defualt.png");
}

bool StockInfo::isDudoTrade() const
{
    return strMarket == QLatin1String("ICBCM")
        && (strNType == QLatin1String("METAL") || strNType == QLatin1String("FUTURES_GOODS"));
}

bool StockInfo::isFutureNType() const
{
    return strNType == QLatin1String("FUTURES");
}

QString StockInfo::getDecimalType() const
{
    // For example, 3 decimals give "%.3f", 0 give "%.0f" for ICBCM and "%g" elsewhere, and 9 gives
    // "%g".
    if (iDecimal < 0 || iDecimal > 8)
        return QStringLiteral("%g");
    if (iDecimal == 0)
        return bICBCM ? QStringLiteral("%.0f") : QStringLiteral("%g");
    return QStringLiteral("%.") + QString::number(iDecimal) + QLatin1Char('f');
}

int StockInfo::getDecimalTypeNuber() const
{
    return iDecimal >= 1 && iDecimal <= 8 ? iDecimal : 0;
}

QString StockInfo::getFormatTradeValue(double value, bool shares)
{
    // A NaN or infinite value shows the dash. With shares, the value becomes hands rounded half
    // up: 123456 becomes 1235.
    if (!std::isfinite(value))
        return kDash;
    if (shares)
        value = std::floor(value * 0.01 + 0.5);
    // Thresholds are strict: 10000 prints "10000", 25000 prints "2.50万". Below that, the cast
    // truncates toward zero, so 9999.7 prints "9999", and any negative value lands here.
    if (value > 100000000.0)
        return QString::number(value * 1e-8, 'f', 2) + QStringLiteral("亿");
    if (value > 10000.0)
        return QString::number(value * 1e-4, 'f', 2) + QStringLiteral("万");
    return QString::number(static_cast<long long>(value));
}

QString StockInfo::formatPrice(double value, int decimals)
{
    return QString::number(value, 'f', clampDecimals(decimals));
}

QString StockInfo::formatChange(double change, int decimals)
{
    // Only a positive change gets "+"; a negative one carries its own minus from QString::number.
    // Change 0.5 with 2 decimals gives "+0.50".
    return (change > 0 ? QStringLiteral("+") : QString()) + formatPrice(change, decimals);
}

QString StockInfo::formatPercent(double change, double percent)
{
    // The sign follows the change, not the percent: change 1.2 with percent 3.456 gives "+3.46%".
    return (change > 0 ? QStringLiteral("+") : QString()) + QString::number(percent, 'f', 2)
        + QLatin1Char('%');
}

void StockInfo::updateColor(double percent)
{
    // NaN fails both comparisons and so stays grey; the percent is stored whatever its colour.
    if (percent > 0)
        clrRiseFall = SkinMgr::KLineRed;
    else if (percent < 0)
        clrRiseFall = SkinMgr::KLineGreen;
    else
        clrRiseFall = neutralColor();
    fRiseFallPercent = percent;
}

StockInfoPtr StockInfo::self()
{
    // Empty when no shared_ptr owns this record, and the notifications then carry a null pointer.
    return weak_from_this().lock();
}

void StockInfo::updateShortQuote(const mS_AdvancedQuoteShort &q)
{
    // The previous close takes part in the test: when it rolls over at the start of a session
    // while the price stands still, the change must follow.
    if (q.fCurPrice == pShortQuote.fCurPrice
        && (q.fHstClose == pShortQuote.fHstClose || q.fCurPrice == 0))
        return;
    // The whole short quote is stored before formatting, so the next call compares against it;
    // this path updates no tick, no trade state and no full-quote texts.
    pShortQuote = q;
    strPrice = price(q.fCurPrice);
    strRiseFall = formatChange(q.fRiseFall, iDecimal);
    strPercent = formatPercent(q.fRiseFall, q.iRiseFallPercent);
    updateColor(q.iRiseFallPercent);
    NotifyCenter::GetInstance().postNotification(QStringLiteral("shortQuote"),
                                                 QVariant::fromValue(self()));
}

void StockInfo::updateAdvanceQuote(std::shared_ptr<const AdvancedQuote> q, std::int64_t quoteTime,
                                   AddedInfo kind)
{
    // A null quote is ignored whole: the previous quote, time and texts stay as they were.
    if (!q)
        return;
    pAdvancedQuote = std::move(q);
    iQuoteTime = quoteTime;
    eAddedInfo = kind;

    const AdvancedQuote &a = *pAdvancedQuote;
    strPrice = price(a.fCurPrice);
    strRiseFall = formatChange(a.fRiseFall, iDecimal);
    strPercent = formatPercent(a.fRiseFall, a.fRiseFallPercent);
    strBid = price(a.fBidPrice);
    strAsk = price(a.fAskPrice);
    strHstClose = price(a.fHstClose);
    // SH and SZ volumes are shown in hands of 100 through the shares flag.
    strVolume = getFormatTradeValue(double(a.iVolume), bSHSZ);
    strHigh = price(a.fHigh);
    strLow = price(a.fLow);
    strOpen = price(a.fOpen);

    // The tick copies strPrice and strPercent, so it must follow the formatting. The trade-state
    // refresh comes after iQuoteTime is set, so strLastUpdate shows the new quote time; the stored
    // state (open when never set) is passed back unchanged.
    insertTick();
    updateColor(a.fRiseFallPercent);
    updateTradeState(int(eTradeState.value_or(TradeState::eTradeState_open)), iNextOpenTimestamp);

    const QVariant data = QVariant::fromValue(self());
    NotifyCenter::GetInstance().postNotification(QStringLiteral("advQuote"), data);
    NotifyCenter::GetInstance().postNotification(QStringLiteral("shortQuote"), data);
    EventDispatch::GetInstance().dispatch<EventCode::updateAdvQuote>(self());
}

void StockInfo::insertTick()
{
    // The comparison is on the formatted text, so a move below the shown decimals adds no tick.
    if (!vtTick.isEmpty() && vtTick.front().strPrice == strPrice)
        return;
    StockTick tick;
    // Local "HH:mm" of the quote time; the newest tick goes to the front, and the oldest is
    // dropped above kMaxTicks.
    tick.strTime = QDateTime::fromSecsSinceEpoch(iQuoteTime).toString(QStringLiteral("HH:mm"));
    tick.strPrice = strPrice;
    tick.strPercent = strPercent;
    tick.fPrice = pAdvancedQuote ? pAdvancedQuote->fCurPrice : 0.0;
    vtTick.prepend(std::move(tick));
    if (vtTick.size() > kMaxTicks)
        vtTick.removeLast();
    NotifyCenter::GetInstance().postNotification(QStringLiteral("stockTick"),
                                                 QVariant::fromValue(self()));
}

void StockInfo::updateTradeState(int state, std::int64_t nextOpenTime)
{
    // The next-open time is stored even when the state number is neither 0 nor 1.
    iNextOpenTimestamp = nextOpenTime;
    if (state == 0)
        eTradeState = TradeState::eTradeState_open;
    else if (state == 1)
        eTradeState = TradeState::eTradeState_close;

    // Before the first full quote there is no quote time to show; the epoch would read as a
    // real update at 08:00:00.
    if (iQuoteTime == 0) {
        strLastUpdate = kLastUpdate + kDash;
    } else {
        strLastUpdate = kLastUpdate
            + QDateTime::fromSecsSinceEpoch(iQuoteTime).toString(QStringLiteral("HH:mm:ss"));
    }
    EventDispatch::GetInstance().dispatch<EventCode::updateTradeState>(self());
}
