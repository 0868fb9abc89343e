// Swipe paging in the photo browser: a sideways drag that the picture cannot take turns the
// page (or springs back when short), the ends overshoot and spring back, and a picture that
// can still pan keeps the drag for itself.

#include "controls/controls_fixture.h"

#include "app/controls/photo_view.h"

using namespace controls_test;

namespace {

// A drag across the browser in steps of 10, delivered to the page that was pressed (as a real
// pointer grab is) at points fixed in the browser while that page moves; optionally resting
// before the release so the release carries no speed.
void drag(MyPhotoBrowser &b, int page, int fromX, int toX, bool restFirst,
          const std::function<void()> &beforeRelease = {})
{
    QWidget *vp = b.page(page)->viewport();
    const int y = b.height() / 2;
    auto at = [&](int x) { return vp->mapFrom(&b, QPoint(x, y)); };
    QTest::mousePress(vp, Qt::LeftButton, {}, at(fromX));
    const int step = toX > fromX ? 10 : -10;
    for (int x = fromX + step; step > 0 ? x <= toX : x >= toX; x += step)
        QTest::mouseMove(vp, at(x));
    if (restFirst) {
        QTest::qWait(150);
        QTest::mouseMove(vp, at(toX));
    }
    if (beforeRelease)
        beforeRelease();
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at(toX));
}

} // namespace

TEST_F(ControlsTest, SwipesTurnPagesAndTheEndsSpringBack)
{
    MyPhotoBrowser b({QStringLiteral("img/logo.png"), QStringLiteral("img/close_02.png"),
                      QStringLiteral("img/logo.png")});
    int closed = 0;
    b.onClose = [&] { ++closed; };
    b.resize(600, 400);
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    auto settled = [&] { return !b.isSettling(); };

    // Past halfway: the next page.
    drag(b, 0, 500, 180, true, [&] { EXPECT_NEAR(b.pagePosition(), 320.0 / 600, 1e-9); });
    ASSERT_TRUE(QTest::qWaitFor(settled, 5000));
    EXPECT_DOUBLE_EQ(b.pagePosition(), 1);
    EXPECT_EQ(b.counterText(), QStringLiteral("2/3"));
    EXPECT_EQ(b.page(1)->mapTo(&b, QPoint(0, 0)), QPoint(0, 0));

    // Short and slow: back to the same page; short and fast: the next one.
    drag(b, 1, 300, 200, true);
    ASSERT_TRUE(QTest::qWaitFor(settled, 5000));
    EXPECT_DOUBLE_EQ(b.pagePosition(), 1);
    drag(b, 1, 300, 200, false);
    ASSERT_TRUE(QTest::qWaitFor(settled, 5000));
    EXPECT_DOUBLE_EQ(b.pagePosition(), 2);
    EXPECT_EQ(b.currentIndex(), 2);

    // Beyond the last page the strip overshoots against a friction, then springs back.
    drag(b, 2, 500, 200, false, [&] {
        EXPECT_GT(b.pagePosition(), 2);
        EXPECT_LT(b.pagePosition(), 2.5);
    });
    ASSERT_TRUE(QTest::qWaitFor(settled, 5000));
    EXPECT_DOUBLE_EQ(b.pagePosition(), 2);

    b.setCurrentIndex(0);
    drag(b, 0, 100, 400, false, [&] { EXPECT_LT(b.pagePosition(), 0); });
    ASSERT_TRUE(QTest::qWaitFor(settled, 5000));
    EXPECT_DOUBLE_EQ(b.pagePosition(), 0);

    // None of the drags was a tap; a click still is.
    EXPECT_EQ(closed, 0);
    QTest::mouseClick(b.page(0)->viewport(), Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(closed, 1);
}

TEST_F(ControlsTest, AZoomedPictureKeepsTheDragUntilItsEdge)
{
    MyPhotoBrowser b({QStringLiteral("img/logo.png"), QStringLiteral("img/logo.png")});
    b.resize(600, 400);
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    PhotoView *v = b.page(0);
    QPixmap wide(2400, 400);
    wide.fill(Qt::darkCyan);
    v->setPicture(wide);
    v->setScaleState(PhotoViewScaleState::covering);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v->isAnimating(); }, 5000));
    // Centred and wider than the view: it can pan either way.
    EXPECT_TRUE(v->canPanHorizontally(-50));
    EXPECT_TRUE(v->canPanHorizontally(50));
    const QPointF before = v->position();
    drag(b, 0, 400, 200, true);
    EXPECT_DOUBLE_EQ(b.pagePosition(), 0);
    EXPECT_LT(v->position().x(), before.x());
    // Dragged to its right edge, the next drag that way turns the page.
    for (int stroke = 0; stroke < 5 && v->canPanHorizontally(-50); ++stroke) {
        drag(b, 0, 590, 10, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !v->isAnimating(); }, 5000));
        EXPECT_DOUBLE_EQ(b.pagePosition(), 0);
    }
    EXPECT_FALSE(v->canPanHorizontally(-50));
    drag(b, 0, 500, 150, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b.isSettling(); }, 5000));
    EXPECT_DOUBLE_EQ(b.pagePosition(), 1);
}
