// The main window's window manager over an in-process multi-window channel: opening chart
// windows by free number, the messages it sends, the table of what chart windows send back,
// and the chart window's own reports to the main window.
#include "subscribe_fixture.h"
#include "window_host_fake.h"

#include "app/chart/chart_float_panel_subscribe.h"
#include "app/core/global.h"
#include "app/core/secure_store.h"
#include "app/core/setting_data.h"
#include "app/core/user_default.h"
#include "app/data/stock_data.h"
#include "app/data/user_data.h"
#include "app/shell/data_event.h"
#include "app/shell/multi_window.h"
#include "app/shell/multi_window_manager.h"
#include "support/gzip.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace subscribe_test {
namespace {

// QJsonObject keeps its keys sorted, so the fields of each expected string below appear in
// alphabetical order.
QString json(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
QJsonObject parse(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

// The count of open chart windows, as the manager stores it in the iMulWindowCount setting.
long long windowCount() { return SettingData::GetInstance().intValue(QStringLiteral("iMulWindowCount")); }

class WindowManager : public SubscribeTest
{
protected:
    // A fresh directory per test, used as TESSALY_HOME, so defaults and settings stored by one
    // test never reach the next.
    QTemporaryDir home;
    WindowHostFake &host = WindowHostFake::instance();

    void SetUp() override
    {
        SubscribeTest::SetUp();
        ASSERT_TRUE(home.isValid());
        qputenv("TESSALY_HOME", home.path().toUtf8());
        Global::resetForTest();
        UserDefault::resetForTest();
        // The secret store is swapped in before UserDefault::Init, which then runs without one
        // being available.
        UserDefault::setSecretStore(makeUnavailableSecretStore());
        ASSERT_TRUE(UserDefault::Init());
        QString error;
        ASSERT_TRUE(Global::Init(QStringLiteral("main"), &error)) << error.toStdString();
        // Clearing the fake's recorded calls and the stored count keeps an earlier test's windows
        // from being counted or reopened by init.
        host.reset();
        setWindowCount(0);
    }
    void TearDown() override
    {
        // The hooks are static, so they are cleared here; otherwise a later test would call
        // lambdas whose captured locals are gone.
        MultiWindowManager::setFavoritesHooks({});
        StockData::resetForTest();
        UserDefault::resetForTest();
        Global::resetForTest();
        qunsetenv("TESSALY_HOME");
        SubscribeTest::TearDown();
    }
    static void setWindowCount(int n)
    {
        SettingData::GetInstance().item(QStringLiteral("iMulWindowCount"))->setValue(QVariant::fromValue<qlonglong>(n));
    }
    static bool open(MultiWindowManager &m)
    {
        // CreateWindow answers through its callback; value_or(false) treats no answer before
        // waitFor stops as a refused open.
        std::optional<bool> result;
        m.CreateWindow([&](bool opened, const QString &) { result = opened; });
        waitFor([&] { return result.has_value(); });
        return result.value_or(false);
    }
    static QStringList openKeys(const MultiWindowManager &m)
    {
        QStringList keys;
        // Only chart2 to chart4 are probed, the three numbers these tests see handed out.
        for (const char *k : {"chart2", "chart3", "chart4"})
            if (m.window(QString::fromLatin1(k)))
                keys << QString::fromLatin1(k);
        return keys;
    }
    // Lets queued channel traffic arrive.
    static void settle() { waitFor([] { return false; }, 50); }
    // A user message of a chart window, delivered through the channel's event stream.
    void childSays(const QString &key, const QJsonObject &message)
    {
        host.pushUser(key, json(message));
        // settle's predicate is never true, so it always runs the event loop for its full limit of
        // 50.
        settle();
    }
};

TEST_F(WindowManager, ChartWindowsTakeTheFirstFreeNumberAndAFourthIsRefused)
{
    // These are set before any window opens, so every window's start data carries this user.
    UserData::GetInstance().setIsVisitor(false);
    UserData::GetInstance().setUserID(4711);
    MultiWindowManager m;
    ASSERT_TRUE(open(m));
    ASSERT_TRUE(open(m));
    ASSERT_TRUE(open(m));
    EXPECT_EQ(openKeys(m), QStringList({"chart2", "chart3", "chart4"}));
    EXPECT_EQ(windowCount(), 3);
    // A fourth open is refused without a create call, and the count stays at 3.
    EXPECT_FALSE(open(m));
    EXPECT_EQ(windowCount(), 3);
    EXPECT_EQ(host.callsOf("create").size(), 3u);

    const auto second = host.callsOf("create")[1].arguments;
    EXPECT_EQ(second.value("key").toString(), "chart3");
    EXPECT_EQ(second.value("title").toString(), QStringLiteral("Tessaly（分屏3）"));
    const QString start = second.value("data").toString();
    // The start data must begin with key and then index, in that order and without spaces; the
    // rest is checked after parsing.
    EXPECT_TRUE(start.startsWith(QStringLiteral("{\"key\":\"chart3\",\"index\":3,"))) << start.toStdString();
    EXPECT_EQ(parse(start).value("userID").toInt(), 4711);
    EXPECT_EQ(parse(start).value("isVisitor").toBool(), false);

    // Window 3 closes: the next one is 3 again.
    host.pushSystem("chart3", json({{"event", "windowClose"}}));
    // windowClose arrives as a queued system event, so the test polls for the open count instead
    // of checking at once.
    ASSERT_TRUE(waitFor([&] { return m.openChartWindowCount() == 2; }));
    EXPECT_EQ(windowCount(), 2);
    ASSERT_TRUE(open(m));
    EXPECT_EQ(host.callsOf("create").back().arguments.value("key").toString(), "chart3");
}

TEST_F(WindowManager, AFailedCreateStoresNothing)
{
    MultiWindowManager m;
    // The fake answers create with this error; the manager then keeps neither a window nor a
    // count.
    host.createError = QStringLiteral("no display");
    EXPECT_FALSE(open(m));
    EXPECT_EQ(m.openChartWindowCount(), 0);
    EXPECT_EQ(windowCount(), 0);
}

TEST_F(WindowManager, InitReopensThePreviousCountOnce)
{
    setWindowCount(2);
    MultiWindowManager m;
    bool done = false;
    // init reopens as many windows as the stored count, then calls back. The second call finds
    // them open, calls back at once and creates nothing more.
    m.init([&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(openKeys(m), QStringList({"chart2", "chart3"}));
    done = false;
    m.init([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(host.callsOf("create").size(), 2u);
}

TEST_F(WindowManager, MessagesCarryOpFirstAndReachOnlyOpenChartWindows)
{
    MultiWindowManager m;
    m.Broadcase("loginSuccess", {{"userID", 7}, {"isVisitor", false}});
    // With no window open, Broadcase sends nothing at all.
    EXPECT_TRUE(host.callsOf("emit").empty()) << "no window, nothing sent";

    ASSERT_TRUE(open(m));
    ASSERT_TRUE(open(m));
    m.Broadcase("loginSuccess", {{"userID", 7}, {"isVisitor", false}});
    m.EmitToWindow("chart3", "initCharWindow", {{"futudata", QVariantMap{}}});
    m.EmitToWindow("chart4", "restore");
    ASSERT_TRUE(waitFor([&] { return host.callsOf("emit").size() == 3; }));
    // op comes first in every message, followed by the other fields in key order.
    EXPECT_EQ(host.emittedTo("chart2"), QStringList({R"({"op":"loginSuccess","isVisitor":false,"userID":7})"}));
    EXPECT_EQ(host.emittedTo("chart3"),
              QStringList({R"({"op":"loginSuccess","isVisitor":false,"userID":7})", R"({"op":"initCharWindow","futudata":{}})"}));
    // chart4 was never opened, so its restore is dropped; trade is not a chart window and receives
    // no broadcast.
    EXPECT_TRUE(host.emittedTo("chart4").isEmpty());
    EXPECT_TRUE(host.emittedTo("trade").isEmpty());
}

TEST_F(WindowManager, ChildMessagesAreHandledByTheirOp)
{
    MultiWindowManager m;
    ASSERT_TRUE(open(m));
    ASSERT_TRUE(open(m));
    const auto chart2 = m.window("chart2");

    // Each window keeps its own last lists, so chart3's list leaves chart2's untouched.
    childSays("chart2", {{"op", "setShortQuote"}, {"data", QJsonArray{"au2412.SHF", "ag2412.SHF"}}});
    childSays("chart2", {{"op", "setKLineQuote"}, {"data", QJsonArray{"au2412.SHF:2"}}});
    childSays("chart3", {{"op", "setShortQuote"}, {"data", QJsonArray{"cu2501.SHF", "au2412.SHF"}}});
    EXPECT_EQ(chart2->shortQuoteCodes, QStringList({"au2412.SHF", "ag2412.SHF"}));
    EXPECT_EQ(chart2->klineCodes, QStringList({"au2412.SHF:2"}));

    // Bad lists change nothing.
    childSays("chart2", {{"op", "setShortQuote"}, {"data", "au2412.SHF"}});
    // A list with one non-string element is rejected whole, not filtered.
    childSays("chart2", {{"op", "setShortQuote"}, {"data", QJsonArray{"x", 3}}});
    host.pushUser("chart2", "not json");
    // A message on chart2's key that another window sent is not chart2's.
    host.push("chart2", {{"type", "user"}, {"from", "chart3"}, {"data", json({{"op", "setShortQuote"}, {"data", QJsonArray{}}})}});
    settle();
    EXPECT_EQ(chart2->shortQuoteCodes, QStringList({"au2412.SHF", "ag2412.SHF"}));

    OrderedTextSet shortSet, klineSet;
    m.getShortQuote(shortSet);
    m.getKlineQuote(klineSet);
    // The short union merges both windows and holds the shared code once; sameElements ignores
    // order.
    EXPECT_TRUE(shortSet.sameElements({"au2412.SHF", "ag2412.SHF", "cu2501.SHF"}));
    EXPECT_EQ(klineSet.toList(), QStringList({"au2412.SHF:2"}));

    // setDefault stores only for a known type: "int" stores 3, while the unknown "colour" leaves
    // oddKind at 0.
    childSays("chart2", {{"op", "setDefault"}, {"key", "layoutPick"}, {"type", "int"}, {"data", 3}});
    childSays("chart2", {{"op", "setDefault"}, {"key", "oddKind"}, {"type", "colour"}, {"data", 3}});
    EXPECT_EQ(UserDefault::GetIntForKey("layoutPick"), 3);
    EXPECT_EQ(UserDefault::GetIntForKey("oddKind"), 0);
    childSays("chart3", {{"op", "setSetting"}, {"key", "showCurLine"}, {"data", false}});
    EXPECT_FALSE(SettingData::GetInstance().boolValue("showCurLine"));
    childSays("chart3", {{"op", "setSetting"}, {"key", "showCurLine"}, {"data", true}});
    EXPECT_TRUE(SettingData::GetInstance().boolValue("showCurLine"));

    // "close" removes the window at once and counts down; its codes stop counting.
    childSays("chart2", {{"op", "close"}});
    EXPECT_EQ(openKeys(m), QStringList({"chart3"}));
    EXPECT_EQ(windowCount(), 1);
    // The closed window waits in the reuse list until its windowClose system event arrives.
    ASSERT_EQ(m.reuseList().size(), 1u);
    shortSet.clear();
    m.getShortQuote(shortSet);
    // After the close only chart3's codes remain, in chart3's order.
    EXPECT_EQ(shortSet.toList(), QStringList({"cu2501.SHF", "au2412.SHF"}));
    // Its later messages are dropped; its "windowClose" frees the queue and counts again.
    childSays("chart2", {{"op", "setShortQuote"}, {"data", QJsonArray{"zz.SHF"}}});
    EXPECT_EQ(chart2->shortQuoteCodes, QStringList({"au2412.SHF", "ag2412.SHF"}));
    host.pushSystem("chart2", json({{"event", "windowClose"}}));
    ASSERT_TRUE(waitFor([&] { return m.reuseList().empty(); }));
    // The count stays at 1 because the earlier close already counted chart2 down.
    EXPECT_EQ(windowCount(), 1);
}

TEST_F(WindowManager, FavouriteMessagesActOnKnownInstrumentsThroughTheStoreHook)
{
    QFile list(QStringLiteral(TESSALY_SUBSCRIBE_FIXTURES "/symbol_list.json"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    StockData::resetForTest();
    // The parsed list gives the manager the codes it can resolve; "nothing.XX" is not among them,
    // so it reaches no hook.
    ASSERT_TRUE(StockData::GetInstance().parseSymbleList(support::gzip(list.readAll()), false));
    QStringList added, removed;
    bool tip = false;
    MultiWindowManager m;
    ASSERT_TRUE(open(m));
    childSays("chart2", {{"op", "addFavorites"}, {"data", "au2412.SHF"}});
    // With no hooks set, an addFavorites message is dropped.
    EXPECT_TRUE(added.isEmpty()) << "no store yet: dropped";

    MultiWindowManager::setFavoritesHooks(
        {[&](const StockInfoPtr &s, bool t) { added << s->strCodeMarket; tip = t; },
         [&](const StockInfoPtr &s) { removed << s->strCodeMarket; }});
    childSays("chart2", {{"op", "addFavorites"}, {"data", "au2412.SHF"}});
    childSays("chart2", {{"op", "addFavorites"}, {"data", "nothing.XX"}});
    childSays("chart2", {{"op", "removeFavorites"}, {"data", "au2412.SHF"}});
    EXPECT_EQ(added, QStringList({"au2412.SHF"}));
    // An add coming from a chart window is expected to pass true as the hook's second argument.
    EXPECT_TRUE(tip);
    EXPECT_EQ(removed, QStringList({"au2412.SHF"}));
}

TEST_F(WindowManager, ChartWindowReportsChangedUnionsToTheMainWindowAndClosesItself)
{
    // From here on the process is chart window 2, and its reports go out through the fake on its
    // own key.
    startAs("chart2", 2);
    ChartFloatPanelSubscribe::resetForTest();
    ChartFloatPanelSubscribeTimer pass({}, false);
    KlineMember chart({"au2412.SHF:14"});
    ShortMember header({"au2412.SHF"});
    // The first tick sends the kline union before the short union, as the order of the sent
    // messages shows.
    pass.tick();
    pass.tick(); // unchanged: nothing more
    header.codes << "ag2412.SHF";
    // Only the short union changed, so only it goes out again, with its codes in insertion order.
    pass.tick();
    settle();
    const QStringList sent = host.emittedTo("chart2");
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0], R"({"op":"setKLineQuote","data":["au2412.SHF:14"]})");
    EXPECT_EQ(sent[1], R"({"op":"setShortQuote","data":["au2412.SHF"]})");
    EXPECT_EQ(sent[2], R"({"op":"setShortQuote","data":["au2412.SHF","ag2412.SHF"]})");
    // Every emit from this process names chart2 as its sender.
    for (const auto &c : host.callsOf("emit"))
        EXPECT_EQ(c.arguments.value("from").toString(), "chart2");

    MultiWindowManager m;
    // In a chart window, Close sends a close message on its own key, asks the host to close that
    // key, and marks the current window closed.
    m.Close();
    settle();
    EXPECT_EQ(host.emittedTo("chart2").last(), R"({"op":"close"})");
    ASSERT_EQ(host.callsOf("close").size(), 1u);
    EXPECT_EQ(host.callsOf("close")[0].arguments.value("key").toString(), "chart2");
    EXPECT_TRUE(MultiWindow::_currentWindow->closed);
}

} // namespace
} // namespace subscribe_test
