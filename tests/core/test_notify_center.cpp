/*
 * Tests the string-keyed NotifyCenter. addObserver returns ids that count up by one across all
 * names, and postNotification calls a name's observers in registration order with an optional
 * QVariant. removeCallback and removeNotification take observers away. A post reaches the
 * observers present when it began, minus any removed before being reached, so a callback may
 * change the registrations without making anyone miss the post. An exception in one callback is
 * contained.
 */
#include "app/core/notify_center.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Each case uses names of its own: the bus is the process's single instance.
class NotifyCenterTest : public ::testing::Test
{
protected:
    // This is the shared instance, and TearDown removes every id kept in `ids`, so no observer
    // outlives its case.
    NotifyCenter &bus = NotifyCenter::GetInstance();
    std::vector<std::int64_t> ids;

    // Records the id for TearDown and returns it, so a case can also remove the observer earlier;
    // a second removal does nothing.
    std::int64_t observe(const QString &name, NotifyCenter::Callback cb)
    {
        ids.push_back(bus.addObserver(name, std::move(cb)));
        return ids.back();
    }
    void TearDown() override
    {
        for (auto id : ids)
            bus.removeCallback(id);
    }
};

// Ids are consecutive across names: "order.other" takes a+1 between the two "order.a" observers,
// and only the "order.a" observers run.
TEST_F(NotifyCenterTest, CallsObserversInRegistrationOrderWithConsecutiveIds)
{
    std::vector<int> calls;
    const auto a = observe("order.a", [&](const QVariant &) { calls.push_back(1); });
    const auto other = observe("order.other", [&](const QVariant &) { calls.push_back(99); });
    const auto b = observe("order.a", [&](const QVariant &) { calls.push_back(2); });
    EXPECT_EQ(other, a + 1);
    EXPECT_EQ(b, a + 2);

    bus.postNotification("order.a");
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

// A post without data passes an invalid QVariant.
TEST_F(NotifyCenterTest, PassesDataAndNoneWhenNoneGiven)
{
    std::vector<QVariant> seen;
    observe("data.x", [&](const QVariant &d) { seen.push_back(d); });
    bus.postNotification("data.x", 42);
    bus.postNotification("data.x");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].toInt(), 42);
    EXPECT_FALSE(seen[1].isValid());
}

TEST_F(NotifyCenterTest, RemoveCallbackRemovesOnlyThatListener)
{
    int first = 0, second = 0;
    const auto id = observe("remove.one", [&](const QVariant &) { ++first; });
    observe("remove.one", [&](const QVariant &) { ++second; });
    bus.removeCallback(id);
    // std::nullopt and an id that was already removed are both accepted and change nothing, and
    // observerCount confirms one listener remains.
    bus.removeCallback(std::nullopt);
    bus.removeCallback(id); // unknown by now: nothing happens
    bus.postNotification("remove.one");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(bus.observerCount("remove.one"), 1);
}

TEST_F(NotifyCenterTest, PostingUnknownOrEmptiedNameDoesNothing)
{
    bus.postNotification("nobody.registered");
    // FAIL() makes any call to this callback fail the test, so nothing may run for either post.
    const auto id = observe("emptied", [](const QVariant &) { FAIL(); });
    bus.removeCallback(id);
    bus.postNotification("emptied");
}

// A screen that closes itself in a callback removes its observers (and may add new ones): the
// listeners after it must still get the post, and a listener added meanwhile waits for the next.
TEST_F(NotifyCenterTest, ChangesDuringPostMakeNoOneMissIt)
{
    std::vector<QString> calls;
    std::int64_t selfId = 0;
    std::int64_t victimId = 0;
    observe("churn", [&](const QVariant &) { calls.push_back("before"); });
    selfId = observe("churn", [&](const QVariant &) {
        calls.push_back("self");
        bus.removeCallback(selfId);  // removes itself while running
        bus.removeCallback(victimId); // and one not yet reached
        observe("churn", [&](const QVariant &) { calls.push_back("added"); });
        observe("churn.other", [&](const QVariant &) {});
    });
    victimId = observe("churn", [&](const QVariant &) { calls.push_back("victim"); });
    observe("churn", [&](const QVariant &) { calls.push_back("after"); });

    bus.postNotification("churn");
    // On the first post, "victim" is skipped because it was removed before being reached, and
    // "added" joined during the post so it waits. On the second post, self and victim are gone and
    // "added" comes last by registration order.
    EXPECT_EQ(calls, (std::vector<QString>{"before", "self", "after"}));

    calls.clear();
    bus.postNotification("churn");
    EXPECT_EQ(calls, (std::vector<QString>{"before", "after", "added"}));
}

TEST_F(NotifyCenterTest, ThrowingCallbackIsContainedAndOthersRun)
{
    int after = 0;
    observe("throws", [](const QVariant &) { throw std::runtime_error("broken screen"); });
    observe("throws", [&](const QVariant &) { ++after; });
    EXPECT_NO_THROW(bus.postNotification("throws"));
    EXPECT_EQ(after, 1);
}

// removeNotification inside a callback clears the name, yet the running post still reaches
// observer 2. The second post finds no observers.
TEST_F(NotifyCenterTest, RemoveNotificationDuringPostFinishesThatPost)
{
    std::vector<int> calls;
    observe("gone", [&](const QVariant &) {
        calls.push_back(1);
        bus.removeNotification("gone");
    });
    observe("gone", [&](const QVariant &) { calls.push_back(2); });
    bus.postNotification("gone");
    bus.postNotification("gone");
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(bus.observerCount("gone"), 0);
}

// A callback may post its own name again, and the nested post completes before the outer one goes
// on.
TEST_F(NotifyCenterTest, NestedPostOfSameNameWithRemoval)
{
    std::vector<int> calls;
    std::int64_t second = 0;
    bool nested = false;
    observe("nest", [&](const QVariant &) {
        calls.push_back(1);
        if (!nested) {
            nested = true;
            bus.postNotification("nest");
            bus.removeCallback(second);
        }
    });
    second = observe("nest", [&](const QVariant &) { calls.push_back(2); });
    bus.postNotification("nest");
    // Outer: 1, (inner: 1, 2), then 2 was removed before the outer walk reached it.
    EXPECT_EQ(calls, (std::vector<int>{1, 1, 2}));
}

} // namespace
