#pragma once
// The few services of the core, texts and shell layers that the common controls read: the
// global scale, skin colours and font sizes, the notification bus, logging, localized texts and
// the home page that hosts window-wide notices. Controls reach them only through this header,
// so a control's header never pulls in the core's.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>

#include <functional>

class QWidget;

namespace ControlsEnv {

// Global::sGlobalScale as it is right now.
double scale();
// v times the global scale.
inline double s(double v) { return v * scale(); }

enum class SkinColor {
    Font, LightFont, TipFont, DisableFont, LinkFont, Line, OutLine, Panel, Bg, PrimaryBg,
    MinorBg, InputBg, OrangeBg, BlackColor1, BlackColor2, IconDefault, ToolTipBg, ToolTipFont,
    ShadowB, ShadowS, Orange, Red, Green
};
QColor skin(SkinColor role);
int skinIndex();

enum class FontSize { Default, Big, Small, Size16 };
// Already multiplied by the global scale.
double fontSize(FontSize which);
QString fontFamily();

int addObserver(const QString &name, std::function<void(const QVariant &)> callback);
void removeObserver(int id);
void post(const QString &name, const QVariant &data = {});

void logE(const QString &line);
void logI(const QString &line);

// The localized text of a message key; english is the fallback while no catalog has it.
QString text(const char *key, const char *english);

// The setting "tradeConfirmation" (default true) and its change through the settings store.
bool tradeConfirmation();
void setTradeConfirmation(bool on);

// A value of the configuration table, empty when absent.
QString config(const QString &key);

// The shell's published root page (the home page or a secondary window's float panel):
// window-wide toasts, the dialog queue and the order confirmation show over it, and show
// nothing while it is absent.
QWidget *homePage();
void setHomePage(QWidget *page);

// Caption bar height (25 x scale), left tool bar width (56 x scale), status bar height
// (28 x scale) and whether this process is the main window.
double captionHeight();
double leftBarWidth();
double bottomBarHeight();
bool isMainWindow();

} // namespace ControlsEnv
