// Dialog queue, alert box, toasts, the reminder strip, the window notices and the error zone.

#include "controls_fixture.h"

#include "app/controls/base/navigator.h"
#include "app/controls/notices.h"
#include "app/controls/notices/alert_dialog.h"
#include "app/controls/notices/custom_toast.h"
#include "app/controls/notices/dialog_mgr.h"
#include "app/controls/notices/loading_overlay.h"
#include "app/controls/notices/remind_panel.h"
#include "app/core/err_mgr.h"
#include "app/core/event_dispatch.h"
#include "app/core/log_utils.h"
#include "app/core/notify_center.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace controls_test;

namespace {
QWidget *namedBox(const QString &name)
{
    // The object name is how topDialogName tells apart the dialogs on the navigator, and the fixed
    // size keeps each box small inside the window.
    auto *w = new QWidget;
    w->setObjectName(name);
    w->setFixedSize(200, 100);
    return w;
}

QString topDialogName(QWidget *win)
{
    // The result is an empty string when the top route is not a DialogRoute or has no content, for
    // example when the stack is empty.
    MyPopupRoute *top = Navigator::of(win)->top();
    auto *route = qobject_cast<DialogRoute *>(top);
    return route && route->content() ? route->content()->objectName() : QString();
}
} // namespace

class Dialogs_ : public ControlsTest
{
protected:
    void TearDown() override
    {
        // DialogMgr is a single shared instance, so its queue is cleared here to keep dialogs from
        // one test out of the next.
        DialogMgr::getInstance().clear();
        ControlsTest::TearDown();
    }
};

TEST_F(Dialogs_, QueueShowsOneAtATimeAndDropsQueuedDuplicates)
{
    QWidget *win = window();
    auto &mgr = DialogMgr::getInstance();
    QStringList results;
    mgr.showDialogInQueue(QStringLiteral("first"), namedBox(QStringLiteral("first")), true,
                          [&](std::optional<QVariant> r) { results << (r ? QStringLiteral("value") : QStringLiteral("none")); });
    // The first dialog goes on screen at once, so nothing is pending.
    EXPECT_TRUE(mgr.pendingKeys().isEmpty());
    EXPECT_EQ(topDialogName(win), QStringLiteral("first"));
    mgr.showDialogInQueue(QStringLiteral("ad"), namedBox(QStringLiteral("ad")));
    mgr.showDialogInQueue(QStringLiteral("update"), namedBox(QStringLiteral("update")), true,
                          [&](std::optional<QVariant>) {
                              // The next dialog opens only after this callback.
                              results << QStringLiteral("update done, top=") + topDialogName(win);
                          });
    // A second "ad" is dropped because that key is already pending; the queue keeps its original
    // order.
    mgr.showDialogInQueue(QStringLiteral("ad"), namedBox(QStringLiteral("ad2")));
    EXPECT_EQ(mgr.pendingKeys(), (QStringList{QStringLiteral("ad"), QStringLiteral("update")}));
    // The key of the dialog on screen is not pending: asking again queues it.
    mgr.showDialogInQueue(QStringLiteral("first"), namedBox(QStringLiteral("first-again")));
    EXPECT_EQ(mgr.pendingKeys().size(), 3);

    // A click near the corner misses the 200x100 box and hits the barrier, which closes the dialog
    // with no value.
    clickAt(win, QPoint(5, 795), Qt::LeftButton); // barrier: no value
    EXPECT_EQ(results, QStringList{QStringLiteral("none")});
    EXPECT_EQ(topDialogName(win), QStringLiteral("ad"));
    Navigator::of(win)->maybePop();
    EXPECT_EQ(topDialogName(win), QStringLiteral("update"));
    Navigator::of(win)->maybePop();
    // The callback of "update" runs before the next dialog opens, so the top it records is still
    // empty.
    EXPECT_EQ(results.last(), QStringLiteral("update done, top="));
    EXPECT_EQ(topDialogName(win), QStringLiteral("first-again"));
    Navigator::of(win)->maybePop();
    EXPECT_FALSE(mgr.isShowing());
}

TEST_F(Dialogs_, QueueIsClearedWhenTheHomePageGoes)
{
    QWidget *win = window();
    auto &mgr = DialogMgr::getInstance();
    mgr.showDialogInQueue(QStringLiteral("a"), namedBox(QStringLiteral("a")), false);
    mgr.showDialogInQueue(QStringLiteral("b"), namedBox(QStringLiteral("b")));
    EXPECT_TRUE(mgr.isShowing());
    Q_UNUSED(win);
    // Destroying the window that acts as the home page empties the queue and ends the dialog on
    // screen.
    m_window.reset();
    EXPECT_FALSE(mgr.isShowing());
    EXPECT_TRUE(mgr.pendingKeys().isEmpty());
}

TEST_F(Dialogs_, AlertAnswersTrueFalseOrNone)
{
    QWidget *win = window();
    struct Case {
        const char *button;
        std::optional<bool> expected;
    };
    // OK answers true, Cancel answers false, and a barrier click (no button name) answers
    // std::nullopt.
    const Case cases[] = {{"alertOk", true}, {"alertCancel", false}, {nullptr, std::nullopt}};
    for (const Case &c : cases) {
        std::optional<std::optional<bool>> got;
        Notices::DialogArgs args;
        args.strOK = QStringLiteral("OK");
        args.strCancel = QStringLiteral("Cancel");
        Notices::ShowDialog(win, QStringLiteral("Delete?"), args,
                            [&](std::optional<bool> r) { got = r; });
        auto *route = qobject_cast<DialogRoute *>(Navigator::of(win)->top());
        ASSERT_NE(route, nullptr);
        if (c.button) {
            auto *b = route->content()->findChild<QPushButton *>(QString::fromLatin1(c.button));
            ASSERT_NE(b, nullptr);
            QTest::mouseClick(b, Qt::LeftButton);
        } else {
            clickAt(win, QPoint(5, 5), Qt::LeftButton);
        }
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.expected);
    }
}

TEST_F(Dialogs_, AlertWithoutButtonsClosesOnEscapeEvenWhenNotDismissible)
{
    QWidget *win = window();
    bool done = false;
    Notices::DialogArgs args;
    args.barrierDismissible = false;
    Notices::ShowDialog(win, QStringLiteral("Only text"), args, [&](std::optional<bool> r) {
        done = true;
        EXPECT_FALSE(r.has_value());
    });
    auto *route = qobject_cast<DialogRoute *>(Navigator::of(win)->top());
    ASSERT_NE(route, nullptr);
    EXPECT_TRUE(route->content()->findChildren<QPushButton *>().isEmpty());
    // With barrierDismissible off, a click on the barrier leaves the dialog open.
    clickAt(win, QPoint(5, 5), Qt::LeftButton);
    EXPECT_FALSE(done);
    // Escape still closes a dialog that has no buttons, and the callback receives no value.
    QTest::keyClick(win, Qt::Key_Escape);
    EXPECT_TRUE(done);
}

TEST_F(Dialogs_, CheckBoxReportsEveryChangeWithoutClosing)
{
    QWidget *win = window();
    QList<bool> changes;
    Notices::DialogArgs args;
    args.strOK = QStringLiteral("OK");
    args.showConfirmation = true;
    args.confirmationVal = true;
    args.confirmationCall = [&](bool v) { changes << v; };
    Notices::ShowDialog(win, QStringLiteral("Exit?"), args);
    auto *route = qobject_cast<DialogRoute *>(Navigator::of(win)->top());
    ASSERT_NE(route, nullptr);
    QWidget *check = route->content()->findChild<QWidget *>(QStringLiteral("alertCheck"));
    ASSERT_NE(check, nullptr);
    // The clicks land 3 pixels in from the left edge at half height, on the box itself.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(3, check->height() / 2));
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(3, check->height() / 2));
    // Starting from true, each click flips the value and reports it, true to false and then back
    // to true, while the dialog stays on top.
    EXPECT_EQ(changes, (QList<bool>{false, true}));
    EXPECT_EQ(Navigator::of(win)->top(), route);
}

class Reminders : public ControlsTest
{
protected:
    RemindData remind(const QString &text, int seconds, RemindType type = RemindType::info)
    {
        RemindData d;
        d.message = text;
        d.type = type;
        // showTime is counted in ticks; the tests use -1 for a reminder that never expires.
        d.showTime = seconds;
        return d;
    }
    void post(const RemindData &d)
    {
        // Reminders reach the panel only through the "onAddRemindInfo" notification, the same way
        // the Notices functions post them.
        NotifyCenter::GetInstance().postNotification(QStringLiteral("onAddRemindInfo"),
                                                     QVariant::fromValue(d));
    }
    QStringList messages(RemindPanel *p)
    {
        QStringList out;
        for (const auto &e : p->entries())
            out << e.data.message;
        return out;
    }
};

TEST_F(Reminders, CountdownRemovesTheFirstExpiredPerTick)
{
    RemindPanel *panel = RemindPanel::showEx(window());
    ASSERT_NE(panel, nullptr);
    // A second showEx on the same window gives back the same panel instead of opening another.
    EXPECT_EQ(RemindPanel::showEx(window()), panel);
    post(remind(QStringLiteral("a"), 3));
    post(remind(QStringLiteral("b"), 3));
    post(remind(QStringLiteral("c"), 20));
    post(remind(QStringLiteral("forever"), -1));
    EXPECT_TRUE(panel->timerRunning());
    panel->tick();
    panel->tick();
    // Both a and b start at 3, but each tick removes only the first expired entry and stops its
    // walk there, so b is one tick behind and expires on the fourth.
    panel->tick(); // a expires; the walk stops there, so b is not counted down this tick
    EXPECT_EQ(messages(panel), (QStringList{"b", "c", "forever"}));
    panel->tick(); // b expires
    EXPECT_EQ(messages(panel), (QStringList{"c", "forever"}));
    // Thirty more ticks go past c's 20, leaving only the entry with -1.
    for (int i = 0; i < 30; ++i)
        panel->tick();
    EXPECT_EQ(messages(panel), QStringList{"forever"});
    NotifyCenter::GetInstance().postNotification(QStringLiteral("onRemoveAllRemindInfo"));
    EXPECT_TRUE(panel->entries().isEmpty());
    // Clearing every entry also stops the countdown timer.
    EXPECT_FALSE(panel->timerRunning());
}

TEST_F(Reminders, NewestSixAreShownAndTheCloseButtonRemovesItsCard)
{
    RemindPanel *panel = RemindPanel::showEx(window());
    for (int i = 0; i < 7; ++i)
        post(remind(QStringLiteral("r%1").arg(i), 10, i % 2 ? RemindType::error : RemindType::live));
    // Cards replaced during the posts are deleted later, so deferred deletes are flushed before
    // the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto cards = panel->findChildren<RemindItem *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cards.size(), RemindPanel::kShown);
    QStringList shown;
    for (RemindItem *c : cards)
        shown << c->findChild<QLabel *>(QStringLiteral("remindMessage"))->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("r6"))); // the newest is on screen
    EXPECT_FALSE(shown.contains(QStringLiteral("r0")));
    RemindItem *newest = nullptr;
    for (RemindItem *c : cards)
        if (c->findChild<QLabel *>(QStringLiteral("remindMessage"))->text() == QStringLiteral("r6"))
            newest = c;
    ASSERT_NE(newest, nullptr);
    QWidget *close = newest->findChild<QWidget *>(QStringLiteral("remindClose"));
    QTest::mouseClick(close, Qt::LeftButton);
    // The close button removes its own entry, so 6 of the 7 remain.
    EXPECT_FALSE(messages(panel).contains(QStringLiteral("r6")));
    EXPECT_EQ(panel->entries().size(), 6);
    NotifyCenter::GetInstance().postNotification(QStringLiteral("onRemoveRemind"));
    QPointer<RemindPanel> guard(panel);
    // onRemoveRemind deletes the panel through a deferred delete; the QPointer becomes null once
    // the pending deletes are run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(Reminders, NoticesPostTheirKindsAndTimes)
{
    RemindPanel *panel = RemindPanel::showEx(window());
    // true with -1 posts an error reminder that never counts down.
    Notices::ShowError(QStringLiteral("e"), {}, true, -1);
    Notices::ShowInfo(QStringLiteral("i"));
    Notices::ShowWarning(QStringLiteral("w"));
    Notices::ShowNotify(QStringLiteral("n"));
    Notices::ShowLive(QStringLiteral(R"({"is_live":1,"title":"abcdefghijkl"})"));
    ASSERT_EQ(panel->entries().size(), 5);
    const auto &e = panel->entries();
    EXPECT_EQ(e[0].data.type, RemindType::error);
    EXPECT_EQ(e[0].data.showTime, -1);
    EXPECT_EQ(e[1].data.type, RemindType::info);
    EXPECT_EQ(e[2].data.type, RemindType::warn);
    EXPECT_EQ(e[3].data.type, RemindType::notify);
    EXPECT_EQ(e[4].data.type, RemindType::live);
    EXPECT_EQ(e[4].data.showTime, 20);
    // The live title "abcdefghijkl" has 12 characters and is cut to its first 10 followed by
    // "...".
    EXPECT_EQ(e[4].data.message, QStringLiteral("正在直播[abcdefghij...], 欢迎前往收看节目"));
    // Without a reminder: a bottom toast, nothing in the strip.
    Notices::ShowError(QStringLiteral("as toast"), {}, false, 10);
    EXPECT_EQ(panel->entries().size(), 5);
    ASSERT_NE(CustomToast::current(), nullptr);
}

TEST(LivePush, OnlyWellFormedLiveShowsPass)
{
    // An 11-character title is kept whole, while the 12-character one above is cut.
    EXPECT_EQ(Notices::liveMessage(QStringLiteral(R"({"is_live":1,"title":"abcdefghijk"})")),
              QStringLiteral("正在直播[abcdefghijk], 欢迎前往收看节目"));
    // UTF-8 bytes carried one per character are decoded once.
    const QString bytes = QString::fromLatin1(QStringLiteral(R"({"is_live":1,"title":"黄金"})").toUtf8());
    EXPECT_EQ(Notices::liveMessage(bytes), QStringLiteral("正在直播[黄金], 欢迎前往收看节目"));
    // Each of these is refused: is_live 0, an empty title, text that is not JSON, an array, an
    // is_live given as a string, and a title given as a number.
    for (const char *bad : {R"({"is_live":0,"title":"x"})", R"({"is_live":1,"title":""})",
                            "not json", "[1,2]", R"({"is_live":"1","title":"x"})",
                            R"({"is_live":1,"title":5})"})
        EXPECT_FALSE(Notices::liveMessage(QString::fromUtf8(bad)).has_value()) << bad;
}

class Toasts : public ControlsTest
{
};

TEST_F(Toasts, ANewToastReplacesTheOldAtOnceAndSitsOnItsPoint)
{
    QWidget *win = window(1200, 800);
    CustomToast::showCenterTips(QStringLiteral("first"), QPointF(275, 150));
    QPointer<CustomToast> first = CustomToast::current();
    ASSERT_FALSE(first.isNull());
    CustomToast::showCenterTips(QStringLiteral("second"), QPointF(275, 150));
    QPointer<CustomToast> second = CustomToast::current();
    EXPECT_NE(first.data(), second.data());
    // The replaced toast goes through a deferred delete, so it is gone only after the pending
    // deletes run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    const QRect box(second->box()->mapTo(win, QPoint(0, 0)), second->box()->size());
    EXPECT_NEAR(box.center().x(), 275, 1);
    // In a window 800 high the point's y of 150 gives a centre at 800 - 150 = 650, so y is
    // measured up from the bottom.
    EXPECT_NEAR(box.center().y(), 650, 1);
    // The toast lets mouse events through to the widgets beneath it.
    EXPECT_TRUE(second->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), 15000); // gone after its 2.3 s
}

TEST_F(Toasts, NothingWithoutAHomePage)
{
    ControlsEnv::setHomePage(nullptr);
    CustomToast::showCenterTips(QStringLiteral("x"), QPointF(10, 10));
    EXPECT_EQ(CustomToast::current(), nullptr);
}

TEST_F(Toasts, LoadingTimeoutIsReplacedByALaterShowLoading)
{
    QWidget *win = window();
    Notices::ShowLoadingTime(QStringLiteral("下单"), 2);
    EXPECT_TRUE(Notices::hasLoadingTimer());
    // The timed loading overlay is shown with a mask and arms a timer of 2.
    ASSERT_NE(LoadingOverlay::current(win), nullptr);
    EXPECT_TRUE(LoadingOverlay::current(win)->hasMask());
    Notices::ShowLoading();
    // A plain ShowLoading takes the place of the timed one and drops its timer, so the earlier
    // timeout can no longer act.
    EXPECT_FALSE(Notices::hasLoadingTimer());
    EXPECT_EQ(LoadingOverlay::current(win)->text(), ControlsEnv::text("loading", "Loading..."));
    Notices::HideLoading();
    EXPECT_EQ(LoadingOverlay::current(win), nullptr);
    // With true the overlay has no mask and a click in the window closes it.
    Notices::ShowLoading(QStringLiteral("tap me"), true);
    EXPECT_FALSE(LoadingOverlay::current(win)->hasMask());
    clickAt(win, QPoint(50, 50), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(LoadingOverlay::current(win), nullptr, 5000);
}

class ErrorZone : public ControlsTest
{
};

TEST_F(ErrorZone, ThrowFromATimerIsLoggedBetweenMarkersAndShown)
{
    QWidget *win = window();
    // The log is flushed first so that pendingText holds only what this test writes.
    LogUtils::flush();
    bool fired = false;
    // The throw happens later, in a timer callback, but because the timer was scheduled inside
    // zonedRun the error is still caught, logged and shown.
    ErrMgr::zonedRun([&] {
        QTimer::singleShot(0, win, [&] {
            fired = true;
            throw std::runtime_error("boom in timer");
        });
    });
    QTRY_VERIFY_WITH_TIMEOUT(fired, 5000);
    const QString log = QString::fromStdString(LogUtils::pendingText());
    const int start = log.indexOf(QStringLiteral("AppErr >>>> start"));
    const int what = log.indexOf(QStringLiteral("boom in timer"));
    // The separator is searched for after the message, so the stack frames ("#0") are expected
    // between it and the end marker.
    const int sep = log.indexOf(QStringLiteral("---------------"), what);
    const int end = log.indexOf(QStringLiteral("AppErr >>>> end"));
    ASSERT_GE(start, 0) << log.toStdString();
    EXPECT_LT(start, what);
    EXPECT_LT(what, sep);
    EXPECT_LT(sep, end);
    EXPECT_TRUE(log.mid(sep, end - sep).contains(QStringLiteral("#0"))); // the stack
    auto *route = qobject_cast<DialogRoute *>(Navigator::of(win)->top());
    ASSERT_NE(route, nullptr);
    auto *text = route->content()->findChild<QLabel *>(QStringLiteral("alertText"));
    ASSERT_NE(text, nullptr);
    // The alert shows the short user message, not the logged stack.
    EXPECT_EQ(text->text(), ErrMgr::userMessage()); // a short message, not the stack
}

TEST_F(ErrorZone, ToolkitErrorWithoutStackIsFourLinesAndGuardedCallbacksSwallow)
{
    LogUtils::flush();
    ErrMgr::CatchErr(QStringLiteral("layout failed"));
    const QString log = QString::fromStdString(LogUtils::pendingText());
    const QStringList lines = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    // Only the last four lines are checked, and endsWith is used because each log line carries a
    // prefix before its text.
    const QStringList last4 = lines.mid(lines.size() - 4);
    EXPECT_TRUE(last4[0].endsWith(QStringLiteral("VellumErr >>>> start")));
    EXPECT_TRUE(last4[1].endsWith(QStringLiteral("layout failed")));
    EXPECT_TRUE(last4[2].endsWith(QStringLiteral("---------------")));
    EXPECT_TRUE(last4[3].endsWith(QStringLiteral("VellumErr >>>> end")));
    // guard wraps the callback so that an exception, here a plain int, is swallowed instead of
    // leaving the call.
    auto cb = ErrMgr::guard(std::function<void(int)>([](int) { throw 5; }));
    EXPECT_NO_THROW(cb(1));
}
