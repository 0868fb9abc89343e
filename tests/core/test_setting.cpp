// User settings: defaults and stored order, the round trip through the real preferences file,
// change actions, the path of a change between windows, layouts per window and saving.
#include "setting_fixture.h"
#include "core_helpers.h"

#include "app/core/skin_mgr.h"
#include "app/core/user_default.h"

#include <nlohmann/json.hpp>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTimer>

namespace {

using ordered_json = nlohmann::ordered_json;

// Parses the JSON text the store keeps under "setting"; ordered_json keeps the text's key order,
// so tests can check positions.
ordered_json storedObject()
{
    return ordered_json::parse(UserDefault::GetStringForKey(QStringLiteral("setting")).toStdString());
}

TEST_F(SettingTest, DefaultsAreStoredInTableOrder)
{
    startMainWindow();
    // saveToLocal writes every setting, defaults included, so the stored object covers the whole
    // table.
    SettingData::GetInstance().saveToLocal();
    const ordered_json doc = storedObject();
    ASSERT_EQ(doc.size(), 56u);
    std::vector<std::string> keys;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        keys.push_back(it.key());
    // Keys appear in table order, and positions 0, 6, 37 and 54 pin that order down.
    EXPECT_EQ(keys[0], "tZone");
    EXPECT_EQ(keys[6], "skin");
    EXPECT_EQ(keys[37], "layoutType");
    EXPECT_EQ(keys[54], "indicatorToAll");
    EXPECT_EQ(keys[55], "layoutType3") << "the fourth chart window's layout comes after the others";

    EXPECT_EQ(doc["skin"], 1);
    EXPECT_EQ(doc["language"], 1);
    EXPECT_EQ(doc["layoutType2"], 8);
    // Colours are stored as whole numbers above the signed 32-bit range, hence the long literals.
    EXPECT_EQ(doc["KLineRed"], 4292430936LL);
    EXPECT_EQ(doc["KLineGreen"], 4278757004LL);
    EXPECT_EQ(doc["KLineForecast"], 2573624934LL);
    EXPECT_EQ(doc["calenderTypeABList"], "[1]");
    EXPECT_EQ(doc["calenderFilterState"], "全部");
    EXPECT_TRUE(doc["showCross"].is_boolean());
    // The encoded text writes fontSize as a real even when it is whole.
    EXPECT_NE(SettingData::GetInstance().encodeSetting().indexOf(QStringLiteral("\"fontSize\":16.0")), -1);
}

TEST_F(SettingTest, ValuesSurviveTheStoreFile)
{
    startMainWindow();
    SettingData &s = SettingData::GetInstance();
    item("skin")->setValue(0);
    item("warnMusicPath")->setValue(QStringLiteral("/home/u/提示.mp3"));
    item("fontSize")->setValue(18.5);
    item("KLineForecast")->setValue(qlonglong(0xFF112233));
    s.saveToLocal();
    // The store must have reached its file before the reset below, or the reload would find
    // nothing.
    ASSERT_TRUE(QFile(UserDefault::storeFilePath()).size() > 0);

    // A new start: the store is opened again from its file and the defaults are back.
    UserDefault::resetForTest();
    startMainWindow();
    // Defaults are applied first, so every value checked afterwards can only have come from the
    // file.
    s.defaultSetting();
    s.loadDataFromLocal();
    EXPECT_EQ(s.intValue(QStringLiteral("skin")), 0);
    EXPECT_EQ(s.stringValue(QStringLiteral("warnMusicPath")), QStringLiteral("/home/u/提示.mp3"));
    EXPECT_DOUBLE_EQ(s.doubleValue(QStringLiteral("fontSize")), 18.5);
    EXPECT_EQ(SkinMgr::KLineForecast.rgba(), 0xFF112233u) << "a chosen forecast colour is restored";
}

TEST_F(SettingTest, DecodeKeepsWhatIsMissingMistypedOrUnknown)
{
    SettingData &s = SettingData::GetInstance();
    PostRecorder complete(QStringLiteral("loadDataComplete"));
    // fps starts at 2, so a refused value shows as the 2 being kept.
    item("fps")->setValue(2, true);
    s.decodeSetting(QStringLiteral(R"({"skin":"dark","fps":1.5,"fontSize":17,"showGrid":false,
        "tZone":null,"noSuchSetting":3,"rate":2,"devices":5})"));
    // Refused values leave a setting as it was: skin keeps its default 1, fps its 2, tZone its 0
    // and devices its empty text.
    EXPECT_EQ(s.intValue(QStringLiteral("skin")), 1);
    EXPECT_EQ(s.intValue(QStringLiteral("fps")), 2);
    EXPECT_DOUBLE_EQ(s.doubleValue(QStringLiteral("fontSize")), 17.0);
    EXPECT_FALSE(s.boolValue(QStringLiteral("showGrid")));
    EXPECT_EQ(s.intValue(QStringLiteral("tZone")), 0);
    EXPECT_EQ(s.intValue(QStringLiteral("rate")), 2);
    EXPECT_EQ(s.stringValue(QStringLiteral("devices")), QString());
    // An unknown key creates no item.
    EXPECT_EQ(s.item(QStringLiteral("noSuchSetting")), nullptr);

    // Text that is not JSON, is an array or is cut short changes nothing, so rate keeps the 2 just
    // decoded.
    for (const char *bad : {"not json", "[1,2]", "{\"skin\":"}) {
        s.decodeSetting(QLatin1String(bad));
        EXPECT_EQ(s.intValue(QStringLiteral("rate")), 2) << bad;
    }
    s.decodeSetting(QString());
    // Completion is posted for each decode, refused or not: one good text, three bad ones and the
    // empty text make 5.
    EXPECT_EQ(complete.count(), 5);
}

TEST_F(SettingTest, ActionsRunAfterTheEventAndOnlyWhereTheRowSays)
{
    startMainWindow();
    PostRecorder countdown(QStringLiteral("showCountdown"));
    PostRecorder toAll(QStringLiteral("chartTypeToAll"));
    PostRecorder fold(QStringLiteral("foldFutu"));

    item("ShowCountdown")->setValue(true);
    EXPECT_EQ(countdown.count(), 0) << "queued, not run inside setValue";
    settleEvents();
    EXPECT_EQ(countdown.count(), 1);
    // Clearing these two settings runs neither action, so the countdown count stays 1 and
    // chartTypeToAll stays silent.
    item("ShowCountdown")->setValue(false);
    item("chartToAll")->setValue(false);
    settleEvents();
    EXPECT_EQ(countdown.count(), 1);
    EXPECT_EQ(toAll.count(), 0);

    // Two settings of one event: the first action already sees the second value.
    item("chartToAll")->setValue(true);
    // Both values are set before the events run, so the queued chartToAll action reads
    // tempKlineType as 3.
    item("tempKlineType")->setValue(3);
    settleEvents();
    ASSERT_EQ(toAll.count(), 1);
    EXPECT_EQ(toAll.data[0].toInt(), 3);

    item("foldFutures")->setValue(true);
    settleEvents();
    ASSERT_EQ(fold.count(), 1);
    // foldFutu carries the setting's new value.
    EXPECT_EQ(fold.data[0], QVariant(true));
}

TEST_F(SettingTest, LanguageLoadsItsTextsBeforeAnnouncingThem)
{
    std::vector<int> loaded;
    std::function<void()> pending;
    // The second hook gets the language index and a callback to call once the texts are loaded;
    // keeping the callback lets the test hold the load open.
    SettingData::setHooks({{}, [&](int index, std::function<void()> done) {
                               loaded.push_back(index);
                               pending = std::move(done);
                           }});
    PostRecorder language(QStringLiteral("setLanguage"));
    item("language")->setValue(0);
    settleEvents();
    ASSERT_EQ(loaded, std::vector<int>{0});
    // setLanguage is not posted until the callback runs, so no window hears of the language before
    // its texts exist.
    EXPECT_EQ(language.count(), 0);
    pending();
    EXPECT_EQ(language.count(), 1);
}

TEST_F(SettingTest, ChangeInAChartWindowWaitsForTheBroadcast)
{
    startMainWindow();
    // As chart2, this process is a chart window: it sends its changes to the main window and never
    // stores them.
    useWindow(QStringLiteral("chart2"));
    // From here store writes are counted, for the check at the end.
    countCommits();
    PostRecorder repaint(QStringLiteral("repaintChart"));

    item("showGrid")->setValue(false);
    EXPECT_FALSE(SettingData::GetInstance().boolValue(QStringLiteral("showGrid"))) << "holds at once";
    // A single setSetting message carries the key and the new value to the main window.
    ASSERT_EQ(toMain.size(), 1u);
    EXPECT_EQ(toMain[0].op, QStringLiteral("setSetting"));
    EXPECT_EQ(toMain[0].data.value(QStringLiteral("key")), QStringLiteral("showGrid"));
    EXPECT_EQ(toMain[0].data.value(QStringLiteral("data")), QVariant(false));
    settleEvents();
    // There is no repaint, no save and no broadcast until the main window's echo arrives.
    EXPECT_EQ(repaint.count(), 0);
    EXPECT_FALSE(SettingData::GetInstance().hasPendingSave());
    EXPECT_TRUE(broadcasts.empty());

    // The main window's echo arrives as "onDataChange" with the whole message.
    NotifyCenter::GetInstance().postNotification(QStringLiteral("onDataChange"),
        QVariantMap{{QStringLiteral("op"), QStringLiteral("dataSynchronize")},
                    {QStringLiteral("key"), QStringLiteral("showGrid")}, {QStringLiteral("data"), false}});
    settleEvents();
    EXPECT_EQ(repaint.count(), 1);
    EXPECT_EQ(toMain.size(), 1u) << "applying a broadcast sends nothing back";

    // Messages of unknown keys or of the wrong kind change nothing.
    NotifyCenter::GetInstance().postNotification(QStringLiteral("onDataChange"),
        QVariantMap{{QStringLiteral("key"), QStringLiteral("noSuch")}, {QStringLiteral("data"), 1}});
    // A string where a boolean is held is refused, just like the unknown key before it.
    NotifyCenter::GetInstance().postNotification(QStringLiteral("onDataChange"),
        QVariantMap{{QStringLiteral("key"), QStringLiteral("showGrid")}, {QStringLiteral("data"), QStringLiteral("yes")}});
    settleEvents();
    // showGrid keeps the false applied earlier.
    EXPECT_FALSE(SettingData::GetInstance().boolValue(QStringLiteral("showGrid")));
    EXPECT_EQ(commits, 0) << "a chart window never writes the store";
}

TEST_F(SettingTest, MainWindowStoresAndBroadcastsAChildsChange)
{
    startMainWindow();
    SettingData &s = SettingData::GetInstance();
    PostRecorder repaint(QStringLiteral("repaintChart"));
    // Integers that crossed the window link as reals are taken as integers.
    EXPECT_TRUE(s.setValueForKey(QStringLiteral("fps"), 2.0));
    EXPECT_TRUE(s.setValueForKey(QStringLiteral("showBuySell"), true));
    // 1.5 is not whole, so the integer fps refuses it; a boolean refuses a string even when it
    // reads "true".
    EXPECT_FALSE(s.setValueForKey(QStringLiteral("fps"), 1.5));
    EXPECT_FALSE(s.setValueForKey(QStringLiteral("showBuySell"), QStringLiteral("true")));
    EXPECT_FALSE(s.setValueForKey(QStringLiteral("noSuch"), 1));
    EXPECT_EQ(s.intValue(QStringLiteral("fps")), 2);
    // Only the two accepted changes are broadcast, each as dataSynchronize.
    ASSERT_EQ(broadcasts.size(), 2u);
    EXPECT_EQ(broadcasts[0].op, QStringLiteral("dataSynchronize"));
    EXPECT_EQ(broadcasts[1].data.value(QStringLiteral("key")), QStringLiteral("showBuySell"));
    // The save is deferred and is not written inside setValueForKey.
    EXPECT_TRUE(s.hasPendingSave());
    settleEvents();
    // The two changes made within one event lead to a single repaint.
    EXPECT_EQ(repaint.count(), 1);
    // Waits up to 30 seconds for the deferred save before reading the store.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.hasPendingSave(); }, 30000));
    EXPECT_EQ(storedObject()["fps"], 2);
}

TEST_F(SettingTest, ValueSetterInTheMainWindowIsSavedToo)
{
    startMainWindow();
    SettingData &s = SettingData::GetInstance();
    PostRecorder any(QStringLiteral("repaintChart"));
    // In the main window, setValueProperty takes the same path as setValue: one broadcast and a
    // deferred save.
    item("showCross")->setValueProperty(false);
    ASSERT_EQ(broadcasts.size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.hasPendingSave(); }, 30000));
    EXPECT_EQ(storedObject()["showCross"], false);
}

TEST_F(SettingTest, BurstOfChangesIsOneWrite)
{
    startMainWindow();
    countCommits();
    SettingData &s = SettingData::GetInstance();
    for (int i = 0; i < 1000; ++i)
        item("tempKlineType")->setValue(i % 5);
    // The deferred save absorbs the whole burst: nothing is written during the loop and exactly
    // one write follows it.
    EXPECT_EQ(commits, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.hasPendingSave(); }, 30000));
    EXPECT_EQ(commits, 1);
    // The last value set is 999 % 5 = 4.
    EXPECT_EQ(storedObject()["tempKlineType"], 4);
}

// Runs in a child process: it opens the stores as the main window, leaves a change pending and
// quits the event loop at once, so only the quit path can write that change.
int quitWithPendingChange(const QStringList &)
{
    // The preferences must open even with the secret store unavailable; a failed Init gives exit
    // code 2.
    UserDefault::setSecretStore(makeUnavailableSecretStore());
    if (!UserDefault::Init() || !Global::Init(QStringLiteral("main")))
        return 2;
    SettingData::GetInstance().item(QStringLiteral("rate"))->setValue(2);
    // Queued with zero delay, so quit runs as soon as exec starts its loop.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    return 0;
}
CORE_TEST_HELPER(settings_quit, quitWithPendingChange);

TEST_F(SettingTest, QuittingWritesAPendingSave)
{
    QProcess child;
    // The test binary runs itself with --core-helper, so the helper registered above runs in a
    // fresh process.
    child.start(core_test::selfPath(), {QStringLiteral("--core-helper"), QStringLiteral("settings_quit")});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    // Starting the main window here reopens the store the child wrote.
    startMainWindow();
    EXPECT_EQ(storedObject()["rate"], 2);
}

TEST_F(SettingTest, EachChartWindowHasItsOwnLayout)
{
    struct Case { const char *window; const char *key; bool stores; };
    const Case cases[] = {
        {"main", "layoutType", true},
        {"chart2", "layoutType1", true},
        {"chart3", "layoutType2", true},
        {"chart4", "layoutType3", true},
        {"trade", "layoutType2", false},
    };
    // Each case sets a different layout number, so a value left over from an earlier case would
    // show.
    int layout = 1;
    for (const Case &c : cases) {
        SettingData::GetInstance().defaultSetting();
        useWindow(QLatin1String(c.window));
        SettingData::GetInstance().setLayoutType(layout);
        // The trade window stores nothing: both reads give the default 8 although 5 was set.
        EXPECT_EQ(SettingData::GetInstance().intValue(QLatin1String(c.key)), c.stores ? layout : 8) << c.window;
        EXPECT_EQ(SettingData::GetInstance().getLayoutType(), c.stores ? layout : 8) << c.window;
        ++layout;
    }
}

} // namespace
