#pragma once
// The current skin of the window and every named colour: the per-skin set that setSkinIndex
// replaces, the fixed colours, the K-line palette and the rise/fall colours that follow the
// setting inverColor. Static members only; screens read them when they build or paint.

#include <QtGui/QColor>
#include <QtCore/QList>

#include <functional>

enum class SkinType : int; // event_dispatch.h

class SkinMgr
{
public:
    // 0 gives the Day set, any other index the Dark set (and is stored as 1). Then the blur
    // radii, setInverseKLineColor and Font::setSkin, in that order.
    static void setSkinIndex(int index);
    static SkinType getSkinType();
    // Recomputes KLineRed/KLineGreen and their custom forms from the settings KLineRed,
    // KLineGreen and inverColor, then recolours the instruments.
    static void setInverseKLineColor();
    // The instrument catalogue registers how it recolours its instruments after a change of
    // the rise and fall colours.
    static void setInstrumentRecolour(std::function<void()> recolour);

    static int s_iSkinIndex;

    // Per-skin colours.
    static QColor Font, LightFont, TipFont, DisableFont, MinorFont, Bg, Line, Panel, OrangeBg,
        PrimaryBg, MinorBg, BarsColor, BlackColor1, BlackColor2, OrderPointColor,
        OrderPointSelColor, OrderPointFColor, OrderPointFSelColor, OutLine, InputBg,
        iconDefault, iconHover, btnColor, tipsBgColor, BtnBg, highlight, textFieldBg, shadowB,
        shadowS;
    static double shadowBBlurRadius;
    static double shadowSBlurRadius;

    // Fixed colours.
    static const QColor Red, Green, Orange, Golden, Blue, LinkFont, ToolTipBg, ToolTipFont;
    static const QList<QColor> overlayColor;

    // K-line palette.
    static const QColor KLineLightGreen, KLineLimeGreen, KLineBrown, KLineYellow, KLineOrange,
        KLineFuchsia, KLineViolet, KLineMediumOrchid, KLineDeepSkyBlue, KLineBlue;
    static QColor KLineForecast;
    static QColor KLineRedCustom;
    static QColor KLineGreenCustom;
    // Rise and fall, whatever their hue.
    static QColor KLineRed;
    static QColor KLineGreen;
};
