// Screens, floating panels and popup routes on real widgets under the offscreen platform.

#include "controls_fixture.h"

#include "app/controls/base/base_popup_panel.h"
#include "app/controls/base/navigator.h"
#include "app/controls/base/overlay.h"
#include "app/controls/base/popup_panel.h"
#include "app/controls/base/scaled.h"
#include "app/core/notify_center.h"

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace controls_test;

namespace {

// Popup used by the route tests. The inherited constructors let each test pass the two flags it
// needs. title keeps a guarded pointer to the caption widget so the drag test can press on it.
class TestPopup : public PopupPanel
{
public:
    using PopupPanel::PopupPanel;
    QPointer<QWidget> title;

protected:
    // Builds a fixed 400x300 body with the caption from singleMoveTop at the top and a stretch
    // below it. The fixed size is what makes the centring and clamping numbers in the tests exact.
    QWidget *singleContainer() override
    {
        auto *body = new QWidget;
        body->setFixedSize(400, 300);
        auto *col = new QVBoxLayout(body);
        col->setContentsMargins(0, 0, 0, 0);
        title = singleMoveTop(QStringLiteral("Title"));
        col->addWidget(title);
        col->addStretch(1);
        return body;
    }
};

// Fixed 300x200 panel that registers three notifications, "a", "b" and "c", each bumping posts. It
// also counts how often the language hook runs.
class CountingPanel : public BasePopupPanel
{
public:
    CountingPanel()
    {
        setFixedSize(300, 200);
        for (const char *n : {"a", "b", "c"})
            addNotify(QString::fromLatin1(n), [this](const QVariant &) { ++posts; });
    }
    int languageCalls = 0;
    int posts = 0;

protected:
    void languageCall() override { ++languageCalls; }
};

void pressEscape(QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }

} // namespace

class Routes : public ControlsTest
{
};

// Runs once with Escape and once with a left click at (20, 780), which lies outside the 400x300
// body. got starts at 42, so an empty optional can only come from the callback.
TEST_F(Routes, EscapeAndBarrierCloseADismissiblePopupWithNoValue)
{
    QWidget *win = window();
    Navigator *nav = Navigator::of(win);
    for (int way = 0; way < 2; ++way) {
        bool called = false;
        std::optional<QVariant> got = QVariant(42);
        auto *popup = new TestPopup;
        nav->push(popup, [&](std::optional<QVariant> r) {
            called = true;
            got = r;
        });
        ASSERT_EQ(nav->top(), popup);
        if (way == 0)
            pressEscape(win);
        else
            clickAt(win, QPoint(20, 780), Qt::LeftButton);
        EXPECT_TRUE(called);
        EXPECT_FALSE(got.has_value());
        EXPECT_EQ(nav->top(), nullptr);
        // The route leaves the navigator at once, but the popup object is deleted only later, and
        // the guarded pointer waits for that.
        QPointer<MyPopupRoute> guard(popup);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
    }
}

// With both flags false, neither Escape nor a click outside the body removes the route. Hiding it
// is what takes it off the navigator, and that happens synchronously.
TEST_F(Routes, NonDismissiblePopupIgnoresEscapeAndBarrier)
{
    QWidget *win = window();
    Navigator *nav = Navigator::of(win);
    auto *popup = new TestPopup(false, false);
    nav->push(popup);
    pressEscape(win);
    clickAt(win, QPoint(20, 780), Qt::LeftButton);
    EXPECT_EQ(nav->top(), popup);
    popup->hide();
    EXPECT_EQ(nav->top(), nullptr);
}

// Only the second flag differs from the non-dismissible case. The button under the popup still
// takes the click, yet Escape still leaves the popup on top.
TEST_F(Routes, NoBarrierLeavesTheScreenBelowUsable)
{
    QWidget *win = window();
    auto *button = new QPushButton(QStringLiteral("below"), win);
    button->setGeometry(10, 700, 100, 40);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    Navigator *nav = Navigator::of(win);
    auto *popup = new TestPopup(false, true);
    nav->push(popup);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(nav->top(), popup);
    pressEscape(win);
    EXPECT_EQ(nav->top(), popup);
}

TEST_F(Routes, ResultArrivesBeforeTheClosingTransitionEnds)
{
    QWidget *win = window();
    Navigator *nav = Navigator::of(win);
    auto *popup = new TestPopup;
    nav->push(popup);
    // Waits for the first popup's entry transition to finish, so the second push starts from a
    // settled stack.
    QTRY_COMPARE_WITH_TIMEOUT(popup->animationValue(), 1.0, 10000);
    QPointer<QWidget> page = popup->page();
    bool got = false;
    // Pushed again to attach a result callback to a second popup.
    auto *second = new TestPopup;
    nav->push(second, [&](std::optional<QVariant> r) { got = r && r->toInt() == 7; });
    QTRY_COMPARE_WITH_TIMEOUT(second->animationValue(), 1.0, 10000);
    QPointer<QWidget> secondPage = second->page();
    // maybePop hands 7 to the second popup's callback before returning, while its page is still
    // alive but ignoring the mouse. Once that page is deleted, the first popup is top again.
    nav->maybePop(QVariant(7));
    EXPECT_TRUE(got);
    EXPECT_FALSE(secondPage.isNull()); // still fading out
    EXPECT_TRUE(secondPage->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTRY_VERIFY_WITH_TIMEOUT(secondPage.isNull(), 10000);
    EXPECT_EQ(nav->top(), popup);
}

// Unlike push, add skips the entry transition, so the animation value is already 1 right after the
// call.
TEST_F(Routes, AddShowsAtOnceWithoutTransition)
{
    Navigator *nav = Navigator::of(window());
    auto *popup = new TestPopup;
    nav->add(popup);
    EXPECT_EQ(popup->animationValue(), 1.0);
}

TEST_F(Routes, PopupCentredAndDraggedOnlyHorizontallyStarted)
{
    QWidget *win = window();
    Navigator *nav = Navigator::of(win);
    auto *popup = new TestPopup;
    nav->add(popup);
    QWidget *body = popup->body();
    // (400, 250) is the top-left of the 400x300 body in its centred place; nothing has moved it
    // yet.
    EXPECT_EQ(body->mapTo(win, QPoint(0, 0)), QPoint(400, 250));
    QWidget *title = popup->title;
    const QPoint grab(50, 10);
    // A purely vertical movement does not start a move.
    QTest::mousePress(title, Qt::LeftButton, {}, grab);
    QMouseEvent vmove(QEvent::MouseMove, QPointF(grab + QPoint(0, 80)), title->mapToGlobal(QPointF(grab + QPoint(0, 80))),
                      Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(title, &vmove);
    QTest::mouseRelease(title, Qt::LeftButton, {}, grab + QPoint(0, 80));
    EXPECT_EQ(body->mapTo(win, QPoint(0, 0)), QPoint(400, 250));
    // The vertical-only drag leaves position() empty, so a position is stored only by a move that
    // starts sideways.
    EXPECT_FALSE(popup->position().has_value());
    // Upward and left far beyond the edges: stops at x 0 and at the caption bar.
    QTest::mousePress(title, Qt::LeftButton, {}, grab);
    // An offset of -900 on both axes takes the body far past the left and top edges, so the stored
    // position shows the clamp.
    const QPoint far = grab + QPoint(-900, -900);
    QMouseEvent move(QEvent::MouseMove, QPointF(far), title->mapToGlobal(QPointF(far)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(title, &move);
    QTest::mouseRelease(title, Qt::LeftButton, {}, far);
    ASSERT_TRUE(popup->position().has_value());
    EXPECT_EQ(*popup->position(), QPointF(0, 25));
    EXPECT_EQ(body->mapTo(win, QPoint(0, 0)), QPoint(0, 25));
}

class Panels : public ControlsTest
{
};

// Repeated for the left and the right button so that either one is shown to close the panel. The
// QPointer turns null once the panel is deleted.
TEST_F(Panels, FloatsAtTheClampedPointAndClosesOnAnyOutsideClick)
{
    QWidget *win = window(1200, 800);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QPointer<CountingPanel> panel = new CountingPanel;
        // Shown at (1000, 700) with 300x200 in a 1200x800 window it would overflow, so it is
        // pulled back to 1200 - 300 = 900 and 800 - 200 = 600.
        panel->show(win, QPointF(1000, 700), 300, 200);
        ASSERT_TRUE(panel->isFloating());
        EXPECT_EQ(panel->mapTo(win, QPoint(0, 0)), QPoint(900, 600));
        // A second show changes nothing.
        panel->show(win, QPointF(10, 10), 300, 200);
        EXPECT_EQ(panel->mapTo(win, QPoint(0, 0)), QPoint(900, 600));
        // A click inside stays inside.
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(panel->isFloating());
        // (100, 100) is outside the panel's area, which runs from 900 to 1200 across and 600 to
        // 800 down.
        clickAt(win, QPoint(100, 100), button);
        QTRY_VERIFY_WITH_TIMEOUT(panel.isNull(), 10000);
    }
}

TEST_F(Panels, ObserversGoWithTheScreen)
{
    auto &bus = NotifyCenter::GetInstance();
    // before counts setLanguage observers that other objects already hold, so the check below adds
    // exactly one for this panel.
    const int before = bus.observerCount(QStringLiteral("setLanguage"));
    auto *panel = new CountingPanel;
    // Four ids: one for each of "a", "b" and "c" and one for setLanguage, as the counts below
    // confirm.
    EXPECT_EQ(panel->observerIds().size(), 4u);
    EXPECT_EQ(bus.observerCount(QStringLiteral("a")), 1);
    EXPECT_EQ(bus.observerCount(QStringLiteral("setLanguage")), before + 1);
    delete panel;
    for (const char *n : {"a", "b", "c"})
        EXPECT_EQ(bus.observerCount(QString::fromLatin1(n)), 0) << n;
    EXPECT_EQ(bus.observerCount(QStringLiteral("setLanguage")), before);
    // Both names are posted after the panel is gone, when none of its handlers is registered any
    // more.
    bus.postNotification(QStringLiteral("a"));
    bus.postNotification(QStringLiteral("setLanguage"));
}

// The first show runs languageCall once, and each setLanguage post runs it again before
// postNotification returns.
TEST_F(Panels, LanguageHookRunsBeforeFirstShowAndOnEveryChange)
{
    QWidget *win = window();
    auto *panel = new CountingPanel;
    panel->setParent(win);
    panel->show();
    EXPECT_EQ(panel->languageCalls, 1);
    NotifyCenter::GetInstance().postNotification(QStringLiteral("setLanguage"));
    EXPECT_EQ(panel->languageCalls, 2);
}

// After the entry animation has stopped, hide() does not delete the panel at once. The panel stays
// alive for the reverse run and is deleted later.
TEST_F(Panels, HideWithEntryAnimationWaitsForTheReverseRun)
{
    QWidget *win = window();
    QPointer<CountingPanel> panel = new CountingPanel;
    panel->initBottomToTopAnim();
    panel->show(win, QPointF(100, 100));
    QTRY_COMPARE_WITH_TIMEOUT(panel->animationController()->state(), QAbstractAnimation::Stopped, 10000);
    panel->hide();
    EXPECT_FALSE(panel.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(panel.isNull(), 10000);
}

// At scale 1.5 in a 1200x900 window the framed panel is 540 by 780. The caller's two-entry action
// list still has two entries afterwards, and the title row and close button are found by object
// name.
TEST_F(Panels, RightPanelCopiesTheActionListAndSizesToTheWindow)
{
    setScale(1.5);
    QWidget *win = window(1200, 900);
    auto *panel = new CountingPanel;
    panel->setParent(win);
    QList<QWidget *> actions{new QWidget, new QWidget};
    QWidget *framed = panel->createRigthPanel(new QWidget, actions, QStringLiteral("Alerts"));
    EXPECT_EQ(actions.size(), 2);
    EXPECT_EQ(framed->width(), 540);
    EXPECT_EQ(framed->height(), 780);
    auto *row = framed->findChild<QWidget *>(QStringLiteral("rightPanelTitleRow"));
    ASSERT_NE(row, nullptr);
    auto *close = framed->findChild<QWidget *>(QStringLiteral("rightPanelClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), ControlsEnv::text("btnClose", "Close"));
    delete framed;
}
