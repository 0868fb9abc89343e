// The zone offsets come from the tz database at the server's time, across the summer-time
// switches of New York, London and Sydney, and the chosen offset follows them.
#include "core/core_home.h"

#include "app/core/notify_center.h"
#include "app/core/setting_data.h"
#include "app/data/stock_data.h"
#include "app/data/time_zone_data.h"
#include "app/data/user_data.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

namespace {

std::int64_t utc(const char *iso)
{
    QDateTime t = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    t.setTimeZone(QTimeZone::utc());
    return t.toSecsSinceEpoch();
}

class TimeZoneTest : public CoreHomeTest
{
protected:
    void SetUp() override
    {
        CoreHomeTest::SetUp();
        startMainWindow();
        SettingData::setHooks({});
        SettingData::GetInstance().defaultSetting();
        TimeZoneData::Init();
        TimeZoneData::setDailyRefresh({});
        UserData::GetInstance().clear();
        changes = NotifyCenter::GetInstance().addObserver(QStringLiteral("changeTimeZone"),
                                                          [this](const QVariant &) { ++posted; });
    }
    void TearDown() override
    {
        NotifyCenter::GetInstance().removeCallback(changes);
        SettingData::setHooks({});
        SettingData::GetInstance().saveToLocal();
        UserData::GetInstance().clear();
        CoreHomeTest::TearDown();
    }
    // A stored settings object, as a window loads it at start.
    static void loadSettings(const char *json)
    {
        SettingData::GetInstance().decodeSetting(QString::fromLatin1(json));
    }
    int posted = 0;
    std::int64_t changes = 0;
};

TEST_F(TimeZoneTest, BuiltInTableUntilTheRulesAreApplied)
{
    EXPECT_EQ(TimeZoneData::vtTimeDiff, (std::vector<int>{0, -13, -8, 1, 3, 0, 0}));
}

// Applied in this order, forwards across each switch and then back in time (a corrected server
// clock), so that stale rules would show.
TEST_F(TimeZoneTest, OffsetsFollowEachSummerTimeSwitch)
{
    struct Case
    {
        const char *at;
        int newYork, london, sydney;
    };
    const Case cases[] = {
        {"2025-02-14T04:00:00", -13, -8, 3}, // Sydney in the season that began in October
        {"2025-03-09T06:59:59", -13, -8, 3},
        {"2025-03-09T07:00:00", -12, -8, 3}, // New York 02:00 EST
        {"2025-03-30T00:59:59", -12, -8, 3},
        {"2025-03-30T01:00:00", -12, -7, 3}, // London 01:00 GMT
        {"2025-04-05T15:59:59", -12, -7, 3},
        {"2025-04-05T16:00:00", -12, -7, 2}, // Sydney 03:00 AEDT
        {"2025-07-15T04:00:00", -12, -7, 2},
        {"2025-10-04T15:59:59", -12, -7, 2},
        {"2025-10-04T16:00:00", -12, -7, 3}, // Sydney 02:00 AEST
        {"2025-10-26T00:59:59", -12, -7, 3},
        {"2025-10-26T01:00:00", -12, -8, 3}, // London 02:00 BST
        {"2025-11-02T05:59:59", -12, -8, 3},
        {"2025-11-02T06:00:00", -13, -8, 3}, // New York 02:00 EDT
        {"2025-12-15T04:00:00", -13, -8, 3},
        {"2026-07-15T04:00:00", -12, -7, 2}, // the next year
        {"2025-07-15T04:00:00", -12, -7, 2}, // and back
        {"2025-02-14T04:00:00", -13, -8, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        TimeZoneData::applyAt(utc(c.at));
        const auto &diff = TimeZoneData::vtTimeDiff;
        EXPECT_EQ(diff[TimeZoneData::NewYork], c.newYork);
        EXPECT_EQ(diff[TimeZoneData::London], c.london);
        EXPECT_EQ(diff[TimeZoneData::Sydney], c.sydney);
        EXPECT_EQ(diff[TimeZoneData::Beijing], 0);
        EXPECT_EQ(diff[TimeZoneData::Tokyo], 1);
        EXPECT_EQ(diff[TimeZoneData::Singapore], 0);
        EXPECT_EQ(diff[TimeZoneData::HongKong], 0);
    }
}

TEST_F(TimeZoneTest, ChosenOffsetIsRefreshedWhenItsZoneSwitches)
{
    loadSettings(R"({"tZone":1})");
    UserData::GetInstance().iServerTime = utc("2025-03-09T06:59:58");
    TimeZoneData::UpdateTimeZone();
    EXPECT_EQ(TimeZoneData::iTimeDiffSecond, -13 * 3600);

    TimeZoneData::UpdateTimeDiffHour();
    EXPECT_EQ(posted, 0);
    const int builds = TimeZoneData::rulesBuildCount();

    UserData::GetInstance().iServerTime = utc("2025-03-09T07:00:01");
    TimeZoneData::UpdateTimeDiffHour();
    EXPECT_EQ(TimeZoneData::iTimeDiffSecond, -12 * 3600);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(TimeZoneData::rulesBuildCount(), builds + 1);

    // Ticks inside the same season keep the rules and post nothing.
    UserData::GetInstance().iServerTime = utc("2025-03-20T00:00:00");
    TimeZoneData::UpdateTimeDiffHour();
    EXPECT_EQ(TimeZoneData::rulesBuildCount(), builds + 1);
    EXPECT_EQ(posted, 1);

    // A switch of another zone changes its entry but not the chosen offset.
    UserData::GetInstance().iServerTime = utc("2025-03-30T01:00:01");
    TimeZoneData::UpdateTimeDiffHour();
    EXPECT_EQ(TimeZoneData::vtTimeDiff[TimeZoneData::London], -7);
    EXPECT_EQ(TimeZoneData::iTimeDiffSecond, -12 * 3600);
    EXPECT_EQ(posted, 1);
}

TEST_F(TimeZoneTest, SettingsDecodedBeforeTheFirstTickUseTheRealRules)
{
    SettingData::setTimeZoneHook([] { TimeZoneData::UpdateTimeZone(); });
    UserData::GetInstance().iServerTime = utc("2025-07-15T04:00:00");
    loadSettings(R"({"tZone":2})");
    EXPECT_EQ(TimeZoneData::iTimeDiffSecond, -7 * 3600); // London summer time, not the built-in -8

    // An index no zone has, from an old or damaged file, shows Beijing time.
    loadSettings(R"({"tZone":9})");
    EXPECT_EQ(TimeZoneData::iTimeDiffSecond, 0);
}

TEST_F(TimeZoneTest, DailyRefreshRunsOnceItsTimeHasPassed)
{
    int refreshes = 0;
    TimeZoneData::setDailyRefresh([&] { ++refreshes; });
    UserData::GetInstance().iServerTime = utc("2025-07-15T04:00:00");
    StockData::GetInstance().m_iNextUpdateTime = utc("2025-07-15T05:00:00");
    TimeZoneData::UpdateTimeDiffHour();
    EXPECT_EQ(refreshes, 0);
    UserData::GetInstance().iServerTime = utc("2025-07-15T05:00:01");
    TimeZoneData::UpdateTimeDiffHour();
    EXPECT_EQ(refreshes, 1);
    StockData::GetInstance().m_iNextUpdateTime = 0;
}

} // namespace
