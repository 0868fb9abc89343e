/*
 * Tests MethodChannel calls in both directions between the platform and application messengers of
 * one embed::Engine, plus BinaryMessenger on its own. The call helper invokes a method, waits for
 * the asynchronous result, and returns notImplemented if none arrives, so a missing answer fails
 * one check instead of hanging. Together the tests pin down several rules. Replies never arrive
 * inside invokeMethod, and only the first answer counts. A dropped reply, an unencodable argument
 * or result, and undecodable bytes each map to a specific error code. Delivery respects a context
 * object, and answers come in call order.
 */
#include <optional>

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QVariant>

#include "embed/binary_messenger.h"
#include "embed/engine.h"
#include "embed/method_channel.h"
#include "wait_for.h"

namespace {

using embed::MethodCall;
using embed::MethodChannel;
using embed::MethodReply;
using embed::MethodResult;

// One engine with a platform-side channel "calc" and the application's view of it.
class EmbedMethodChannelTest : public ::testing::Test {
 protected:
  embed::Engine engine;
  MethodChannel platform{QStringLiteral("calc"), engine.messenger()};
  MethodChannel app{QStringLiteral("calc"), engine.appMessenger()};

  // channel defaults to the application side; passing the platform channel makes the call go the
  // other way.
  MethodResult call(const QString& method, const QVariant& args = {},
                    const MethodChannel* channel = nullptr) {
    std::optional<MethodResult> result;
    (channel ? *channel : app).invokeMethod(method, args,
                                            [&](const MethodResult& r) { result = r; });
    EXPECT_TRUE(waitFor([&] { return result.has_value(); })) << "no answer to " << method.toStdString();
    return result.value_or(MethodResult::notImplemented());
  }
};

TEST_F(EmbedMethodChannelTest, SuccessErrorAndNotImplementedReachTheCaller) {
  platform.setMethodCallHandler([](const MethodCall& call, MethodReply result) {
    if (call.method == "add") {
      const QVariantList args = call.arguments.toList();
      result.success(args.value(0).toLongLong() + args.value(1).toLongLong());
    } else if (call.method == "fail") {
      result.error("E_FAIL", "it failed", QVariantMap{{"why", call.arguments}});
    } else {
      result.notImplemented();
    }
  });

  // 1 << 40 is beyond 32 bits, so the sum 1099511627778 only comes back right if both directions
  // carry 64-bit integers.
  const MethodResult sum = call("add", QVariantList{qlonglong(1) << 40, 2});
  ASSERT_TRUE(sum.isSuccess()) << sum.describe().toStdString();
  EXPECT_EQ(sum.value().toLongLong(), (qlonglong(1) << 40) + 2);

  const MethodResult failed = call("fail", "because");
  ASSERT_TRUE(failed.isError());
  EXPECT_EQ(failed.error().code, "E_FAIL");
  EXPECT_EQ(failed.error().message, "it failed");
  EXPECT_EQ(failed.error().details.toMap().value("why"), "because");

  const MethodResult unknown = call("mul");
  EXPECT_TRUE(unknown.isNotImplemented());
  // A handler that answers notImplemented is told apart from having no handler at all.
  EXPECT_FALSE(unknown.isMissingHandler());
}

TEST_F(EmbedMethodChannelTest, AChannelWithoutHandlerAnswersMissingHandler) {
  const MethodResult r = call("anything");
  EXPECT_TRUE(r.isNotImplemented());
  EXPECT_TRUE(r.isMissingHandler());

  platform.setMethodCallHandler([](const MethodCall&, MethodReply result) { result.success(1); });
  EXPECT_TRUE(call("anything").isSuccess());
  // Passing an empty handler removes the previous one, and calls answer missing-handler again.
  platform.setMethodCallHandler({});
  EXPECT_TRUE(call("anything").isMissingHandler());
}

TEST_F(EmbedMethodChannelTest, ReplyArrivesLaterNeverInsideTheCall) {
  platform.setMethodCallHandler([](const MethodCall&, MethodReply result) { result.success(); });
  bool called = false;
  app.invokeMethod("x", {}, [&](const MethodResult&) { called = true; });
  EXPECT_FALSE(called);
  // Also when nothing handles the channel, and when the arguments cannot be encoded.
  bool unknownCalled = false, badCalled = false;
  // The callback stays pending until the event loop runs, even when no handler listens on the
  // channel. Arguments the codec cannot encode are likewise answered later, with kBadArguments.
  MethodChannel(QStringLiteral("nobody"), engine.appMessenger())
      .invokeMethod("x", {}, [&](const MethodResult&) { unknownCalled = true; });
  std::optional<MethodResult> bad;
  app.invokeMethod("x", QDateTime::currentDateTime(), [&](const MethodResult& r) {
    badCalled = true;
    bad = r;
  });
  EXPECT_FALSE(unknownCalled);
  EXPECT_FALSE(badCalled);
  EXPECT_TRUE(waitFor([&] { return called && unknownCalled && badCalled; }));
  ASSERT_TRUE(bad->isError());
  EXPECT_EQ(bad->error().code, embed::error_codes::kBadArguments);
}

TEST_F(EmbedMethodChannelTest, DroppedResultAnswersAnErrorAndOnlyTheFirstAnswerCounts) {
  std::optional<MethodReply> kept;
  platform.setMethodCallHandler([&](const MethodCall& call, MethodReply result) {
    if (call.method == "twice") {
      result.success("first");
      result.error("late", "ignored");
      result.notImplemented();
    } else if (call.method == "later") {
      kept = result;
    }  // "drop": the result goes out of scope unanswered
  });
  // The handler let the reply go out of scope unanswered, which gives the caller a kNoReply error
  // instead of leaving it waiting.
  const MethodResult dropped = call("drop");
  ASSERT_TRUE(dropped.isError());
  EXPECT_EQ(dropped.error().code, embed::error_codes::kNoReply);

  const MethodResult twice = call("twice");
  ASSERT_TRUE(twice.isSuccess());
  EXPECT_EQ(twice.value(), "first");

  // A result kept for later may be answered after the handler returned.
  std::optional<MethodResult> late;
  app.invokeMethod("later", {}, [&](const MethodResult& r) { late = r; });
  ASSERT_TRUE(waitFor([&] { return kept.has_value(); }));
  // Nothing is answered until the kept reply is used, even after the pending events have been
  // processed.
  drainEvents();
  EXPECT_FALSE(late);
  kept->success(42);
  ASSERT_TRUE(waitFor([&] { return late.has_value(); }));
  EXPECT_EQ(late->value(), 42);
}

TEST_F(EmbedMethodChannelTest, AnswerTheCodecCannotCarryBecomesAnError) {
  platform.setMethodCallHandler([](const MethodCall&, MethodReply result) {
    result.success(QDateTime::currentDateTime());
  });
  const MethodResult r = call("now");
  ASSERT_TRUE(r.isError());
  // A result the codec cannot encode reaches the caller as kBadResult rather than being lost.
  EXPECT_EQ(r.error().code, embed::error_codes::kBadResult);
}

TEST_F(EmbedMethodChannelTest, UndecodableCallIsAnsweredWithAnError) {
  bool handlerRan = false;
  platform.setMethodCallHandler([&](const MethodCall&, MethodReply result) {
    handlerRan = true;
    result.success();
  });
  std::optional<embed::BinaryReply> reply;
  // Raw bytes sent straight through the messenger bypass the channel's encoder. The platform side
  // answers with an error envelope and does not run the handler.
  engine.appMessenger()->send("calc", QByteArray("\x06\x09", 2),
                              [&](const embed::BinaryReply& r) { reply = r; });
  ASSERT_TRUE(waitFor([&] { return reply.has_value(); }));
  EXPECT_FALSE(handlerRan);
  const MethodResult r = embed::StandardMethodCodec().decodeEnvelope(reply->data);
  ASSERT_TRUE(r.isError());
  EXPECT_EQ(r.error().code, embed::error_codes::kBadMessage);
}

TEST_F(EmbedMethodChannelTest, ReplyIsDroppedWhenTheContextIsGone) {
  platform.setMethodCallHandler([](const MethodCall&, MethodReply result) { result.success(); });
  auto* context = new QObject;
  bool contextCallbackRan = false;
  app.invokeMethod("x", {}, [&](const MethodResult&) { contextCallbackRan = true; }, context);
  // Gone after the handler answered and before the answer is delivered.
  engine.messenger()->deliverLater([context] { delete context; });
  auto* unrelated = new QObject;
  bool unrelatedRan = false;
  MethodChannel(QStringLiteral("none"), engine.appMessenger())
      .invokeMethod("y", {}, [&](const MethodResult&) { unrelatedRan = true; }, unrelated);
  // Answers come in order, so once a later call is answered the first one would have been too.
  const MethodResult later = call("z");
  EXPECT_TRUE(later.isSuccess());
  EXPECT_TRUE(unrelatedRan);
  EXPECT_FALSE(contextCallbackRan);
  delete unrelated;
}

TEST_F(EmbedMethodChannelTest, CallsAreAnsweredInOrderAndTheApplicationSideCanHandleToo) {
  QStringList seen;
  platform.setMethodCallHandler([&](const MethodCall& call, MethodReply result) {
    seen << call.method;
    result.success(call.method);
  });
  QStringList answers;
  // Answers come back in the order of the calls, and the handler sees the calls in that same
  // order.
  for (const char* m : {"a", "b", "c", "d"})
    app.invokeMethod(m, {}, [&](const MethodResult& r) { answers << r.value().toString(); });
  ASSERT_TRUE(waitFor([&] { return answers.size() == 4; }));
  EXPECT_EQ(seen, QStringList({"a", "b", "c", "d"}));
  EXPECT_EQ(answers, seen);

  // The platform side calling into the application uses the same channel name, other direction.
  app.setMethodCallHandler([](const MethodCall& call, MethodReply result) {
    result.success(call.method + "@app");
  });
  EXPECT_EQ(call("ping", {}, &platform).value(), "ping@app");
}

TEST(EmbedBinaryMessenger, UnlinkedOrDestroyedPeerAnswersNoHandler) {
  std::optional<embed::BinaryReply> reply;
  {
    embed::BinaryMessenger alone;
    // A messenger with no linked peer answers NoHandler, and only after the call has returned.
    alone.send("c", "m", [&](const embed::BinaryReply& r) { reply = r; });
    EXPECT_FALSE(reply);
    ASSERT_TRUE(waitFor([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->status, embed::BinaryReply::Status::NoHandler);
  }
  reply.reset();
  embed::BinaryMessenger a;
  {
    auto b = std::make_unique<embed::BinaryMessenger>();
    // The peer is linked and has a handler, but is destroyed before the queued message reaches it,
    // so the sender still gets NoHandler.
    embed::BinaryMessenger::link(a, *b);
    b->setMessageHandler("c", [](const QByteArray&, embed::BinaryResponder r) { r.reply("x"); });
    a.send("c", "m", [&](const embed::BinaryReply& r) { reply = r; });
  }  // b goes before it could handle the message
  ASSERT_TRUE(waitFor([&] { return reply.has_value(); }));
  EXPECT_EQ(reply->status, embed::BinaryReply::Status::NoHandler);
}

}  // namespace
