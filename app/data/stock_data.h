#pragma once
// The window's instrument catalogue and quote store: parses the symbol list (a gzip of JSON,
// cached as "symbolist2.bin"), owns one StockInfo per entry, files every instrument into the
// category tree and under its exchange, answers lookups by key, category and search text, and
// applies quotes by key to a record and its duplicates. Singleton of the window; the HTTP
// download of the list belongs to the message layer, which hands the body to
// onSymbolListDownloaded. Fields are public for the screens that iterate them; only the
// catalogue writes them.

#include "app/data/quote_types.h"
#include "app/data/stock_info.h"

#include <nlohmann/json_fwd.hpp>

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QObject;

// A sub-category of the symbol list.
struct StockListItem
{
    explicit StockListItem(QString showName = QString()) : strShowName(std::move(showName)) {}
    QString strTypeName;
    QString strShowName;
    QStringList vtExchange;     // market-type keys ("SHF-FUTURES")
    QStringList vtSubClassName; // such as "主力"
    std::vector<StockInfoPtr> vtStock;
};
using StockListItemPtr = std::shared_ptr<StockListItem>;

// A category: its name, recommended keys and sub-categories.
struct StockTypeItem
{
    QString strNameCN;
    QStringList vtRecommend;
    std::vector<StockListItemPtr> vtList;
};
using StockTypeItemPtr = std::shared_ptr<StockTypeItem>;

// An exchange.
struct MarketInfo
{
    QString strCN;
    QString strCode;
    std::vector<StockInfoPtr> vtStock;
};
using MarketInfoPtr = std::shared_ptr<MarketInfo>;

class StockData
{
public:
    using Json = nlohmann::ordered_json;
    // Sub-class name to instruments, in the order the names were first met ("全部" first).
    using CategoryMap = std::vector<std::pair<QString, std::vector<StockInfoPtr>>>;

    static StockData &GetInstance();
    // A fresh, empty catalogue; a pending pinyin reply of the old one is dropped.
    static void resetForTest();

    static constexpr const char *kCacheFile = "symbolist2.bin";

    enum class LoadState {
        AlreadyLoaded,   // "finishSymbolList" posted at once
        LoadedFromCache, // parsed from the cache; the main window refreshes the cache in the
                         // background (saveSymbolListCache)
        NeedDownload,    // no usable cache (a bad one is deleted): download, then call
                         // onSymbolListDownloaded
        Pending,         // a download is already awaited; wait for "finishSymbolList"
    };
    LoadState downloadFile();
    // The answer of the symbol-list download. True when the catalogue is loaded afterwards;
    // false for a status other than 200 or a body that does not parse (then the caller retries).
    bool onSymbolListDownloaded(int status, const QByteArray &body);
    // The background refresh of the main window: stores a new list for the next start without
    // parsing it into this catalogue. A body that does not decode is refused, so the cache
    // always holds a usable list.
    bool saveSymbolListCache(const QByteArray &body, QString *error = nullptr);

    // Gzip with CRC check, UTF-8 JSON; nothing (with the reason) when either fails.
    static std::optional<Json> archiveStockFile(const QByteArray &bytes, QString *error = nullptr);
    // Parses a compressed list into the catalogue: all or nothing. With save, writes the bytes
    // to the cache afterwards. False, changing nothing, when the catalogue is already loaded or
    // the document is not a valid symbol list.
    bool parseSymbleList(const QByteArray &bytes, bool save, QString *error = nullptr);

    // Lookups. Every one answers none or empty until the list is loaded.
    StockInfoPtr getStock(const QString &key) const;
    MarketInfoPtr getMarketInfoByCode(const QString &market) const;
    StockListItemPtr getStockListItem(const QString &typeName, const QString &showName) const;
    CategoryMap getCategoryMap(const QString &typeName, const QString &showName) const;
    std::vector<StockInfoPtr> getStockByCategory(const QString &typeName, const QString &showName,
                                                 const QString &subClassName) const;
    std::optional<std::pair<QString, bool>> getIndirectCur(const QString &currency) const;
    const Json &getSimTitle() const;
    bool isLoaded() const { return m_bLoaded; }

    static StockAccountType judgeAccounype(const StockInfo &record);

    // Appends the instruments that match the text (trimmed, upper case) by name, code, pinyin
    // or initials to result, then sorts result by score, best first (ties keep file order).
    void sortList(std::vector<StockInfoPtr> &result, const QString &text,
                  const std::function<bool(const StockInfo &)> &filter = {}) const;
    static std::int64_t calOption(const StockInfo &record, const QString &text);

    // Re-applies the rise/fall colour rule to every record after the colours were swapped.
    void updateColor();

    // The worker's reply for m_vtPinYin: pair j goes to record j, then the queue is emptied.
    void onDecodePinYin(const QStringList &reply);
    // The same for the records of one hand-off. A reply of the wrong length is refused whole.
    void onDecodePinYin(const std::vector<StockInfoPtr> &batch, const QStringList &reply);
    // Replies are delivered to this object's thread and dropped with the catalogue.
    QObject *pinyinContext() const { return m_pinyinContext.get(); }

    // Quote updates by key, repeated on every duplicate; false (nothing posted) for a key the
    // catalogue does not hold.
    bool updateShortQuoteByCode(const QString &key, const mS_AdvancedQuoteShort &quote);
    bool updateAdvanceQuoteByCode(const QString &key, const AdvancedQuote &quote,
                                  std::int64_t quoteTime, AddedInfo kind);
    bool updateCodeTradeState(const QString &key, int state, std::int64_t nextOpenTime);

    // The simulated accounts build their instrument tree from the titles (initTree, after the
    // titles are stored) and file every new record into it (insert, in file order).
    void setSimulatedTree(std::function<void()> initTree,
                          std::function<void(const StockInfoPtr &)> insert);

    // Fields, in the catalogue's order.
    QHash<QString, StockInfoPtr> m_mapStock; // first record of every key
    std::shared_ptr<const Json> m_vtSimTitle; // an array; empty until loaded
    std::vector<StockTypeItemPtr> m_vtType;
    std::vector<StockListItemPtr> m_vtList;
    QHash<QString, MarketInfoPtr> m_mapMarket;
    std::vector<StockInfoPtr> m_vtPinYin;
    std::int64_t m_iLoadTime = 0;
    bool m_bLoaded = false;
    QStringList m_vtMarketNType;
    QHash<QString, std::pair<QString, bool>> m_mapIndirectCur;
    std::int64_t m_iNextUpdateTime = 0;
    QHash<QString, QString> m_mapOldName;
    // The first records of m_mapStock in file order: iteration order of search and recolour.
    std::vector<StockInfoPtr> m_vtFirstStock;

    StockData();
    ~StockData();
    StockData(const StockData &) = delete;
    StockData &operator=(const StockData &) = delete;

private:
    struct Staged;
    bool stage(const Json &doc, Staged &staged, QString *error) const;
    void commit(Staged &staged);
    void decodeStockInfoItem(Staged &staged, const StockInfoPtr &record, const Json &entry,
                             int order) const;

    // Upper-case name and code of each first record for search, made once and again only when
    // the record's text changes (the name override replaces names for a while).
    struct SearchKey
    {
        QString nameSource;
        QString codeSource;
        QString upperName;
        QString upperCode;
    };
    const SearchKey &searchKeyOf(std::size_t index) const;
    mutable std::vector<SearchKey> m_searchKeys;

    std::unique_ptr<QObject> m_pinyinContext;
    std::function<void()> m_simInitTree;
    std::function<void(const StockInfoPtr &)> m_simInsert;
    bool m_bAwaitingDownload = false;
};
