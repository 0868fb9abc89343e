// The whole road of one quote against the dev server: HTTP login, quote-socket connect, key
// request, key, gateway login, symbol list, "netConnectSuccess", a short-quote subscription
// and the quotes it brings; then records that lie about their length are skipped by the loop
// while the quotes after them are still applied.
#include "quote_fixture.h"

#include "net/net_fixture.h"
#include "support/dev_server_process.h"

#include "app/core/config_base.h"
#include "app/core/notify_center.h"
#include "app/data/stock_info.h"
#include "app/net/login_requests.h"
#include "app/net/socket_helper.h"

#include <nlohmann/json.hpp>

using namespace quote_test;

namespace {

const QString kKey = QStringLiteral("au888.SHF");

class DevServerRoad : public UserHomeTest
{
protected:
    DevServerProcess server;

    void SetUp() override
    {
        if (DevServerProcess::program().isEmpty())
            GTEST_SKIP() << "the dev server is not built";
        UserHomeTest::SetUp();
        QString error;
        ASSERT_TRUE(Global::Init(QStringLiteral("main"), &error)) << error.toStdString();
        tessaly::native::resetNetLibraryForTesting();
        SocketHelper::resetStatesForTest();
        StockData::resetForTest();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        Config().set("Login", (server.httpBase() + QStringLiteral("/login/")).toStdString());
        Config().set("StockList",
                     (server.httpBase() + QStringLiteral("/app/symbolist_new_pc.txt")).toStdString());
        SocketHelper::registMsgPacket(0);
    }
    void TearDown() override
    {
        tessaly::native::resetNetLibraryForTesting();
        SocketHelper::resetStatesForTest();
        server.stop();
        for (const char *key : {"Login", "StockList"})
            Config().set(key, ConfigBase::builtIn(key));
        StockData::resetForTest();
        UserHomeTest::TearDown();
    }
};

TEST_F(DevServerRoad, LoginToGatewayThenShortQuotesArrive)
{
    HandleMsg &loop = HandleMsg::GetInstance(); // its timer runs the receive loop
    Watch connected("netConnectSuccess");
    Watch listed("finishSymbolList");
    Watch refused("onLoginGatewayFail");
    LoginRequests::requestLogin(QStringLiteral("demo"), QStringLiteral("demo123"),
                                QStringLiteral("CN"), false);
    ASSERT_TRUE(waitFor([&] { return connected.count == 1 && StockData::GetInstance().isLoaded(); }));
    EXPECT_EQ(refused.count, 0);
    EXPECT_GE(listed.count, 1);
    EXPECT_EQ(SocketHelper::m_eQuoteSocketState, eSocketState_connected);
    ASSERT_TRUE(StockData::GetInstance().getStock(kKey)) << "not in the dev server's list";

    int quotes = 0;
    QString shownPrice;
    const auto id = NotifyCenter::GetInstance().addObserver(
        QStringLiteral("shortQuote"), [&](const QVariant &v) {
            const StockInfoPtr s = v.value<StockInfoPtr>();
            if (s && s->strCodeMarket == kKey) {
                ++quotes;
                shownPrice = s->strPrice;
            }
        });
    ASSERT_TRUE(loop.reqestShortQuote({kKey}));
    EXPECT_TRUE(waitFor([&] { return quotes >= 1; }));
    EXPECT_FALSE(shownPrice.isEmpty());

    // Lying records go by; the quotes after them still reach the record.
    ASSERT_EQ(server.control(QStringLiteral("fault"), R"({"kind":"malformedRecord"})"), 200);
    const int before = quotes;
    EXPECT_TRUE(waitFor([&] { return quotes >= before + 2; }));
    NotifyCenter::GetInstance().removeCallback(id);
}

} // namespace
