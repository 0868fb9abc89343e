// The window's start-up state also fills the stores that the first screens read: the time-zone
// table, the feature tours from the preferences opened before it, and the guide steps.
#include "core_home.h"

#include "app/data/guide_data.h"
#include "app/data/show_case_data.h"
#include "app/data/time_zone_data.h"

TEST_F(CoreHomeTest, InitFillsTimeZonesToursAndGuide)
{
    UserDefault::setSecretStore(makeUnavailableSecretStore());
    ASSERT_TRUE(UserDefault::Init());
    UserDefault::SetStringForKey(QStringLiteral("showCase2"), QStringLiteral(R"({"0":true})"));
    TimeZoneData::vtTimeDiff.clear();
    GuideData::vtShowcase.clear();
    ShowCaseData::mapStep.clear();

    QString error;
    ASSERT_TRUE(Global::Init(QStringLiteral("main"), &error)) << error.toStdString();
    EXPECT_EQ(TimeZoneData::vtTimeDiff, (std::vector<int>{0, -13, -8, 1, 3, 0, 0}));
    EXPECT_TRUE(ShowCaseData::mapStep.value(ShowCaseType::FutuOption));
    EXPECT_FALSE(ShowCaseData::mapStep.value(ShowCaseType::Unknow));
    EXPECT_EQ(GuideData::vtShowcase.size(), 6u);
}
