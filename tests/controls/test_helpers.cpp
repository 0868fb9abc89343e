// Route history, screenshots, small helpers, the advertisement and the slide check.

#include "controls_fixture.h"

#include "app/controls/base/navigator.h"
#include "app/controls/base/popup_panel.h"
#include "app/controls/base/scaled.h"
#include "app/controls/notices/ad_panel.h"
#include "app/controls/notices/alert_dialog.h"
#include "app/controls/notices/route_history.h"
#include "app/controls/notices/shot_widget.h"
#include "app/controls/notices/slide_verify.h"
#include "app/controls/notices/small_helpers.h"

#include <QtCore/QDate>
#include <QtGui/QDesktopServices>
#include <QtGui/QImage>

using namespace controls_test;

namespace {
// A popup whose only job is to carry a route name. Its container is a blank 100 × 100 widget.
class NamedPopup : public PopupPanel
{
public:
    explicit NamedPopup(const QString &name) : PopupPanel(true, false, {name, {}}) {}

protected:
    QWidget *singleContainer() override
    {
        auto *w = new QWidget;
        w->setFixedSize(100, 100);
        return w;
    }
};

// Receives the URLs that QDesktopServices would open, through the open slot registered as a
// handler, and records them instead of launching anything.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};
} // namespace

class Helpers : public ControlsTest
{
};

// RouteRecorder follows the navigator and writes into history, so the checks below read the
// history only after each navigator change.
TEST_F(Helpers, RouteHistoryFollowsTheNavigator)
{
    QWidget *win = window();
    Navigator *nav = Navigator::of(win);
    RouteHistory history;
    new RouteRecorder(&history, nav);
    int changes = 0;
    QObject::connect(&history, &RouteHistory::changed, [&] { ++changes; });
    auto *update = new NamedPopup(QStringLiteral("updatePage"));
    nav->push(update);
    EXPECT_TRUE(history.isCurrentRoute());
    auto *sim1 = new NamedPopup(QStringLiteral("SimulatedTransaction"));
    nav->push(sim1);
    EXPECT_FALSE(history.isCurrentRoute()); // covered by another popup
    EXPECT_TRUE(history.isActive());
    nav->push(new NamedPopup(QStringLiteral("SimulatedTransaction")));
    nav->removeRoute(sim1);
    EXPECT_TRUE(history.isActive()); // the second one now decides
    // Three popups were pushed and one was removed, so two remain recorded.
    EXPECT_EQ(history.routes().size(), 2);
    // A filter whose test changes the history walks a copy.
    MyPopupRoute *found = history.filter([&](MyPopupRoute *r) {
        history.remove(r);
        return false;
    });
    EXPECT_EQ(found, nullptr);
    const int before = changes;
    history.remove(nullptr); // unknown route: unchanged, still notified
    EXPECT_EQ(changes, before + 1);
}

// The first request is made before any ShotWidget exists. The later request checks the PNG size.
TEST_F(Helpers, ScreenshotHasTheViewSizeTimesThePixelRatio)
{
    QWidget *win = window();
    ShotController controller;
    QByteArray png;
    QString error;
    bool done = false;
    controller.makeImageUint8List([&](QByteArray p, QString e) {
        png = p;
        error = e;
        done = true;
    });
    // The callback may run later, so the test waits up to 5 seconds for it.
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    EXPECT_TRUE(png.isEmpty());
    EXPECT_FALSE(error.isEmpty()); // asked before the view exists

    auto *child = new QWidget;
    child->setFixedSize(400, 300);
    auto *shot = new ShotWidget(child, &controller, win);
    shot->show();
    done = false;
    controller.makeImageUint8List([&](QByteArray p, QString e) {
        png = p;
        error = e;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    EXPECT_TRUE(error.isEmpty());
    const QImage img = QImage::fromData(png, "PNG");
    const qreal dpr = win->devicePixelRatioF();
    // The image is the 400 × 300 view multiplied by the window's pixel ratio and rounded: at a
    // ratio of 1.5 it is 600 × 450.
    EXPECT_EQ(img.size(), QSize(qRound(400 * dpr), qRound(300 * dpr)));
}

TEST(SmallHelpers, VectorsMarkupAndDays)
{
    Vec2 v{3, 4};
    // Length 5, so the vector divides to (0.6, 0.8).
    v.normalize();
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, 0.8);
    // A zero vector, a vector already of length 1, and a vector of length 1e-8 all come back
    // unchanged from normalize.
    for (Vec2 same : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1e-8, 0}}) {
        const Vec2 before = same;
        same.normalize();
        EXPECT_EQ(same.x, before.x);
        EXPECT_EQ(same.y, before.y);
    }
    EXPECT_DOUBLE_EQ(Vec2::getDistance({0, 0}, {3, 4}), 5);
    // Tags are stripped and &amp; becomes &. In the second case, the escaped tags are decoded and
    // then stripped as well.
    EXPECT_EQ(CommonUtils::removeHtmlString(QStringLiteral("<p>a &amp; <b>b</b></p>")),
              QStringLiteral("a & b"));
    EXPECT_EQ(CommonUtils::removeHtmlString(QStringLiteral("&lt;p&gt;word&lt;/p&gt;")),
              QStringLiteral("word"));
    // The argument is a day offset from today. The result is the start of that local day in
    // milliseconds since the epoch.
    EXPECT_EQ(TimeMachineUtil::getTimestampLatest(0),
              QDate::currentDate().startOfDay().toMSecsSinceEpoch());
    EXPECT_EQ(TimeMachineUtil::getTimestampLatest(-30),
              QDate::currentDate().addDays(-30).startOfDay().toMSecsSinceEpoch());
}

TEST_F(Helpers, SlideCheckCyclesPicturesAndJudgesTheRelease)
{
    QWidget *win = window();
    // -1 makes construction land on picture 0, as the next check shows.
    SlideVerifyWidget::iResIndex = -1;
    int passed = 0;
    auto *check = new SlideVerifyWidget([&] { ++passed; });
    auto *route = EasyPopup::show(win, check);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(SlideVerifyWidget::iResIndex, 0);
    EXPECT_EQ(check->backgroundName(), QStringLiteral("img/verifyBg0.jpg"));
    // Dragged 400 to the right: the slider stops at the end of the track.
    check->dragStart(10);
    check->dragUpdate(410);
    // A 400-pixel drag is clamped to the 268-pixel end of the track.
    EXPECT_EQ(check->sliderOffset(), 268);
    // Each failed release resets the slider to 0 and moves to the next picture: 0 then 1 then 2.
    check->dragEnd(); // far from the gap: fails, next picture
    EXPECT_EQ(SlideVerifyWidget::iResIndex, 1);
    EXPECT_EQ(check->sliderOffset(), 0);
    check->dragStart(0);
    check->dragEnd();
    EXPECT_EQ(SlideVerifyWidget::iResIndex, 2);
    check->refresh();
    // From picture 2, refresh wraps back to picture 0.
    EXPECT_EQ(SlideVerifyWidget::iResIndex, 0);
    check->dragStart(0);
    // At picture 0, a 105-pixel drag is released close enough to pass. This calls the callback
    // once and starts closing the popup route.
    check->dragUpdate(105);
    check->dragEnd();
    EXPECT_EQ(passed, 1);
    EXPECT_TRUE(route->isClosing());
}

TEST_F(Helpers, SlideCheckPassesAtTheGapAtLargerScale)
{
    setScale(1.5);
    QWidget *win = window();
    SlideVerifyWidget::iResIndex = 1; // the next picture is 2, gap 165
    int passed = 0;
    auto *check = new SlideVerifyWidget([&] { ++passed; });
    EasyPopup::show(win, check);
    check->dragStart(0);
    // The drag is 165 × 1.5 + 14 = 261.5 pixels, so the distance that passes grows with the scale.
    check->dragUpdate(165 * 1.5 + 14);
    check->dragEnd();
    EXPECT_EQ(passed, 1);
}

TEST_F(Helpers, AdvertisementOpensOnlyWebLinksAndClosesBesideThePicture)
{
    QWidget *win = window();
    UrlRecorder recorder;
    // Both the https and the file scheme go to the recorder, so any attempt to open either link is
    // seen.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    for (const char *link : {"https://example.org/promo", "file:///etc/passwd"}) {
        auto *ad = new ADPanel(QString(), QString::fromLatin1(link));
        Navigator::of(win)->push(new DialogRoute(ad, true));
        QTest::mouseClick(ad->picture(), Qt::LeftButton);
        // Clicking the picture leaves the dialog on the navigator. The corner click at (3, 3),
        // outside the picture, pops it.
        EXPECT_NE(Navigator::of(win)->top(), nullptr); // the picture does not close it
        QTest::mouseClick(ad, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(Navigator::of(win)->top(), nullptr);
    }
    // Only the https link was opened. The file link was clicked but never reached the handler.
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0].host(), QStringLiteral("example.org"));
    // The handlers are removed before the recorder on the stack goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

#include "test_helpers.moc"
