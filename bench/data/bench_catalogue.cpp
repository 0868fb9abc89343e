// Parse of a generated symbol list of 20,000 instruments against decoding the same document
// alone, and search per keystroke over those instruments against a scan that upper-cases
// every name and code on each keystroke. Keystrokes: A, AU, AU1, HJ, HUANGJIN, 黄金.
#include "app/core/global.h"
#include "app/data/kline.h"
#include "app/data/stock_data.h"
#include "app/data/stock_info.h"
#include "tests/support/gzip.h"

#include <nlohmann/json.hpp>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Also scales items-processed and the reload threshold in loadedCatalogue.
constexpr int kInstruments = 20000;

using support::gzip;

const QByteArray &symbolList()
{
    // Built on first use and kept for the process, so generating and compressing the document
    // never falls inside a timed loop.
    static const QByteArray bytes = [] {
        using Json = nlohmann::ordered_json;
        struct Market { const char *m, *t, *prefix; };
        // Eight markets cycled by instrument index, each giving a market code, a type and a code
        // prefix. The list has one entry per market, whose showname joins market and type.
        const Market markets[] = {{"SHF", "FUTURES", "au"}, {"DCE", "FUTURES", "m"},
                                  {"SH", "STOCK", "60"},    {"SZ", "STOCK", "00"},
                                  {"ICBCM", "METAL", "Ag"}, {"FXCM", "FX", "USD"},
                                  {"CBT", "FUTURES", "ZS"}, {"SHF", "OPTION", "auC"}};
        const char *syllables[] = {"黄", "金", "白", "银", "沪", "深", "原", "油",
                                   "豆", "粕", "螺", "纹", "钢", "铜", "铝", "锌"};
        Json doc = Json::object();
        doc["sim"] = Json::array();
        Json list = Json::array();
        for (const auto &m : markets)
            list.push_back(Json{{"showname", std::string(m.m) + m.t}, {"icon", ""},
                                {"exchange", Json::array({std::string(m.m) + "-" + m.t})},
                                {"subclass", Json::array({"主力", "全部"})}});
        doc["all_type"] = Json::array({Json{{"name", "全部"}, {"recommand", Json::array()},
                                            {"list", list}}});
        Json stocks = Json::array();
        for (int i = 0; i < kInstruments; ++i) {
            // Instrument i takes market i % 8, so each market gets 2,500. For i = 17 the name is
            // syllables[1] twice followed by 2417, and the code, from market 1, is m17.
            const Market &m = markets[i % 8];
            const std::string name = std::string(syllables[i % 16]) + syllables[(i / 16) % 16]
                + std::to_string(2400 + i % 100);
            stocks.push_back(Json{{"m", m.m}, {"n", name}, {"c", m.prefix + std::to_string(i)},
                                  {"t", m.t}, {"d", i % 4}, {"tr", 1}, {"s", Json::array({0})}});
        }
        doc["all_stock"] = stocks;
        // The document is dumped to JSON and gzip-compressed, the form that archiveStockFile and
        // parseSymbleList receive.
        return gzip(QByteArray::fromStdString(doc.dump()));
    }();
    return bytes;
}

void waitForPinyin()
{
    QDeadlineTimer deadline(60000);
    // Pumps events every 20 ms until m_vtPinYin is empty or 60 s pass, so the search benchmarks
    // start only after that vector drains.
    while (!StockData::GetInstance().m_vtPinYin.empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void BM_DecodeOnly(benchmark::State &state)
{
    const QByteArray &bytes = symbolList();
    for (auto _ : state) {
        auto doc = StockData::archiveStockFile(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetItemsProcessed(state.iterations() * kInstruments);
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

void BM_ParseCatalogue(benchmark::State &state)
{
    const QByteArray &bytes = symbolList();
    for (auto _ : state) {
        // Resetting the singleton and draining the events it leaves is untimed, so each iteration
        // times one parse into an empty catalogue.
        state.PauseTiming();
        StockData::resetForTest();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // A false return marks the run as an error instead of reporting a time.
        if (!StockData::GetInstance().parseSymbleList(bytes, false))
            state.SkipWithError("parse failed");
    }
    state.SetItemsProcessed(state.iterations() * kInstruments);
}
BENCHMARK(BM_ParseCatalogue)->Unit(benchmark::kMillisecond);

const QString kKeystrokes[] = {QStringLiteral("A"), QStringLiteral("AU"), QStringLiteral("AU1"),
                               QStringLiteral("HJ"), QStringLiteral("HUANGJIN"),
                               QStringLiteral("黄金")};

void loadedCatalogue()
{
    StockData &data = StockData::GetInstance();
    // Reparses only when the catalogue is not loaded or holds fewer than 10,000 stocks (half of
    // 20,000), so the keystroke runs share one parse.
    if (!data.isLoaded() || data.m_mapStock.size() < kInstruments / 2) {
        StockData::resetForTest();
        StockData::GetInstance().parseSymbleList(symbolList(), false);
    }
    waitForPinyin();
}

void BM_SearchKeystroke(benchmark::State &state)
{
    loadedCatalogue();
    // range(0), from DenseRange(0, 5), picks one of the six keystrokes.
    const QString &text = kKeystrokes[state.range(0)];
    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<StockInfoPtr> result;
        StockData::GetInstance().sortList(result, text);
        found = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_SearchKeystroke)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// The same matching with an upper-cased copy of every name and code per keystroke.
void BM_SearchUpperCopyBaseline(benchmark::State &state)
{
    loadedCatalogue();
    const QString &text = kKeystrokes[state.range(0)];
    for (auto _ : state) {
        std::vector<StockInfoPtr> result;
        for (const auto &s : StockData::GetInstance().m_vtFirstStock) {
            // Entries with iMarketIndex -1 are skipped. The others match when the keystroke
            // appears in the upper-cased name or code, or as it is in either pinyin field.
            if (s->iMarketIndex == -1)
                continue;
            if (s->strCNName.toUpper().contains(text) || s->strCode.toUpper().contains(text)
                || s->strPinYin.contains(text) || s->strJianPin.contains(text))
                result.push_back(s);
        }
        // stable_sort orders by calOption from high to low and keeps scan order among equal
        // scores.
        std::stable_sort(result.begin(), result.end(), [&text](const auto &a, const auto &b) {
            return StockData::calOption(*a, text) > StockData::calOption(*b, text);
        });
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SearchUpperCopyBaseline)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("TESSALY_HOME", home.path().toUtf8());
    // Init runs against a fresh temporary TESSALY_HOME; if it fails, nothing is measured and the
    // exit code is 1.
    if (!Global::Init(QStringLiteral("main")))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The singleton is reset while the application and temporary home still exist.
    StockData::resetForTest();
    return 0;
}
