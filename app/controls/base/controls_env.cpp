/*
 * Forwards each ControlsEnv call to the core layers. Scale, skin colours and font sizes come from
 * global statics read at call time. Observers and posts go to the NotifyCenter singleton, texts to
 * the message catalog, and settings and configuration values to their stores. The home page is
 * held in a QPointer, so it reads as null once that widget is destroyed.
 */
#include "app/controls/base/controls_env.h"

#include "app/core/config_base.h"
#include "app/core/fonts.h"
#include "app/core/global.h"
#include "app/core/log_utils.h"
#include "app/core/notify_center.h"
#include "app/core/setting_data.h"
#include "app/core/skin_mgr.h"
#include "app/l10n/s.h"

#include <QtWidgets/QWidget>

namespace ControlsEnv {

namespace {
// The guarded pointer turns null when the published page is deleted, so homePage never returns a
// dangling widget.
QPointer<QWidget> g_homePage;
} // namespace

double scale() { return Global::sGlobalScale; }

QColor skin(SkinColor role)
{
    // Colours are read from the skin manager on each call, so a skin switch shows up in the next
    // repaint.
    switch (role) {
    case SkinColor::Font: return SkinMgr::Font;
    case SkinColor::LightFont: return SkinMgr::LightFont;
    case SkinColor::TipFont: return SkinMgr::TipFont;
    case SkinColor::DisableFont: return SkinMgr::DisableFont;
    case SkinColor::LinkFont: return SkinMgr::LinkFont;
    case SkinColor::Line: return SkinMgr::Line;
    case SkinColor::OutLine: return SkinMgr::OutLine;
    case SkinColor::Panel: return SkinMgr::Panel;
    case SkinColor::Bg: return SkinMgr::Bg;
    case SkinColor::PrimaryBg: return SkinMgr::PrimaryBg;
    case SkinColor::MinorBg: return SkinMgr::MinorBg;
    case SkinColor::InputBg: return SkinMgr::InputBg;
    case SkinColor::OrangeBg: return SkinMgr::OrangeBg;
    case SkinColor::BlackColor1: return SkinMgr::BlackColor1;
    case SkinColor::BlackColor2: return SkinMgr::BlackColor2;
    case SkinColor::IconDefault: return SkinMgr::iconDefault;
    case SkinColor::ToolTipBg: return SkinMgr::ToolTipBg;
    case SkinColor::ToolTipFont: return SkinMgr::ToolTipFont;
    case SkinColor::ShadowB: return SkinMgr::shadowB;
    case SkinColor::ShadowS: return SkinMgr::shadowS;
    case SkinColor::Orange: return SkinMgr::Orange;
    case SkinColor::Red: return SkinMgr::Red;
    case SkinColor::Green: return SkinMgr::Green;
    }
    // This is reached only for a value outside the enum.
    return Qt::black;
}

int skinIndex() { return SkinMgr::s_iSkinIndex; }

double fontSize(FontSize which)
{
    switch (which) {
    case FontSize::Default: return Font::DEFAULT_FONT_SIZE;
    case FontSize::Big: return Font::BIG_FONT_SIZE;
    case FontSize::Small: return Font::SMALL_FONT_SIZE;
    case FontSize::Size16: return Font::FONT_SIZE_16;
    }
    return Font::DEFAULT_FONT_SIZE;
}

QString fontFamily() { return Font::DEFAULT_FONT_NAME; }

int addObserver(const QString &name, std::function<void(const QVariant &)> callback)
{
    // The id is narrowed to int; BasePageState keeps it and later hands it back to removeObserver.
    return static_cast<int>(NotifyCenter::GetInstance().addObserver(name, std::move(callback)));
}

void removeObserver(int id) { NotifyCenter::GetInstance().removeCallback(id); }

void post(const QString &name, const QVariant &data)
{
    NotifyCenter::GetInstance().postNotification(name, data);
}

void logE(const QString &line) { LogUtils::e(line); }
void logI(const QString &line) { LogUtils::i(line); }

QString text(const char *key, const char *english)
{
    const QString found = messageByKey(QString::fromLatin1(key));
    // The catalog answers the string "null" for an unknown key, and in that case the English text,
    // read as UTF-8, is used instead.
    return found == QLatin1String("null") ? QString::fromUtf8(english) : found;
}

bool tradeConfirmation()
{
    SettingItem *item = SettingItem::getSettingItemByKey(QStringLiteral("tradeConfirmation"));
    // A missing item or an unset value counts as on, so confirmation is asked unless it has been
    // turned off.
    return !item || !item->value().isValid() || item->value().toBool();
}

void setTradeConfirmation(bool on)
{
    // When the setting item does not exist, the change is dropped.
    if (SettingItem *item = SettingItem::getSettingItemByKey(QStringLiteral("tradeConfirmation")))
        item->setValue(on);
}

// Each call builds a new Config and converts the key to a std::string.
QString config(const QString &key) { return Config().getString(key.toStdString()); }

QWidget *homePage() { return g_homePage.data(); }
void setHomePage(QWidget *page) { g_homePage = page; }

double captionHeight() { return 25 * scale(); }
double leftBarWidth() { return 56 * scale(); }
double bottomBarHeight() { return 28 * scale(); }
bool isMainWindow() { return SettingNotify::isMainWindow(); }

} // namespace ControlsEnv
