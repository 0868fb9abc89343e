// The catalogue: parsing a symbol list, filing, lookups, category maps, search, and loading
// from the cache or a download with a bad cache replaced.
#include "data_helpers.h"

#include "app/data/pinyin_worker.h"

#include <nlohmann/json.hpp>

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

using data_test::DataHomeTest;
using data_test::PostRecorder;
using Json = StockData::Json;

// Tests the instrument catalogue held by the StockData singleton: parsing a gzip-compressed JSON
// symbol list, filing entries by type, list and exchange, lookups, category maps, search ranking,
// and loading from a cache file or a download. The fixture's data() and symbolList() give the
// singleton and the sample list, and parseSymbleList must succeed before any lookup returns a
// record. After a parse the pinyin worker fills in readings, and m_vtPinYin is empty once its
// reply has been applied, so search tests wait on it. A failed parse or a bad cache leaves the
// catalogue empty and unloaded.
QStringList keysOf(const std::vector<StockInfoPtr> &list)
{
    QStringList keys;
    // Reducing records to their code.market keys makes a failing comparison print a readable list.
    for (const auto &s : list)
        keys.append(s->strCodeMarket);
    return keys;
}

class DataCatalogueTest : public DataHomeTest
{
protected:
    // ASSERT inside a helper ends only the helper, so a test calling load keeps running after a
    // failed parse.
    void load()
    {
        QString error;
        ASSERT_TRUE(data().parseSymbleList(symbolList(), false, &error)) << error.toStdString();
    }
    void loadWithPinyin()
    {
        load();
        // An empty queue means the worker's reply has already filled in the records' readings.
        ASSERT_TRUE(data_test::waitFor([] { return StockData::GetInstance().m_vtPinYin.empty(); }));
    }
};

TEST_F(DataCatalogueTest, ParseFilesInstrumentsAndAnswersLookups)
{
    PostRecorder finish({"finishSymbolList"});
    EXPECT_EQ(data().getStock(QStringLiteral("600519.SH")), nullptr);
    load();
    // A successful parse posts finishSymbolList exactly once.
    EXPECT_EQ(finish.count("finishSymbolList"), 1);
    ASSERT_TRUE(data().isLoaded());

    const StockInfoPtr moutai = data().getStock(QStringLiteral("600519.SH"));
    ASSERT_TRUE(moutai);
    EXPECT_EQ(moutai->strCNName, QStringLiteral("贵州茅台"));
    EXPECT_EQ(moutai->strListName, QStringLiteral("沪深"));
    EXPECT_EQ(moutai->strTypeName, QStringLiteral("股票"));
    EXPECT_EQ(moutai->iOrder, 5);
    EXPECT_EQ(data().getStock(QString()), nullptr);
    EXPECT_EQ(data().getStock(QStringLiteral("nothing.SH")), nullptr);

    // The first of two entries with one key is the record; the second hangs on it and is
    // filed in its own lists too.
    const StockInfoPtr gold = data().getStock(QStringLiteral("au2412.SHF"));
    ASSERT_TRUE(gold);
    EXPECT_EQ(gold->strCNName, QStringLiteral("沪金2412"));
    ASSERT_EQ(gold->vtDuplicates.size(), 1u);
    EXPECT_EQ(gold->vtDuplicates[0]->strCNName, QStringLiteral("沪金2412重复"));
    const MarketInfoPtr shf = data().getMarketInfoByCode(QStringLiteral("SHF"));
    ASSERT_TRUE(shf);
    EXPECT_EQ(shf->strCN, QStringLiteral("上海期货交易所"));
    // The count of four includes the duplicate, filed after the three other records.
    EXPECT_EQ(shf->vtStock.size(), 4u);
    EXPECT_EQ(shf->vtStock.back(), gold->vtDuplicates[0]);

    // Entry fields.
    EXPECT_TRUE(gold->bTrade);
    EXPECT_TRUE(gold->bCalendar);
    EXPECT_EQ(gold->vtSubClass, (std::vector<int>{0, 1}));
    EXPECT_EQ(gold->vtSubClassName, (QStringList{QStringLiteral("主力"), QStringLiteral("贵金属")}));
    EXPECT_EQ(gold->iMarketIndex, 0);
    EXPECT_EQ(data().getStock(QStringLiteral("sc2501.INE"))->iMarketIndex, 1);
    EXPECT_EQ(data().getStock(QStringLiteral("m2501.DCE"))->iDecimal, 0);
    EXPECT_EQ(data().getStock(QStringLiteral("USDJPY.FXCM"))->strCurrency, QStringLiteral("JPY"));
    EXPECT_EQ(moutai->iDecimal, 2);

    // Not in any sub-category: the exchange's name, and no search.
    const StockInfoPtr copper = data().getStock(QStringLiteral("CA.LME"));
    EXPECT_EQ(copper->strListName, QStringLiteral("伦敦金属交易所"));
    EXPECT_EQ(copper->iMarketIndex, -1);

    // Four types, seven lists and two sim entries come from the sample file.
    EXPECT_EQ(data().m_vtType.size(), 4u);
    EXPECT_EQ(data().m_vtList.size(), 7u);
    EXPECT_EQ(data().getSimTitle().size(), 2u);
    // A list is found only under its own type: 大商所 is filed under 期货, not under 股票.
    EXPECT_TRUE(data().getStockListItem(QStringLiteral("期货"), QStringLiteral("大商所")));
    EXPECT_FALSE(data().getStockListItem(QStringLiteral("股票"), QStringLiteral("大商所")));
}

// Each sample key maps to one account kind; the two ICBCM keys split between the T+D kind and spot
// FX.
TEST_F(DataCatalogueTest, AccountKindsAndCurrencyPairs)
{
    load();
    struct Case { const char *key; StockAccountType kind; };
    const Case cases[] = {
        {"600519.SH", StockAccountType::StockAccountType_SHSZ},
        {"000001.SZ", StockAccountType::StockAccountType_SHSZ},
        {"ZS.CBT", StockAccountType::StockAccountType_FnFut},
        {"CA.LME", StockAccountType::StockAccountType_FnFut},
        {"au2412.SHF", StockAccountType::StockAccountType_CnFut},
        {"sc2501.INE", StockAccountType::StockAccountType_CnFut},
        {"Au(T+D).ICBCM", StockAccountType::StockAccountType_AccountTD},
        {"AUCNY.ICBCM", StockAccountType::StockAccountType_FXSpot},
        {"USDCNH.NY$", StockAccountType::StockAccountType_FXSpot},
    };
    for (const auto &c : cases) {
        const auto s = data().getStock(QString::fromLatin1(c.key));
        ASSERT_TRUE(s) << c.key;
        EXPECT_EQ(s->eAccountType, c.kind) << c.key;
    }
    // The bool is true when the currency is quoted second in its USD pair, as JPY in USDJPY, and
    // false when first, as EUR in EURUSD; a currency with no listed pair gives nothing.
    EXPECT_EQ(data().getIndirectCur(QStringLiteral("JPY")),
              std::make_pair(QStringLiteral("USDJPY.FXCM"), true));
    EXPECT_EQ(data().getIndirectCur(QStringLiteral("EUR")),
              std::make_pair(QStringLiteral("EURUSD.FXCM"), false));
    EXPECT_FALSE(data().getIndirectCur(QStringLiteral("GBP")).has_value());
}

TEST_F(DataCatalogueTest, CategoryMapBySubClass)
{
    load();
    const auto gold = data().getStock(QStringLiteral("au2412.SHF"));
    const auto mainCode = data().getStock(QStringLiteral("au888.SHF"));
    const QString futures = QStringLiteral("期货"), shf = QStringLiteral("上期所");

    auto map = data().getCategoryMap(futures, shf);
    // The map opens with 全部 holding every record of the list, followed by one entry per sub-class
    // name.
    ASSERT_EQ(map.size(), 4u);
    EXPECT_EQ(map[0].first, QStringLiteral("全部"));
    EXPECT_EQ(keysOf(map[0].second).size(), 4);
    // Names in the order first met: au2412's "s" [1, 0] is sorted to [0, 1].
    EXPECT_EQ(map[1].first, QStringLiteral("主力"));
    EXPECT_EQ(map[2].first, QStringLiteral("贵金属"));
    EXPECT_EQ(map[3].first, QStringLiteral("有色"));
    // au888 has [0, 5]: filed under the first name, and 5 is ignored.
    EXPECT_EQ(keysOf(data().getStockByCategory(futures, shf, QStringLiteral("主力"))),
              (QStringList{QStringLiteral("au2412.SHF"), QStringLiteral("au888.SHF")}));

    // A main-contract code stands for its real contract under the first sub-class.
    mainCode->pRealStock = gold;
    // With au888 pointing at au2412, the category lists au2412 twice, once as itself and once
    // standing in for the main code.
    EXPECT_EQ(keysOf(data().getStockByCategory(futures, shf, QStringLiteral("主力"))),
              (QStringList{QStringLiteral("au2412.SHF"), QStringLiteral("au2412.SHF")}));
    // An unknown sub-class gives an empty list.
    EXPECT_TRUE(data().getStockByCategory(futures, shf, QStringLiteral("没有")).empty());
    // An unknown list still yields the 全部 entry, holding nothing.
    const auto none = data().getCategoryMap(futures, QStringLiteral("没有"));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].second.empty());
}

TEST_F(DataCatalogueTest, SearchByCodeNamePinyinAndInitials)
{
    std::vector<StockInfoPtr> before;
    load();
    // Searching straight after load races the pinyin worker, so the check below applies only while
    // the queue still holds entries.
    data().sortList(before, QStringLiteral("HUJIN"));
    // Before the worker answers, names and codes match but pinyin does not.
    if (!data().m_vtPinYin.empty()) {
        EXPECT_TRUE(before.empty());
    }
    ASSERT_TRUE(data_test::waitFor([] { return StockData::GetInstance().m_vtPinYin.empty(); }));

    struct Case { const char *text; QStringList keys; };
    const Case cases[] = {
        // Code at position 0 first (shorter codes and earlier markets ahead); the option last
        // whatever its score otherwise.
        {"AU", {QStringLiteral("au888.SHF"), QStringLiteral("au2412.SHF"),
                QStringLiteral("Au(T+D).ICBCM"), QStringLiteral("AUCNY.ICBCM"),
                QStringLiteral("au2412C600.SHF")}},
        {"HUJIN", {QStringLiteral("au888.SHF"), QStringLiteral("au2412.SHF"),
                   QStringLiteral("au2412C600.SHF")}},
        {"GZMT", {QStringLiteral("600519.SH")}},
        {"茅台", {QStringLiteral("600519.SH")}},
        {"PINGAN", {QStringLiteral("000001.SZ")}},
        {"USDJ", {QStringLiteral("USDJPY.FXCM")}},
        {"LUNTONG", {}}, // not listed in any sub-category
    };
    // Each search starts from an empty result vector, so results from one case cannot reach the
    // next.
    for (const auto &c : cases) {
        std::vector<StockInfoPtr> result;
        data().sortList(result, QString::fromUtf8(c.text));
        EXPECT_EQ(keysOf(result), c.keys) << c.text;
    }

    // A name replaced after loading is searched under its new text.
    data().getStock(QStringLiteral("600519.SH"))->strCNName = QStringLiteral("茅台新名");
    std::vector<StockInfoPtr> renamed;
    data().sortList(renamed, QStringLiteral("新名"));
    EXPECT_EQ(keysOf(renamed), QStringList{QStringLiteral("600519.SH")});

    std::vector<StockInfoPtr> filtered;
    // The predicate narrows the AU matches to records with bICBCM set.
    data().sortList(filtered, QStringLiteral("AU"), [](const StockInfo &s) { return s.bICBCM; });
    EXPECT_EQ(filtered.size(), 3u);
}

TEST_F(DataCatalogueTest, ScoreRanksCodePositionMainContractsAndOptions)
{
    // Builds a bare SHF futures record with only a code and a market index, outside the catalogue.
    auto make = [](const char *code, int marketIndex) {
        StockInfo s;
        s.init(false, false, 2, 0, QString(), QString::fromLatin1(code), QString(),
               QStringLiteral("SHF"), QStringLiteral("FUTURES"));
        s.iMarketIndex = marketIndex;
        return s;
    };
    const QString text = QStringLiteral("AU");
    StockInfo codeFirst = make("au2412", 0);
    StockInfo pinyinOnly = make("x1", 0);
    pinyinOnly.strPinYin = QStringLiteral("AUXX");
    // A code starting with the search text outscores a match through the pinyin alone.
    EXPECT_GT(StockData::calOption(codeFirst, text), StockData::calOption(pinyinOnly, text));

    StockInfo main = make("au2412", 0);
    main.bMainContract = true;
    // A main contract scores exactly 10000 more than the same code without the flag.
    EXPECT_EQ(StockData::calOption(main, text) - StockData::calOption(codeFirst, text), 10000);

    StockInfo option = make("au2412", 0);
    option.bOption = true;
    // An option ranks below even a late code match in market index 9.
    EXPECT_LT(StockData::calOption(option, text), StockData::calOption(make("zzzzzzzau", 9), text));
    // The exact score is pinned, so any change to the weights shows up here.
    EXPECT_EQ(StockData::calOption(codeFirst, text), 30LL * 10000000 - 100000 - 6);
}

// Each malformed document is refused with an error message, and the catalogue stays empty and
// unloaded, with no finishSymbolList post and no cache file.
TEST_F(DataCatalogueTest, BadDocumentsChangeNothing)
{
    PostRecorder finish({"finishSymbolList"});
    const Json good = Json::parse(data_test::fixture("symbol_list.json").toStdString());
    // Copies of the good fixture with one top-level key removed, or one field of the first stock
    // replaced or, when given null, removed.
    auto without = [&](const char *key) { Json d = good; d.erase(key); return d; };
    auto withStock = [&](const char *key, Json value) {
        Json d = good;
        if (value.is_null())
            d["all_stock"][0].erase(key);
        else
            d["all_stock"][0][key] = value;
        return d;
    };
    struct Case { const char *name; QByteArray bytes; };
    const Case cases[] = {
        {"not gzip", QByteArray("{\"sim\":[]}")},
        {"not UTF-8", data_test::gzip(QByteArray("{\"sim\":[],\"all_type\":[],\"x\":\"\xff\"}"))},
        {"not JSON", data_test::gzip(QByteArray("{\"sim\": ["))},
        {"empty", data_test::gzip(QByteArray())},
        {"no sim", data_test::gzip(QByteArray::fromStdString(without("sim").dump()))},
        {"no all_type", data_test::gzip(QByteArray::fromStdString(without("all_type").dump()))},
        {"no code", data_test::gzip(QByteArray::fromStdString(withStock("c", nullptr).dump()))},
        {"text decimals", data_test::gzip(QByteArray::fromStdString(withStock("d", "2").dump()))},
        {"fraction decimals", data_test::gzip(QByteArray::fromStdString(withStock("d", 2.5).dump()))},
        {"bad sub-class", data_test::gzip(QByteArray::fromStdString(withStock("s", Json::array({"a"})).dump()))},
        {"numeric name", data_test::gzip(QByteArray::fromStdString(withStock("n", 7).dump()))},
    };
    for (const auto &c : cases) {
        QString error;
        // Every case runs on the same unloaded singleton, so a partial parse left by an earlier
        // case would fail the emptiness check.
        EXPECT_FALSE(data().parseSymbleList(c.bytes, true, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_FALSE(data().isLoaded()) << c.name;
        EXPECT_TRUE(data().m_mapStock.isEmpty() && data().m_vtType.empty()) << c.name;
    }
    EXPECT_EQ(finish.count("finishSymbolList"), 0);
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("symbolist2.bin"))));

    // Optional parts may be absent; an instrument outside every list and exchange is "未知".
    Json minimal = Json::object();
    minimal["sim"] = Json::array();
    minimal["all_type"] = Json::array();
    // Keys join code and market: c1 in XX gives c1.XX.
    minimal["all_stock"] = Json::array({Json{{"m", "XX"}, {"n", "名"}, {"c", "c1"}, {"t", "T"}}});
    ASSERT_TRUE(data().parseSymbleList(data_test::gzip(QByteArray::fromStdString(minimal.dump())), false));
    EXPECT_EQ(data().getStock(QStringLiteral("c1.XX"))->strListName, QStringLiteral("未知"));
    // A loaded catalogue never parses a second list over itself.
    EXPECT_FALSE(data().parseSymbleList(symbolList(), false));
    // The size stays 1, the minimal list's only entry.
    EXPECT_EQ(data().m_mapStock.size(), 1);
}

// downloadFile asks for a download once, then answers Pending until the download reports back; a
// failed status or an undecodable body sets it back to NeedDownload without writing the cache.
TEST_F(DataCatalogueTest, LoadsFromDownloadThenFromCache)
{
    PostRecorder finish({"finishSymbolList"});
    EXPECT_EQ(data().downloadFile(), StockData::LoadState::NeedDownload);
    EXPECT_EQ(data().downloadFile(), StockData::LoadState::Pending);
    EXPECT_FALSE(data().onSymbolListDownloaded(502, QByteArray()));
    EXPECT_EQ(data().downloadFile(), StockData::LoadState::NeedDownload);
    EXPECT_FALSE(data().onSymbolListDownloaded(200, QByteArray("garbage")));
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("symbolist2.bin"))));

    EXPECT_EQ(data().downloadFile(), StockData::LoadState::NeedDownload);
    const QByteArray list = symbolList();
    // A good download is parsed, posted and saved byte for byte as the cache.
    ASSERT_TRUE(data().onSymbolListDownloaded(200, list));
    EXPECT_EQ(finish.count("finishSymbolList"), 1);
    QFile cache(pathOf(QStringLiteral("symbolist2.bin")));
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    EXPECT_EQ(cache.readAll(), list);
    cache.close();

    // Once loaded, downloadFile posts finishSymbolList again without parsing anything new.
    EXPECT_EQ(data().downloadFile(), StockData::LoadState::AlreadyLoaded);
    EXPECT_EQ(finish.count("finishSymbolList"), 2);

    // The next window start reads the cache.
    StockData::resetForTest();
    EXPECT_EQ(data().downloadFile(), StockData::LoadState::LoadedFromCache);
    EXPECT_TRUE(data().getStock(QStringLiteral("600519.SH")));

    // A refresh that does not decode never replaces a good cache.
    EXPECT_FALSE(data().saveSymbolListCache(QByteArray("junk")));
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    EXPECT_EQ(cache.readAll(), list);
}

// A cache that is not a list, or a list cut to 100 bytes, is deleted and a download is asked for;
// a later good download writes a new cache.
TEST_F(DataCatalogueTest, BadCacheIsDeletedAndDownloaded)
{
    const QString cachePath = pathOf(QStringLiteral("symbolist2.bin"));
    for (const QByteArray &bad : {QByteArray("not a list"), symbolList().left(100)}) {
        StockData::resetForTest();
        {
            QFile cache(cachePath);
            ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
            cache.write(bad);
        }
        EXPECT_EQ(data().downloadFile(), StockData::LoadState::NeedDownload);
        EXPECT_FALSE(QFile::exists(cachePath));
        EXPECT_FALSE(data().isLoaded());
    }
    ASSERT_TRUE(data().onSymbolListDownloaded(200, symbolList()));
    EXPECT_TRUE(QFile::exists(cachePath));
}

TEST_F(DataCatalogueTest, PinyinReplyFillsItsOwnRecords)
{
    loadWithPinyin();
    const auto gold = data().getStock(QStringLiteral("au2412.SHF"));
    EXPECT_EQ(gold->strPinYin, QStringLiteral("HUJIN2412"));
    EXPECT_EQ(gold->strJianPin, QStringLiteral("HJ2412"));
    // The duplicate's initials come from its own longer name, not from its primary's.
    EXPECT_EQ(gold->vtDuplicates[0]->strJianPin, QStringLiteral("HJ2412ZF"));

    // A reply of the wrong length is refused whole.
    auto record = std::make_shared<StockInfo>();
    // The reply must hold two texts per record, full reading then initials: one text for one
    // record is ignored, two set both fields.
    data().onDecodePinYin({record}, QStringList{QStringLiteral("A")});
    EXPECT_TRUE(record->strPinYin.isEmpty());
    data().onDecodePinYin({record}, QStringList{QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(record->strJianPin, QStringLiteral("B"));
}

} // namespace
