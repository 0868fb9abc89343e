/*
 * Exercises the typed event bus, in which each EventCode carries its own payload type. dispatch<>
 * queues a value on the Qt event loop instead of calling listeners at once, and a dispatch with no
 * argument delivers an empty optional. listen() on getStream<> returns a subscription that ends
 * when dropped, reassigned or when its context object is destroyed. Three codes replay their last
 * value to a listener that subscribes late. The bus is one instance per process, so each test
 * dispatches codes no other test uses and drains the loop before checking.
 */
#include "app/core/event_dispatch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs processEvents five times, so events posted while an earlier pass ran are also handled
// before a test checks its results.
void drainEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Pins the numeric values of the enums. enumText gives "Type.member" for a named value and an
// empty string for a number with no member, such as SessionType(2).
TEST(EventDispatchTest, EnumsKeepTheirIndexes)
{
    EXPECT_EQ(int(EventCode::changeTheme), 0);
    EXPECT_EQ(int(EventCode::showChartBorder), 17);
    EXPECT_EQ(int(EventCode::showPanelCaptureLogo), 23);
    EXPECT_EQ(int(SessionType::eSessionType_search), 20);
    EXPECT_EQ(int(SessionType::eSessionType_clickAD), 22);
    EXPECT_EQ(int(RemindType::notify), 4);
    EXPECT_EQ(int(OPResult::OP_RESULT_VERSION_MISMATCH), 9);
    EXPECT_EQ(int(SocketState::eSocketState_connected), 2);
    EXPECT_EQ(int(SkinType::Dark), 1);
    EXPECT_EQ(enumText(SessionType::eSessionType_search), "SessionType.eSessionType_search");
    EXPECT_EQ(enumText(SessionType(2)), QString());
}

TEST(EventDispatchTest, ValueArrivesAfterDispatchReturnsInOrder)
{
    auto &bus = EventDispatch::GetInstance();
    std::vector<std::optional<int>> seen;
    auto sub = bus.getStream<EventCode::fastRegister>().listen(
        [&](const std::optional<int> &v) { seen.push_back(v); });
    // Nothing may arrive before the loop runs. Afterwards the three values must arrive in dispatch
    // order, with the argument-less dispatch giving std::nullopt.
    bus.dispatch<EventCode::fastRegister>(1);
    bus.dispatch<EventCode::fastRegister>();
    bus.dispatch<EventCode::fastRegister>(3);
    EXPECT_TRUE(seen.empty());
    drainEvents();
    EXPECT_EQ(seen, (std::vector<std::optional<int>>{1, std::nullopt, 3}));
}

// The three replaying codes hand the last value to a listener that comes late; the others only
// what follows the subscription.
TEST(EventDispatchTest, ReplayingCodesGiveLateListenerTheLastValue)
{
    auto &bus = EventDispatch::GetInstance();
    EXPECT_TRUE(eventReplays(EventCode::changeTheme));
    EXPECT_TRUE(eventReplays(EventCode::news));
    EXPECT_TRUE(eventReplays(EventCode::updateTradeState));
    EXPECT_FALSE(eventReplays(EventCode::changeFavorite));

    // Only the last replayed value is kept, so after 0 then 1 a late changeTheme listener gets
    // just 1. changeFavorite does not replay, so its listener sees nothing until the next
    // dispatch.
    bus.dispatch<EventCode::changeTheme>(0);
    bus.dispatch<EventCode::changeTheme>(1);
    bus.dispatch<EventCode::news>(QStringLiteral("headline"));
    bus.dispatch<EventCode::updateTradeState>(nullptr);
    bus.dispatch<EventCode::changeFavorite>();
    drainEvents();

    std::vector<std::optional<int>> themes;
    std::vector<std::optional<QString>> news;
    int tradeStates = 0;
    int favourites = 0;
    auto s1 = bus.getStream<EventCode::changeTheme>().listen(
        [&](const std::optional<int> &v) { themes.push_back(v); });
    auto s2 = bus.getStream<EventCode::news>().listen(
        [&](const std::optional<QString> &v) { news.push_back(v); });
    auto s3 = bus.getStream<EventCode::updateTradeState>().listen(
        [&](const std::shared_ptr<StockInfo> &) { ++tradeStates; });
    auto s4 = bus.getStream<EventCode::changeFavorite>().listen(
        [&](const NoPayload &) { ++favourites; });
    EXPECT_TRUE(themes.empty()); // the replay is queued too
    drainEvents();
    EXPECT_EQ(themes, (std::vector<std::optional<int>>{1}));
    EXPECT_EQ(news, (std::vector<std::optional<QString>>{QStringLiteral("headline")}));
    EXPECT_EQ(tradeStates, 1);
    EXPECT_EQ(favourites, 0);

    bus.dispatch<EventCode::changeTheme>(0);
    bus.dispatch<EventCode::changeFavorite>();
    drainEvents();
    EXPECT_EQ(themes, (std::vector<std::optional<int>>{1, 0}));
    EXPECT_EQ(favourites, 1);
}

// The first dispatch reaches both listeners. Afterwards `sub` ends with its scope, `keep` by
// reassignment, and `kept` by the destruction of its context object, so the false dispatch reaches
// nobody and each counter stays at 1.
TEST(EventDispatchTest, SubscriptionEndsWithItsObjectOrContext)
{
    auto &bus = EventDispatch::GetInstance();
    int byHandle = 0, byContext = 0;
    auto context = std::make_unique<QObject>();
    {
        auto sub = bus.getStream<EventCode::showQuoteWall>().listen(
            [&](const std::optional<bool> &) { ++byHandle; });
        auto keep = bus.getStream<EventCode::showQuoteWall>().listen(
            [&](const std::optional<bool> &) { ++byContext; }, context.get());
        bus.dispatch<EventCode::showQuoteWall>(true);
        drainEvents();
        keep = EventSubscription(); // cancelling explicitly also works; re-listen below
    }
    auto kept = bus.getStream<EventCode::showQuoteWall>().listen(
        [&](const std::optional<bool> &) { ++byContext; }, context.get());
    context.reset();
    bus.dispatch<EventCode::showQuoteWall>(false);
    drainEvents();
    EXPECT_EQ(byHandle, 1);
    EXPECT_EQ(byContext, 1);
}

// An exception thrown by one listener must not stop the next listener from getting the same
// dispatch.
TEST(EventDispatchTest, ListenerThatThrowsDoesNotStopOthers)
{
    auto &bus = EventDispatch::GetInstance();
    int reached = 0;
    auto bad = bus.getStream<EventCode::showNewSetting>().listen(
        [](const std::optional<bool> &) { throw std::runtime_error("bad"); });
    auto good = bus.getStream<EventCode::showNewSetting>().listen(
        [&](const std::optional<bool> &) { ++reached; });
    bus.dispatch<EventCode::showNewSetting>(true);
    drainEvents();
    EXPECT_EQ(reached, 1);
}

} // namespace
