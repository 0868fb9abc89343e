#pragma once
// The one record of an instrument in a window: identity from the symbol list, classification
// flags, the live quote and the display texts that rows, tabs, panels and charts show. The
// catalogue (StockData) creates and owns every record; everyone else holds shared references
// and never copies one. Display texts are formatted once, when a quote is applied; screens only
// read them. Quote notifications carry the record as a StockInfoPtr.

#include "app/data/quote_types.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class StockInfo;
using StockInfoPtr = std::shared_ptr<StockInfo>;

enum class TradeState : int { eTradeState_open = 0, eTradeState_close = 1 };

enum class StockAccountType : int {
    StockAccountType_None = 0,
    StockAccountType_AccountTD,
    StockAccountType_SHSZ,
    StockAccountType_CnFut,
    StockAccountType_FnFut,
    StockAccountType_FXSpot,
    StockAccountType_End,
};

// "TradeState." / "StockAccountType." and the member's name; empty for an unknown index.
QString enumText(TradeState value);
QString enumText(StockAccountType value);

// One line of the tick list.
struct StockTick
{
    QString strTime;    // "HH:mm" of the quote time, local
    QString strPrice;   // price text at that moment
    QString strPercent; // percent text at that moment
    double fPrice = 0;
};

class StockInfo : public std::enable_shared_from_this<StockInfo>
{
public:
    static constexpr int kMaxTicks = 100;

    StockInfo();

    static QString MAKE_CODE_KEY(const QString &code, const QString &market)
    {
        return code + QLatin1Char('.') + market;
    }

    // Fills a created record from one symbol-list entry (or a stand-alone record of the
    // simulated accounts).
    void init(bool calendar, bool trade, int decimals, int order, const QString &name,
              const QString &code, const QString &currency, const QString &market,
              const QString &type);

    bool isDudoTrade() const;
    bool isFutureNType() const;
    // The C-style format of a price: "%g", "%.1f" ... "%.8f" by decimals ("%.0f" for 0 decimals
    // of a bank metal); "%g" outside 0 to 8.
    QString getDecimalType() const;
    // iDecimal when it is 1 to 8, else 0.
    int getDecimalTypeNuber() const;

    // Volumes, open interest and amounts: hands of 100 with the shares flag, then "亿" above
    // 1e8, "万" above 1e4, else the whole number.
    static QString getFormatTradeValue(double value, bool shares);
    // A price with exactly `decimals` digits after the point.
    static QString formatPrice(double value, int decimals);
    // The change with its sign prefix ("+" above 0) and the percent with the same prefix
    // (decided by the change), 2 digits and "%".
    static QString formatChange(double change, int decimals);
    static QString formatPercent(double change, double percent);

    // Rise colour above 0, fall colour below, grey for 0 and for a value that is not a number.
    void updateColor(double percent);

    // Quote updates. Each formats the display texts once and posts its notifications with
    // this record as data (see the catalogue for the by-key forms that reach duplicates too).
    // A short quote whose price and previous close both equal the stored ones changes nothing
    // and posts nothing.
    void updateShortQuote(const mS_AdvancedQuoteShort &q);
    void updateAdvanceQuote(std::shared_ptr<const AdvancedQuote> q, std::int64_t quoteTime,
                            AddedInfo kind);
    void insertTick();
    // 0 open, 1 closed; another number leaves the state as it is. Refreshes strLastUpdate and
    // dispatches EventCode::updateTradeState.
    void updateTradeState(int state, std::int64_t nextOpenTime);

    // Fields, in the record's order.
    std::optional<TradeState> eTradeState;
    std::int64_t iNextOpenTimestamp = 0;
    QString strMarket;
    QString strCNName;
    QString strCode;
    QString strNType;
    QString strCodeMarket;
    QString strPinYin;
    QString strJianPin;
    QString strCurrency;
    QString strMarketNType;
    std::optional<QString> strListName;
    QString strTypeName;
    QString strFlag;
    int iMarketIndex = 0;
    StockAccountType eAccountType = StockAccountType::StockAccountType_None;
    std::vector<int> vtSubClass;
    QList<QString> vtSubClassName;
    int iDecimal = 2;
    // Later records with the same key; every quote update is repeated on them.
    std::vector<StockInfoPtr> vtDuplicates;
    QList<StockTick> vtTick; // newest first, at most kMaxTicks
    int iFavoritesSort = 0;
    int iOrder = 0;
    bool bSelect = false;
    bool bSHF = false;
    bool bCF = false;
    bool bSHSZ = false;
    bool bICBCM = false;
    bool bTrade = false;
    bool bFutures = false;
    bool bMainContract = false;
    bool bOption = false;
    std::shared_ptr<const AdvancedQuote> pAdvancedQuote;
    mS_AdvancedQuoteShort pShortQuote;
    bool bCalendar = false;
    double fRiseFallPercent = 0;
    std::int64_t iQuoteTime = 0;
    AddedInfo eAddedInfo = AddedInfo::eAddedInfo_null;
    // For a main-contract code, the real contract it currently stands for (same catalogue).
    StockInfoPtr pRealStock;
    QString strPrice;
    QString strRiseFall;
    QString strPercent;
    QString strBid;
    QString strAsk;
    QString strHstClose;
    QString strVolume;
    QString strHigh;
    QString strLow;
    QString strOpen;
    QString strLastUpdate;
    QColor clrRiseFall;
    int iLongPercent = 50;
    int iShortPercent = 50;

private:
    StockInfoPtr self();
    QString price(double value) const { return formatPrice(value, iDecimal); }
};

Q_DECLARE_METATYPE(StockInfoPtr)
