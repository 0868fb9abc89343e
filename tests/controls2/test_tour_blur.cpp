// The blur behind the tour's dark layer: the blur itself, and a layer that takes what lies
// behind it blurred, or nothing with a blur of 0.

#include "controls/controls_fixture.h"

#include "app/controls/guided_tour.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace controls_test;

// A single white pixel at the centre of a 21 by 21 black image makes the spread easy to check: the
// same offset in each direction must receive the same value.
TEST(TourBlur, SpreadsAPointEvenlyAndKeepsItsWeight)
{
    QImage dot(21, 21, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::black);
    dot.setPixel(10, 10, qRgb(255, 255, 255));
    // A blur of 0 must return the image unchanged.
    EXPECT_EQ(TourMath::gaussianBlur(dot, 0), dot);
    const QImage b = TourMath::gaussianBlur(dot, 1.0);
    EXPECT_LT(qRed(b.pixel(10, 10)), 255);
    // The centre keeps the largest share, so the falloff goes down from the middle outwards.
    EXPECT_GT(qRed(b.pixel(10, 10)), qRed(b.pixel(11, 10)));
    EXPECT_EQ(b.pixel(9, 10), b.pixel(11, 10));
    EXPECT_EQ(b.pixel(10, 9), b.pixel(10, 11));
    EXPECT_EQ(qRed(b.pixel(0, 0)), 0); // beyond three sigma nothing arrives
    int sum = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            sum += qRed(b.pixel(x, y));
    // The blurred values should still add up to the one 255 pixel. The slack of 12 allows for each
    // pixel's value being rounded.
    EXPECT_NEAR(sum, 255, 12);
}

TEST_F(ControlsTest, LayerBlursWhatLiesBehindIt)
{
    // Each pass builds a new content widget and host, so the sigma 1 run leaves nothing behind for
    // the sigma 0 run.
    for (double sigma : {1.0, 0.0}) {
        auto *content = new QWidget;
        auto *col = new QVBoxLayout(content);
        Showcase::Args sa;
        sa.key = QStringLiteral("step");
        sa.tipText = QStringLiteral("tip");
        auto *target = new QLabel("Target");
        target->setFixedSize(90, 30);
        col->addWidget(new Showcase(target, sa), 0, Qt::AlignLeft);
        col->addStretch();
        ShowCaseWidget host(content, [](int, const QString &) {});
        host.setBlurValue(sigma);
        host.resize(400, 300);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        host.startShowCase({QStringLiteral("step")});
        ASSERT_NE(host.layer(), nullptr);
        if (sigma > 0) {
            // The backdrop is polled for up to five seconds rather than read at once after the
            // start.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !host.layer()->backdrop().isNull(); }, 5000));
            // The backdrop is measured in device pixels. A 400 by 300 layer at ratio 2 needs an
            // 800 by 600 image.
            EXPECT_EQ(host.layer()->backdrop().size(),
                      host.layer()->size() * host.layer()->devicePixelRatioF());
        } else {
            // The short wait gives any capture time to happen before checking that a blur of 0
            // took none.
            QTest::qWait(50);
            EXPECT_TRUE(host.layer()->backdrop().isNull());
        }
    }
}
