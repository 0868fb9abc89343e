/*
 * Tests EventChannel streams between the platform and the application side of one embed::Engine.
 * The fixture installs a stream handler that logs each listen and cancel and keeps the sink. The
 * application side subscribes with callbacks that write a readable log, and each test compares the
 * logs after waiting for events. The tests cover ordering, ending, cancelling, replacement by a
 * second listen, refusal, context deletion and engine destruction.
 */
#include <optional>

#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include "embed/engine.h"
#include "embed/event_channel.h"
#include "wait_for.h"

namespace {

using embed::EventCallbacks;
using embed::EventChannel;
using embed::EventSink;
using embed::MethodError;

// A platform-side stream on "ticks" that records listens and cancels and keeps the sink, and an
// application-side log of everything that arrives, in arrival order.
class EmbedEventChannelTest : public ::testing::Test {
 protected:
  embed::Engine engine;
  EventChannel platform{QStringLiteral("ticks"), engine.messenger()};
  EventChannel app{QStringLiteral("ticks"), engine.appMessenger()};
  // Set by the listen handler, so it stays empty when a listen is refused or never reaches the
  // platform side.
  std::optional<EventSink> sink;
  QStringList platformLog;
  QStringList appLog;

  // A given error is returned before the sink is stored, so a refused listen sends nothing and
  // leaves sink empty.
  void serve(std::optional<MethodError> refuseListen = std::nullopt) {
    platform.setStreamHandler(
        [this, refuseListen](const QVariant& args, EventSink s) -> std::optional<MethodError> {
          platformLog << "listen " + args.toString();
          if (refuseListen) return refuseListen;
          sink = s;
          s.success("hello " + args.toString());  // sent before the listen is even answered
          return std::nullopt;
        },
        [this](const QVariant& args) -> std::optional<MethodError> {
          platformLog << "cancel " + args.toString();
          return std::nullopt;
        });
  }

  // An error entry holds only the code and message, not the details. The end of the stream logs
  // "done".
  EventCallbacks logTo(QStringList* log) {
    return {[log](const QVariant& v) { *log << "event " + v.toString(); },
            [log](const MethodError& e) { *log << "error " + e.code + " " + e.message; },
            [log] { *log << "done"; }};
  }
};

TEST_F(EmbedEventChannelTest, EventsErrorsAndEndArriveInOrder) {
  serve();
  auto sub = app.receiveBroadcastStream("main/chart2", logTo(&appLog));
  ASSERT_TRUE(waitFor([&] { return sink.has_value(); }));
  sink->success(1);
  sink->error("E", "bad tick", QVariantMap{{"n", 2}});
  sink->success(QVariantMap{{"from", "chart2"}});
  sink->endOfStream();
  sink->success("after the end");  // dropped
  EXPECT_FALSE(sink->isOpen());
  ASSERT_TRUE(waitFor([&] { return appLog.contains("done"); }));
  drainEvents();
  // The map event logs as "event " with nothing after it, because QVariant::toString gives an
  // empty string for a map. The platform log has no cancel, so an end sent by the platform does
  // not trigger one.
  EXPECT_EQ(appLog, QStringList({"event hello main/chart2", "event 1", "error E bad tick",
                                 "event ", "done"}));
  EXPECT_FALSE(sub->isActive());
  EXPECT_EQ(platformLog, QStringList({"listen main/chart2"}));
}

TEST_F(EmbedEventChannelTest, DestroyingTheSubscriptionCancelsAndStopsCallbacks) {
  serve();
  auto sub = app.receiveBroadcastStream("k", logTo(&appLog));
  ASSERT_TRUE(waitFor([&] { return appLog.size() == 1; }));
  // Destroying the subscription sends a cancel carrying the listen arguments, "k", and closes the
  // platform's sink.
  sub.reset();
  sink->success("in flight");  // sent after the cancel began: never seen
  ASSERT_TRUE(waitFor([&] { return platformLog.size() == 2; }));
  EXPECT_EQ(platformLog, QStringList({"listen k", "cancel k"}));
  EXPECT_FALSE(sink->isOpen());
  drainEvents();
  EXPECT_EQ(appLog, QStringList({"event hello k"}));
}

TEST_F(EmbedEventChannelTest, ANewListenReplacesTheOldOneWithoutCancellingIt) {
  serve();
  QStringList firstLog;
  auto first = app.receiveBroadcastStream("one", logTo(&firstLog));
  ASSERT_TRUE(waitFor([&] { return firstLog.size() == 1; }));
  const EventSink firstSink = *sink;
  auto second = app.receiveBroadcastStream("two", logTo(&appLog));
  ASSERT_TRUE(waitFor([&] { return appLog.size() == 1; }));
  EXPECT_FALSE(firstSink.isOpen());
  // The second listen on the same channel makes the platform cancel the first stream before
  // starting the second, and the first sink is closed.
  EXPECT_EQ(platformLog, QStringList({"listen one", "cancel one", "listen two"}));

  first.reset();  // no longer owns the channel: must not cancel the second stream
  sink->success("still here");
  ASSERT_TRUE(waitFor([&] { return appLog.size() == 2; }));
  EXPECT_EQ(appLog.last(), "event still here");
  // Still three entries: resetting the replaced subscription sent no extra cancel.
  EXPECT_EQ(platformLog.size(), 3);
}

TEST_F(EmbedEventChannelTest, RefusedOrUnservedListenArrivesAsAnError) {
  auto unserved = app.receiveBroadcastStream("x", logTo(&appLog));
  ASSERT_TRUE(waitFor([&] { return !appLog.isEmpty(); }));
  // With no handler on the platform side, the listen fails with the not_implemented code.
  EXPECT_TRUE(appLog.first().startsWith("error not_implemented")) << appLog.first().toStdString();
  unserved.reset();

  appLog.clear();
  serve(MethodError{"denied", "not for you", {}});
  auto refused = app.receiveBroadcastStream("y", logTo(&appLog));
  ASSERT_TRUE(waitFor([&] { return !appLog.isEmpty(); }));
  EXPECT_EQ(appLog, QStringList({"error denied not for you"}));
  EXPECT_FALSE(sink);
}

TEST_F(EmbedEventChannelTest, CallbacksStopWithTheirContext) {
  serve();
  auto* context = new QObject;
  auto sub = app.receiveBroadcastStream("c", logTo(&appLog), context);
  ASSERT_TRUE(waitFor([&] { return appLog.size() == 1; }));
  delete context;
  sink->success("unseen");
  drainEvents();
  // Only the "hello" from the listen arrived; deleting the context stopped later callbacks even
  // though the subscription is still alive.
  EXPECT_EQ(appLog.size(), 1);
}

TEST_F(EmbedEventChannelTest, EngineGoingFirstLeavesSubscriptionAndSinkHarmless) {
  auto engine2 = std::make_unique<embed::Engine>();
  std::optional<EventSink> sink2;
  // The channels here are temporaries, yet the handler and the subscription outlive them, as the
  // wait on sink2 shows.
  EventChannel(QStringLiteral("s"), engine2->messenger())
      .setStreamHandler([&](const QVariant&, EventSink s) -> std::optional<MethodError> {
        sink2 = s;
        return std::nullopt;
      });
  auto sub = EventChannel(QStringLiteral("s"), engine2->appMessenger())
                 .receiveBroadcastStream({}, logTo(&appLog));
  ASSERT_TRUE(waitFor([&] { return sink2.has_value(); }));
  // With the engine gone, sending on the sink and dropping the subscription must do nothing, and
  // nothing reaches the log.
  engine2.reset();
  sink2->success("nowhere");
  sub.reset();
  drainEvents();
  EXPECT_TRUE(appLog.isEmpty());
}

}  // namespace
