// The whole road against the dev server: HTTP login, the main window's own gateway login and
// symbol-list load; then an alert set, fired by the price walk and deleted, a
// refused alert not kept, the notice list with its unread counts and a read receipt, and a
// batch of five usage records taken by the gateway.
#include "alerts_fixture.h"

#include "support/dev_server_process.h"

#include "app/core/config_base.h"
#include "app/core/platform_data.h"
#include "app/data/user_data.h"
#include "app/net/handle_msg.h"
#include "app/net/login_requests.h"
#include "app/net/notice_messages.h"
#include "app/net/session_mgr.h"
#include "app/net/socket_helper.h"
#include "app/net/warn_messages.h"
#include "app/shell/multi_window.h"
#include "native/net/net_testing.h"

#include <nlohmann/json.hpp>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace {

// The dev server's instrument for alerts. Its price walks near 560.
constexpr const char *kGold = "au2406.SHF";

class DevServerAlerts : public AlertsTest
{
protected:
    // A dev-server child process, started in each case's SetUp and stopped in TearDown.
    DevServerProcess server;
    // The 16-bit answer from each usage-record reply, in the order the replies arrive.
    std::vector<int> usageAnswers;

    void SetUp() override
    {
        if (DevServerProcess::program().isEmpty())
            GTEST_SKIP() << "the dev server is not built";
        AlertsTest::SetUp();
        tessaly::native::resetNetLibraryForTesting();
        SocketHelper::resetStatesForTest();
        // The JSON {"key":"main","index":0}, handed to MultiWindow::init so that this process
        // takes the main window's part.
        const QJsonObject identity{{QStringLiteral("key"), QStringLiteral("main")}, {QStringLiteral("index"), 0}};
        MultiWindow::init({QString::fromUtf8(QJsonDocument(identity).toJson(QJsonDocument::Compact))});
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        // Points HTTP login at the server's /login/ path. TearDown restores the built-in value.
        Config().set("Login", (server.httpBase() + QStringLiteral("/login/")).toStdString());
        // A successful HTTP login goes on to the gateway connection, as the main window's road
        // does.
        LoginRequests::setSessionStarter([] { HandleMsg::GetInstance().connectGateway(); });

        HandleMsg &loop = HandleMsg::GetInstance();
        WarnMessages::install(loop);
        NoticeMessages::install(loop);
        // Replies with the usage-record opcode push their first 16-bit value into usageAnswers.
        loop.quoteHandlers().registerHandler(SessionMgr::kOpcode,
                                             [this](MsgPacket &p) { usageAnswers.push_back(p.readInt16()); });
    }
    void TearDown() override
    {
        HandleMsg &loop = HandleMsg::GetInstance();
        // Removes the handlers that SetUp's installs registered, so the next case starts without
        // them. These include 10017 for alerts and 22003 for notice lists.
        for (std::uint16_t op : {std::uint16_t(12001), std::uint16_t(10017), std::uint16_t(22003),
                                 std::uint16_t(22004)})
            loop.quoteHandlers().unregisterHandler(op);
        SocketHelper::freeClientSocket(SocketHelper::kQuoteSocketId);
        server.stop();
        LoginRequests::setSessionStarter({});
        Config().set("Login", ConfigBase::builtIn("Login"));
        tessaly::native::resetNetLibraryForTesting();
        SocketHelper::resetStatesForTest();
        AlertsTest::TearDown();
    }

    // The main window's own road: HTTP login, key, gateway login, symbol list.
    void loginAndLoadCatalogue()
    {
        QNetworkAccessManager http;
        // Fetches the server's configuration over HTTP and merges it into Config before login.
        QNetworkReply *reply = http.get(QNetworkRequest(QUrl(server.configUrl())));
        ASSERT_TRUE(waitFor([&] { return reply->isFinished(); }));
        QString error;
        ASSERT_TRUE(Config().mergeDocument(reply->readAll(), &error)) << error.toStdString();
        reply->deleteLater();
        Watch success("loginSuccess");
        Watch connected("netConnectSuccess");
        LoginRequests::requestLogin(QStringLiteral("demo"), QStringLiteral("demo123"), QStringLiteral("CN"), false);
        // These waits go in order: the HTTP login success, at least one gateway connection, and
        // then the symbol list loaded into StockData.
        ASSERT_TRUE(waitFor([&] { return success.count == 1; }));
        ASSERT_TRUE(waitFor([&] { return connected.count >= 1; }));
        ASSERT_TRUE(waitFor([&] { return StockData::GetInstance().isLoaded(); }));
    }
};

// A rise alert on kGold, with its threshold held both as an integer at the 1e-6 scale and as a
// double. For example, a threshold of 1 becomes 1000000.
STWarn riseAlert(int id, double threshold)
{
    STWarn w;
    w.iWarnID = id;
    w.strCodeMarket = QString::fromLatin1(kGold);
    w.iUpPrice = static_cast<std::int64_t>(threshold * 1e6);
    w.iDownPrice = STWarn::kUnsetDown;
    w.fUpPrice = threshold;
    return w;
}

} // namespace

TEST_F(DevServerAlerts, AlertSetFiredByThePriceAndDeleted)
{
    loginAndLoadCatalogue();
    Watch result("addWarnResult");
    Watch fired("triggerWarn");
    WarnData &store = WarnData::GetInstance();

    // The gold price walks near 560: a rise alert at 1 is already reached, one at 100000 never.
    ASSERT_TRUE(WarnMessages::requestWarnOperate(riseAlert(1, 100000)));
    ASSERT_TRUE(WarnMessages::requestWarnOperate(riseAlert(2, 1)));
    // A threshold of 0 puts 0 on the wire as the up price.
    STWarn bad = riseAlert(3, 0);
    ASSERT_TRUE(WarnMessages::requestWarnOperate(bad));
    // Each request gets one result reply. The check below relies on the third request's reply
    // arriving last.
    ASSERT_TRUE(waitFor([&] { return result.count == 3; }));
    EXPECT_EQ(result.last.toInt(), 0) << "a threshold of 0 is refused";
    EXPECT_FALSE(store.getWarnByID(3)) << "a refused alert is not kept";

    // Alert 2, at threshold 1, fires on the walking price. Alert 1, at 100000, never does.
    ASSERT_TRUE(waitFor([&] { return fired.count == 1; }));
    const STWarn hit = fired.last.value<STWarn>();
    EXPECT_EQ(hit.iWarnID, 2);
    ASSERT_TRUE(hit.tQuote);
    EXPECT_GT(hit.tQuote->fCurPrice, 1.0);
    EXPECT_EQ(store.getWarnByID(2)->iState, 1);
    EXPECT_EQ(store.getWarnByID(1)->iState, 0);

    // The list from the gateway agrees; then both go.
    store.clear();
    Watch changed("warnChange");
    ASSERT_TRUE(WarnMessages::requestAllWarn());
    ASSERT_TRUE(waitFor([&] { return changed.count == 1; }));
    ASSERT_EQ(store.vtWarn.size(), 2u);
    EXPECT_EQ(store.getWarnByID(2)->iState, 1) << "a fired alert stays, triggered";
    ASSERT_TRUE(WarnMessages::requestDeleteWarn({1, 2}));
    ASSERT_TRUE(waitFor([&] { return store.vtWarn.empty(); }));
    EXPECT_EQ(fired.count, 1);

    // Three alerts were set: two more records make a batch of five.
    SessionMgr &usage = SessionMgr::GetInstance();
    // Empties the pending records, so the counts below see only this test's records.
    usage.m_lSession.clear();
    for (int i = 0; i < 4; ++i)
        usage.search(QStringLiteral("搜索%1").arg(i));
    EXPECT_EQ(usage.m_lSession.size(), 4u);
    EXPECT_TRUE(usage.m_lSession[0].strText.startsWith(QStringLiteral("{\"key\":\"\\u641c")));
    // The fifth record completes a batch, which is sent at once and leaves the list empty.
    usage.openMarket(QString::fromLatin1(kGold), 3);
    EXPECT_TRUE(usage.m_lSession.empty());
    ASSERT_TRUE(waitFor([&] { return !usageAnswers.empty(); }));
    // Four searches and one market opening make five records, and the gateway answers 5.
    EXPECT_EQ(usageAnswers, std::vector<int>{5});

    // Batches the gateway refuses: a count past the records, an unknown kind, text that is no
    // JSON object.
    struct Bad {
        int count, kind;
        QString text;
    };
    // Three batches: the first claims 3 records and carries one, the second uses kind 2, and the
    // third has text "[1".
    for (const Bad &b : {Bad{3, 20, QStringLiteral("{}")}, Bad{1, 2, QStringLiteral("{}")},
                         Bad{1, 20, QStringLiteral("[1")}}) {
        MsgPacket p;
        p.initSendMsg(SessionMgr::kOpcode);
        // Batch layout: a 16-bit count, then for each record a 32-bit value, an 8-bit kind and the
        // text.
        p.writeInt16(static_cast<std::int16_t>(b.count));
        p.writeInt32(1);
        p.writeInt8(static_cast<std::int8_t>(b.kind));
        p.writeString(b.text);
        ASSERT_TRUE(SocketHelper::sendMsgPacket(p));
    }
    ASSERT_TRUE(waitFor([&] { return usageAnswers.size() == 4; }));
    // The good batch was answered 5, and each refused batch 0.
    EXPECT_EQ(usageAnswers, (std::vector<int>{5, 0, 0, 0}));
}

TEST_F(DevServerAlerts, NoticesListedWithUnreadCountsAndAReadReceipt)
{
    loginAndLoadCatalogue();
    UserNewsMgr &store = UserNewsMgr::getInstance();
    Watch dots("strUpdateDotNum");
    ASSERT_TRUE(NoticeMessages::sendGetMessage());
    // The server's list holds four notices.
    ASSERT_TRUE(waitFor([&] { return store.vtNews.size() == 4; }));
    // All four are unread, and one of them is of kind 5.
    EXPECT_EQ(store.getAllRedDotNum(), 4);
    EXPECT_EQ(store.getRedDotNum(5), 1);
    EXPECT_EQ(store.vtNews.front().strID, QStringLiteral("urgent-1")) << "newest first";
    EXPECT_EQ(store.getUserNews(QStringLiteral("welcome-1"))->strTitle, QStringLiteral("欢迎使用 Tessaly"));

    // The receipt includes an id the store does not hold. The count still drops by one.
    ASSERT_TRUE(NoticeMessages::sendReadMessage({QStringLiteral("welcome-1"), QStringLiteral("no-such")}));
    ASSERT_TRUE(waitFor([&] { return store.getAllRedDotNum() == 3; }));
    ASSERT_TRUE(NoticeMessages::sendDelNews({QStringLiteral("maintain-1")}));

    // Asked again, the gateway remembers the read mark and the deletion.
    ASSERT_TRUE(NoticeMessages::sendGetMessage());
    // A new list request empties the store at once, before the reply arrives.
    EXPECT_TRUE(store.vtNews.empty());
    ASSERT_TRUE(waitFor([&] { return store.vtNews.size() == 3; }));
    EXPECT_EQ(store.getUserNews(QStringLiteral("welcome-1"))->iRead, 1);
    EXPECT_FALSE(store.getUserNews(QStringLiteral("maintain-1")));
    // Four unread, less the read welcome-1 and the deleted maintain-1, leaves two.
    EXPECT_EQ(store.getAllRedDotNum(), 2);
}
