/*
 * Builds the documents the HTTP side serves, each recomputed from the given Market on every call:
 * the symbol-list JSON, the main-contract JSON, the trading-time CSV, the holiday file and the
 * K-line history files. History files cut the bar timeline into chunks of kBarsPerHistoryFile bar
 * ordinals. describe and currentChunk turn a chunk number into bar times and back. historyFiles
 * names recent complete chunks, and historyFileBytes rebuilds one chunk's bars from the market and
 * compresses them through gzipBytes.
 */
#include "devserver/content.h"

#include "devserver/market.h"
#include "devserver/wire_codec.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <set>

namespace devserver {

using Json = nlohmann::ordered_json;

QByteArray gzipBytes(const QByteArray &plain)
{
    // Window bits of 15 + 16 make zlib write a gzip header and trailer rather than a raw zlib
    // stream.
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    // The buffer is sized once from deflateBound plus slack, so a single deflate call with
    // Z_FINISH can finish the stream.
    out.resize(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(plain.size())) + 32));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    // If the output did not fit, rc is not Z_STREAM_END and the caller gets an empty array rather
    // than a truncated stream.
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

QByteArray symbolListJson(const Market &market)
{
    Json doc;
    // Simulated-account titles by account kind: 1 bank metal, 2 stocks, 3 domestic futures,
    // 5 foreign exchange.
    auto title = [](int index, const char *name, const char *group, const char *leaf,
                    std::vector<std::string> keys) {
        return Json{{"index", index},
                    {"name", name},
                    {"data", Json::array({Json{{"name", group},
                                               {"data", Json::array({Json{{"name", leaf},
                                                                          {"data", keys}}})}}})}};
    };
    // ordered_json keeps insertion order, so the dumped document lists keys exactly in the order
    // they are assigned here.
    doc["sim"] = Json::array({
        title(1, "工行贵金属", "贵金属", "延期", {"ICBCM-METAL"}),
        title(2, "沪深股票", "股票", "沪市", {"SH-STOCK"}),
        title(3, "国内期货", "期货", "上期所", {"SHF-FUTURES"}),
        title(5, "外汇", "外汇", "直盘", {"NY$-FOREX"}),
    });
    auto sub = [](const char *show, std::vector<std::string> exchange,
                  std::vector<std::string> subclass) {
        return Json{{"showname", show}, {"icon", ""}, {"exchange", exchange}, {"subclass", subclass}};
    };
    auto category = [](const char *name, std::vector<std::string> recommend, Json list) {
        return Json{{"name", name}, {"recommand", recommend}, {"list", list}};
    };
    doc["all_type"] = Json::array({
        category("期货", {"au888.SHF", "rb888.SHF"},
                 Json::array({sub("上期所", {"SHF-FUTURES"}, {"主力", "黄金", "螺纹钢"})})),
        category("期权", {}, Json::array({sub("上期所期权", {"SHF-OPTION"}, {})})),
        category("外汇", {"EURUSD.NY$"}, Json::array({sub("直盘", {"NY$-FOREX"}, {})})),
        category("贵金属", {"Ag(T+D).ICBCM"}, Json::array({sub("工行贵金属", {"ICBCM-METAL"}, {})})),
        category("股票", {"600519.SH"}, Json::array({sub("沪市", {"SH-STOCK"}, {})})),
    });
    doc["all_exchange"] = Json::array({
        Json{{"cn", "上海期货交易所"}, {"name", "SHF"}},
        Json{{"cn", "外汇"}, {"name", "NY$"}},
        Json{{"cn", "工商银行"}, {"name", "ICBCM"}},
        Json{{"cn", "上海证券交易所"}, {"name", "SH"}},
    });
    doc["curexchange"] = Json{{"JPY", "USDJPY.NY$"}};
    Json stocks = Json::array();
    // Optional keys are written only when set, so an instrument with no currency, not tradable and
    // no subclasses has just m, n, c, t and d.
    for (const Instrument &i : market.instruments()) {
        Json e{{"m", i.market}, {"n", i.name}, {"c", i.code}, {"t", i.type}, {"d", i.decimals}};
        if (!i.currency.empty())
            e["r"] = i.currency;
        if (i.tradable)
            e["tr"] = 1;
        if (!i.subClasses.empty())
            e["s"] = i.subClasses;
        stocks.push_back(std::move(e));
    }
    doc["all_stock"] = std::move(stocks);
    return QByteArray::fromStdString(doc.dump());
}

QByteArray mainContractJson(const Market &market)
{
    Json codes = Json::array();
    // Only instruments with a non-empty realContract appear, keyed by their key().
    for (const Instrument &i : market.instruments())
        if (!i.realContract.empty())
            codes.push_back(Json{{"mcode", i.key()}, {"re_code", i.realContract}});
    return QByteArray::fromStdString(Json{{"mcodes", codes}}.dump());
}

std::string HistoryFileName::full() const
{
    // For example name "k5", version 1 and sort 5 give "k5.1.<start>.<end>.5".
    return name + "." + std::to_string(version) + "." + std::to_string(start) + "." +
           std::to_string(end) + "." + std::to_string(sort);
}

namespace {

// Files are fixed chunks of the bar timeline, counted from 1970, so a file's content never
// changes once its last bar has passed; only complete chunks are offered.
constexpr int kHistoryFilesOffered = 8;

HistoryFileName describe(int period, int64_t chunk)
{
    HistoryFileName f;
    // Chunk 5 of period p covers bar ordinals 1500 to 1799; start is the first bar's start and end
    // is the last bar's start.
    f.name = "k" + std::to_string(chunk);
    f.sort = static_cast<int>(chunk);
    f.start = Market::barStartOfOrdinal(period, chunk * kBarsPerHistoryFile);
    f.end = Market::barStartOfOrdinal(period, chunk * kBarsPerHistoryFile + kBarsPerHistoryFile - 1);
    return f;
}

int64_t currentChunk(int period, int64_t nowMs)
{
    // nowMs is turned into whole seconds before barOrdinal. Integer division then gives the chunk
    // that holds the bar now forming.
    return Market::barOrdinal(period, nowMs / 1000) / kBarsPerHistoryFile;
}

} // namespace

std::vector<HistoryFileName> historyFiles(int period, int64_t time, int direction, int limit,
                                          int64_t nowMs)
{
    std::vector<HistoryFileName> out;
    if (!Market::isServedPeriod(period))
        return out;
    // The chunk holding now is still filling, so the newest offered is the one before it. With
    // current chunk 100, chunks 99 down to 92 are considered.
    const int64_t newest = currentChunk(period, nowMs) - 1;
    // The loop stops at chunk 0, after kHistoryFilesOffered chunks, or once limit files are kept.
    // A limit of 0 or less yields an empty list.
    for (int64_t chunk = newest; chunk >= 0 && chunk > newest - kHistoryFilesOffered &&
                                 static_cast<int>(out.size()) < limit;
         --chunk) {
        HistoryFileName f = describe(period, chunk);
        // Going forward keeps files whose last bar is at or after time. Going back keeps files
        // whose first bar is strictly before time.
        const bool wanted = direction >= 0 ? f.end >= time : f.start < time;
        if (wanted)
            out.push_back(std::move(f));
    }
    return out;
}

std::optional<QByteArray> historyFileBytes(const Market &market, const Instrument &inst,
                                           int period, const std::string &name, int64_t nowMs)
{
    // The name must be "k" followed by 1 to 11 characters. The length cap keeps the decimal chunk
    // number far below int64 overflow.
    if (!Market::isServedPeriod(period) || name.size() < 2 || name.size() > 12 || name[0] != 'k')
        return std::nullopt;
    int64_t chunk = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
        chunk = chunk * 10 + (name[i] - '0');
    }
    // The current and future chunks are refused, so a served file's bars are all in the past and
    // its bytes do not change.
    if (chunk >= currentChunk(period, nowMs))
        return std::nullopt;
    PacketWriter w;
    // Each bar becomes six int64 fields (time, high, open, low, close, volume), 48 bytes, so a
    // chunk is 14400 bytes before compression.
    for (int i = 0; i < kBarsPerHistoryFile; ++i) {
        const int64_t start = Market::barStartOfOrdinal(period, chunk * kBarsPerHistoryFile + i);
        const Bar b = market.bar(inst, period, start, nowMs);
        w.i64(b.time).i64(b.high).i64(b.open).i64(b.low).i64(b.close).i64(b.volume);
    }
    return gzipBytes(w.bytes());
}

std::vector<Bar> firstBars(const Market &market, const Instrument &inst, int period, int64_t nowMs)
{
    const int64_t current = Market::barOrdinal(period, nowMs / 1000);
    // This counts the current chunk's bars including the forming one. Ordinal 1234 gives 1234 %
    // 300 + 1 = 35 bars, so the max asks for 200. Ordinal 1499 gives 300, so the count ranges from
    // 200 to 300.
    const int64_t inChunk = current % kBarsPerHistoryFile + 1;
    return market.barsEndingAt(inst, period, nowMs,
                               static_cast<int>(std::max<int64_t>(kFirstBars, inChunk)));
}

QByteArray tradeTimeCsv(const Market &market)
{
    // The dev market trades around the clock, so every market gets one whole-day window.
    QByteArray csv = "code,market,time,type\n";
    std::set<std::string> markets;
    // The set's insert reports true only the first time a market is seen, so each market gets one
    // row, using the code of its first instrument.
    for (const Instrument &i : market.instruments())
        if (markets.insert(i.market).second)
            csv += QByteArray::fromStdString(i.code + "," + i.market + ",00:00-24:00,1\n");
    return csv;
}

QByteArray holidayConf()
{
    // Past dates only: the dev market moves every day from now on.
    return "# holidays of the dev market\n"
           "[Holiday]\n"
           "count=1\n"
           "typs1=SHF,SH\n"
           "days1=20240101,20240212\n";
}

} // namespace devserver
