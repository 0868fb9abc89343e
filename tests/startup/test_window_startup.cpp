// This test plays the main window with the real host parts and starts real Tessaly processes as
// secondary windows, which report through the test probe what their start-up loaded and every
// time-zone change they apply.
#include "host/host_fixture.h"

#include "app/core/setting_data.h"
#include "app/data/favorites_data.h"
#include "app/data/stock_data.h"
#include "app/data/time_zone_data.h"
#include "app/shell/multi_window.h"
#include "app/shell/multi_window_manager.h"
#include "host/host_app.h"
#include "support/gzip.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using tessaly::host::HostApp;
using tessaly::test::binDir;
using tessaly::test::waitUntil;

namespace {

// Text that is not a JSON object gives an empty object, whose "op" never matches a wait.
QJsonObject jsonOf(const DataEvent& e)
{
    return QJsonDocument::fromJson(e.data.toString().toUtf8()).object();
}

// The user messages of one window, kept as they arrive.
struct Inbox {
    // A null stream leaves the inbox empty, so a later wait ends without a match. Connecting
    // through context ties the lambda, which captures this, to the inbox's lifetime, because Qt
    // drops a connection when its context object is destroyed.
    explicit Inbox(DataEventStream* stream)
    {
        if (stream)
            QObject::connect(stream, &DataEventStream::event, &context, [this](const DataEvent& e) {
                // System events are ignored; user messages are kept in arrival order.
                if (e.type == DataEventType::user)
                    messages << jsonOf(e);
            });
    }
    // Each poll rescans every message kept so far, so a message that arrived before wait was
    // called still counts. An empty match accepts any message with the op. found stays empty if
    // nothing matched before waitUntil gave up.
    std::optional<QJsonObject> wait(const QString& op, const std::function<bool(const QJsonObject&)>& match = {})
    {
        std::optional<QJsonObject> found;
        waitUntil([&] {
            for (const QJsonObject& m : messages)
                if (m.value(QStringLiteral("op")).toString() == op && (!match || match(m)))
                    return bool(found = m);
            return false;
        });
        return found;
    }
    std::optional<QJsonObject> waitTimeZone(int zone)
    {
        return wait(QStringLiteral("probeTimeZone"),
                    [zone](const QJsonObject& m) { return m.value(QStringLiteral("tZone")).toInt() == zone; });
    }
    QObject context;
    QList<QJsonObject> messages;
};

class WindowStartup : public tessaly::test::HostHome {
protected:
    void SetUp() override
    {
        HostHome::SetUp();
        // Child processes take the environment when they start, so the switch must be set here,
        // before startMain or create launches any.
        qputenv("TESSALY_TEST_PROBE", "1");
    }
    // The settings the main window stored in an earlier run.
    void storeSettings(const QJsonObject& settings)
    {
        // The settings object is stored as compact JSON text under one key of the preferences
        // JSON; storedSettings undoes both layers.
        const QJsonObject preferences{
            {QStringLiteral("vellum.setting"),
             QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact))}};
        QFile file(home() + QStringLiteral("/preferences.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(preferences).toJson());
    }
    QJsonObject storedSettings() const
    {
        QFile file(home() + QStringLiteral("/preferences.json"));
        // A missing file reads as an empty object, so the polling wait at the end of the settings
        // test simply keeps going.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString text = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("vellum.setting")).toString();
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }
    void startMain()
    {
        host = std::make_unique<HostApp>(binDir() + QStringLiteral("/Tessaly"));
        // Only the program path is passed, so the host runs in Main mode, as the argument table
        // expects.
        ASSERT_EQ(host->start({QStringLiteral("Tessaly")}), HostApp::kContinue);
        ASSERT_TRUE(MultiWindow::IsMainWindow());
    }
    std::shared_ptr<MultiWindow> create(const QString& key, int index)
    {
        std::shared_ptr<MultiWindow> made;
        // The sentinel separates a callback that never came from one that reported success with an
        // empty error.
        QString error = QStringLiteral("no answer");
        const QString data = QStringLiteral(R"({"key":"%1","index":%2})").arg(key).arg(index);
        MultiWindow::create(key, index, data, QSizeF(640, 420), key, [&](std::shared_ptr<MultiWindow> w, const QString& e) {
            made = std::move(w);
            error = e;
        });
        waitUntil([&] { return made || error != QLatin1String("no answer"); });
        // EXPECT, not ASSERT, because this helper returns a value; a failed create returns null,
        // which each caller asserts on.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return made;
    }
    std::unique_ptr<HostApp> host;
};

TEST_F(WindowStartup, SecondaryWindowLoadsStoredSettingsAndItsTextsBeforeSetLanguage)
{
    storeSettings({{QStringLiteral("tZone"), 1}, {QStringLiteral("language"), 0}});
    startMain();
    // The main window has read the stored tZone of 1 at its own start, before any chart process
    // exists.
    EXPECT_EQ(SettingData::GetInstance().intValue(QStringLiteral("tZone")), 1);

    auto chart = create(QStringLiteral("chart2"), 2);
    ASSERT_TRUE(chart);
    Inbox inbox(chart->events());
    const auto probe = inbox.wait(QStringLiteral("probe"));
    ASSERT_TRUE(probe);
    // English was loaded by the time "setLanguage" was posted, once.
    EXPECT_EQ(probe->value(QStringLiteral("languageTexts")).toArray(), QJsonArray{QStringLiteral("New York")});
    const QJsonObject settings = probe->value(QStringLiteral("settings")).toObject();
    EXPECT_EQ(settings.value(QStringLiteral("tZone")).toInt(), 1);
    EXPECT_EQ(settings.value(QStringLiteral("language")).toInt(), 0);
    // New York's offset of today, summer time or not, already at start.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The probe reports seconds, so the expected value is New York's hours from Beijing at this
    // moment times 3600.
    EXPECT_EQ(settings.value(QStringLiteral("iTimeDiffSecond")).toInteger(),
              qint64(TimeZoneData::hoursFromBeijing(TimeZoneData::NewYork, now)) * 3600);
}

TEST_F(WindowStartup, SettingsChangesTravelThroughTheMainWindowToEverySecondaryWindow)
{
    startMain();
    auto chart = create(QStringLiteral("chart2"), 2);
    auto trade = create(QStringLiteral("trade"), 10005);
    ASSERT_TRUE(chart && trade);
    Inbox chartInbox(chart->events());
    Inbox tradeInbox(trade->events());
    ASSERT_TRUE(chartInbox.wait(QStringLiteral("probe")));
    ASSERT_TRUE(tradeInbox.wait(QStringLiteral("probe")));

    // Made in the main window: applied with its change action in both windows.
    SettingData::GetInstance().item(QStringLiteral("tZone"))->setValue(QVariant::fromValue<qlonglong>(2));
    // Each process reports an applied zone through its own probeTimeZone message, so both inboxes
    // are waited on separately.
    EXPECT_TRUE(chartInbox.waitTimeZone(2));
    EXPECT_TRUE(tradeInbox.waitTimeZone(2));

    // Made in the chart window: stored by the main window and broadcast back to both.
    chart->emit_(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("op"), QStringLiteral("probeSetSetting")},
                                                             {QStringLiteral("key"), QStringLiteral("tZone")},
                                                             {QStringLiteral("data"), 4}})
                                       .toJson(QJsonDocument::Compact)));
    // The chart's own change comes back to it only through the main window's broadcast, so this
    // waits on that round trip.
    const auto applied = chartInbox.waitTimeZone(4);
    ASSERT_TRUE(applied);
    // Zone 4 is expected to apply Sydney's offset, again as hours times 3600.
    EXPECT_EQ(applied->value(QStringLiteral("iTimeDiffSecond")).toInteger(),
              qint64(TimeZoneData::hoursFromBeijing(TimeZoneData::Sydney, QDateTime::currentSecsSinceEpoch())) * 3600);
    EXPECT_TRUE(tradeInbox.waitTimeZone(4));
    // The main window keeps the value the chart sent.
    EXPECT_EQ(SettingData::GetInstance().intValue(QStringLiteral("tZone")), 4);
    // The main window writes the preferences file after it has stored the value, so the file is
    // polled rather than read once.
    EXPECT_TRUE(waitUntil([&] { return storedSettings().value(QStringLiteral("tZone")).toInt() == 4; }));
}

} // namespace

TEST_F(WindowStartup, AFavouriteAddedInTheMainWindowReachesAChartWindowProcess)
{
    startMain();
    // An unset TESSALY_SOURCE_DIR leaves a path under the filesystem root, and the open fails.
    QFile fixture(qEnvironmentVariable("TESSALY_SOURCE_DIR") + QStringLiteral("/tests/data/fixtures/symbol_list.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QString error;
    // Parsed here and saved as the cache the chart window reads at its start.
    ASSERT_TRUE(StockData::GetInstance().parseSymbleList(support::gzip(fixture.readAll()), true, &error))
        << error.toStdString();
    // The favourite added below is this stock info, so the code must be in the parsed list.
    const StockInfoPtr gold = StockData::GetInstance().getStock(QStringLiteral("au2412.SHF"));
    ASSERT_TRUE(gold);

    auto chart = create(QStringLiteral("chart2"), 2);
    ASSERT_TRUE(chart);
    // The window is registered with the manager before the favourite is added, so the manager
    // already knows it when the change happens.
    ASSERT_TRUE(MultiWindowManager::GetInstance().addChartWindow(chart));
    Inbox inbox(chart->events());
    ASSERT_TRUE(inbox.wait(QStringLiteral("probe")));

    ASSERT_TRUE(FavoritesData::GetInstance().addFavorites(gold, false));
    // The match skips earlier probeFavorites reports that lack the code, so only a report taken
    // after the add passes.
    const auto reported = inbox.wait(QStringLiteral("probeFavorites"), [](const QJsonObject& m) {
        return m.value(QStringLiteral("codes")).toArray().contains(QStringLiteral("au2412.SHF"));
    });
    ASSERT_TRUE(reported) << "the chart window re-read the copy the main window wrote";
}
