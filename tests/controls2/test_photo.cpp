// The zoomable picture: scale limits, clamping and the thumbnail box as tables, and the view
// and browser under the offscreen platform.

#include "controls/controls_fixture.h"

#include "app/controls/photo_view.h"

#include <QtGui/QWheelEvent>

using namespace controls_test;

// The expected values fit an 800×600 view. The minimum and initial scale are the smaller of the
// two ratios (800/2000 = 0.4 against 600/1000 = 0.6), covering is the larger, and the maximum is
// 1.5 times covering (0.9, 18). Original size is scale 1 held within [min, max], giving 0.9 and 8,
// and zoomedIn maps to the initial scale.
TEST(PhotoMath, ScaleLimitsForAViewAndAPicture)
{
    struct Case { QSizeF child; double min, max, initial, covering, original; };
    const Case cases[] = {
        {{2000, 1000}, 0.4, 0.9, 0.4, 0.6, 0.9},
        {{100, 50}, 8, 18, 8, 12, 8},
    };
    for (const Case &c : cases) {
        ScaleBoundaries b;
        b.outer = {800, 600};
        b.child = c.child;
        EXPECT_DOUBLE_EQ(b.minScale(), c.min);
        EXPECT_DOUBLE_EQ(b.maxScale(), c.max);
        EXPECT_DOUBLE_EQ(b.initialScale(), c.initial);
        EXPECT_DOUBLE_EQ(PhotoMath::scaleForState(PhotoViewScaleState::covering, b), c.covering);
        EXPECT_DOUBLE_EQ(PhotoMath::scaleForState(PhotoViewScaleState::originalSize, b), c.original);
        EXPECT_DOUBLE_EQ(PhotoMath::scaleForState(PhotoViewScaleState::zoomedIn, b), c.initial);
    }
    // A maximum below the minimum is raised to it.
    ScaleBoundaries low;
    low.outer = {800, 600};
    low.child = {2000, 1000};
    low.max = 0.1;
    EXPECT_DOUBLE_EQ(low.maxScale(), 0.4);
}

TEST(PhotoMath, ComputedScalesCompareByKindAndReplaceTheirMultiplier)
{
    // Multiplying keeps the kind and sets the multiplier to 1.5. Equality compares the kind only,
    // so c still equals plain covered(). *2 gives 2 rather than 3, and /4 gives 0.25 rather than
    // 0.375, so these operators replace the multiplier instead of scaling it.
    const PhotoViewComputedScale c = PhotoViewComputedScale::covered() * 1.5;
    EXPECT_TRUE(c == PhotoViewComputedScale::covered());
    EXPECT_DOUBLE_EQ(c.multiplier, 1.5);
    EXPECT_DOUBLE_EQ((c * 2).multiplier, 2);
    EXPECT_DOUBLE_EQ((c / 4).multiplier, 0.25);
    EXPECT_FALSE(c == PhotoViewComputedScale::contained());
    // nextState goes from initial to covering to originalSize, and zoomedIn goes back to initial.
    EXPECT_EQ(PhotoMath::nextState(PhotoViewScaleState::initial), PhotoViewScaleState::covering);
    EXPECT_EQ(PhotoMath::nextState(PhotoViewScaleState::covering), PhotoViewScaleState::originalSize);
    EXPECT_EQ(PhotoMath::nextState(PhotoViewScaleState::zoomedIn), PhotoViewScaleState::initial);
}

TEST(PhotoMath, PositionStaysWithinThePictureEdges)
{
    const QSizeF view(800, 600), pic(2000, 1000);
    // At 0.4 the picture is smaller than the view both ways: centred.
    EXPECT_EQ(PhotoMath::clampPosition({300, -200}, 0.4, view, pic), QPointF(0, 0));
    // At 0.9 (1800 x 900): x within +-500, y within +-150.
    EXPECT_EQ(PhotoMath::clampPosition({900, -400}, 0.9, view, pic), QPointF(500, -150));
    // Inside the ±500 and ±150 limits, a position is kept as given.
    EXPECT_EQ(PhotoMath::clampPosition({-20, 30}, 0.9, view, pic), QPointF(-20, 30));
}

TEST(PhotoMath, NinePictureBox)
{
    struct Case { int n; double w, h; QSizeF want; };
    const Case cases[] = {
        {1, 0, 0, {605, 825}}, {3, 0, 0, {1100, 370}}, {4, 0, 0, {735, 735}},
        {7, 0, 0, {1100, 1100}}, {5, 120, 82, {120, 82}},
    };
    // Each size comes from the count n and the width 1200. When w and h are nonzero, as in the
    // last case, they are returned as they are.
    for (const Case &c : cases)
        EXPECT_EQ(PhotoMath::ninePictureSize(c.n, 1200, c.w, c.h), c.want) << c.n;
}

TEST(PhotoSource, OnlyHttpUrlsAndPlainNames)
{
    // Only http or https with a host counts as network: a bare prefix, an empty host and a file
    // URL do not.
    EXPECT_TRUE(PhotoSource::isNetwork("https://example.org/a.png"));
    EXPECT_TRUE(PhotoSource::isNetwork("http://127.0.0.1:8080/a.png"));
    EXPECT_FALSE(PhotoSource::isNetwork("httpfoo"));
    EXPECT_FALSE(PhotoSource::isNetwork("http:///nohost"));
    EXPECT_FALSE(PhotoSource::isNetwork("file:///etc/passwd"));
    EXPECT_TRUE(PhotoSource::isSafeName("img/logo.png"));
    // The rejected names are an absolute path, a parent step, a backslash, file: and qrc:
    // prefixes, and the empty string.
    for (const char *bad : {"/etc/passwd", "../secret.png", "img\\x.png", "file:a.png", "qrc:/x", ""})
        EXPECT_FALSE(PhotoSource::isSafeName(bad)) << bad;
}

namespace {
class PhotoTest : public ControlsTest
{
protected:
    // A solid picture; only its size matters to these tests.
    static QPixmap picture(int w, int h)
    {
        QPixmap pm(w, h);
        pm.fill(Qt::darkCyan);
        return pm;
    }
    // Builds a wheel event that carries only an angle delta of dy (120 per notch) and delivers it
    // synchronously, so the scale can be read right after the call.
    static void wheel(PhotoView *v, QPoint at, int dy)
    {
        QWheelEvent e(at, v->viewport()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v->viewport(), &e);
    }
};
} // namespace

TEST_F(PhotoTest, WheelZoomsAboutThePointerAndSpringsBackToTheLimits)
{
    PhotoView view;
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setPicture(picture(2000, 1000));
    ASSERT_EQ(view.status(), PhotoView::Status::Shown);
    // The viewport must fill the whole 800×600 view; otherwise the 0.4 fit checked below would
    // differ.
    ASSERT_EQ(view.viewport()->size(), QSize(800, 600));
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 0.4);
    // Down at the minimum: 0.36, then back to 0.4.
    wheel(&view, {400, 300}, -120);
    // 0.36 = 0.4 × 0.9: one notch down applies 0.9 at once, even below the minimum, and the
    // animation then restores the limit.
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 0.36);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.isAnimating(); }, 5000));
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 0.4);
    EXPECT_EQ(view.scaleState(), PhotoViewScaleState::initial);
    // Up near the right edge: the point under the pointer stays under it.
    for (int i = 0; i < 5; ++i)
        wheel(&view, {700, 300}, 120);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.isAnimating(); }, 5000));
    // Five notches up at 1.1 each give 0.4 × 1.1^5 ≈ 0.644, which lies inside [0.4, 0.9].
    EXPECT_NEAR(view.scaleFactor(), 0.4 * std::pow(1.1, 5), 1e-9);
    EXPECT_LT(view.position().x(), 0); // moved left to keep the right part under the pointer
    EXPECT_EQ(view.scaleState(), PhotoViewScaleState::zoomedIn);
    // Past the maximum it springs back to 0.9.
    for (int i = 0; i < 5; ++i)
        wheel(&view, {400, 300}, 120);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.isAnimating(); }, 5000));
    // Five more would reach about 1.037, above the 0.9 maximum.
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 0.9);
    // At 0.9 the picture is 1800 wide, so x may range over ±(1800 − 800)/2 = ±500.
    EXPECT_LE(std::abs(view.position().x()), 500);

    // A zoomed picture keeps its scale when the view grows; a fitted one is fitted again.
    view.resize(1000, 600);
    // processEvents delivers the resize before the scale is read.
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 0.9);
    view.setScaleState(PhotoViewScaleState::initial);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.isAnimating(); }, 5000));
    view.resize(1200, 600);
    QCoreApplication::processEvents();
    // Fitted again to 1200×600: min(1200/2000, 600/1000) = 0.6.
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 0.6);
}

TEST_F(PhotoTest, TapsAndUnsafeNames)
{
    PhotoView view;
    view.resize(400, 300);
    view.show();
    view.setPicture(picture(100, 50));
    int taps = 0;
    view.onTap = [&] { ++taps; };
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    // A press and release without motion counts as one tap.
    EXPECT_EQ(taps, 1);
    // A small picture dragged stays centred.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(view.viewport(), QPoint(160, 140));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(160, 140));
    // The press, 60-by-40 move and release form a drag, not a tap, so the count stays at 1.
    EXPECT_EQ(taps, 1);
    // A name with parent steps ends in Failed; so does a name that passes the name rule but gives
    // no picture.
    view.load(QStringLiteral("../../etc/passwd"));
    EXPECT_EQ(view.status(), PhotoView::Status::Failed);
    view.load(QStringLiteral("img/not-in-the-store.png"));
    EXPECT_EQ(view.status(), PhotoView::Status::Failed);
}

TEST_F(PhotoTest, BrowserCounterAndPaging)
{
    MyPhotoBrowser one({QStringLiteral("img/a.png")});
    // One picture shows no counter. With three, the text is the one-based index over the total.
    EXPECT_FALSE(one.showsCounter());
    MyPhotoBrowser three({QStringLiteral("img/a.png"), QStringLiteral("img/b.png"),
                          QStringLiteral("img/c.png")});
    EXPECT_TRUE(three.showsCounter());
    EXPECT_EQ(three.counterText(), QStringLiteral("1/3"));
    three.setCurrentIndex(1);
    EXPECT_EQ(three.counterText(), QStringLiteral("2/3"));
    // Index 7 is out of range and is ignored, so the index stays at 1.
    three.setCurrentIndex(7);
    EXPECT_EQ(three.currentIndex(), 1);
    int closed = 0;
    three.onClose = [&] { ++closed; };
    three.resize(600, 400);
    three.show();
    // Escape on the shown browser calls onClose exactly once.
    QTest::keyClick(&three, Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
}
