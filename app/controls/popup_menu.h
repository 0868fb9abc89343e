#pragma once
// Menus of the common controls, shown as the platform's popup menus (an outside click closes
// them and is consumed; Escape closes them) but placed by hand inside the window:
// - CustomPopupMenuButton wraps a child and opens a list of entries at the button (or at the
//   pointer), on a secondary release by default or on a primary press; entries are built when
//   the menu opens; a chosen entry closes the menu and then reports its value;
// - CustomPopupMenu wraps an anchor row and shows the owner's menu content just below it or,
//   when there is no room, above it, overlapping the row by 30; a controller closes it.
// Each open menu is owned by its button and deleted when it closes.

#include <QtCore/QMarginsF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class MyMaterialButton;

// The anchor of a menu as distances of its edges from the window's left, top, right and bottom.
struct MenuAnchor {
    double left = 0, top = 0, right = 0, bottom = 0;
};

namespace MenuMath {
inline constexpr double kMinWidth = 112;
inline constexpr double kMaxWidth = 1120;
inline constexpr double kScreenMargin = 8;
// The menu's width for its widest entry.
double menuWidth(double widestEntry);
// The anchor of a button at `button` (window coordinates) shifted by `offset`.
MenuAnchor buttonAnchor(const QRectF &button, QPointF offset, QSizeF window);
// The anchor at the pointer: left/top at the pointer, right/bottom beyond it by `popSize`.
MenuAnchor pointerAnchor(QPointF pointer, QSizeF popSize);
// The menu's top-left: on the anchor's left edge, or right-aligned to it when the anchor sits
// in the right part, then kept 8 inside every window edge.
QPointF buttonMenuPosition(const MenuAnchor &anchor, QSizeF menu, QSizeF window);
// The anchored menu's top-left in window coordinates: below the anchor (overlapping it by
// -verticalMargin) unless it would run past the bottom, then above; centred on the anchor,
// or aligned to the edge of the band `horizontalMargin` inside the window's sides.
QPointF anchoredMenuPosition(const QRectF &anchor, QSizeF content, QSizeF window,
                             double horizontalMargin, double verticalMargin = -30);
} // namespace MenuMath

// One entry: a row at least `height` high (not scaled, as the callers pass it) whose hover
// fill is the skin's minor background; a text row, or the caller's own widget (owned by the
// menu once shown).
struct CustomPopupMenuItem {
    QVariant value;
    double height = 32;
    std::optional<QMarginsF> padding; // 16 at the sides without one
    QString text;
    QWidget *child = nullptr;
};

// The popup that holds a menu's rows; placed by its owner.
class PopupMenuHost : public QMenu
{
    Q_OBJECT
public:
    PopupMenuHost(const QColor &color, double radius, QWidget *parent);
    void addRow(QWidget *row);
    // The widget of the first row (a button menu's column of entries).
    QWidget *body() const;
    // Opens at a window position of `anchorWidget`'s window.
    void openAt(QWidget *anchorWidget, QPointF windowPos);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QColor m_color;
    double m_radius;
};

class CustomPopupMenuButton : public QWidget
{
    Q_OBJECT
public:
    struct Args {
        QColor color = Qt::white;
        double radius = 4;
        std::function<QList<CustomPopupMenuItem>()> itemBuilder;
        std::function<void(const QVariant &)> onSelected;
        bool isSecondaryTap = true;
        bool isShowMenu = true;
        std::function<void()> customTap;
        std::function<void()> customDoubleTap;
        std::function<void()> customSecondaryTap;
        std::optional<QSizeF> dPopSize;
        QPointF offset;
    };
    CustomPopupMenuButton(QWidget *child, const Args &args, QWidget *parent = nullptr);
    ~CustomPopupMenuButton() override;

    // The open menu, if any.
    PopupMenuHost *menu() const { return m_menu.data(); }
    // Where the menu was placed, in window coordinates.
    QPointF lastMenuPosition() const { return m_lastPos; }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void showButtonMenu(std::optional<QPointF> pointer);

    const Args m_args;
    QPointer<PopupMenuHost> m_menu;
    QPointF m_lastPos;
    bool m_secondaryDown = false;
};

// Shared close control of anchored menus: hideMenu closes every menu bound to it.
class CustomPopupMenuController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool menuIsShowing() const { return m_showing; }
    void hideMenu();

signals:
    void hideRequested();

private:
    friend class CustomPopupMenu;
    bool m_showing = false;
};

class CustomPopupMenu : public QWidget
{
    Q_OBJECT
public:
    struct Args {
        // Builds the menu content each time it opens; the menu owns it.
        std::function<QWidget *()> menuBuilder;
        std::function<void()> onTap;
        double horizontalMargin = 10;
        CustomPopupMenuController *controller = nullptr;
        QColor color = Qt::white;
        double radius = 4;
    };
    CustomPopupMenu(QWidget *child, const Args &args, QWidget *parent = nullptr);
    ~CustomPopupMenu() override;

    PopupMenuHost *menu() const { return m_menu.data(); }
    QPointF lastMenuPosition() const { return m_lastPos; }
    CustomPopupMenuController *controller() const { return m_controller; }
    MyMaterialButton *button() const { return m_button; }

private:
    void showMenu();
    void hideMenu();

    Args m_args;
    CustomPopupMenuController *m_controller;
    MyMaterialButton *m_button;
    QPointer<PopupMenuHost> m_menu;
    QPointF m_lastPos;
};
