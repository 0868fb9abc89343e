// Pull-to-refresh: the header's placement by style, the status machine driven through a real
// refresher over a list (pull distances, releases, completion, pulls while refreshing), the
// real mouse and wheel paths, and the water-drop header's stretch and orientation.

#include "controls/controls_fixture.h"

#include "app/controls/pull_to_refresh.h"
#include "app/controls/refresh_headers.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>

using namespace controls_test;

namespace {

using G = RenderSliverRefresh::Geometry;

G layoutOnce(RenderSliverRefresh &s, double P, double C = 60, bool axisUp = false)
{
    RenderSliverRefresh::Constraints c;
    c.viewportOffset = P;
    c.scrollOffset = std::max(0.0, P);
    c.overlap = std::min(0.0, P);
    c.remainingPaintExtent = 400;
    c.axisUp = axisUp;
    return s.performLayout(
        c, [C](double max) { return max < 0 ? C : std::min(C, max); }, {});
}

} // namespace

TEST(SliverRefreshLayout, PlacesTheHeaderByStyle)
{
    struct Case {
        RefreshStyle style;
        double P;
        bool visible;
        double origin;
        double layoutExtent;
        bool overflow;
    };
    // Not floating (no layout extent); the sliver itself sits at the pulled distance -P.
    const Case cases[] = {
        {RefreshStyle::UnFollow, -30, true, -60, 0, true},   // follows the content down
        {RefreshStyle::UnFollow, -100, true, -100, 0, false}, // then stays at the top
        {RefreshStyle::Follow, -100, true, -60, 0, false},   // always just above the content
        {RefreshStyle::Behind, -30, true, -30, 0, false},    // pinned at the top, behind
        {RefreshStyle::Front, -30, true, 0, 0, true},
        {RefreshStyle::UnFollow, 0, false, 0, 0, false},     // nothing pulled: nothing shown
        {RefreshStyle::Follow, 25, false, 0, 0, false},      // content scrolled up
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toString(c.style).toStdString() + " at " + std::to_string(c.P));
        RenderSliverRefresh s(60, false, c.style);
        const G g = layoutOnce(s, c.P);
        EXPECT_EQ(g.scrollOffsetCorrection, 0);
        EXPECT_EQ(g.visible, c.visible);
        if (!c.visible)
            continue;
        EXPECT_DOUBLE_EQ(g.paintOrigin, c.origin);
        EXPECT_DOUBLE_EQ(g.layoutExtent, c.layoutExtent);
        EXPECT_EQ(g.hasVisualOverflow, c.overflow);
    }
    RenderSliverRefresh behind(60, false, RefreshStyle::Behind);
    EXPECT_DOUBLE_EQ(layoutOnce(behind, -30).childMaxExtent, 30);
    RenderSliverRefresh front(60, false, RefreshStyle::Front);
    EXPECT_DOUBLE_EQ(layoutOnce(front, -30, 60, true).paintOrigin, 60);
    EXPECT_DOUBLE_EQ(front.centerOffsetAdjustment(-30), 30);
}

TEST(SliverRefreshLayout, KeepingAnExtentCorrectsTheOffsetOnceAndSettlesWhenItIsDropped)
{
    RenderSliverRefresh s(60, false, RefreshStyle::UnFollow);
    EXPECT_EQ(layoutOnce(s, -80).scrollOffsetCorrection, 0);
    EXPECT_TRUE(s.setHasLayoutExtent(true));
    EXPECT_FALSE(s.setHasLayoutExtent(true));
    EXPECT_DOUBLE_EQ(layoutOnce(s, -80).scrollOffsetCorrection, 60);
    // After the correction the viewport lays out again with the moved offset.
    G g = layoutOnce(s, -20);
    EXPECT_EQ(g.scrollOffsetCorrection, 0);
    EXPECT_DOUBLE_EQ(g.scrollExtent, 60);
    EXPECT_DOUBLE_EQ(g.layoutExtent, 60);
    EXPECT_DOUBLE_EQ(g.paintOrigin, -20); // pinned at the top, 20 of content pulled beyond it

    int settles = 0;
    s.setHasLayoutExtent(false);
    EXPECT_TRUE(s.updateFlag());
    RenderSliverRefresh::Constraints c;
    c.viewportOffset = 0;
    c.remainingPaintExtent = 400;
    g = s.performLayout(c, [](double) { return 60.0; }, [&] { ++settles; });
    EXPECT_EQ(settles, 1);
    EXPECT_DOUBLE_EQ(g.scrollOffsetCorrection, -60);
    EXPECT_FALSE(s.updateFlag());
}

TEST(RefreshScrollPosition, PullsAgainstAGrowingFriction)
{
    RefreshScrollPosition pos;
    pos.setDimensions(1000, 400);
    pos.beginDrag();
    pos.applyUserOffset(50); // in range at the start: all of it
    EXPECT_DOUBLE_EQ(pos.pixels(), -50);
    pos.applyUserOffset(10);
    const double f = RefreshScrollPosition::frictionFactor(50.0 / 400);
    EXPECT_NEAR(pos.pixels(), -50 - 10 * f, 1e-9);
    // Pushing back goes past the top into the content again.
    pos.applyUserOffset(-500);
    EXPECT_GT(pos.pixels(), 0);
    pos.applyUserOffset(-5000);
    EXPECT_DOUBLE_EQ(pos.pixels(), 1000); // no footer: stops at the end
}

namespace {

struct RefresherRig {
    RefresherRig()
    {
        list = new QListWidget;
        for (int i = 0; i < 100; ++i)
            list->addItem(QStringLiteral("Row %1").arg(i));
        header = new WaterDropHeader;
        refresher.reset(new SmartRefresher(list, &controller, header, [this] { ++refreshes; }));
        refresher->resize(300, 400);
        refresher->show();
    }
    RefreshScrollPosition *pos() const { return refresher->position(); }
    RefreshStatus status() const { return controller.headerStatus(); }
    void pullTo(double pull)
    {
        pos()->beginDrag();
        pos()->setPixels(-pull);
    }
    bool settled() const { return !pos()->isScrolling(); }

    RefreshController controller;
    QListWidget *list;
    WaterDropHeader *header;
    std::unique_ptr<SmartRefresher> refresher;
    int refreshes = 0;
};

} // namespace

TEST_F(ControlsTest, PullDistanceAndReleaseDecideTheStatus)
{
    struct Case {
        double pull;
        bool release;
        RefreshStatus status; // once all has settled
        int refreshes;
    };
    const Case cases[] = {
        {79.9, false, RefreshStatus::idle, 0},
        {80, false, RefreshStatus::canRefresh, 0},
        {150, false, RefreshStatus::canRefresh, 0},
        {79.9, true, RefreshStatus::idle, 0},
        {30, true, RefreshStatus::idle, 0},
        {80, true, RefreshStatus::refreshing, 1},
        {200, true, RefreshStatus::refreshing, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.pull) + (c.release ? " released" : " held"));
        RefresherRig rig;
        rig.pullTo(c.pull);
        if (c.release) {
            rig.pos()->endDrag();
            ASSERT_TRUE(QTest::qWaitFor([&] { return rig.settled() && rig.status() == c.status; },
                                        5000));
            // Whatever was asked, the header ends where its status rests it.
            const double rest = c.status == RefreshStatus::refreshing ? 60 : 0;
            EXPECT_DOUBLE_EQ(rig.refresher->pullOffset(), rest);
            EXPECT_EQ(rig.refresher->contentRect().top(), static_cast<int>(rest));
        }
        EXPECT_EQ(rig.status(), c.status);
        EXPECT_EQ(rig.refreshes, c.refreshes);
    }
}

TEST_F(ControlsTest, RefreshHoldsThroughPullsAndLetsGoAfterCompletion)
{
    for (RefreshStatus end : {RefreshStatus::completed, RefreshStatus::failed}) {
        SCOPED_TRACE(toString(end).toStdString());
        RefresherRig rig;
        rig.pullTo(120);
        rig.pos()->endDrag();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return rig.settled() && rig.status() == RefreshStatus::refreshing; }, 5000));
        EXPECT_TRUE(rig.header->floating());
        EXPECT_EQ(rig.refresher->headerRect(), QRect(0, 0, 300, 60));

        // A second pull while refreshing moves the header but changes nothing else.
        rig.pullTo(150);
        EXPECT_EQ(rig.status(), RefreshStatus::refreshing);
        rig.pos()->endDrag();
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.settled(); }, 5000));
        EXPECT_EQ(rig.status(), RefreshStatus::refreshing);
        EXPECT_DOUBLE_EQ(rig.refresher->pullOffset(), 60);
        EXPECT_EQ(rig.refreshes, 1);

        // Scrolling the content up under a floating header does not end the refresh either.
        rig.pos()->jumpTo(30);
        EXPECT_EQ(rig.status(), RefreshStatus::refreshing);

        rig.controller.setHeaderStatus(end);
        EXPECT_TRUE(rig.refresher->canDrag()); // the result shows for a while first
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.refresher->canDrag(); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return rig.settled() && rig.status() == RefreshStatus::idle; }, 5000));
        EXPECT_TRUE(rig.refresher->canDrag());
        EXPECT_FALSE(rig.header->floating());
        EXPECT_LE(rig.refresher->pullOffset(), 0);
        EXPECT_EQ(rig.refresher->contentRect().top(), 0);
        EXPECT_EQ(rig.refreshes, 1);

        // The next pull refreshes again, once.
        rig.pos()->jumpTo(0);
        rig.pullTo(90);
        rig.pos()->endDrag();
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.refreshes == 2; }, 5000));
    }
}

TEST_F(ControlsTest, ContentScrolledUpIsNotAPull)
{
    RefresherRig rig;
    rig.list->verticalScrollBar()->setValue(40);
    EXPECT_DOUBLE_EQ(rig.pos()->pixels(), 40);
    EXPECT_DOUBLE_EQ(rig.refresher->pullOffset(), -40);
    rig.pos()->beginDrag();
    rig.pos()->setPixels(10);
    EXPECT_EQ(rig.status(), RefreshStatus::idle);
    EXPECT_FALSE(rig.refresher->headerRect().isValid());
    EXPECT_EQ(rig.list->verticalScrollBar()->value(), 10);
    rig.pos()->endDrag();
}

TEST_F(ControlsTest, MouseDragAndWheelPullTheListDown)
{
    {
        RefresherRig rig;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.refresher.get()));
        QWidget *vp = rig.list->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(100, 20));
        // Steps, as a hand moves; the friction makes 300 pixels of hand a pull of well over 80.
        for (int y = 30; y <= 320; y += 10)
            QTest::mouseMove(vp, QPoint(100, y));
        EXPECT_GT(rig.refresher->pullOffset(), 80);
        EXPECT_LT(rig.refresher->pullOffset(), 300);
        EXPECT_EQ(rig.status(), RefreshStatus::canRefresh);
        EXPECT_GT(rig.refresher->contentRect().top(), 80);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(100, 320));
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.refreshes == 1; }, 5000));
    }
    {
        RefresherRig rig;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.refresher.get()));
        QWidget *vp = rig.list->viewport();
        auto wheel = [&](int notches) {
            QWheelEvent e(QPointF(100, 100), vp->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(vp, &e);
        };
        wheel(1);
        EXPECT_EQ(rig.pos()->activity(), ScrollActivity::drag);
        // One notch is a short pull: it springs back once the wheel rests, without a refresh.
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.settled(); }, 5000));
        EXPECT_EQ(rig.status(), RefreshStatus::idle);
        EXPECT_DOUBLE_EQ(rig.refresher->pullOffset(), 0);
        for (int i = 0; i < 4; ++i)
            wheel(1);
        EXPECT_EQ(rig.status(), RefreshStatus::canRefresh);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.refreshes == 1; }, 5000));
        // Wheeling down in the content is the list's own scrolling.
        rig.controller.setHeaderStatus(RefreshStatus::completed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.status() == RefreshStatus::idle; }, 5000));
        wheel(-1);
        EXPECT_GT(rig.list->verticalScrollBar()->value(), 0);
        EXPECT_FALSE(rig.refresher->headerRect().isValid());
    }
}

TEST(WaterDropMath, StretchesFromAPullOf44)
{
    const std::pair<double, double> cases[] = {{0, 0}, {44, 0}, {45, 1}, {69, 25}, {94, 50},
                                               {300, 50}, {-10, 0}};
    for (auto [offset, v] : cases)
        EXPECT_DOUBLE_EQ(WaterDropMath::stretchFor(offset), v) << offset;
    const auto d = WaterDropMath::drop(300, 50);
    EXPECT_DOUBLE_EQ(d.tailBottom, 70);
    EXPECT_DOUBLE_EQ(d.tailWidth, 4);
}

TEST_F(ControlsTest, WaterDropFollowsThePullUntilReleased)
{
    RefresherRig rig;
    rig.pullTo(40);
    EXPECT_DOUBLE_EQ(rig.header->dropValue(), 0);
    rig.pullTo(70);
    EXPECT_DOUBLE_EQ(rig.header->dropValue(), 26);
    rig.pullTo(120);
    EXPECT_DOUBLE_EQ(rig.header->dropValue(), 50);
    rig.pos()->endDrag();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.header->dropAnimating(); }, 5000));
    // While the drop shrinks back, pulls do not move it.
    const double before = rig.header->dropValue();
    rig.pullTo(130);
    EXPECT_LE(rig.header->dropValue(), before);
    rig.pos()->endDrag();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.status() == RefreshStatus::refreshing; }, 5000));
    EXPECT_DOUBLE_EQ(rig.header->dismissValue(), 0); // the idle display has faded
    rig.controller.setHeaderStatus(RefreshStatus::completed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.status() == RefreshStatus::idle; }, 5000));
    EXPECT_DOUBLE_EQ(rig.header->dismissValue(), 1);
}

TEST_F(ControlsTest, UpwardAxisTurnsTheDropAndPutsTheIconAtTheBottom)
{
    auto render = [](bool up) {
        WaterDropHeader h;
        h.setAxisPointsUp(up);
        h.resize(200, 60);
        QImage img(200, 60, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        h.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img;
    };
    const QImage down = render(false), up = render(true);
    const QRgb grey = 0xFF9E9E9E;
    // The circle's left side (clear of the icon): at y 20 facing down, at y 40 facing up.
    EXPECT_EQ(down.pixel(90, 20), grey);
    EXPECT_EQ(qAlpha(down.pixel(90, 40)), 0);
    EXPECT_EQ(up.pixel(90, 40), grey);
    EXPECT_EQ(qAlpha(up.pixel(90, 20)), 0);
    // The white icon sits 12 from the top, or 12 from the bottom.
    auto whiteIn = [](const QImage &img, int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 93; x < 108; ++x)
                if (img.pixel(x, y) == 0xFFFFFFFF)
                    return true;
        return false;
    };
    EXPECT_TRUE(whiteIn(down, 12, 27));
    EXPECT_FALSE(whiteIn(down, 33, 48));
    EXPECT_TRUE(whiteIn(up, 33, 48));
    EXPECT_FALSE(whiteIn(up, 12, 27));
}
