/*
 * Keeps the application's colour palette in static members of SkinMgr. A table pairing each
 * per-skin colour with a Day and a Dark value is applied by applySkinColours, once at static
 * initialisation with the Dark set and again on every setSkinIndex. setSkinIndex then resets the
 * shadow blur radii, recomputes the rise and fall colours from the settings and calls
 * Font::setSkin. Recomputing rise and fall ends with a callback that setInstrumentRecolour
 * registers and a function-local static keeps.
 */
#include "app/core/skin_mgr.h"

#include "app/core/event_dispatch.h"
#include "app/core/fonts.h"
#include "app/core/setting_data.h"

namespace {

// Builds a colour from a packed value with alpha in the top byte, as QColor::fromRgba reads it.
QColor argb(quint32 v)
{
    return QColor::fromRgba(v);
}

struct SkinSet
{
    quint32 day;
    quint32 dark;
};

// Per-skin colours: name, Day, Dark.
struct SkinRow
{
    // Address of the static member that applySkinColours overwrites.
    QColor *target;
    SkinSet value;
};

// Function-local static, so the callback is constructed on first use whatever the static
// initialisation order.
std::function<void()> &instrumentRecolour()
{
    static std::function<void()> f;
    return f;
}

} // namespace

// Starts at 1, the Dark index, matching the Dark colours applied at start-up below.
int SkinMgr::s_iSkinIndex = 1;

// Defined without values and filled by applySkinColours; these definitions must stay above
// s_coloursReady, because objects in one file are initialised in order and that initialiser writes
// into them.
QColor SkinMgr::Font, SkinMgr::LightFont, SkinMgr::TipFont, SkinMgr::DisableFont,
    SkinMgr::MinorFont, SkinMgr::Bg, SkinMgr::Line, SkinMgr::Panel, SkinMgr::OrangeBg,
    SkinMgr::PrimaryBg, SkinMgr::MinorBg, SkinMgr::BarsColor, SkinMgr::BlackColor1,
    SkinMgr::BlackColor2, SkinMgr::OrderPointColor, SkinMgr::OrderPointSelColor,
    SkinMgr::OrderPointFColor, SkinMgr::OrderPointFSelColor, SkinMgr::OutLine, SkinMgr::InputBg,
    SkinMgr::iconDefault, SkinMgr::iconHover, SkinMgr::btnColor, SkinMgr::tipsBgColor,
    SkinMgr::BtnBg, SkinMgr::highlight, SkinMgr::textFieldBg, SkinMgr::shadowB, SkinMgr::shadowS;
double SkinMgr::shadowBBlurRadius = 48.0;
double SkinMgr::shadowSBlurRadius = 16.0;

const QColor SkinMgr::Red = argb(0xFFD94C58);
const QColor SkinMgr::Green = argb(0xFF08A68C);
const QColor SkinMgr::Orange = argb(0xFFFE7241);
const QColor SkinMgr::Golden = argb(0xFFD3A552);
const QColor SkinMgr::Blue = argb(0xFF617AF2);
const QColor SkinMgr::LinkFont = argb(0xFFFE6F40);
const QColor SkinMgr::ToolTipBg = argb(0xFFD7DBE0);
const QColor SkinMgr::ToolTipFont = argb(0xFF1B1D26);
const QList<QColor> SkinMgr::overlayColor = {argb(0x80A761B4), argb(0x80617AF2)};

const QColor SkinMgr::KLineLightGreen = argb(0xFF47C890);
const QColor SkinMgr::KLineLimeGreen = argb(0xFFA3BB47);
const QColor SkinMgr::KLineBrown = argb(0xFFA76438);
const QColor SkinMgr::KLineYellow = argb(0xFFFFD124);
const QColor SkinMgr::KLineOrange = argb(0xFFFFA046);
const QColor SkinMgr::KLineFuchsia = argb(0xFFE73586);
const QColor SkinMgr::KLineViolet = argb(0xFFD773C3);
const QColor SkinMgr::KLineMediumOrchid = argb(0xFF9B7DE1);
const QColor SkinMgr::KLineDeepSkyBlue = argb(0xFF1CBEDC);
const QColor SkinMgr::KLineBlue = argb(0xFF617AF2);
QColor SkinMgr::KLineForecast = argb(0x99666666);
// KLineRedCustom through KLineGreen are overwritten by setInverseKLineColor; these values hold
// only until its first run.
QColor SkinMgr::KLineRedCustom = argb(0xFFD94C58);
QColor SkinMgr::KLineGreenCustom = argb(0xFF08A68C);
QColor SkinMgr::KLineRed = argb(0xFFD94C58);
QColor SkinMgr::KLineGreen = argb(0xFF08A68C);

namespace {

// Writes every per-skin colour from one table, Day when day is true and Dark otherwise; a colour
// left out of the table would keep its old value across skin changes.
void applySkinColours(bool day)
{
    const SkinRow rows[] = {
        {&SkinMgr::Font, {0xFF1B1D26, 0xFFD9D9D9}},
        {&SkinMgr::LightFont, {0xFF6C7180, 0xFF9599A6}},
        {&SkinMgr::TipFont, {0xFFA1A4B3, 0xFF6C7180}},
        {&SkinMgr::DisableFont, {0xFFCECFD9, 0xFF474B59}},
        {&SkinMgr::MinorFont, {0xFFC3C6CD, 0xFF3C4555}},
        {&SkinMgr::Bg, {0xFFF1F3F6, 0xFF000000}},
        {&SkinMgr::Line, {0x0F000000, 0x0FFFFFFF}},
        {&SkinMgr::Panel, {0xFFFFFFFF, 0xFF19212E}},
        {&SkinMgr::OrangeBg, {0xFFFEF1E8, 0xFF4B382F}},
        {&SkinMgr::PrimaryBg, {0xFFF2F4F7, 0xFF232D3D}},
        {&SkinMgr::MinorBg, {0xFFE4E7ED, 0xFF2F3A4D}},
        {&SkinMgr::BarsColor, {0xFFF5F6F9, 0xFF232933}},
        {&SkinMgr::BlackColor1, {0xFFC3C6CD, 0xFF7A7E86}},
        {&SkinMgr::BlackColor2, {0xFFF5F6F9, 0xFF232933}},
        {&SkinMgr::OrderPointColor, {0xFF7A7E86, 0xFF7A7E86}},
        {&SkinMgr::OrderPointSelColor, {0xFF2B3039, 0xFFA2A8B3}},
        {&SkinMgr::OrderPointFColor, {0xFFA2A8B3, 0xFF7A7E86}},
        {&SkinMgr::OrderPointFSelColor, {0xFF7A7E86, 0xFFA2A8B3}},
        {&SkinMgr::OutLine, {0xFFBFC1C8, 0xFF374357}},
        {&SkinMgr::InputBg, {0x80E4E7ED, 0x40000000}},
        {&SkinMgr::iconDefault, {0xFF83889A, 0xFF83889A}},
        {&SkinMgr::iconHover, {0xFF83889A, 0xFF9297AA}},
        {&SkinMgr::btnColor, {0xFFE1E4DD, 0xFF374460}},
        {&SkinMgr::tipsBgColor, {0xB2000000, 0xCC000000}},
        {&SkinMgr::BtnBg, {0xFFF5F6F9, 0xFF232933}},
        {&SkinMgr::highlight, {0xFFEBEEF1, 0xFF27334C}},
        {&SkinMgr::textFieldBg, {0x80E4E7ED, 0xFF121822}},
        {&SkinMgr::shadowB, {0x29000000, 0xCC000000}},
        {&SkinMgr::shadowS, {0x29000000, 0xCC000000}},
    };
    for (const SkinRow &row : rows)
        *row.target = argb(day ? row.value.day : row.value.dark);
}

// Screens that paint before their window's first setSkinIndex see the Dark set, the skin
// setting's default.
[[maybe_unused]] const bool s_coloursReady = (applySkinColours(false), true);

} // namespace

void SkinMgr::setSkinIndex(int index)
{
    // Only two skins exist; storing any other value would make getSkinType read past them.
    s_iSkinIndex = index == 0 ? 0 : 1;
    applySkinColours(s_iSkinIndex == 0);
    // The blur radii go back to their defaults on every skin change, replacing any value set in
    // between.
    shadowBBlurRadius = 48.0;
    shadowSBlurRadius = 16.0;
    setInverseKLineColor();
    ::Font::setSkin();
}

SkinType SkinMgr::getSkinType()
{
    return s_iSkinIndex == 0 ? SkinType::Day : SkinType::Dark;
}

void SkinMgr::setInverseKLineColor()
{
    SettingData &settings = SettingData::GetInstance();
    // The settings hold colours as ints, which are cast back to packed ARGB values.
    const QColor up = argb(static_cast<quint32>(settings.intValue("KLineRed")));
    const QColor down = argb(static_cast<quint32>(settings.intValue("KLineGreen")));
    // Without inverColor the custom pair follows the settings as stored and rise and fall use the
    // fixed Red and Green; with it both pairs swap, so rise is drawn in Green and fall in Red.
    if (!settings.boolValue("inverColor")) {
        KLineRedCustom = up;
        KLineGreenCustom = down;
        KLineRed = Red;
        KLineGreen = Green;
    } else {
        KLineRedCustom = down;
        KLineGreenCustom = up;
        KLineRed = Green;
        KLineGreen = Red;
    }
    // The callback is optional; until one is registered, only the colour members change.
    if (instrumentRecolour())
        instrumentRecolour()();
}

void SkinMgr::setInstrumentRecolour(std::function<void()> recolour)
{
    instrumentRecolour() = std::move(recolour);
}
