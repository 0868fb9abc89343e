#pragma once
// The common look: the window theme for a skin, the tooltip look, the framed panel background
// (PanelFrame, made by BaseControl::singleBg) and the empty-list placeholder. ShadowHost is the
// base of the floating layers that have room to paint their panels' shadows.

#include <QtCore/QMarginsF>
#include <QtGui/QColor>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QApplication;

// A panel background: fill, 1-pixel border in MinorBg, corner radius, and the shadow that its
// floating host paints around it.
class PanelFrame : public QWidget
{
    Q_OBJECT
public:
    explicit PanelFrame(QWidget *parent = nullptr);
    QColor fill = Qt::white;
    QColor border = Qt::transparent;
    double radius = 4;
    QColor shadowColor = Qt::transparent;
    double shadowBlur = 0;

protected:
    void paintEvent(QPaintEvent *) override;
};

// Paints the shadows of the PanelFrames among its children and grandchildren, behind them.
class ShadowHost : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override;
};

// The page of a popup route: the content with room around it for its shadow. A tap in that
// margin counts as a tap on the barrier beside the popup.
class PopupPage : public ShadowHost
{
    Q_OBJECT
public:
    using ShadowHost::ShadowHost;
    QWidget *content = nullptr;
    std::function<void()> onOutsideTap;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    bool m_pressedOutside = false;
};

struct SingleBgArgs {
    bool bShowTitleLine = true;
    std::optional<QColor> color;
    double fRadius = 4;
    std::optional<double> height;
    bool isBigShadow = true;
    QString title;
    QMarginsF titlePadding = QMarginsF(20, 12, 20, 12);
    QWidget *titleWidget = nullptr;
    std::optional<double> width;
};

struct ThemeData {
    bool dark = false;
    QPalette palette;
    QString styleSheet;
    QColor cursor;
    QColor selection;
};

class BaseControl
{
public:
    // Index 1 is the dark theme, every other index the light one.
    static ThemeData getThemeData(int skinIndex);
    // Applies the theme (Fusion, palette, tooltip look, cursor width 2) to the application.
    static void applyTheme(QApplication *app, int skinIndex);
    // The child under the application's tooltip look.
    static QWidget *toolTip(QWidget *child);
    // The framed panel, with an optional title row above the child.
    static PanelFrame *singleBg(QWidget *child, const SingleBgArgs &args = {});
};

class NoDataWidget
{
public:
    static QWidget *noDataUI();
    static QString getNullBg();
};
