// The "language" setting drives the texts: changing it makes its locale current and then posts
// "setLanguage", so screens rebuild with texts that are already the new ones.
#include "setting_fixture.h"

#include "app/l10n/language_setting.h"
#include "app/l10n/s.h"

namespace {

class LanguageSettingTest : public SettingTest
{
protected:
    void SetUp() override
    {
        SettingTest::SetUp();
        l10n::connectLanguageSetting();
    }
    void TearDown() override
    {
        SettingData::setHooks({});
        S::load(QStringLiteral("zh_CN"));
        SettingTest::TearDown();
    }
};

TEST_F(LanguageSettingTest, ChangingTheSettingLoadsItsTextsBeforeScreensRebuild)
{
    struct Case
    {
        int index;
        QString ok;
    };
    // 0 English, 1 simplified and 2 traditional Chinese; an index no list has keeps the default.
    const Case cases[] = {{0, "OK"}, {2, "確定"}, {1, "确定"}, {0, "OK"}, {7, "确定"}};
    for (const Case &c : cases) {
        QString seenAtRebuild;
        const auto id = NotifyCenter::GetInstance().addObserver(
            QStringLiteral("setLanguage"), [&](const QVariant &) { seenAtRebuild = S::of().ok(); });
        SettingItem::getSettingItemByKey(QStringLiteral("language"))->setValue(c.index, true);
        settleEvents();
        NotifyCenter::GetInstance().removeCallback(id);
        EXPECT_EQ(seenAtRebuild, c.ok) << "language " << c.index;
        EXPECT_EQ(S::of().ok(), c.ok) << "language " << c.index;
    }
}

} // namespace
