#pragma once
// The font family, the bold weight, the thirteen named sizes (base size times the global
// scale) and the twenty-four ready-made text styles of the window. Static members only;
// setSkin rebuilds the styles from the current colours and sizes.

#include <QtCore/QString>
#include <QtGui/QColor>

class QFont;

// One ready-made text style: colour, size, weight; line height is 1.1 times the size and the
// family comes from the surrounding style.
struct SkinTextStyle
{
    QColor color;
    double fontSize = 0;
    int weight = 400;
    double height = 1.1;
    // A font of the default family with this size (in pixels) and weight.
    QFont toFont() const;
};

class Font
{
public:
    static const QString DEFAULT_FONT_NAME;
    static const int BOLD;

    static double FONT_SIZE_9, SMALLER_FONT_SIZE, SMALL_FONT_SIZE, DEFAULT_FONT_SIZE,
        FONT_SIZE_14, BIG_FONT_SIZE, FONT_SIZE_16, MAX_FONT_SIZE, FONT_SIZE_20, FONT_SIZE_24,
        FONT_SIZE_30, FONT_SIZE_36, FONT_SIZE_50;

    static SkinTextStyle LightFont_DefaultSize_NormalWeight, LightFont_BigSize_NormalWeight,
        LightFont_SmallSize_NormalWeight, Font_DefaultSize_NormalWeight,
        Font_SmallSize_NormalWeight, Font_SmallerSize_NormalWeight, Font_BigSize_NormalWeight,
        Font_BigSize_BoldWeight, Font_MaxSize_NormalWeight, Font_MaxSize_BoldWeight,
        Font_DefaultSize_BoldWeight, Red_DefaultSize_NormalWeight, Red_SmallSize_NormalWeight,
        Green_DefaultSize_NormalWeight, Green_SmallSize_NormalWeight,
        Golden_DefaultSize_BoldWeight, TipFont_SmallerSize_NormalWeight,
        TipFont_SmallSize_NormalWeight, TipFont_DefaultSize_NormalWeight,
        TipFont_BigSize_NormalWeight, Orange_DefaultSize_NormalWeight,
        Orange_DefaultSize_BoldWeight, Orange_SmallSize_NormalWeight,
        White_DefaultSize_NormalWeight;

    static void setSkin();
    // Recomputes the thirteen sizes from Global::sGlobalScale, then setSkin.
    static void updateGlobalScale();
};

namespace GlobalUtils {
// Preference "globalScale": 1 gives 1.25, 2 gives 1.5, anything else 1.0; then the sizes.
void initGlobalScale();
// Sets the scale without writing the preference; then the sizes.
void setGlobalScale(double scale);
} // namespace GlobalUtils
