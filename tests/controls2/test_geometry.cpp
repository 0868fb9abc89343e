// Placement and geometry rules of the buttons, menus, tabs, tooltip and drop-down, as tables.

#include "app/controls/drop_down_menu.h"
#include "app/controls/control_tooltip.h"
#include "app/controls/ink_response.h"
#include "app/controls/popup_menu.h"
#include "app/controls/tab_bar.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(InkMath, SplashRadiusReachesTheFarthestCorner)
{
    struct Case { QSizeF box; QPointF tap; bool contained; double given; double want; };
    const Case cases[] = {
        {{100, 40}, {10, 10}, true, 0, 95},  // ceil(sqrt(90^2 + 30^2)) = ceil(94.87)
        {{100, 40}, {50, 20}, true, 0, 54},  // centre: ceil(53.85)
        {{100, 40}, {10, 10}, false, 0, 35}, // not contained
        {{100, 40}, {10, 10}, true, 12, 12}, // the caller's radius wins
        {{0, 0}, {0, 0}, true, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(InkMath::splashTargetRadius(c.box, c.tap, c.contained, c.given), c.want)
            << c.box.width() << "x" << c.box.height();
}

TEST(TabMath, UnderlineIsCentredAtTheBottomOfTheTab)
{
    MyUnderlineTabIndicator ind;
    ind.width = 30;
    ind.stroke = 2;
    const QRectF line = TabMath::underlineRect(QRectF(200, 0, 100, 48), ind);
    EXPECT_DOUBLE_EQ(line.left(), 235);
    EXPECT_DOUBLE_EQ(line.right(), 265);
    EXPECT_DOUBLE_EQ(line.top(), 46);
    EXPECT_DOUBLE_EQ(line.bottom(), 48);
    ind.insets = QMarginsF(20, 0, 0, 4);
    const QRectF shifted = TabMath::underlineRect(QRectF(0, 0, 100, 48), ind);
    EXPECT_DOUBLE_EQ(shifted.center().x(), 60);
    EXPECT_DOUBLE_EQ(shifted.bottom(), 44);
}

TEST(TabMath, CentredOffsetStaysInsideTheExtents)
{
    const QVector<double> offsets{0, 100, 180, 300, 420, 500};
    struct Case { int tab; double viewport; double max; double want; };
    const Case cases[] = {
        {0, 200, 300, 0},     // centre 50 - 100 < 0
        {2, 200, 300, 140},   // centre 240 - 100
        {4, 200, 300, 300},   // centre 460 - 100 = 360 > max
        {2, 600, 0, 0},       // strip narrower than the viewport: it does not move
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(TabMath::centredOffset(offsets, c.tab, c.viewport, 0, c.max), c.want)
            << c.tab;
    EXPECT_DOUBLE_EQ(TabMath::centerOf(offsets, 1), 140);
}

TEST(TabMath, WheelMovesTheStripTheWayOfItsOwnDelta)
{
    struct Case { QPoint delta; double pixels; double max; double want; };
    const Case cases[] = {
        {{0, -120}, 100, 500, 120}, // wheel towards the user: on towards the end
        {{0, 120}, 100, 500, 80},
        {{0, -120}, 490, 500, 500}, // stops at the end
        {{0, 120}, 10, 500, 0},     // and at the start
        {{-120, 0}, 100, 500, 120}, // horizontal only: its own sign, not always left
        {{120, 0}, 100, 500, 80},
        {{0, 0}, 100, 500, 100},    // no delta, no move
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(TabMath::wheelOffset(c.delta, c.pixels, c.max), c.want)
            << c.delta.x() << "," << c.delta.y();
}

TEST(TabMath, IndicatorSlidesBetweenTabs)
{
    const QVector<double> offsets{0, 100, 160, 300};
    // At rest under tab 1.
    QRectF r = TabMath::indicatorRect(offsets, 1, 1.0, 48);
    EXPECT_DOUBLE_EQ(r.left(), 100);
    EXPECT_DOUBLE_EQ(r.width(), 60);
    // Half way from tab 0 to tab 2: across tab 1, interpolating tab 1 and tab 2.
    r = TabMath::indicatorRect(offsets, 2, 1.5, 48);
    EXPECT_DOUBLE_EQ(r.left(), 130);
    EXPECT_DOUBLE_EQ(r.width(), 100);
    // One tab: it stays under it.
    r = TabMath::indicatorRect({0, 80}, 0, 0, 48);
    EXPECT_DOUBLE_EQ(r.left(), 0);
    EXPECT_DOUBLE_EQ(r.width(), 80);
    EXPECT_TRUE(TabMath::indicatorRect({0}, 0, 0, 48).isNull());
}

TEST(TabMath, OnlyTheOldAndNewTabsChangeLookDuringAJump)
{
    // Tapping tab 3 from tab 1, a quarter of the way.
    EXPECT_DOUBLE_EQ(TabMath::selectedness(3, 3, 1, 1.5, true, 5), 0.25);
    EXPECT_DOUBLE_EQ(TabMath::selectedness(1, 3, 1, 1.5, true, 5), 0.75);
    EXPECT_DOUBLE_EQ(TabMath::selectedness(2, 3, 1, 1.5, true, 5), 0);
    // At rest the selected tab is fully selected, its neighbours not at all.
    EXPECT_DOUBLE_EQ(TabMath::selectedness(2, 2, 2, 2, false, 5), 1);
    EXPECT_DOUBLE_EQ(TabMath::selectedness(1, 2, 2, 2, false, 5), 0);
}

TEST(MenuMath, WidthOfTheWidestEntryWithinBounds)
{
    EXPECT_DOUBLE_EQ(MenuMath::menuWidth(130 + 2 * 16), 162);
    EXPECT_DOUBLE_EQ(MenuMath::menuWidth(60), 112);
    EXPECT_DOUBLE_EQ(MenuMath::menuWidth(5000), 1120);
}

TEST(MenuMath, ButtonMenuFollowsTheSideOfTheWindow)
{
    const QSizeF win(1000, 700);
    const QSizeF menu(228, 100);
    struct Case { QRectF button; QPointF offset; QPointF want; };
    const Case cases[] = {
        // A selector in the left part: the menu's left edge on the selector's left edge, its
        // top on the selector's bottom.
        {{100, 200, 228, 32}, {0, 32}, {100, 232}},
        // In the right part: right edges meet.
        {{700, 200, 228, 32}, {0, 32}, {700, 232}},
        {{800, 200, 150, 32}, {0, 32}, {1000 - (1000 - 950) - 228, 232}},
        // Near the bottom: pushed up so 8 remain.
        {{100, 650, 228, 32}, {0, 32}, {100, 700 - 8 - 100}},
    };
    for (const Case &c : cases) {
        const QPointF got = MenuMath::buttonMenuPosition(
            MenuMath::buttonAnchor(c.button, c.offset, win), menu, win);
        EXPECT_DOUBLE_EQ(got.x(), c.want.x()) << c.button.left();
        EXPECT_DOUBLE_EQ(got.y(), c.want.y()) << c.button.left();
    }
    // A context menu at the pointer near the right and bottom edges is pushed inside.
    const QPointF at = MenuMath::buttonMenuPosition(
        MenuMath::pointerAnchor({990, 690}, {1, 1}), QSizeF(120, 80), win);
    EXPECT_DOUBLE_EQ(at.x(), 1000 - 8 - 120);
    EXPECT_DOUBLE_EQ(at.y(), 700 - 8 - 80);
    // Near the top-left corner: 8 from the edges.
    const QPointF tl = MenuMath::buttonMenuPosition(
        MenuMath::pointerAnchor({2, 3}, {1, 1}), QSizeF(120, 80), win);
    EXPECT_DOUBLE_EQ(tl.x(), 8);
    EXPECT_DOUBLE_EQ(tl.y(), 8);
}

TEST(MenuMath, AnchoredMenuBelowOrAboveTheRow)
{
    const QSizeF win(800, 600);
    struct Case { QRectF anchor; QSizeF content; double margin; QPointF want; };
    const Case cases[] = {
        // Room below: top 30 above the row's bottom, centred on the row.
        {{300, 100, 200, 40}, {100, 80}, 10, {350, 110}},
        // Near the bottom: above, its bottom 30 below the row's top.
        {{300, 540, 200, 40}, {100, 80}, 10, {350, 540 + 30 - 80}},
        // At the left edge with a wide menu: at the margin.
        {{0, 100, 40, 30}, {300, 80}, 10, {10, 100}},
        // At the right edge: right-aligned inside the margin.
        {{760, 100, 40, 30}, {300, 80}, 10, {800 - 10 - 300, 100}},
        // No margin: the menu may touch the window's edge.
        {{0, 100, 40, 30}, {300, 80}, 0, {0, 100}},
    };
    for (const Case &c : cases) {
        const QPointF got = MenuMath::anchoredMenuPosition(c.anchor, c.content, win, c.margin);
        EXPECT_DOUBLE_EQ(got.x(), c.want.x()) << c.anchor.left() << "," << c.anchor.top();
        EXPECT_DOUBLE_EQ(got.y(), c.want.y()) << c.anchor.left() << "," << c.anchor.top();
    }
}

TEST(ToolTipMath, AlignmentPlacesTheBoxAroundTheTarget)
{
    struct Case { QPointF align; QPointF want; };
    const QPointF target(400, 300);
    const QSizeF box(100, 45);
    const double gap = 30; // 20 at scale 1.5
    const Case cases[] = {
        {{1, 0}, {400, 300 - 22.5}},        // right: left edge on the target
        {{0, -1}, {350, 300 - 45 - 30}},    // top: bottom edge 30 above the target
        {{1, -1}, {400, 300 - 45 - 30}},    // top-right
    };
    for (const Case &c : cases) {
        const QPointF got = ToolTipMath::position(target, box, c.align, gap);
        EXPECT_DOUBLE_EQ(got.x(), c.want.x());
        EXPECT_DOUBLE_EQ(got.y(), c.want.y());
    }
    // Kept inside the window.
    EXPECT_EQ(ToolTipMath::clampInto({-20, -5}, box, {800, 600}), QPointF(0, 0));
    EXPECT_EQ(ToolTipMath::clampInto({750, 580}, box, {800, 600}), QPointF(700, 555));
}

TEST(DropDownMath, ListOpensBelowOrAboveTheBox)
{
    const QSizeF win(800, 600);
    // Room below: 1 below the box, as wide as it.
    QRectF r = DropDownMath::popupRect(QRectF(100, 100, 200, 34), 128, win);
    EXPECT_EQ(r, QRectF(100, 135, 200, 128));
    // At the bottom of the window: above, 1 clear of the box.
    r = DropDownMath::popupRect(QRectF(100, 520, 200, 34), 128, win);
    EXPECT_EQ(r, QRectF(100, 520 - 1 - 128, 200, 128));
    // Too tall for both sides: the larger room wins.
    r = DropDownMath::popupRect(QRectF(100, 100, 200, 34), 700, win);
    EXPECT_DOUBLE_EQ(r.top(), 135);
}
