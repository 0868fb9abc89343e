/*
 * Holds the platform's font family and bold weight, the thirteen font sizes and the ready-made
 * text styles, all as static data. The sizes start at their base values; updateGlobalScale
 * multiplies each base by Global::sGlobalScale and then calls setSkin, which rebuilds every style
 * from the SkinMgr colours and the current sizes. Each style copies its size and colour by value,
 * so the styles must be rebuilt after any size change. Until setSkin first runs they keep their
 * defaults: size 0 and an invalid colour. GlobalUtils sets the scale, either from the preference
 * or from a given number, and so triggers that rebuild.
 */
#include "app/core/fonts.h"

#include "app/core/global.h"
#include "app/core/skin_mgr.h"
#include "app/core/user_default.h"

#include <QtGui/QFont>

#if defined(Q_OS_WIN)
const QString Font::DEFAULT_FONT_NAME = QStringLiteral("Arial");
const int Font::BOLD = 600;
#elif defined(Q_OS_MACOS)
const QString Font::DEFAULT_FONT_NAME = QStringLiteral("PingFang SC");
const int Font::BOLD = 500;
#else
// Debian's CJK family (fonts-noto-cjk) covers the Chinese texts.
const QString Font::DEFAULT_FONT_NAME = QStringLiteral("Noto Sans CJK SC");
const int Font::BOLD = 500;
#endif

// Base values, the same as a scale of 1.0; updateGlobalScale overwrites them.
double Font::FONT_SIZE_9 = 9, Font::SMALLER_FONT_SIZE = 11, Font::SMALL_FONT_SIZE = 12,
       Font::DEFAULT_FONT_SIZE = 13, Font::FONT_SIZE_14 = 14, Font::BIG_FONT_SIZE = 15,
       Font::FONT_SIZE_16 = 16, Font::MAX_FONT_SIZE = 18, Font::FONT_SIZE_20 = 20,
       Font::FONT_SIZE_24 = 24, Font::FONT_SIZE_30 = 30, Font::FONT_SIZE_36 = 36,
       Font::FONT_SIZE_50 = 50;

SkinTextStyle Font::LightFont_DefaultSize_NormalWeight, Font::LightFont_BigSize_NormalWeight,
    Font::LightFont_SmallSize_NormalWeight, Font::Font_DefaultSize_NormalWeight,
    Font::Font_SmallSize_NormalWeight, Font::Font_SmallerSize_NormalWeight,
    Font::Font_BigSize_NormalWeight, Font::Font_BigSize_BoldWeight,
    Font::Font_MaxSize_NormalWeight, Font::Font_MaxSize_BoldWeight,
    Font::Font_DefaultSize_BoldWeight, Font::Red_DefaultSize_NormalWeight,
    Font::Red_SmallSize_NormalWeight, Font::Green_DefaultSize_NormalWeight,
    Font::Green_SmallSize_NormalWeight, Font::Golden_DefaultSize_BoldWeight,
    Font::TipFont_SmallerSize_NormalWeight, Font::TipFont_SmallSize_NormalWeight,
    Font::TipFont_DefaultSize_NormalWeight, Font::TipFont_BigSize_NormalWeight,
    Font::Orange_DefaultSize_NormalWeight, Font::Orange_DefaultSize_BoldWeight,
    Font::Orange_SmallSize_NormalWeight, Font::White_DefaultSize_NormalWeight;

QFont SkinTextStyle::toFont() const
{
    QFont f(Font::DEFAULT_FONT_NAME);
    // Scaled sizes are fractional, so they are rounded to whole pixels with a floor of 1. For
    // example, 13 × 1.25 = 16.25 gives 16, and a style never built (size 0) gives 1.
    f.setPixelSize(qMax(1, qRound(fontSize)));
    // weight holds the numeric scale that QFont::Weight uses, so 400, 500 and 600 map straight to
    // normal, medium and demibold.
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

namespace {
SkinTextStyle style(const QColor &color, double size, int weight)
{
    SkinTextStyle s;
    s.color = color;
    s.fontSize = size;
    s.weight = weight;
    return s;
}
} // namespace

// Reads the sizes as they are now, so it must run after any change to them. It must also run again
// when the SkinMgr colours change, since each style keeps its own copy of its colour.
void Font::setSkin()
{
    const QColor white = QColor::fromRgba(0xFFFFFFFF);
    LightFont_DefaultSize_NormalWeight = style(SkinMgr::LightFont, DEFAULT_FONT_SIZE, 400);
    LightFont_BigSize_NormalWeight = style(SkinMgr::LightFont, BIG_FONT_SIZE, 400);
    LightFont_SmallSize_NormalWeight = style(SkinMgr::LightFont, SMALL_FONT_SIZE, 400);
    Font_DefaultSize_NormalWeight = style(SkinMgr::Font, DEFAULT_FONT_SIZE, 400);
    Font_SmallSize_NormalWeight = style(SkinMgr::Font, SMALL_FONT_SIZE, 400);
    Font_SmallerSize_NormalWeight = style(SkinMgr::Font, SMALLER_FONT_SIZE, 400);
    Font_BigSize_NormalWeight = style(SkinMgr::Font, BIG_FONT_SIZE, 400);
    Font_BigSize_BoldWeight = style(SkinMgr::Font, BIG_FONT_SIZE, 500);
    Font_MaxSize_NormalWeight = style(SkinMgr::Font, MAX_FONT_SIZE, 400);
    Font_MaxSize_BoldWeight = style(SkinMgr::Font, MAX_FONT_SIZE, BOLD);
    Font_DefaultSize_BoldWeight = style(SkinMgr::Font, DEFAULT_FONT_SIZE, BOLD);
    Red_DefaultSize_NormalWeight = style(SkinMgr::Red, DEFAULT_FONT_SIZE, 400);
    Red_SmallSize_NormalWeight = style(SkinMgr::Red, SMALL_FONT_SIZE, 400);
    Green_DefaultSize_NormalWeight = style(SkinMgr::Green, DEFAULT_FONT_SIZE, 400);
    Green_SmallSize_NormalWeight = style(SkinMgr::Green, SMALL_FONT_SIZE, 400);
    Golden_DefaultSize_BoldWeight = style(SkinMgr::Golden, DEFAULT_FONT_SIZE, 500);
    TipFont_SmallerSize_NormalWeight = style(SkinMgr::TipFont, SMALLER_FONT_SIZE, 400);
    TipFont_SmallSize_NormalWeight = style(SkinMgr::TipFont, SMALL_FONT_SIZE, 400);
    TipFont_DefaultSize_NormalWeight = style(SkinMgr::TipFont, DEFAULT_FONT_SIZE, 400);
    TipFont_BigSize_NormalWeight = style(SkinMgr::TipFont, BIG_FONT_SIZE, 400);
    Orange_DefaultSize_NormalWeight = style(SkinMgr::Orange, DEFAULT_FONT_SIZE, 400);
    Orange_DefaultSize_BoldWeight = style(SkinMgr::Orange, DEFAULT_FONT_SIZE, BOLD);
    Orange_SmallSize_NormalWeight = style(SkinMgr::Orange, SMALL_FONT_SIZE, 400);
    White_DefaultSize_NormalWeight = style(white, DEFAULT_FONT_SIZE, 400);
}

void Font::updateGlobalScale()
{
    // Every size becomes its base times s; with s = 1.5, DEFAULT_FONT_SIZE becomes 19.5 and
    // MAX_FONT_SIZE becomes 27.
    const double s = Global::sGlobalScale;
    FONT_SIZE_9 = 9 * s;
    SMALLER_FONT_SIZE = 11 * s;
    SMALL_FONT_SIZE = 12 * s;
    DEFAULT_FONT_SIZE = 13 * s;
    FONT_SIZE_14 = 14 * s;
    BIG_FONT_SIZE = 15 * s;
    FONT_SIZE_16 = 16 * s;
    MAX_FONT_SIZE = 18 * s;
    FONT_SIZE_20 = 20 * s;
    FONT_SIZE_24 = 24 * s;
    FONT_SIZE_30 = 30 * s;
    FONT_SIZE_36 = 36 * s;
    FONT_SIZE_50 = 50 * s;
    // This comes last so that the styles pick up the new sizes.
    setSkin();
}

namespace GlobalUtils {

void initGlobalScale()
{
    const int choice = UserDefault::GetIntForKey(QStringLiteral("globalScale"));
    // Choice 1 makes DEFAULT_FONT_SIZE 16.25, which toFont draws at 16 pixels; any other choice
    // keeps the scale at 1.0.
    Global::sGlobalScale = choice == 1 ? 1.25 : (choice == 2 ? 1.5 : 1.0);
    Font::updateGlobalScale();
}

void setGlobalScale(double scale)
{
    // Any value is taken as it is. A scale of 0 makes every size 0, which toFont still draws at 1
    // pixel.
    Global::sGlobalScale = scale;
    Font::updateGlobalScale();
}

} // namespace GlobalUtils
