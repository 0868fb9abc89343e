// User notices: unread counts, the list reply for a visitor (read marks under an escaped key),
// the pop-up and its read receipt, and the kinds of the list request.
#include "alerts_fixture.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/navigator.h"
#include "app/controls/notices/alert_dialog.h"
#include "app/controls/notices/dialog_mgr.h"
#include "app/core/config_base.h"
#include "app/core/user_default.h"
#include "app/data/user_data.h"
#include "app/net/notice_messages.h"
#include "app/shell/notify_panel.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// An in-memory notice. The time is in seconds since the epoch and defaults to 1000.
UserNewsInfo notice(const QString &id, int type, int read, qint64 time = 1000)
{
    UserNewsInfo n;
    n.strID = id;
    n.iType = type;
    n.iRead = read;
    n.tTime = QDateTime::fromSecsSinceEpoch(time);
    return n;
}

// The fields that vary between wire records of a notice list.
struct Record {
    QByteArray id;
    qint64 time;
    int popup;
    int read;
};

// A 22003 list: a 16-bit 1, then the record count. Each record holds an id, a fixed title, content
// with markup, a 32-bit time in seconds, a pop-up flag, kind 5 and a read flag.
QByteArray newsMessage(const std::vector<Record> &records)
{
    Bytes b;
    b.u16(22003).i16(1).i16(int(records.size()));
    for (const Record &r : records)
        b.str(r.id).str("标题").str("内容 <b>x</b>").u32(quint32(r.time)).i8(r.popup).i8(5).i8(r.read);
    return b.b;
}

} // namespace

TEST_F(AlertsTest, UnreadCountsFollowTheStore)
{
    UserNewsMgr &store = UserNewsMgr::getInstance();
    Watch dots("strUpdateDotNum");
    store.pushNews(notice("a", 5, 0));
    // Pushing the same unread id again replaces the notice rather than adding a count.
    store.pushNews(notice("a", 5, 0));
    EXPECT_EQ(store.getAllRedDotNum(), 1) << "the same unread notice counts once";
    // Pushing it back as read takes its kind's count to 0.
    store.pushNews(notice("a", 5, 1));
    EXPECT_EQ(store.getRedDotNum(5), 0);
    store.pushNews(notice("a", 5, 0));
    EXPECT_EQ(store.getRedDotNum(5), 0) << "pushed back unread: fields change, the count does not";
    // The notice is already read, so the count stays at 0.
    store.updateNewsStatus("a");
    EXPECT_EQ(store.getRedDotNum(5), 0) << "never below zero";
    store.updateNewsStatus("a");
    EXPECT_EQ(dots.count, 2) << "posted whether or not a notice changed";

    // b is newer (3000) than c (2000). Both are unread and of kind 6.
    store.pushNews(notice("b", 6, 0, 3000));
    store.pushNews(notice("c", 6, 0, 2000));
    store.removeUserNews("b");
    EXPECT_EQ(store.getAllRedDotNum(), 2) << "a removal waits for the recount";
    // The recount sees only a and c, and a is read, so one notice is unread.
    store.resetRedDotNum();
    EXPECT_EQ(store.getAllRedDotNum(), 1);
    store.sort();
    // c (2000) comes ahead of a (1000): newest first.
    EXPECT_EQ(store.vtNews.front().strID, QStringLiteral("c"));
    store.clearData();
    EXPECT_TRUE(store.vtNews.empty());
    EXPECT_EQ(store.getAllRedDotNum(), 0);
}

TEST_F(AlertsTest, VisitorReadMarksLiveUnderEscapedKeys)
{
    UserData::GetInstance().setIsVisitor(true);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const std::vector<Record> records = {
        {"../x", now, 0, 0}, {"isDebugServer", now, 0, 0}, {"", now, 0, 0}, {"old", now - 40 * 86400, 0, 0}};
    MsgPacket first = reader(newsMessage(records));
    NoticeMessages::handleUserNews(first);
    UserNewsMgr &store = UserNewsMgr::getInstance();
    ASSERT_EQ(store.vtNews.size(), 3u) << "the empty id is skipped";
    EXPECT_EQ(store.getAllRedDotNum(), 2) << "the notice past NotifyExpireTime counts as read";
    // A visitor's notice is marked as seen on first receipt. The mark goes under noticeRead/ with
    // the slash percent-escaped, so an id can neither reach outside that prefix nor overwrite the
    // isDebugServer preference checked next.
    EXPECT_EQ(UserDefault::GetIntForKey(QStringLiteral("noticeRead/..%2Fx")), 1);
    EXPECT_EQ(UserDefault::GetIntForKey(QStringLiteral("noticeRead/isDebugServer")), 1);
    EXPECT_FALSE(UserDefault::GetBoolForKey(QStringLiteral("isDebugServer")));
    EXPECT_EQ(UserDefault::GetIntForKey(QStringLiteral("isDebugServer")), 0);
    EXPECT_FALSE(prefsFile().contains("\"../x\""));

    store.clearData();
    MsgPacket again = reader(newsMessage(records));
    NoticeMessages::handleUserNews(again);
    // The second delivery of the same list finds every mark, so nothing counts as unread.
    EXPECT_EQ(store.getAllRedDotNum(), 0) << "seen before: read";
}

TEST_F(AlertsTest, MalformedNoticeListChangesNothing)
{
    Bytes cut;
    // Claims 3000 records and ends after one id.
    cut.u16(22003).i16(1).i16(3000).str("id");
    Bytes badUtf8;
    // The title bytes are not valid UTF-8.
    badUtf8.u16(22003).i16(1).i16(1).str("id").str("\xff\xfe").str("").u32(1).i8(0).i8(5).i8(0);
    for (const Bytes &bad : {cut, badUtf8}) {
        MsgPacket p = reader(bad.b);
        EXPECT_THROW(NoticeMessages::handleUserNews(p), ByteReadError);
    }
    EXPECT_TRUE(UserNewsMgr::getInstance().vtNews.empty());
}

TEST_F(AlertsTest, UrgentNoticePopsUpWhileDueAndClosingMarksItRead)
{
    QWidget home;
    home.resize(1000, 800);
    home.show();
    ControlsEnv::setHomePage(&home);
    UserData::GetInstance().setIsVisitor(false);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Server time is set to now, so the due check measures each notice's age from here.
    UserData::GetInstance().iServerTime = now;
    const qint64 due = Config().getInt("NotifyDue");
    // Both records ask for a pop-up. "late" is older than NotifyDue and "fresh" is within it.
    MsgPacket m = reader(newsMessage({{"late", now - due - 10, 1, 0}, {"fresh", now - 10, 1, 0}}));
    NoticeMessages::handleUserNews(m);
    UserNewsMgr &store = UserNewsMgr::getInstance();
    EXPECT_EQ(store.vtNews.size(), 2u);

    // The pop-up is the top route of the home page's navigator. It holds a NotifyPanel for the
    // fresh notice.
    auto *route = qobject_cast<DialogRoute *>(Navigator::of(&home)->top());
    ASSERT_NE(route, nullptr);
    auto *panel = qobject_cast<NotifyPanel *>(route->content());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->noticeId(), QStringLiteral("fresh"));
    EXPECT_TRUE(DialogMgr::getInstance().pendingKeys().isEmpty()) << "the old one is only listed";
    auto *content = panel->findChild<QLabel *>(QStringLiteral("notifyContent"));
    ASSERT_NE(content, nullptr);
    // The content's markup is shown as plain text.
    EXPECT_EQ(content->textFormat(), Qt::PlainText);

    // Closing the panel sends the read receipt for the shown notice only.
    QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("notifyClose")), Qt::LeftButton);
    EXPECT_EQ(store.getUserNews("fresh")->iRead, 1);
    EXPECT_EQ(store.getUserNews("late")->iRead, 0);
    // Drops queued dialogs and the home page so that later cases start without them.
    DialogMgr::getInstance().clear();
    ControlsEnv::setHomePage(nullptr);
}

TEST_F(AlertsTest, ListRequestKindsFollowTheAccounts)
{
    // Without either hook, the request asks for kinds 5 to 8.
    EXPECT_EQ(NoticeMessages::messageKinds(), (std::vector<std::int8_t>{5, 6, 7, 8}));
    NoticeMessages::setBankAccountOpenHook([] { return true; });
    NoticeMessages::setFutuAnnouncementHook(
        [] { return NoticeMessages::Announcements{{QStringLiteral("9999"), 12}, {QStringLiteral("0001"), 11}}; });
    // With a bank account open, the kinds come from the announcement hook, in the hook's order.
    EXPECT_EQ(NoticeMessages::messageKinds(), (std::vector<std::int8_t>{12, 11}));
    // Resets the hooks so that other cases see the default kinds.
    NoticeMessages::setBankAccountOpenHook({});
    NoticeMessages::setFutuAnnouncementHook({});
}
