// Buttons, menus, drop-down, tab strip, tooltip and scrollbar as real widgets under the
// offscreen platform.

#include "controls/controls_fixture.h"

#include "app/controls/control_tooltip.h"
#include "app/controls/drop_down_menu.h"
#include "app/controls/material_button.h"
#include "app/controls/popup_menu.h"
#include "app/controls/scroll_bar_style.h"
#include "app/controls/tab_bar.h"

#include <QtCore/QStringList>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollArea>

using namespace controls_test;

namespace {

// Fixture for the widget tests. place() parents a widget to the window, sets its geometry and
// shows it, so one expression both builds and places a control.
class Controls2Test : public ControlsTest
{
protected:
    // A window small enough for the offscreen screen, so popups are not moved by it.
    QWidget *win() { return window(700, 500); }

    // Returns its argument with the type it was passed, so callers keep access to the control's
    // own methods.
    template <class W>
    W *place(W *w, QRect geometry)
    {
        w->setParent(win());
        w->setGeometry(geometry);
        w->show();
        return w;
    }
    // Waits the platform's double-click interval plus 150 ms. That is long enough for a single tap
    // held back for a possible double tap to be delivered.
    static void waitBeyondDoubleClick()
    {
        QTest::qWait(QApplication::doubleClickInterval() + 150);
    }
};

// Records each callback. There are counters for the taps, lists of hover and highlight states in
// the order reported, and order, which interleaves "down"/"up" with "tap" and "double" to check
// sequence.
struct Calls {
    int tap = 0, doubleTap = 0, secondary = 0, secondaryUp = 0;
    QList<bool> hover, highlight;
    QStringList order;
};

// Builds a button whose callbacks all write into c by reference. withDouble decides whether a
// double-tap handler exists, which changes when a tap is delivered.
MyMaterialButton *recordingButton(Calls &c, bool withDouble)
{
    MyMaterialButton::Args a;
    if (withDouble)
        a.onDoubleTap = [&c] { ++c.doubleTap; c.order << "double"; };
    a.onSecondaryTap = [&c] { ++c.secondary; };
    a.onSecondaryTapUp = [&c](QPointF, QPointF) { ++c.secondaryUp; };
    a.onHover = [&c](bool on) { c.hover << on; };
    auto *b = new MyMaterialButton(new QLabel("OK"), [&c] { ++c.tap; c.order << "tap"; }, a);
    b->onHighlightChanged = [&c](bool on) { c.highlight << on; c.order << (on ? "down" : "up"); };
    return b;
}

} // namespace

// With a double-tap handler set, a tap is held back until the double-click interval passes.
// Neither a real double click nor two quick clicks ever reach tap.
TEST_F(Controls2Test, DoubleTapNeverCallsTap)
{
    Calls c;
    auto *b = place(recordingButton(c, true), QRect(20, 20, 120, 40));
    QTest::mouseDClick(b, Qt::LeftButton, {}, QPoint(10, 10));
    waitBeyondDoubleClick();
    EXPECT_EQ(c.doubleTap, 1);
    EXPECT_EQ(c.tap, 0);
    // Two separate clicks, pressed one after the other, are a double tap as well.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
    // The second click lands 2 px from the first and still pairs with it.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(12, 10));
    waitBeyondDoubleClick();
    EXPECT_EQ(c.doubleTap, 2);
    EXPECT_EQ(c.tap, 0);
    // A lone click becomes a tap once the double-click interval has passed.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(c.tap, 0);
    waitBeyondDoubleClick();
    EXPECT_EQ(c.tap, 1);
}

// Without a double-tap handler the tap is delivered during the click itself, after the highlight
// has gone down and up.
TEST_F(Controls2Test, TapWithoutDoubleTapIsImmediateAndAfterTheHighlight)
{
    Calls c;
    auto *b = place(recordingButton(c, false), QRect(20, 20, 120, 40));
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(c.tap, 1);
    EXPECT_EQ(c.order, (QStringList{"down", "up", "tap"}));
    // A press released outside is no tap.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 10));
    // x 300 is outside the 120-wide button, so the release gives no tap and the pressed highlight
    // is cleared.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(c.tap, 1);
    EXPECT_FALSE(b->isPressedHighlight());
}

// A right click fires the secondary press and release callbacks once each. It never fires the
// highlight or the tap, and it leaves no splash.
TEST_F(Controls2Test, RightClickCallsTheSecondaryCallbacksOnly)
{
    Calls c;
    auto *b = place(recordingButton(c, false), QRect(20, 20, 120, 40));
    QTest::mouseClick(b, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(c.secondary, 1);
    EXPECT_EQ(c.secondaryUp, 1);
    EXPECT_EQ(c.tap, 0);
    EXPECT_TRUE(c.highlight.isEmpty());
    EXPECT_FALSE(b->hasSplash());

    // With neither a tap nor a double tap the area is disabled: no secondary tap either.
    MyInkWell *bare = place(new MyInkWell(new QLabel("x")), QRect(200, 20, 60, 30));
    int secondary = 0;
    bare->onSecondaryTap = [&] { ++secondary; };
    QTest::mouseClick(bare, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(secondary, 0);
}

// Hover is reported on the enter event only, and moves inside the button add nothing. Elevation is
// 4 while hovered and 0 after the leave.
TEST_F(Controls2Test, HoverIsReportedOnceOnEntryAndOnExit)
{
    Calls c;
    auto *b = place(recordingButton(c, false), QRect(20, 20, 120, 40));
    QEnterEvent enter(QPointF(5, 5), QPointF(25, 25), QPointF(25, 25));
    QApplication::sendEvent(b, &enter);
    QTest::mouseMove(b, QPoint(8, 8));
    QTest::mouseMove(b, QPoint(30, 12));
    EXPECT_EQ(c.hover, (QList<bool>{true}));
    EXPECT_DOUBLE_EQ(b->effectiveElevation(), 4);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(c.hover, (QList<bool>{true, false}));
    EXPECT_DOUBLE_EQ(b->effectiveElevation(), 0);
}

// At scale 1.25 the minimum width of 145 becomes 181.25 and the height of 40 becomes 50. The
// widget's integer minimum width is at least 181.
TEST_F(Controls2Test, MaterialButtonScalesItsMinimumSize)
{
    setScale(1.25);
    MyMaterialButton::Args a;
    a.minWidth = 145;
    a.height = 40;
    MyMaterialButton b(new QLabel("x"), [] {}, a);
    EXPECT_DOUBLE_EQ(b.minWidthScaled(), 181.25);
    EXPECT_DOUBLE_EQ(b.minHeightScaled(), 50);
    EXPECT_GE(b.minimumWidth(), 181);
    // A button built with a null tap callback and default arguments counts as disabled and has no
    // elevation.
    MyMaterialButton disabled(new QLabel("x"), nullptr);
    EXPECT_FALSE(disabled.isButtonEnabled());
    EXPECT_DOUBLE_EQ(disabled.effectiveElevation(), 0);
}

// A left click goes to customTap without building any items. A right click calls
// customSecondaryTap, builds the items once and opens the menu at the pointer.
TEST_F(Controls2Test, PopupMenuButtonOpensOnSecondaryReleaseAndReportsAfterClosing)
{
    int custom = 0, secondary = 0, built = 0;
    QVariant chosen;
    // Starts true, so only an onSelected call that sees the menu already closed can make it false.
    bool menuOpenWhenChosen = true;
    CustomPopupMenuButton::Args a;
    a.itemBuilder = [&] {
        ++built;
        return QList<CustomPopupMenuItem>{{QVariant(1), 32, {}, "Copy", nullptr},
                                          {QVariant(2), 32, {}, "Delete", nullptr},
                                          {QVariant(), 32, {}, "Nothing", nullptr}};
    };
    // onSelected reads btn by reference, and btn is assigned before any selection can happen.
    CustomPopupMenuButton *btn = nullptr;
    a.onSelected = [&](const QVariant &v) {
        chosen = v;
        menuOpenWhenChosen = btn->menu() && btn->menu()->isVisible();
    };
    a.customTap = [&] { ++custom; };
    a.customSecondaryTap = [&] { ++secondary; };
    a.dPopSize = QSizeF(1, 1);
    btn = place(new CustomPopupMenuButton(new QLabel("row"), a), QRect(50, 50, 300, 30));

    QTest::mouseClick(btn, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(custom, 1);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(btn->menu(), nullptr);

    QTest::mouseClick(btn, Qt::RightButton, {}, QPoint(40, 10));
    EXPECT_EQ(secondary, 1);
    ASSERT_NE(btn->menu(), nullptr);
    EXPECT_EQ(built, 1);
    // At the pointer.
    EXPECT_EQ(btn->lastMenuPosition(), QPointF(90, 60));
    // The menu is at least 112 wide, even though dPopSize asks for 1x1.
    EXPECT_GE(btn->menu()->width(), 112);

    PopupMenuHost *menu = btn->menu();
    ASSERT_NE(menu->body(), nullptr);
    // Each of the three items is one direct child of the menu body, in order, so rows[1] is
    // "Delete" with value 2.
    QList<QWidget *> rows = menu->body()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 3);
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(chosen, QVariant(2));
    EXPECT_FALSE(menuOpenWhenChosen);

    // An entry without a value closes the menu and reports nothing.
    chosen = {};
    QTest::mouseClick(btn, Qt::RightButton, {}, QPoint(40, 10));
    ASSERT_NE(btn->menu(), nullptr);
    menu = btn->menu();
    rows = menu->body()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QTest::mouseClick(rows[2], Qt::LeftButton, {}, QPoint(5, 5));
    // Flushes deferred deletions so the state after any deleteLater can be checked. menu() must
    // then be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(chosen.isValid());
    EXPECT_EQ(btn->menu(), nullptr);
}

// With isSecondaryTap false, a primary press opens the menu at once. It is placed at the box's
// top-left plus the offset.
TEST_F(Controls2Test, AClickOutsideClosesAMenu)
{
    CustomPopupMenuButton::Args a;
    a.isSecondaryTap = false;
    a.offset = QPointF(0, 30);
    a.itemBuilder = [] { return QList<CustomPopupMenuItem>{{QVariant(1), 32, {}, "One", nullptr}}; };
    int selected = 0;
    a.onSelected = [&](const QVariant &) { ++selected; };
    auto *btn = place(new CustomPopupMenuButton(new QLabel("skin"), a), QRect(40, 40, 228, 30));
    // Primary press opens it at once, just below the box.
    QTest::mousePress(btn, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_NE(btn->menu(), nullptr);
    // (40, 40) plus the offset (0, 30) gives (40, 70).
    EXPECT_EQ(btn->lastMenuPosition(), QPointF(40, 70));
    QPointer<PopupMenuHost> menu = btn->menu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.data()));
    // The menu has the pointer; a press beyond its edge is outside.
    QTest::mouseClick(menu.data(), Qt::LeftButton, {}, QPoint(menu->width() + 100, 5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Either deletion or hiding counts as closed, and no item was chosen.
    EXPECT_TRUE(menu.isNull() || !menu->isVisible());
    EXPECT_EQ(selected, 0);
}

// An item builder that returns no entries never produces a menu.
TEST_F(Controls2Test, EmptyOrHiddenMenusNeverOpen)
{
    CustomPopupMenuButton::Args a;
    a.itemBuilder = [] { return QList<CustomPopupMenuItem>{}; };
    auto *empty = place(new CustomPopupMenuButton(new QLabel("a"), a), QRect(10, 10, 100, 30));
    QTest::mouseClick(empty, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(empty->menu(), nullptr);

    int secondary = 0;
    a.itemBuilder = [] { return QList<CustomPopupMenuItem>{{QVariant(1), 32, {}, "x", nullptr}}; };
    // With isShowMenu false the secondary callback still runs, but no menu appears. a is reused,
    // so only the changed fields differ from the empty case.
    a.isShowMenu = false;
    a.customSecondaryTap = [&] { ++secondary; };
    auto *hidden = place(new CustomPopupMenuButton(new QLabel("b"), a), QRect(10, 60, 100, 30));
    QTest::mouseClick(hidden, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(secondary, 1);
    EXPECT_EQ(hidden->menu(), nullptr);
}

// Two anchored menus share one controller, and its hideMenu closes whatever either of them has
// open.
TEST_F(Controls2Test, AnchoredMenuOpensOnSecondaryClickAndTheControllerClosesIt)
{
    CustomPopupMenuController controller;
    int taps = 0, builds = 0;
    // Each call builds its own Args pointing at the same controller. builds counts menuBuilder
    // calls, to show that it runs only on a right click.
    auto make = [&](QRect g) {
        CustomPopupMenu::Args a;
        a.controller = &controller;
        a.onTap = [&] { ++taps; };
        a.menuBuilder = [&] {
            ++builds;
            auto *l = new QLabel("Add to favourites");
            l->setFixedSize(160, 36);
            return l;
        };
        return place(new CustomPopupMenu(new QLabel("row"), a), g);
    };
    auto *top = make(QRect(0, 100, 700, 40));
    auto *bottom = make(QRect(0, 460, 700, 40));
    QTest::mouseClick(top->button(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(builds, 0);

    QTest::mouseClick(top->button(), Qt::RightButton, {}, QPoint(20, 20));
    ASSERT_NE(top->menu(), nullptr);
    EXPECT_EQ(builds, 1);
    // For a row at y 100 that is 40 high, the menu opens 30 above the row's bottom, at 100 + 40 -
    // 30 = 110.
    EXPECT_DOUBLE_EQ(top->lastMenuPosition().y(), 100 + 40 - 30);
    QTest::mouseClick(bottom->button(), Qt::RightButton, {}, QPoint(20, 20));
    ASSERT_NE(bottom->menu(), nullptr);
    // Near the bottom it opens above, its bottom 30 below the row's top.
    EXPECT_DOUBLE_EQ(bottom->lastMenuPosition().y() + bottom->menu()->height(), 460 + 30);

    // Both menus are guarded because the controller may delete them or only hide them; either
    // outcome passes.
    QPointer<PopupMenuHost> a = top->menu(), b = bottom->menu();
    controller.hideMenu();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull() || !a->isVisible());
    EXPECT_TRUE(b.isNull() || !b->isVisible());
}

TEST_F(Controls2Test, DropDownShowsTheOwnersIndexAndOpensAboveNearTheBottom)
{
    int chosen = -1;
    KSDropDownMenu::Args a;
    a.items = {"Limit", "Market", "Stop"};
    a.popHeight = 3 * 32;
    a.selectIndex = 1;
    a.boxColor = Qt::white;
    a.borderColor = Qt::gray;
    a.onSelected = [&](int i) { chosen = i; };
    auto *low = place(new KSDropDownMenu(a), QRect(100, 440, 200, 34));
    EXPECT_EQ(low->shownText(), "Market");
    a.selectIndex = 3; // out of range keeps the previous text
    low->rebuild(a);
    EXPECT_EQ(low->shownText(), "Market");

    low->showPopup();
    // The list ignores a release that comes too soon after it opened.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    const QRectF r = low->popupWindowRect();
    // The box is at y 440 in a 500-high window. Opening below would need 440 + 34 + 1 + 96 = 571,
    // so the list sits above with its bottom one pixel above the box.
    EXPECT_DOUBLE_EQ(r.bottom(), 440 - 1);
    EXPECT_DOUBLE_EQ(r.width(), 200);
    // 96 is popHeight, three rows of 32, and the width matches the 200-wide box.
    EXPECT_DOUBLE_EQ(r.height(), 96);
    // Choosing reports the index once the list is closed.
    ASSERT_TRUE(low->view()->isVisible());
    // Row 2 is "Stop". Hovering first, and checking that the row fits the viewport width, keeps
    // the click on that row.
    const QRect row = low->view()->visualRect(low->model()->index(2, 0));
    QTest::mouseMove(low->view()->viewport(), row.center());
    EXPECT_LE(row.right(), low->view()->viewport()->width());
    QTest::mouseClick(low->view()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(chosen, 2);
    EXPECT_FALSE(low->view()->isVisible());
    EXPECT_EQ(low->shownText(), "Market"); // until the owner says otherwise

    a.selectIndex = 0;
    auto *high = place(new KSDropDownMenu(a), QRect(100, 40, 200, 34));
    high->showPopup();
    // At y 40 there is room below, so the list starts one pixel under the box: 40 + 34 + 1 = 75.
    EXPECT_DOUBLE_EQ(high->popupWindowRect().top(), 40 + 34 + 1);
    high->hidePopup();

    KSDropDownMenu::Args none = a;
    // With bTouch false, a click on the box does not open the list.
    none.bTouch = false;
    auto *off = place(new KSDropDownMenu(none), QRect(400, 40, 200, 34));
    QTest::mouseClick(off, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(off->view()->isVisible());
    KSDropDownMenu::Args empty = a;
    empty.items.clear();
    empty.selectIndex = 0;
    // With no items and index 0, the box shows the placeholder "---".
    KSDropDownMenu blank(empty);
    EXPECT_EQ(blank.shownText(), "---");
}

// Twelve tabs in a 400-wide strip overflow it by more than 100 px, so there is room to scroll.
TEST_F(Controls2Test, TabStripScrollsWithTheWheelAndCentresTheTappedTab)
{
    MyTabController controller(12, 0);
    MyTabBar::Args a;
    for (int i = 0; i < 12; ++i)
        a.tabs << QStringLiteral("Channel %1").arg(i);
    a.indicator = MyUnderlineTabIndicator{};
    int tapped = -1;
    a.onTap = [&](int i) { tapped = i; };
    auto *bar = place(new MyTabBar(&controller, a), QRect(0, 0, 400, 48));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->height(), 48);
    ASSERT_GT(bar->maxScrollExtent(), 100);
    EXPECT_DOUBLE_EQ(bar->scrollPixels(), 0);

    QWidget *vp = bar->scrollArea()->viewport();
    auto wheel = [&](QPoint delta) {
        QWheelEvent e(QPointF(50, 20), vp->mapToGlobal(QPointF(50, 20)), QPoint(), delta,
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
    };
    // A vertical notch of -120 moves the strip 20 px forward.
    wheel(QPoint(0, -120));
    EXPECT_DOUBLE_EQ(bar->scrollPixels(), 20);
    wheel(QPoint(120, 0)); // horizontal, positive: back to the start
    EXPECT_DOUBLE_EQ(bar->scrollPixels(), 0);
    // A positive vertical notch at the start stays at 0.
    wheel(QPoint(0, 120));
    EXPECT_DOUBLE_EQ(bar->scrollPixels(), 0);

    // A tap on tab 5 selects it and brings it to the middle.
    const QVector<double> off = bar->tabOffsets();
    // tabOffsets has one more entry than there are tabs.
    ASSERT_EQ(off.size(), 13);
    bar->jumpTo(off[4]);
    // After scrolling to off[4], x is tab 5's centre in viewport coordinates, with the current
    // scroll subtracted.
    const int x = static_cast<int>(TabMath::centerOf(off, 5) - bar->scrollPixels());
    QWidget *row = vp->childAt(x, 20);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->mapFrom(vp, QPoint(x, 20)));
    EXPECT_EQ(tapped, 5);
    EXPECT_EQ(controller.index(), 5);
    // The index changes at once. The scroll then animates until it is within 1 px of centredOffset
    // for tab 5, given the viewport width, 0 and maxScrollExtent.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.indexIsChanging(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::abs(bar->scrollPixels()
                        - TabMath::centredOffset(off, 5, vp->width(), 0, bar->maxScrollExtent()))
               < 1;
    }, 5000));
}

// With no tabs and a zero-weight indicator, the bar only reserves its height of 46 and builds no
// scroll area.
TEST_F(Controls2Test, EmptyTabBarIsABlankBoxOfItsHeight)
{
    MyTabController controller(0);
    MyTabBar::Args a;
    a.indicatorWeight = 0;
    MyTabBar bar(&controller, a);
    EXPECT_EQ(bar.sizeHint().height(), 46);
    EXPECT_EQ(bar.scrollArea(), nullptr);
}

// With waitMs 0 the tip shows soon after the enter event. At scale 1.5 its height of 30 becomes at
// least 45.
TEST_F(Controls2Test, TooltipShowsOnRestAndGoesAtOnceOnAnyPress)
{
    setScale(1.5);
    MyToolTip::Args a;
    a.message = QStringLiteral("Risk level");
    a.height = 30;
    a.background = QColor(0xFF, 0xD7, 0xDB, 0xE0);
    a.radius = 2;
    a.waitMs = 0;
    a.alignment = QPointF(0, -1);
    auto *tip = place(new MyToolTip(new QLabel("?"), a), QRect(300, 200, 40, 20));
    auto *other = place(new QLabel("elsewhere"), QRect(10, 400, 100, 20));
    QEnterEvent enter(QPointF(5, 5), QPointF(305, 205), QPointF(305, 205));
    QApplication::sendEvent(tip, &enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isShowing(); }, 5000));
    QWidget *box = tip->box();
    EXPECT_GE(box->height(), 45);
    // Centred over the child, its bottom 30 above the child's centre (20 at scale 1.5).
    EXPECT_NEAR(box->geometry().bottom() + 1, 210 - 30, 1);
    // The child spans x 300 to 340, so its centre is at 320.
    EXPECT_NEAR(box->geometry().center().x(), 320, 1);
    EXPECT_TRUE(box->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The tip goes away on the press itself, before the release, even though the press is on
    // another widget.
    QTest::mousePress(other, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(tip->isShowing());
    QTest::mouseRelease(other, Qt::LeftButton, {}, QPoint(5, 5));

    // Leaving before the wait has passed shows nothing.
    a.waitMs = 400;
    auto *slow = place(new MyToolTip(new QLabel("!"), a), QRect(300, 300, 40, 20));
    QApplication::sendEvent(slow, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(slow, &leave);
    // 600 ms is well past the 400 ms wait, so a show still pending after the leave would have
    // happened by now.
    QTest::qWait(600);
    EXPECT_FALSE(slow->isShowing());
}

TEST_F(Controls2Test, TooltipAtTheWindowEdgeStaysInside)
{
    MyToolTip::Args a;
    a.message = QStringLiteral("A long explanation near the top edge of the window");
    a.alignment = QPointF(1, -1);
    auto *tip = place(new MyToolTip(new QLabel("?"), a), QRect(640, 2, 40, 20));
    // The tip sits at (640, 2) in the 700-wide window with alignment (1, -1). ensureTooltipVisible
    // returns true once and false when called again, and the box then stays within x 0..699 and
    // below y 0.
    ASSERT_TRUE(tip->ensureTooltipVisible());
    EXPECT_FALSE(tip->ensureTooltipVisible());
    const QRect g = tip->box()->geometry();
    EXPECT_GE(g.top(), 0);
    EXPECT_LE(g.right(), 699);
}

// With 2000 rows, a thumb sized only by proportion would be tiny, so a height of at least 48 shows
// that a minimum length is kept.
TEST_F(Controls2Test, ScrollbarThumbKeepsItsThicknessAndLength)
{
    auto *list = new QListWidget;
    for (int i = 0; i < 2000; ++i)
        list->addItem(QStringLiteral("row %1").arg(i));
    MyScrollBar::install(list, 6);
    place(list, QRect(0, 0, 300, 300));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QCoreApplication::processEvents();
    auto *bar = qobject_cast<MyScrollBar *>(list->verticalScrollBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->thickness(), 6);
    // install is given a thickness of 6, and the bar ends up 6 wide plus 4 more.
    EXPECT_EQ(bar->width(), 6 + 4);
    EXPECT_GE(bar->thumbRect().height(), 48);
}
