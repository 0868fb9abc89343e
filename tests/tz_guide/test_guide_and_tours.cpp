// The first-run guide's steps and where their pictures go, and the feature tours' completion
// kept across starts in the preferences.
#include "core/core_home.h"

#include "app/core/notify_center.h"
#include "app/core/setting_data.h"
#include "app/core/user_default.h"
#include "app/data/guide_data.h"
#include "app/data/show_case_data.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

TEST(GuideData, SixStepsWithTheirOwnKeysButTheLastSharesStepThree)
{
    GuideData::Init();
    ASSERT_EQ(GuideData::vtShowcase.size(), 6u);
    QSet<QString> keys;
    for (int i = 0; i < 5; ++i)
        keys.insert(GuideData::getKeyByIndex(i));
    EXPECT_EQ(keys.size(), 5);
    EXPECT_EQ(GuideData::getKeyByIndex(5), GuideData::getKeyByIndex(3));
    EXPECT_EQ(GuideData::vtShowcase[4].size, QSizeF(402, 554));
    EXPECT_EQ(GuideData::vtShowcase[5].strImage, QStringLiteral("img/showcase/showcase6.png"));
    EXPECT_TRUE(GuideData::getKeyByIndex(6).isEmpty());
    EXPECT_TRUE(GuideData::getKeyByIndex(-1).isEmpty());

    // Init replaces the keys, so the key from the first Init must no longer match step 0.
    const QString before = GuideData::getKeyByIndex(0);
    GuideData::Init();
    EXPECT_NE(GuideData::getKeyByIndex(0), before);
}

TEST(GuideData, PicturePositionFollowsTheAnchorAndTheStepsAlignment)
{
    GuideData::Init();
    QWidget window;
    window.setGeometry(40, 30, 900, 700);
    auto *anchor = new QWidget(&window);
    anchor->setGeometry(100, 50, 200, 80);
    window.show();
    // Expected positions are measured from the anchor's global top-left corner, so the cases do
    // not depend on where the window lands.
    const QPointF corner = anchor->mapToGlobal(QPointF(0, 0));

    struct Case
    {
        int step;
        QPointF offset;
    };
    // For step 1, half the 200-wide anchor is 100 and half the 287-wide picture is 143.5, so x
    // shifts by -43.5. For step 4, the offset is half of the 200 by 80 anchor, which is (100, 40).
    const Case cases[] = {
        {0, {0, 0}},                 // top-left keeps the corner
        {1, {100 - 143.5, 0}},       // top-centre: half the anchor less half of 287
        {4, {100, 40}},              // centre: half the anchor's size
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        // Each step's key is given to the single anchor as its object name, which ties that step
        // to this widget for each case.
        anchor->setObjectName(GuideData::getKeyByIndex(c.step));
        const auto at = GuideData::getPositionByIndex(c.step);
        ASSERT_TRUE(at);
        EXPECT_EQ(*at, corner + c.offset);
    }
    // An anchor that is not on screen, and a step that does not exist, have no position.
    anchor->hide();
    EXPECT_FALSE(GuideData::getPositionByIndex(4));
    EXPECT_FALSE(GuideData::getPositionByIndex(6));
}

TEST(GuideData, UpdateShowcasePostsAfterTheEventOnlyWhileTheSettingIsOn)
{
    int posts = 0;
    // Counts onUpdateShowcase posts; the observer is removed at the end so later tests do not see
    // it.
    const auto id = NotifyCenter::GetInstance().addObserver(QStringLiteral("onUpdateShowcase"),
                                                            [&](const QVariant &) { ++posts; });
    SettingItem *showcase = SettingData::GetInstance().item(QStringLiteral("showcase"));
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        posts = 0;
        // The showcase setting is driven through its default value, and defaultSetting at the end
        // restores the defaults for the next test.
        showcase->setDefault(on);
        GuideData::updateShowcase();
        EXPECT_EQ(posts, 0); // not before the current event is done
        // A single pass of the event loop is enough for the deferred post to arrive.
        QCoreApplication::processEvents();
        EXPECT_EQ(posts, on ? 1 : 0);
    }
    SettingData::GetInstance().defaultSetting();
    NotifyCenter::GetInstance().removeCallback(id);
}

class ShowCaseTest : public CoreHomeTest
{
protected:
    void SetUp() override
    {
        CoreHomeTest::SetUp();
        startMainWindow();
    }
    // The preferences entry showCase2 holds the tours' completion as a JSON object keyed by tour
    // index.
    static QString stored() { return UserDefault::GetStringForKey(QStringLiteral("showCase2")); }
};

TEST_F(ShowCaseTest, CompletedTourIsStoredAndNotShownAtTheNextStart)
{
    ShowCaseData::Init();
    const QList<ShowCaseType> option{ShowCaseType::FutuOption};
    // Without a key (the control not built yet) there is nothing to show.
    EXPECT_TRUE(ShowCaseData::getUncompleteKeyByType(option).isEmpty());
    ShowCaseData::getKeyByType();
    const QString key = ShowCaseData::getKeyByType(); // each build replaces the key
    // The list holds only the latest key, so the key from the first build no longer counts.
    EXPECT_EQ(ShowCaseData::getUncompleteKeyByType(option), QStringList{key});

    // An unknown key writes nothing to the preferences.
    ShowCaseData::complete(QStringLiteral("not a tour's key"));
    EXPECT_TRUE(stored().isEmpty());
    ShowCaseData::complete(key);
    // The stored object lists both tours, and only the completed one is true.
    EXPECT_EQ(stored(), QStringLiteral(R"({"0":true,"1":false})"));

    ShowCaseData::Init(); // the next start
    ShowCaseData::getKeyByType();
    // After the simulated restart, the stored completion means the freshly built key is not
    // offered.
    EXPECT_TRUE(ShowCaseData::getUncompleteKeyByType(option).isEmpty());
}

TEST_F(ShowCaseTest, DamagedStoredStateLeavesToursNotCompleted)
{
    // Each text is damaged in a different way: empty, not JSON, an array instead of an object, and
    // an object whose value is not a boolean plus keys that name no tour.
    for (const char *text : {"", "not json", "[true]", R"({"0":"yes","7":true,"x":true})"}) {
        SCOPED_TRACE(text);
        UserDefault::SetStringForKey(QStringLiteral("showCase2"), QString::fromLatin1(text));
        ShowCaseData::Init();
        EXPECT_FALSE(ShowCaseData::mapStep.value(ShowCaseType::FutuOption));
        EXPECT_FALSE(ShowCaseData::mapStep.value(ShowCaseType::Unknow));
        // Keys such as "7" and "x" add no entries, so the map keeps exactly its two tours.
        EXPECT_EQ(ShowCaseData::mapStep.size(), 2);
    }
}

} // namespace
