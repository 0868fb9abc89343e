// Skins, rise and fall colours, the global scale and the text styles.
#include "setting_fixture.h"

#include "app/core/event_dispatch.h"
#include "app/core/fonts.h"
#include "app/core/skin_mgr.h"
#include "app/core/user_default.h"

#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>

namespace {

// Fixture that puts the global scale back to 1.0 after each test, since the scale and the font
// sizes built from it are shared by all tests.
class SkinTest : public SettingTest
{
protected:
    void TearDown() override
    {
        GlobalUtils::setGlobalScale(1.0);
        SettingTest::TearDown();
    }
};

TEST_F(SkinTest, IndexZeroIsDayAndEveryOtherIndexDark)
{
    // Each case gives an index, the skin type it must produce and three colours as rgba values.
    struct Case { int index; SkinType type; quint32 font, bg, tips; };
    const Case cases[] = {
        {0, SkinType::Day, 0xFF1B1D26, 0xFFF1F3F6, 0xB2000000},
        {1, SkinType::Dark, 0xFFD9D9D9, 0xFF000000, 0xCC000000},
        {7, SkinType::Dark, 0xFFD9D9D9, 0xFF000000, 0xCC000000},
        {-1, SkinType::Dark, 0xFFD9D9D9, 0xFF000000, 0xCC000000},
    };
    for (const Case &c : cases) {
        SkinMgr::setSkinIndex(c.index);
        EXPECT_EQ(SkinMgr::getSkinType(), c.type) << c.index;
        // Any index is folded into 0 or 1: 0 stays day, and everything else, -1 and 7 included,
        // becomes dark.
        EXPECT_TRUE(SkinMgr::s_iSkinIndex == 0 || SkinMgr::s_iSkinIndex == 1) << c.index;
        EXPECT_EQ(SkinMgr::Font.rgba(), c.font) << c.index;
        EXPECT_EQ(SkinMgr::Bg.rgba(), c.bg) << c.index;
        EXPECT_EQ(SkinMgr::tipsBgColor.rgba(), c.tips) << c.index;
        EXPECT_EQ(Font::Font_DefaultSize_NormalWeight.color, SkinMgr::Font) << "styles follow the skin";
        // The shadow radii are the same in both skins.
        EXPECT_DOUBLE_EQ(SkinMgr::shadowBBlurRadius, 48.0);
        EXPECT_DOUBLE_EQ(SkinMgr::shadowSBlurRadius, 16.0);
    }
}

TEST_F(SkinTest, InverseColourSwapsRiseAndFall)
{
    SettingData &s = SettingData::GetInstance();
    SkinMgr::setSkinIndex(1);
    s.item(QStringLiteral("inverColor"))->setValue(true, true);
    // Inversion is switched on first, then setInverseKLineColor applies it.
    SkinMgr::setInverseKLineColor();
    EXPECT_EQ(SkinMgr::KLineRed.rgba(), 0xFF08A68Cu);
    EXPECT_EQ(SkinMgr::KLineGreen.rgba(), 0xFFD94C58u);
    // Inversion swaps the custom colours as well as the plain ones.
    EXPECT_EQ(SkinMgr::KLineRedCustom.rgba(), 0xFF08A68Cu);
    EXPECT_EQ(SkinMgr::KLineGreenCustom.rgba(), 0xFFD94C58u);
    EXPECT_EQ(Font::Red_DefaultSize_NormalWeight.color.rgba(), 0xFFD94C58u) << "fixed styles do not follow";

    s.item(QStringLiteral("inverColor"))->setValue(false, true);
    // A custom rise colour is set while inversion is off.
    s.item(QStringLiteral("KLineRed"))->setValue(qlonglong(0xFF0000FF), true);
    int recoloured = 0;
    SkinMgr::setInstrumentRecolour([&] { ++recoloured; });
    SkinMgr::setSkinIndex(1); // every call refreshes the rise and fall colours
    SkinMgr::setInstrumentRecolour({});
    // The recolour callback runs once per refresh; it is cleared right after, so later tests never
    // call into this one.
    EXPECT_EQ(recoloured, 1);
    EXPECT_EQ(SkinMgr::KLineRed.rgba(), 0xFFD94C58u);
    // With inversion off, the plain colours go back to their defaults.
    EXPECT_EQ(SkinMgr::KLineGreen.rgba(), 0xFF08A68Cu);
    // KLineRedCustom takes the KLineRed setting.
    EXPECT_EQ(SkinMgr::KLineRedCustom.rgba(), 0xFF0000FFu);
}

TEST_F(SkinTest, SkinSettingAppliesAndAnnouncesTheTheme)
{
    startMainWindow();
    std::optional<int> theme;
    auto sub = EventDispatch::GetInstance().getStream<EventCode::changeTheme>().listen(
        [&](const std::optional<int> &v) { theme = v; });
    PostRecorder mode(QStringLiteral("themeModeNotifi"));
    item("skin")->setValue(0);
    // Both the notification and the stream event arrive later, so the test waits up to 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mode.count() == 1 && theme.has_value(); }, 30000));
    EXPECT_EQ(SkinMgr::getSkinType(), SkinType::Day);
    EXPECT_EQ(theme, 0);
}

TEST_F(SkinTest, GlobalScaleFromThePreference)
{
    startMainWindow();
    struct Case { int choice; bool present; double scale; };
    // Choices 1 and 2 give 1.25 and 1.5, while 0, 3 and no stored value give 1.0; the first case
    // runs before anything is written.
    const Case cases[] = {{0, false, 1.0}, {0, true, 1.0}, {1, true, 1.25}, {2, true, 1.5}, {3, true, 1.0}};
    for (const Case &c : cases) {
        if (c.present)
            UserDefault::SetIntForKey(QStringLiteral("globalScale"), c.choice);
        GlobalUtils::initGlobalScale();
        EXPECT_DOUBLE_EQ(Global::sGlobalScale, c.scale) << c.choice;
        // Sizes are the base size times the scale, for example 13 × 1.25 = 16.25.
        EXPECT_DOUBLE_EQ(Font::DEFAULT_FONT_SIZE, 13 * c.scale) << c.choice;
        EXPECT_DOUBLE_EQ(Font::FONT_SIZE_50, 50 * c.scale) << c.choice;
        EXPECT_DOUBLE_EQ(Font::Font_DefaultSize_NormalWeight.fontSize, 13 * c.scale) << "styles rebuilt";
    }
    GlobalUtils::setGlobalScale(2.0);
    // 22 at scale 2.0 means a base size of 11.
    EXPECT_DOUBLE_EQ(Font::SMALLER_FONT_SIZE, 22.0);
    // The stored choice is still 3, the last one written by the loop.
    EXPECT_EQ(UserDefault::GetIntForKey(QStringLiteral("globalScale")), 3) << "setGlobalScale writes nothing";
}

TEST_F(SkinTest, WeightsAndFamily)
{
    SkinMgr::setSkinIndex(1);
    EXPECT_EQ(Font::BOLD, 500);
    EXPECT_EQ(Font::Font_MaxSize_BoldWeight.weight, Font::BOLD);
    EXPECT_EQ(Font::Font_BigSize_BoldWeight.weight, 500);
    EXPECT_EQ(Font::Golden_DefaultSize_BoldWeight.weight, 500);
    EXPECT_EQ(Font::Font_DefaultSize_NormalWeight.weight, 400);
    EXPECT_DOUBLE_EQ(Font::White_DefaultSize_NormalWeight.height, 1.1);
    EXPECT_EQ(Font::DEFAULT_FONT_NAME, QStringLiteral("Noto Sans CJK SC"));
    // The family is checked only where the font is installed, because otherwise the system puts
    // another font in its place.
    if (QFontDatabase::families().contains(Font::DEFAULT_FONT_NAME)) {
        const QFontInfo info(Font::Font_DefaultSize_NormalWeight.toFont());
        EXPECT_EQ(info.family(), Font::DEFAULT_FONT_NAME);
    }
}

} // namespace
