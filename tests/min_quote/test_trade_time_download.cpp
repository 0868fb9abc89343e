// The trading-time download: files fetched, saved and loaded into the native calendar (checked
// with isTradeTime inside and outside a session), a second download replacing the first, bodies
// cut short refused with the earlier file and tables kept, and the loads of other windows.
#include "min_quote_support.h"
#include "net/http_peer.h"
#include "support/dev_server_process.h"

#include "app/core/config_base.h"
#include "app/core/global.h"
#include "app/data/trade_time_download.h"
#include "app/net/socket_helper.h"
#include "app/shell/data_event.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTimeZone>

#include <nlohmann/json.hpp>

namespace {

using namespace min_quote_test;
using net_test::HttpPeer;

// Instants of the UTC+8 clock.
std::int64_t at(int y, int m, int d, int h, int min)
{
    // Reads the wall-clock time at a fixed +8 h offset. For example, at(2025, 3, 12, 10, 0) is
    // 02:00 UTC that day.
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(8 * 3600)).toSecsSinceEpoch();
}

// 2025-03-12 is a Wednesday. The holiday below falls on the next day, a Thursday.
const std::int64_t kWednesday = at(2025, 3, 12, 10, 0);
// 2025-03-16 is a Sunday, so a weekday-only session is closed then.
const std::int64_t kSunday = at(2025, 3, 16, 10, 0);

// One holiday entry: market AAA is closed on 20250313, as the check for X.AAA on 2025-03-13 shows.
const QByteArray kHoliday = "[Holiday]\ncount=1\ntyps1=AAA\ndays1=20250313\n";

class TradeTimeDownload : public WindowHomeTest
{
protected:
    // Serves tradetime.csv from the answer and status the test sets.
    HttpPeer csv;
    HttpPeer holiday;
    // Counts calls of the loaded callback across every round of a test.
    int loads = 0;

    // Starts as the main window, not minQuote. Both download addresses point at the local peers,
    // and the holiday peer starts with a valid body.
    void SetUp() override
    {
        startAs(QStringLiteral("main"), 0);
        Config().set("TradeTimeConfig", (csv.base() + QStringLiteral("/tradetime.csv")).toStdString());
        Config().set("HolidayConfig", (holiday.base() + QStringLiteral("/holiday.conf")).toStdString());
        holiday.answer = kHoliday;
    }
    // Restores the built-in addresses before the base TearDown resets Global.
    void TearDown() override
    {
        for (const auto &c : {"TradeTimeConfig", "HolidayConfig"})
            Config().set(c, ConfigBase::builtIn(c));
        WindowHomeTest::TearDown();
    }
    // One download round of a downloader; true once both answers have been handled.
    bool downloadWith(TradeTime &downloader)
    {
        // Counts answers, successful or not, so a round ends when both files have been handled.
        // For example, going from 2 to 4 ends the second round.
        const int seen = downloader.answerCount();
        downloader.setLoadedCallback([this] { ++loads; });
        downloader.download();
        return waitFor([&] { return downloader.answerCount() == seen + 2; });
    }
    QByteArray saved(const char *name) const
    {
        QFile f(pathOf(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(TradeTimeDownload, DevServerFilesAnswerInsideAndOutsideASession)
{
    if (DevServerProcess::program().isEmpty())
        GTEST_SKIP() << "the dev server is not built";
    DevServerProcess server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    QByteArray document;
    ASSERT_EQ(fetch(server.configUrl(), &document), 200);
    ASSERT_TRUE(Config().mergeDocument(document));
    TradeTime downloader;
    // Set before download so the load that follows both saves is counted.
    downloader.setLoadedCallback([this] { ++loads; });
    downloader.download();
    ASSERT_TRUE(waitFor([&] { return loads == 1; }));
    EXPECT_TRUE(downloader.bTradeTimeSaved && downloader.bHolidaySaved);
    // The dev market's stock market trades all day on weekdays; its holiday list holds 2024-01-01.
    EXPECT_TRUE(SocketHelper::isTradeTime(QStringLiteral("600519.SH"), kWednesday));
    EXPECT_FALSE(SocketHelper::isTradeTime(QStringLiteral("600519.SH"), kSunday));
    // 2024-01-01 is in the dev holiday list, while 2024-01-03 is an ordinary weekday.
    EXPECT_FALSE(SocketHelper::isTradeTime(QStringLiteral("600519.SH"), at(2024, 1, 1, 10, 0)));
    EXPECT_TRUE(SocketHelper::isTradeTime(QStringLiteral("600519.SH"), at(2024, 1, 3, 10, 0)));
}

TEST_F(TradeTimeDownload, SecondDownloadReplacesTheFirstAndCutBodiesAreRefused)
{
    TradeTime downloader;
    csv.answer = "code,market,time,type\nX,AAA,09:00-15:00,1\n";
    ASSERT_TRUE(downloadWith(downloader));
    ASSERT_EQ(loads, 1) << "one load after both files";
    EXPECT_TRUE(SocketHelper::isTradeTime(QStringLiteral("X.AAA"), kWednesday));
    // A weekday that is closed only because of the holiday file.
    EXPECT_FALSE(SocketHelper::isTradeTime(QStringLiteral("X.AAA"), at(2025, 3, 13, 10, 0))) << "holiday";

    csv.answer = "code,market,time,type\r\nY,BBB,09:00-15:00,1\r\n";
    ASSERT_TRUE(downloadWith(downloader));
    // The first round loads once, after both files are saved. The second saves both files and
    // loads after each save, which makes 1 + 2 = 3.
    EXPECT_EQ(loads, 3) << "later rounds load after each save";
    EXPECT_FALSE(SocketHelper::isTradeTime(QStringLiteral("X.AAA"), kWednesday)) << "replaced";
    EXPECT_TRUE(SocketHelper::isTradeTime(QStringLiteral("Y.BBB"), kWednesday));
    const QByteArray good = saved("tradetime.csv");

    // The cut bodies are: empty, cut inside a time range, a trailing comma with no type, and a row
    // missing its type column. Each must leave the saved file and the loaded table as they were.
    const char *cutCsv[] = {
        "",
        "code,market,time,type\nY,BBB,09:00-15:00,1\nZ,CCC,09:00-1",
        "code,market,time,type\nY,BBB,09:00-15:00,1\nZ,CCC,09:00-15:00,",
        "code,market,time,type\nY,BBB,09:00-15:00,1\nZ,CCC,09:00-15:00",
    };
    for (const char *body : cutCsv) {
        csv.answer = body;
        // The holiday answer fails too, so no save happens in the round and loads must stay at 3.
        holiday.status = 404;
        ASSERT_TRUE(downloadWith(downloader));
        EXPECT_EQ(saved("tradetime.csv"), good) << body;
        EXPECT_TRUE(SocketHelper::isTradeTime(QStringLiteral("Y.BBB"), kWednesday)) << body;
    }
    EXPECT_EQ(loads, 3);

    // The cut holiday bodies are: empty, count=2 with the second entry missing its days, and a day
    // list cut inside a date. The saved file must stay kHoliday.
    const char *cutHoliday[] = {"", "[Holiday]\ncount=2\ntyps1=AAA\ndays1=20250313\ntyps2=BBB\n",
                                "[Holiday]\ncount=1\ntyps1=AAA\ndays1=20250313,202503"};
    csv.status = 404;
    holiday.status = 200;
    for (const char *body : cutHoliday) {
        holiday.answer = body;
        ASSERT_TRUE(downloadWith(downloader));
        EXPECT_EQ(saved("holiday.conf"), kHoliday) << body;
    }
    EXPECT_EQ(loads, 3);
}

TEST_F(TradeTimeDownload, NothingLoadsUntilBothFilesAreSaved)
{
    TradeTime downloader;
    // Only the holiday file is saved. A load needs both, so none happens.
    csv.status = 404;
    ASSERT_TRUE(downloadWith(downloader));
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(downloader.bHolidaySaved);
    EXPECT_FALSE(downloader.bTradeTimeSaved);
    EXPECT_EQ(saved("holiday.conf"), kHoliday);
}

TEST_F(TradeTimeDownload, OtherWindowsLoadTheSavedFiles)
{
    // Becomes chart window 2 in a fresh home, where neither file exists yet.
    startAs(QStringLiteral("chart2"), 2);
    EXPECT_FALSE(TradeTime::loadSavedFiles()) << "nothing saved yet";
    // 00:00-24:00 covers the whole day, so W.DDD trades on the Wednesday once loaded.
    ASSERT_TRUE(Global::SaveToFile("code,market,time,type\nW,DDD,00:00-24:00,1\n", QStringLiteral("tradetime.csv")));
    ASSERT_TRUE(Global::SaveToFile(kHoliday, QStringLiteral("holiday.conf")));
    EXPECT_TRUE(TradeTime::loadSavedFiles());
    EXPECT_TRUE(SocketHelper::isTradeTime(QStringLiteral("W.DDD"), kWednesday));

    // A load announcement needs type user, sender main and op tradeTimeLoaded. Each variant below
    // changes one of these and is refused.
    DataEvent loaded;
    loaded.type = DataEventType::user;
    loaded.from = QStringLiteral("main");
    loaded.data = QStringLiteral(R"({"op":"tradeTimeLoaded"})");
    EXPECT_TRUE(TradeTime::isLoadedMessage(loaded));
    DataEvent other = loaded;
    other.from = QStringLiteral("chart3");
    EXPECT_FALSE(TradeTime::isLoadedMessage(other)) << "only the main window announces loads";
    other = loaded;
    other.data = QStringLiteral(R"({"op":"setDefault"})");
    EXPECT_FALSE(TradeTime::isLoadedMessage(other));
}

} // namespace
