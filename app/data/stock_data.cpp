/*
 * Loads the catalogue of instruments from a compressed JSON symbol list and serves lookups,
 * category listings, ranked searches and quote updates from it. The caller starts with
 * downloadFile, which either loads the cached file or reports that a download is needed; a
 * downloaded body then goes to onSymbolListDownloaded. Both paths run parseSymbleList:
 * archiveStockFile unpacks and parses the bytes, stage checks the document and builds everything
 * into a Staged value, and commit moves that value into the live members only when the whole
 * document passed. A bad list therefore leaves the singleton as it was. Pinyin texts arrive later
 * through onDecodePinYin.
 */
#include "app/data/stock_data.h"

#include "app/core/global.h"
#include "app/core/log_utils.h"
#include "app/core/notify_center.h"
#include "app/core/skin_mgr.h"
#include "app/data/kline.h"
#include "app/data/pinyin_worker.h"

#include <nlohmann/json.hpp>

#include <QtCore/QByteArrayView>
#include <QtCore/QObject>
#include <QtCore/QStringDecoder>

#include <algorithm>
#include <climits>

namespace {

using Json = StockData::Json;

// A function-local static, so the slot exists on first use. resetForTest empties it, and the
// recolour callback looks it up at every call instead of holding the object.
std::unique_ptr<StockData> &instanceSlot()
{
    static std::unique_ptr<StockData> instance;
    return instance;
}

// Stands in for an absent optional list, so the range-for loops in stage need no branch.
const Json &emptyList()
{
    static const Json empty = Json::array();
    return empty;
}

// Symbol lists are a few megabytes; far more than that is not a list.
constexpr qsizetype kMaxListSize = qsizetype(256) * 1024 * 1024;

// Reads of the document with the kinds the list fixes; the first mismatch names its place.
class Reader
{
public:
    // The error sink may be null; failures then only return false.
    explicit Reader(QString *error) : m_error(error) {}

    // Keeps only the first message, because later failures never overwrite a filled sink. It
    // always returns false, so callers can write return r.fail(...).
    bool fail(const QString &what)
    {
        if (m_error && m_error->isEmpty())
            *m_error = what;
        return false;
    }
    // Precondition: value is a JSON string, since get_ref throws for any other kind. The bytes are
    // read as UTF-8, which archiveStockFile has already checked for the whole document.
    static QString text(const Json &value)
    {
        const auto &s = value.get_ref<const std::string &>();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    // An optional text member: absent leaves out unchanged.
    bool optText(const Json &obj, const char *key, QString &out, const QString &where)
    {
        const auto it = obj.find(key);
        if (it == obj.end())
            return true;
        if (!it->is_string())
            return fail(where + QStringLiteral(": \"%1\" is not a text").arg(QLatin1String(key)));
        out = text(*it);
        return true;
    }
    // A missing key fails here; a key that is present but of the wrong kind fails in optText.
    bool reqText(const Json &obj, const char *key, QString &out, const QString &where)
    {
        if (!obj.contains(key))
            return fail(where + QStringLiteral(": \"%1\" is missing").arg(QLatin1String(key)));
        return optText(obj, key, out, where);
    }
    // Appends to out without clearing it. On a non-text member, the members read before it stay
    // appended.
    bool optTexts(const Json &obj, const char *key, QStringList &out, const QString &where)
    {
        const auto it = obj.find(key);
        if (it == obj.end())
            return true;
        if (!it->is_array())
            return fail(where + QStringLiteral(": \"%1\" is not a list").arg(QLatin1String(key)));
        for (const auto &member : *it) {
            if (!member.is_string())
                return fail(where
                            + QStringLiteral(": \"%1\" holds a non-text").arg(QLatin1String(key)));
            out.append(text(member));
        }
        return true;
    }
    // The pointer refers into obj and is valid only while obj lives; out is set to null first, so
    // an absent key leaves it null.
    bool optList(const Json &obj, const char *key, const Json *&out, const QString &where)
    {
        out = nullptr;
        const auto it = obj.find(key);
        if (it == obj.end())
            return true;
        if (!it->is_array())
            return fail(where + QStringLiteral(": \"%1\" is not a list").arg(QLatin1String(key)));
        out = &*it;
        return true;
    }
    // Accepts only JSON integers within int range, so 2.0 is refused. An unsigned 3000000000
    // exceeds INT_MAX and is refused, while -5 takes the signed branch and is accepted. On
    // refusal, out is left unchanged.
    static bool asInt(const Json &value, int &out)
    {
        if (!value.is_number_integer())
            return false;
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            if (v > std::uint64_t(INT_MAX))
                return false;
            out = int(v);
            return true;
        }
        const auto v = value.get<std::int64_t>();
        if (v < INT_MIN || v > INT_MAX)
            return false;
        out = int(v);
        return true;
    }

private:
    QString *m_error;
};

} // namespace

// Holds everything one parse builds, apart from the live members, so a document that fails halfway
// changes nothing; commit moves it in.
struct StockData::Staged
{
    std::shared_ptr<const Json> sim;
    std::vector<StockTypeItemPtr> types;
    std::vector<StockListItemPtr> lists;
    QHash<QString, MarketInfoPtr> markets;
    // Currency mapped to its pair key and whether the currency is the quoted side.
    QHash<QString, std::pair<QString, bool>> indirect;
    // Every exchange key of every sub-category in document order, repeats included; its positions
    // drive firstMarketIndex.
    QStringList marketNTypes;
    // The position where each key first appears in marketNTypes; it becomes iMarketIndex, which
    // both the search filter and the ranking use.
    QHash<QString, int> firstMarketIndex;
    // Sub-categories (indexes into lists, in order) that list a market-type key.
    QHash<QString, std::vector<int>> listsOfMarketNType;
    // Code-market key mapped to the first record with that key; later records with the same key
    // become its duplicates.
    QHash<QString, StockInfoPtr> map;
    std::vector<StockInfoPtr> firsts;
    // Every record in document order, duplicates included; commit passes these to the pinyin queue
    // and the simulated-tree callback.
    std::vector<StockInfoPtr> records;
};

// The sim list starts as an empty JSON array, so getSimTitle returns a valid reference before any
// load.
StockData::StockData() : m_vtSimTitle(std::make_shared<const Json>(Json::array())),
    m_pinyinContext(std::make_unique<QObject>())
{
}

StockData::~StockData() = default;

// Creates the instance lazily and registers the skin recolour callback once per created instance.
// After resetForTest the callback does nothing until the next instance exists.
StockData &StockData::GetInstance()
{
    auto &slot = instanceSlot();
    if (!slot) {
        slot = std::make_unique<StockData>();
        SkinMgr::setInstrumentRecolour([]() {
            if (auto &current = instanceSlot())
                current->updateColor();
        });
    }
    return *slot;
}

// Destroys the instance; the next GetInstance builds a fresh one and registers the callback again.
void StockData::resetForTest()
{
    instanceSlot().reset();
}

const StockData::Json &StockData::getSimTitle() const
{
    return *m_vtSimTitle;
}

// commit calls initTree once per successful load, then insert once for each record, duplicates
// included.
void StockData::setSimulatedTree(std::function<void()> initTree,
                                 std::function<void(const StockInfoPtr &)> insert)
{
    m_simInitTree = std::move(initTree);
    m_simInsert = std::move(insert);
}

// Already loaded: the finish notification is posted again for late listeners. Download
// outstanding: Pending. Usable cache: loaded without rewriting the file. Otherwise NeedDownload,
// and the caller must fetch the list and pass it to onSymbolListDownloaded.
StockData::LoadState StockData::downloadFile()
{
    if (m_bLoaded) {
        NotifyCenter::GetInstance().postNotification(QStringLiteral("finishSymbolList"));
        return LoadState::AlreadyLoaded;
    }
    if (m_bAwaitingDownload)
        return LoadState::Pending;
    const QString cacheName = QString::fromLatin1(kCacheFile);
    if (Global::IsFileExist(cacheName)) {
        QString error;
        const auto bytes = Global::GetFileData(cacheName, &error);
        // bytes holds no value when the file cannot be read; error then carries the reason.
        if (bytes && parseSymbleList(*bytes, false, &error))
            return LoadState::LoadedFromCache;
        // A cache that cannot be used would leave the window without a catalogue at every
        // start: it goes, and the list is downloaded again.
        LogUtils::e(QStringLiteral("symbol list cache unusable, downloading again: ") + error);
        QString deleteError;
        if (!Global::DeleteDataFile(cacheName, &deleteError))
            LogUtils::e(QStringLiteral("symbol list cache cannot be deleted: ") + deleteError);
    }
    // Set before returning, so later calls answer Pending until onSymbolListDownloaded runs.
    m_bAwaitingDownload = true;
    return LoadState::NeedDownload;
}

bool StockData::onSymbolListDownloaded(int status, const QByteArray &body)
{
    // Cleared first, even on failure, so the next downloadFile can ask for the list again. When
    // already loaded, the body is ignored and the call reports success.
    m_bAwaitingDownload = false;
    if (m_bLoaded)
        return true;
    if (status != 200) {
        LogUtils::e(QStringLiteral("symbol list download answered status %1").arg(status));
        return false;
    }
    QString error;
    // save is true, so a body that loads also becomes the cache file.
    return parseSymbleList(body, true, &error);
}

// Checks that the body unpacks into a JSON object before writing it, and writes the compressed
// bytes as received. The live catalogue is not changed.
bool StockData::saveSymbolListCache(const QByteArray &body, QString *error)
{
    QString reason;
    const auto doc = archiveStockFile(body, &reason);
    if (!doc || !doc->is_object()) {
        const QString text = QStringLiteral("symbol list refresh not stored: ")
            + (reason.isEmpty() ? QStringLiteral("not an object") : reason);
        LogUtils::e(text);
        if (error)
            *error = text;
        return false;
    }
    return Global::SaveToFile(body, QString::fromLatin1(kCacheFile), {}, error);
}

// Unpacks at most kMaxListSize bytes; an empty result counts as failure. The whole text must be
// UTF-8 and parse as JSON. A document of any JSON kind is returned, so callers check for an object
// themselves.
std::optional<StockData::Json> StockData::archiveStockFile(const QByteArray &bytes, QString *error)
{
    QString reason;
    const auto raw = gunzipBytes(QByteArrayView(bytes), &reason, kMaxListSize);
    if (!raw || raw->isEmpty()) {
        LogUtils::e(QStringLiteral("archive fail"));
        if (error)
            *error = QStringLiteral("archive fail: ") + reason;
        return std::nullopt;
    }
    // A stateless decoder checks the whole buffer in one call, and hasError afterwards reports any
    // invalid sequence.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)utf8.decode(*raw);
    if (utf8.hasError()) {
        if (error)
            *error = QStringLiteral("symbol list is not UTF-8");
        return std::nullopt;
    }
    Json doc = Json::parse(raw->constBegin(), raw->constEnd(), nullptr, false);
    if (doc.is_discarded()) {
        if (error)
            *error = QStringLiteral("symbol list is not JSON");
        return std::nullopt;
    }
    return doc;
}

// Refuses a second load. The cache is written only after commit; a failed write is logged but the
// call still returns true. The records commit queued are then handed to the pinyin decoder, and
// the load time is recorded.
bool StockData::parseSymbleList(const QByteArray &bytes, bool save, QString *error)
{
    LogUtils::i(QStringLiteral("start parse symbol file"));
    if (m_bLoaded) {
        if (error)
            *error = QStringLiteral("symbol list already loaded");
        return false;
    }
    QString reason;
    const auto doc = archiveStockFile(bytes, &reason);
    Staged staged;
    if (!doc || !stage(*doc, staged, &reason)) {
        LogUtils::e(QStringLiteral("format error"));
        LogUtils::e(reason);
        if (error)
            *error = reason;
        return false;
    }
    commit(staged);
    if (save) {
        QString saveError;
        if (!Global::SaveToFile(bytes, QString::fromLatin1(kCacheFile), {}, &saveError))
            LogUtils::e(QStringLiteral("symbol list cache not written: ") + saveError);
    }
    StockExtend::decodeStockPinYin(m_vtPinYin);
    m_iLoadTime = Utils::GetTimeStamp();
    LogUtils::i(QStringLiteral("end parse symbol file"));
    return true;
}

// Required: an object holding the lists "sim" and "all_type". Optional: "all_exchange",
// "curexchange" and "all_stock". Categories and exchanges are read before instruments because
// decodeStockInfoItem looks up firstMarketIndex, listsOfMarketNType and markets, which those steps
// fill.
bool StockData::stage(const Json &doc, Staged &staged, QString *error) const
{
    Reader r(error);
    if (!doc.is_object())
        return r.fail(QStringLiteral("symbol list is not an object"));
    const auto sim = doc.find("sim");
    if (sim == doc.end() || !sim->is_array())
        return r.fail(QStringLiteral("\"sim\" is missing or not a list"));
    staged.sim = std::make_shared<const Json>(*sim);

    const auto types = doc.find("all_type");
    if (types == doc.end() || !types->is_array())
        return r.fail(QStringLiteral("\"all_type\" is missing or not a list"));
    for (const auto &category : *types) {
        if (!category.is_object())
            return r.fail(QStringLiteral("a category is not an object"));
        auto type = std::make_shared<StockTypeItem>();
        // Labels failures by position, such as "category 0".
        const QString where = QStringLiteral("category %1").arg(staged.types.size());
        const Json *list = nullptr;
        if (!r.optText(category, "name", type->strNameCN, where)
            || !r.optTexts(category, "recommand", type->vtRecommend, where)
            || !r.optList(category, "list", list, where))
            return false;
        for (const auto &entry : list ? *list : emptyList()) {
            if (!entry.is_object())
                return r.fail(where + QStringLiteral(": a sub-category is not an object"));
            QString showName, icon;
            if (!r.optText(entry, "showname", showName, where)
                || !r.optText(entry, "icon", icon, where))
                return false;
            auto item = std::make_shared<StockListItem>(showName);
            item->strTypeName = type->strNameCN;
            if (!r.optTexts(entry, "exchange", item->vtExchange, where)
                || !r.optTexts(entry, "subclass", item->vtSubClassName, where))
                return false;
            const int listIndex = int(staged.lists.size());
            // Example: sub-category 0 lists ["A","B"] and sub-category 1 lists ["B"]. Then
            // marketNTypes is [A,B,B], firstMarketIndex is A→0 and B→1, and listsOfMarketNType is
            // A→[0] and B→[0,1].
            for (const QString &marketNType : std::as_const(item->vtExchange)) {
                if (!staged.firstMarketIndex.contains(marketNType))
                    staged.firstMarketIndex.insert(marketNType, int(staged.marketNTypes.size()));
                staged.marketNTypes.append(marketNType);
                auto &lists = staged.listsOfMarketNType[marketNType];
                // All pushes for this sub-category happen inside this loop, so a key repeated in
                // its own exchange list files it only once.
                if (lists.empty() || lists.back() != listIndex)
                    lists.push_back(listIndex);
            }
            type->vtList.push_back(item);
            staged.lists.push_back(item);
        }
        staged.types.push_back(type);
    }

    const Json *exchanges = nullptr;
    if (!r.optList(doc, "all_exchange", exchanges, QStringLiteral("symbol list")))
        return false;
    for (const auto &entry : exchanges ? *exchanges : emptyList()) {
        if (!entry.is_object())
            return r.fail(QStringLiteral("an exchange is not an object"));
        auto market = std::make_shared<MarketInfo>();
        if (!r.optText(entry, "cn", market->strCN, QStringLiteral("exchange"))
            || !r.optText(entry, "name", market->strCode, QStringLiteral("exchange")))
            return false;
        // A missing "name" leaves the code empty, and a repeated code replaces the earlier
        // exchange.
        staged.markets.insert(market->strCode, market);
    }

    if (const auto pairs = doc.find("curexchange"); pairs != doc.end()) {
        if (!pairs->is_object())
            return r.fail(QStringLiteral("\"curexchange\" is not an object"));
        for (auto it = pairs->begin(); it != pairs->end(); ++it) {
            if (!it.value().is_string())
                return r.fail(QStringLiteral("\"curexchange\" holds a non-text"));
            const QString currency = QString::fromStdString(it.key());
            const QString pairKey = Reader::text(it.value());
            // Indirect when the currency is the quoted side of its pair (not at its start).
            staged.indirect.insert(currency, {pairKey, pairKey.indexOf(currency) >= 1});
        }
    }

    const Json *stocks = nullptr;
    if (!r.optList(doc, "all_stock", stocks, QStringLiteral("symbol list")))
        return false;
    if (stocks) {
        staged.records.reserve(stocks->size());
        // Counts every entry of "all_stock"; it becomes both iOrder and the failure label.
        int order = 0;
        for (const auto &entry : *stocks) {
            const QString where = QStringLiteral("instrument %1").arg(order);
            if (!entry.is_object())
                return r.fail(where + QStringLiteral(" is not an object"));
            QString market, name, code, type, currency;
            if (!r.reqText(entry, "m", market, where) || !r.reqText(entry, "n", name, where)
                || !r.reqText(entry, "c", code, where) || !r.reqText(entry, "t", type, where)
                || !r.optText(entry, "r", currency, where))
                return false;
            // Two decimals apply when "d" is absent.
            int decimals = 2;
            if (const auto d = entry.find("d"); d != entry.end() && !Reader::asInt(*d, decimals))
                return r.fail(where + QStringLiteral(": \"d\" is not a whole number"));
            std::vector<int> subClass;
            if (const auto s = entry.find("s"); s != entry.end()) {
                if (!s->is_array())
                    return r.fail(where + QStringLiteral(": \"s\" is not a list"));
                for (const auto &member : *s) {
                    int index = 0;
                    if (!Reader::asInt(member, index))
                        return r.fail(where + QStringLiteral(": \"s\" holds a non-integer"));
                    subClass.push_back(index);
                }
                // Sorted, so futures subclass names come out in ascending index order.
                std::sort(subClass.begin(), subClass.end());
            }
            const auto tr = entry.find("tr");
            // True only when "tr" is a number equal to 1; absence or any other value gives false.
            const bool trade = tr != entry.end() && tr->is_number() && *tr == 1;
            auto record = std::make_shared<StockInfo>();
            // Only the presence of "e" matters, not its value.
            record->init(entry.contains("e"), trade, decimals, order, name, code, currency,
                         market, type);
            record->vtSubClass = std::move(subClass);
            staged.records.push_back(record);
            // Runs after the push, so records holds duplicates too.
            decodeStockInfoItem(staged, record, entry, order);
            ++order;
        }
    }
    return true;
}

// Files one record. It sets the account type and the market index, which is -1 when no
// sub-category lists its market-type key, and sortList then skips it. The record goes into its
// exchange's list, into the map or onto the duplicates of the first record with its key, and into
// every sub-category that lists its key.
void StockData::decodeStockInfoItem(Staged &staged, const StockInfoPtr &record, const Json &,
                                    int) const
{
    StockInfo &s = *record;
    s.eAccountType = judgeAccounype(s);
    s.iMarketIndex = staged.firstMarketIndex.value(s.strMarketNType, -1);

    const MarketInfoPtr market = staged.markets.value(s.strMarket);
    if (market)
        market->vtStock.push_back(record);

    if (const auto first = staged.map.constFind(s.strCodeMarket); first != staged.map.cend()) {
        (*first)->vtDuplicates.push_back(record);
    } else {
        staged.map.insert(s.strCodeMarket, record);
        staged.firsts.push_back(record);
    }

    bool filed = false;
    const auto lists = staged.listsOfMarketNType.constFind(s.strMarketNType);
    if (lists != staged.listsOfMarketNType.cend()) {
        for (int listIndex : *lists) {
            const StockListItemPtr &item = staged.lists[std::size_t(listIndex)];
            filed = true;
            // When several sub-categories list the key, the names left are those of the last one.
            s.strListName = item->strShowName;
            s.strTypeName = item->strTypeName;
            item->vtStock.push_back(record);
            if (s.bFutures) {
                s.vtSubClassName.clear();
                // Example: vtSubClass [0,2] with sub-category names ["x","y"] gives ["x"]; index 2
                // is out of range and dropped.
                for (int i : s.vtSubClass) {
                    if (i >= 0 && i < item->vtSubClassName.size())
                        s.vtSubClassName.append(item->vtSubClassName[i]);
                }
            }
        }
    }
    if (!filed)
        s.strListName = market ? market->strCN : QStringLiteral("未知");
}

// The search cache is cleared because its entries follow m_vtFirstStock positions, which change
// here. Records are appended to m_vtPinYin rather than replacing it. m_bLoaded is set before the
// notification, so listeners see a loaded catalogue.
void StockData::commit(Staged &staged)
{
    m_vtSimTitle = std::move(staged.sim);
    m_vtType = std::move(staged.types);
    m_vtList = std::move(staged.lists);
    m_mapMarket = std::move(staged.markets);
    m_mapIndirectCur = std::move(staged.indirect);
    m_vtMarketNType = std::move(staged.marketNTypes);
    m_mapStock = std::move(staged.map);
    m_vtFirstStock = std::move(staged.firsts);
    m_searchKeys.clear();
    m_vtPinYin.insert(m_vtPinYin.end(), staged.records.begin(), staged.records.end());

    if (m_simInitTree)
        m_simInitTree();
    if (m_simInsert) {
        for (const auto &record : staged.records)
            m_simInsert(record);
    }
    m_bLoaded = true;
    NotifyCenter::GetInstance().postNotification(QStringLiteral("finishSymbolList"));
}

// The key is the code-market key and yields the first record; records sharing it are reached
// through vtDuplicates.
StockInfoPtr StockData::getStock(const QString &key) const
{
    if (!m_bLoaded || key.isEmpty())
        return nullptr;
    return m_mapStock.value(key);
}

MarketInfoPtr StockData::getMarketInfoByCode(const QString &market) const
{
    return m_mapMarket.value(market);
}

// A linear search that returns the first match by category name, then by display name.
StockListItemPtr StockData::getStockListItem(const QString &typeName,
                                             const QString &showName) const
{
    for (const auto &type : m_vtType) {
        if (type->strNameCN != typeName)
            continue;
        for (const auto &item : type->vtList) {
            if (item->strShowName == showName)
                return item;
        }
    }
    return nullptr;
}

// The first entry is the "all" group holding every record of the sub-category; other groups appear
// in first-seen order. Example: names ["A","B"] and a record with vtSubClass [0,1] and a
// pRealStock put pRealStock in A and the record in B and in the all group. An unknown sub-category
// yields only the empty all group.
StockData::CategoryMap StockData::getCategoryMap(const QString &typeName,
                                                 const QString &showName) const
{
    const QString all = QStringLiteral("全部");
    CategoryMap map;
    map.emplace_back(all, std::vector<StockInfoPtr>());
    const StockListItemPtr item = getStockListItem(typeName, showName);
    if (!item)
        return map;
    auto entryOf = [&map](const QString &name) -> std::vector<StockInfoPtr> & {
        for (auto &entry : map) {
            if (entry.first == name)
                return entry.second;
        }
        map.emplace_back(name, std::vector<StockInfoPtr>());
        return map.back().second;
    };
    for (const auto &record : item->vtStock) {
        for (int i : record->vtSubClass) {
            if (i < 0 || i >= item->vtSubClassName.size())
                continue;
            auto &list = entryOf(item->vtSubClassName[i]);
            if (i == 0 && record->pRealStock)
                list.push_back(record->pRealStock);
            else
                list.push_back(record);
        }
        map.front().second.push_back(record);
    }
    return map;
}

// The subclass named like the all group returns every record. Results are stably sorted by iOrder,
// which is their document order.
std::vector<StockInfoPtr> StockData::getStockByCategory(const QString &typeName,
                                                        const QString &showName,
                                                        const QString &subClassName) const
{
    CategoryMap map = getCategoryMap(typeName, showName);
    for (auto &entry : map) {
        if (entry.first != subClassName)
            continue;
        std::vector<StockInfoPtr> list = std::move(entry.second);
        std::stable_sort(list.begin(), list.end(),
                         [](const StockInfoPtr &a, const StockInfoPtr &b) {
                             return a->iOrder < b->iOrder;
                         });
        return list;
    }
    return {};
}

// Returns nullopt before a load and for unknown currencies.
std::optional<std::pair<QString, bool>> StockData::getIndirectCur(const QString &currency) const
{
    if (!m_bLoaded)
        return std::nullopt;
    const auto it = m_mapIndirectCur.constFind(currency);
    if (it == m_mapIndirectCur.cend())
        return std::nullopt;
    return *it;
}

// Order matters: the SHSZ flag wins first, then the two market sets. Any other market than ICBCM
// is FX spot, and inside ICBCM only the three listed codes are the TD account.
StockAccountType StockData::judgeAccounype(const StockInfo &record)
{
    const QString &m = record.strMarket;
    auto in = [&m](std::initializer_list<const char *> markets) {
        return std::any_of(markets.begin(), markets.end(),
                           [&m](const char *market) { return m == QLatin1String(market); });
    };
    if (record.bSHSZ)
        return StockAccountType::StockAccountType_SHSZ;
    if (in({"NYM", "LME", "CMX", "CBT", "CBF", "SIM", "ZHC"}))
        return StockAccountType::StockAccountType_FnFut;
    if (in({"SHF", "INE", "CZC", "CF", "DCE"}))
        return StockAccountType::StockAccountType_CnFut;
    if (m != QLatin1String("ICBCM"))
        return StockAccountType::StockAccountType_FXSpot;
    const QString &c = record.strCode;
    if (c == QLatin1String("Ag(T+D)") || c == QLatin1String("Au(T+D)")
        || c == QLatin1String("mAu(T+D)"))
        return StockAccountType::StockAccountType_AccountTD;
    return StockAccountType::StockAccountType_FXSpot;
}

// A code match outweighs a pinyin match, an earlier position scores higher, and options drop by
// 10^10. Example: text "AB" and code "ABC" give c=0; no pinyin match gives P=-1; with market index
// 2 the score is 300000000 - 100000 - 200 - 3 = 299899797.
std::int64_t StockData::calOption(const StockInfo &record, const QString &text)
{
    const qsizetype c = record.strCode.indexOf(text, 0, Qt::CaseInsensitive);
    const qsizetype p = record.strPinYin.indexOf(text, 0, Qt::CaseInsensitive);
    const std::int64_t C = c < 0 ? -1 : 30 - std::int64_t(c);
    const std::int64_t P = p < 0 ? -1 : 80 - std::int64_t(p);
    const std::int64_t M = record.bMainContract ? 10000 : 0;
    const std::int64_t O = record.bOption ? 10000000000LL : 0;
    return C * 10000000 + P * 100000 + M - std::int64_t(record.iMarketIndex) * 100
        - std::int64_t(record.strCode.size()) - O;
}

// Grows the cache to the size of m_vtFirstStock on demand and redoes the upper-case forms only
// when the source text changed. The returned reference stays valid until the cache is resized.
const StockData::SearchKey &StockData::searchKeyOf(std::size_t index) const
{
    if (m_searchKeys.size() < m_vtFirstStock.size())
        m_searchKeys.resize(m_vtFirstStock.size());
    SearchKey &key = m_searchKeys[index];
    const StockInfo &s = *m_vtFirstStock[index];
    // A copied text shares its data, so the same data pointer means the same text.
    if (key.nameSource.constData() != s.strCNName.constData()
        || key.nameSource.size() != s.strCNName.size()) {
        key.nameSource = s.strCNName;
        key.upperName = s.strCNName.toUpper();
    }
    if (key.codeSource.constData() != s.strCode.constData()
        || key.codeSource.size() != s.strCode.size()) {
        key.codeSource = s.strCode;
        key.upperCode = s.strCode.toUpper();
    }
    return key;
}

// Leaves out records with market index -1 and records the filter returns true for. Name and code
// are matched in upper case by a case-sensitive contains, so lower-case letters in text match only
// through the pinyin fields. Anything already in result is scored and sorted too.
void StockData::sortList(std::vector<StockInfoPtr> &result, const QString &text,
                         const std::function<bool(const StockInfo &)> &filter) const
{
    for (std::size_t i = 0; i < m_vtFirstStock.size(); ++i) {
        const StockInfoPtr &record = m_vtFirstStock[i];
        const StockInfo &s = *record;
        if (s.iMarketIndex == -1 || (filter && filter(s)))
            continue;
        const SearchKey &key = searchKeyOf(i);
        if (key.upperName.contains(text) || key.upperCode.contains(text)
            || s.strPinYin.contains(text) || s.strJianPin.contains(text))
            result.push_back(record);
    }
    std::vector<std::pair<std::int64_t, StockInfoPtr>> scored;
    scored.reserve(result.size());
    for (auto &record : result)
        scored.emplace_back(calOption(*record, text), std::move(record));
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    for (std::size_t i = 0; i < scored.size(); ++i)
        result[i] = std::move(scored[i].second);
}

// Recolours each first record and its duplicates with their stored rise or fall percentage; the
// skin callback calls this.
void StockData::updateColor()
{
    for (const auto &record : m_vtFirstStock) {
        record->updateColor(record->fRiseFallPercent);
        for (const auto &duplicate : record->vtDuplicates)
            duplicate->updateColor(duplicate->fRiseFallPercent);
    }
}

void StockData::onDecodePinYin(const QStringList &reply)
{
    onDecodePinYin(m_vtPinYin, reply);
}

// The reply holds two texts per record: the full pinyin at 2j and the short form at 2j+1. A count
// mismatch assigns nothing. m_vtPinYin is cleared whenever the batch equals it, even for a refused
// reply.
void StockData::onDecodePinYin(const std::vector<StockInfoPtr> &batch, const QStringList &reply)
{
    // Copy first: the batch may be m_vtPinYin itself, which is emptied below.
    const std::vector<StockInfoPtr> records = batch;
    if (reply.size() != qsizetype(records.size()) * 2) {
        LogUtils::e(QStringLiteral("pinyin reply of %1 texts for %2 names refused")
                        .arg(reply.size())
                        .arg(records.size()));
    } else {
        for (std::size_t j = 0; j < records.size(); ++j) {
            records[j]->strPinYin = reply[qsizetype(2 * j)];
            records[j]->strJianPin = reply[qsizetype(2 * j + 1)];
        }
    }
    if (m_vtPinYin == records)
        m_vtPinYin.clear();
}

namespace {

// Returns false when getStock finds nothing, which includes every call before a load; otherwise it
// applies the change to the first record, then to each duplicate.
template <typename Apply> bool applyToKey(const StockData &data, const QString &key, Apply apply)
{
    const StockInfoPtr record = data.getStock(key);
    if (!record)
        return false;
    // Copied: an observer may file a new duplicate while the update runs.
    const std::vector<StockInfoPtr> duplicates = record->vtDuplicates;
    apply(*record);
    for (const auto &duplicate : duplicates)
        apply(*duplicate);
    return true;
}

} // namespace

bool StockData::updateShortQuoteByCode(const QString &key, const mS_AdvancedQuoteShort &quote)
{
    return applyToKey(*this, key, [&quote](StockInfo &s) { s.updateShortQuote(quote); });
}

bool StockData::updateAdvanceQuoteByCode(const QString &key, const AdvancedQuote &quote,
                                         std::int64_t quoteTime, AddedInfo kind)
{
    // One shared, read-only quote for the record and all its duplicates.
    auto shared = std::make_shared<const AdvancedQuote>(quote);
    return applyToKey(*this, key, [&](StockInfo &s) { s.updateAdvanceQuote(shared, quoteTime, kind); });
}

// Sets the trade state and next opening time on the record and its duplicates alike.
bool StockData::updateCodeTradeState(const QString &key, int state, std::int64_t nextOpenTime)
{
    return applyToKey(*this, key,
                      [&](StockInfo &s) { s.updateTradeState(state, nextOpenTime); });
}
