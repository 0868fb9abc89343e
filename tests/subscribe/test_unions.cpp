// The main window's four subscription unions over the real native library and a loopback
// gateway: what the 1 s pass and the forced pass after a gateway login send, and when they
// send nothing.
#include "subscribe_fixture.h"

#include "app/chart/chart_manager.h"
#include "app/core/notify_center.h"
#include "app/data/kline.h"
#include "app/net/socket_helper.h"

#include <gtest/gtest.h>

#include <memory>

namespace subscribe_test {
namespace {

constexpr std::uint16_t kShort = 10020;
constexpr std::uint16_t kAdv = 10003;
constexpr std::uint16_t kKline = 10002;
constexpr std::uint16_t kLongShort = 30020;

using Unions = SubscribeTest;

TEST_F(Unions, ShortUnionKeepsFirstMentionOrderAndSendsOnlyChanges)
{
    GatewayRig rig;
    ASSERT_TRUE(rig.connectQuote());
    HomePageSubscribeTimer pass({}, false);

    ShortMember rowA1({"au2412.SHF", "ag2412.SHF"});
    ShortMember rowA2({"au2412.SHF"}); // a second row of the same instrument
    ShortMember tile({"cu2501.SHF", "ag2412.SHF"});
    pass.tick();
    auto sent = rig.requestsUntilFence({kShort});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, 1000u);
    EXPECT_EQ(sent[0].codes, QStringList({"au2412.SHF", "ag2412.SHF", "cu2501.SHF"}));

    // Same set in another order: not sent again.
    rowA1.codes = {"ag2412.SHF", "au2412.SHF"};
    pass.tick();
    EXPECT_TRUE(rig.requestsUntilFence({kShort}).empty());

    rowA1.release(); // the set stays the same: tile and rowA2 still want both
    pass.tick();
    EXPECT_TRUE(rig.requestsUntilFence({kShort}).empty());
    tile.codes.clear();
    pass.tick();
    sent = rig.requestsUntilFence({kShort});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].codes, QStringList({"au2412.SHF"}));
}

TEST_F(Unions, AScreenThatComesAndGoesBetweenTicksNeverReachesTheGateway)
{
    GatewayRig rig;
    ASSERT_TRUE(rig.connectQuote());
    HomePageSubscribeTimer pass({}, false);
    pass.tick();
    {
        auto shortRow = std::make_unique<ShortMember>(QStringList{"au2412.SHF"});
        AdvMember panel({"au2412.SHF"});
        KlineMember chart({"au2412.SHF:5"});
        // destroyed without release: leaving the registry is the destructor's job too
    }
    pass.tick();
    EXPECT_TRUE(rig.requestsUntilFence({kShort, kAdv, kKline}).empty());
    EXPECT_TRUE(BaseShortSubscribe::GetAllShortPanel().empty());
}

TEST_F(Unions, WithoutSubscribersOnlyTheLoginPassSendsAndThenWithCountZero)
{
    GatewayRig rig;
    ASSERT_TRUE(rig.connectQuote());
    struct Chart : ChartReceiver
    {
        Role chartRole() const override { return Role::Pool; }
        int chartId() const override { return 1; }
        QString chartCodeMarket() const override { return QStringLiteral("au2412.SHF"); }
        int requestPeriod() const override { return 2; }
        void reRequest() override { ++asked; }
        int asked = 0;
    } chart;
    ChartManager::GetInstance().registerChart(&chart);
    int reminderClears = 0;
    const auto clearId = NotifyCenter::GetInstance().addObserver(QStringLiteral("onRemoveAllRemindInfo"),
                                                                 [&](const QVariant &) { ++reminderClears; });
    HomePageSubscribeTimer pass({}, false);
    pass.tick();
    pass.tick();
    EXPECT_TRUE(rig.requestsUntilFence({kShort, kAdv, kKline}).empty());

    NotifyCenter::GetInstance().postNotification(QStringLiteral("netConnectSuccess"));
    const auto sent = rig.requestsUntilFence({kShort, kAdv, kKline});
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].opcode, kShort);
    EXPECT_EQ(sent[1].opcode, kAdv);
    EXPECT_EQ(sent[2].opcode, kKline);
    for (const Request &r : sent) {
        EXPECT_TRUE(r.codes.isEmpty());
        EXPECT_EQ(r.kind, 1000u);
    }
    EXPECT_EQ(reminderClears, 1);
    EXPECT_EQ(chart.asked, 1) << "charts ask for their bars again";
    NotifyCenter::GetInstance().removeCallback(clearId);
    ChartManager::GetInstance().unregisterChart(&chart);
}

TEST_F(Unions, KlineKeysFoldOntoServedPeriodsAndAChangedKeySendsAgain)
{
    GatewayRig rig;
    ASSERT_TRUE(rig.connectQuote());
    HomePageSubscribeTimer pass({}, false);
    const auto key = [](int period) { return BaseKlineSubscribe::klineKey("au2412.SHF", period); };
    KlineMember chart({key(int(QuoteType::QuoteType_15min))});
    // An overlay on 10 minutes folds onto the same item; a key without a period is left out.
    KlineMember overlay({key(int(QuoteType::QuoteType_10min)), "ag2412.SHF", "cu2501.SHF:99",
                         key(int(QuoteType::QuoteType_4hour)), "ag2412.SHF:" + QString::number(int(QuoteType::QuoteType_timeShar1min))});
    pass.tick();
    auto sent = rig.requestsUntilFence({kKline});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].codes, QStringList({"au2412.SHF", "au2412.SHF", "au2412.SHF", "ag2412.SHF"}));
    const int m5 = int(QuoteType::QuoteType_Item5MINUTES);
    EXPECT_EQ(sent[0].periods, std::vector<int>({m5, m5, int(QuoteType::QuoteType_HOUR), int(QuoteType::QuoteType_MINUTE)}));

    overlay.keys.clear();
    pass.tick();
    sent = rig.requestsUntilFence({kKline});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].periods, std::vector<int>({m5}));

    // 15 minutes to 5 minutes: the key changed, the folded item did not; sent again.
    chart.keys = {key(m5)};
    pass.tick();
    sent = rig.requestsUntilFence({kKline});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].codes, QStringList({"au2412.SHF"}));
    EXPECT_EQ(sent[0].periods, std::vector<int>({m5}));

    // A chart switching instrument forgets the last set: the unchanged union goes again.
    HomePageSubscribe::clearLastKlineQuote();
    pass.tick();
    EXPECT_EQ(rig.requestsUntilFence({kKline}).size(), 1u);
}

TEST_F(Unions, ARefusedSendIsRememberedUntilTheLoginPass)
{
    // No quote socket: the send is refused, the set is still remembered.
    ShortMember row({"au2412.SHF"});
    HomePageSubscribe::setShortSubscribe();
    EXPECT_EQ(HomePageSubscribe::vtLastShortQuote.toList(), QStringList({"au2412.SHF"}));

    GatewayRig rig;
    ASSERT_TRUE(rig.connectQuote());
    HomePageSubscribe::setShortSubscribe();
    EXPECT_TRUE(rig.requestsUntilFence({kShort}).empty());
    HomePageSubscribe::setShortSubscribe(false);
    const auto sent = rig.requestsUntilFence({kShort});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].codes, QStringList({"au2412.SHF"}));
}

TEST_F(Unions, LongShortWaitsForTheTradeSocket)
{
    LongShortMember bar("au2412.SHF");
    LongShortMember emptyChart; // a bar whose chart has no instrument adds nothing
    LongShortMember twin("au2412.SHF");
    HomePageSubscribe::vtLastLongShort = {"old.SHF"};
    HomePageSubscribeTimer pass({}, false);
    pass.tick();
    pass.onNetConnectSuccess();
    EXPECT_EQ(HomePageSubscribe::vtLastLongShort.toList(), QStringList({"old.SHF"})) << "not computed";

    GatewayRig trade;
    ASSERT_TRUE(trade.connectTrade());
    pass.tick();
    auto sent = trade.requestsUntilFence({kLongShort});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].codes, QStringList({"au2412.SHF"}));
    pass.tick();
    EXPECT_TRUE(trade.requestsUntilFence({kLongShort}).empty());
    pass.onNetConnectSuccess();
    EXPECT_EQ(trade.requestsUntilFence({kLongShort}).size(), 1u);
}

} // namespace
} // namespace subscribe_test
