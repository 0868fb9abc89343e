// The road of a quote end to end, the test process acting as the main window against the dev
// server: HTTP login, native socket, key, gateway login, symbol list, the unions sent after
// the login, short quotes reaching a "shortQuote" observer with their display texts and bars
// reaching a chart; a malformed record skipped while the next quote is applied; and after a
// dropped connection the native reconnect, the new gateway login and the unions sent again.
#include "terminal_session.h"

#include "app/chart/chart_manager.h"
#include "app/data/stock_data.h"
#include "app/data/stock_info.h"
#include "app/net/quote_subscribe.h"

#include <gtest/gtest.h>

namespace quote_e2e {
namespace {

const QString kGold = QStringLiteral("au888.SHF");

struct QuoteRow : BaseShortSubscribe
{
    QuoteRow() { constract(); }
    void getShortQuote(OrderedTextSet &set) override { set.insert(kGold); }
};

// A one-minute chart of the instrument, subscribed and receiving.
struct Chart : BaseKlineSubscribe, ChartReceiver
{
    Chart()
    {
        constractKlineSubscribe();
        ChartManager::GetInstance().registerChart(this);
    }
    ~Chart() override { ChartManager::GetInstance().unregisterChart(this); }
    void getKlineQuote(OrderedTextSet &set) override { set.insert(klineKey(kGold, 1)); }
    Role chartRole() const override { return Role::Pool; }
    int chartId() const override { return 7; }
    QString chartCodeMarket() const override { return kGold; }
    int requestPeriod() const override { return 1; }
    void onFirstKLine(const FirstKLine &bars) override
    {
        ++firstBars;
        lastFirstCount = int(bars.vtKLine.size());
    }
    void onUpdateKline(const KLine &) override { ++liveBars; }
    void reRequest() override { ++reRequests; }
    int firstBars = 0, lastFirstCount = 0, liveBars = 0, reRequests = 0;
};

class QuoteRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (DevServerProcess::program().isEmpty())
            GTEST_SKIP() << "the dev server is not built";
        session = std::make_unique<TerminalSession>();
        ASSERT_TRUE(session->start({})) << session->error.toStdString();
    }
    void TearDown() override { session.reset(); }

    // Posts of "shortQuote", with the keys they carried and the texts of the last one.
    struct Quotes
    {
        Quotes()
            : post(QStringLiteral("shortQuote"), [this](const QVariant &v) {
                  const auto stock = v.value<StockInfoPtr>();
                  keys << (stock ? stock->strCodeMarket : QString());
                  if (stock) {
                      price = stock->strPrice;
                      expected = QString::number(stock->pShortQuote.fCurPrice, 'f', stock->iDecimal);
                  }
              })
        {
        }
        PostCount post;
        QStringList keys;
        QString price, expected;
    };

    std::unique_ptr<TerminalSession> session;
};

TEST_F(QuoteRoad, LoginSubscribesAndQuotesAndBarsArrivePastAMalformedRecord)
{
    QuoteRow row;
    Chart chart;
    Quotes quotes;
    PostCount connected(QStringLiteral("netConnectSuccess"));
    session->login();
    ASSERT_TRUE(waitFor([&] { return connected.count == 1; })) << "gateway login";
    ASSERT_TRUE(waitFor([&] { return quotes.keys.size() >= 3; })) << "short quotes";
    EXPECT_EQ(quotes.keys.count(kGold), quotes.keys.size()) << "only what the union asked for";
    EXPECT_FALSE(quotes.price.isEmpty());
    EXPECT_EQ(quotes.price, quotes.expected);
    EXPECT_EQ(StockData::GetInstance().getStock(kGold)->strPrice, quotes.price);
    ASSERT_TRUE(waitFor([&] { return chart.firstBars >= 1 && chart.liveBars >= 1; })) << "bars";
    EXPECT_GT(chart.lastFirstCount, 0);

    ASSERT_EQ(session->server.control(QStringLiteral("fault"), R"({"kind":"malformedRecord"})"), 200);
    const auto before = quotes.keys.size();
    const int liveBefore = chart.liveBars;
    ASSERT_TRUE(waitFor([&] { return quotes.keys.size() >= before + 3 && chart.liveBars > liveBefore; }))
        << "quotes and bars go on after the malformed records";
    EXPECT_EQ(quotes.keys.count(kGold), quotes.keys.size());
    EXPECT_EQ(chart.firstBars, 1) << "the first-bars record with a runaway count was dropped";
}

TEST_F(QuoteRoad, ADroppedConnectionLogsInAgainAndSendsTheUnionsAgain)
{
    QuoteRow row;
    Chart chart;
    Quotes quotes;
    PostCount connected(QStringLiteral("netConnectSuccess"));
    session->login();
    ASSERT_TRUE(waitFor([&] { return connected.count == 1 && quotes.keys.size() >= 2 && chart.firstBars == 1; }));

    ASSERT_EQ(session->server.control(QStringLiteral("fault"), R"({"kind":"drop"})"), 200);
    ASSERT_TRUE(waitFor([&] { return connected.count == 2; }, 60000)) << "reconnect and gateway login";
    // The new connection has no subscriptions of its own: whatever arrives now was asked for again.
    const auto before = quotes.keys.size();
    ASSERT_TRUE(waitFor([&] { return quotes.keys.size() >= before + 2 && chart.firstBars == 2; }));
    EXPECT_EQ(chart.reRequests, 2) << "the charts were told after each gateway login";
}

} // namespace
} // namespace quote_e2e
