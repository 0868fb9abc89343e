/*
 * Tests the plugin registry of an embedding engine: each plugin key yields a registrar only once
 * per engine, and plugins handed to a registrar stay alive until the engine goes. CountingPlugin
 * raises a shared counter when built and lowers it when destroyed, so the test can read how many
 * instances are alive. It answers "who" itself and passes any other method to the base handler.
 * Calls made from the app side arrive through the event loop, so the test spins it with waitFor
 * until both replies have come. drainEvents runs whatever is still queued after the engine has
 * been destroyed.
 */
#include <optional>

#include <gtest/gtest.h>

#include "embed/binary_messenger.h"
#include "embed/engine.h"
#include "embed/method_channel.h"
#include "embed/plugin_registry.h"
#include "wait_for.h"

namespace {

// Counts live instances, so the test can see who keeps a plugin alive.
class CountingPlugin : public embed::Plugin {
 public:
  // The counter must outlive the plugin; in the test it is a local declared outside the engine's
  // scope.
  explicit CountingPlugin(int* alive) : alive_(alive) { ++*alive_; }
  ~CountingPlugin() override { --*alive_; }
  void handleMethodCall(const embed::MethodCall& call, embed::MethodReply result) override {
    // Any other method goes to the base handler, and the test shows the caller then sees "not
    // implemented" rather than "missing handler".
    if (call.method == "who") result.success(QStringLiteral("counting"));
    else embed::Plugin::handleMethodCall(call, std::move(result));
  }

 private:
  int* alive_;
};

TEST(EmbedPluginRegistry, EachKeyIsHandedOutOnce) {
  embed::Engine engine;
  embed::PluginRegistry* registry = engine.registry();
  EXPECT_FALSE(registry->hasPlugin("A"));
  embed::PluginRegistrar* a = registry->registrarForPlugin("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->key(), "A");
  EXPECT_EQ(a->messenger(), engine.messenger());
  EXPECT_TRUE(registry->hasPlugin("A"));
  // A repeated key gets null, not the registrar handed out before.
  EXPECT_EQ(registry->registrarForPlugin("A"), nullptr);
  embed::PluginRegistrar* b = registry->registrarForPlugin("B");
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);

  // Registries of two engines are independent.
  embed::Engine other;
  EXPECT_FALSE(other.registry()->hasPlugin("A"));
  // The same key succeeds on another engine because each registry keeps its own key set.
  EXPECT_NE(other.registry()->registrarForPlugin("A"), nullptr);
}

TEST(EmbedPluginRegistry, DelegateLivesWithTheEngineAndServesItsChannel) {
  int alive = 0;
  {
    embed::Engine engine;
    embed::PluginRegistrar* registrar = engine.registry()->registrarForPlugin("Counting");
    {
      const embed::MethodChannel channel(QStringLiteral("counting"), registrar->messenger());
      // Both the delegate and the plain plugin are counted, so the counter reaches 2.
      registrar->addMethodCallDelegate(std::make_unique<CountingPlugin>(&alive), channel);
      registrar->addPlugin(std::make_unique<CountingPlugin>(&alive));
    }  // the channel handle goes; the registration stays
    EXPECT_EQ(alive, 2);

    const embed::MethodChannel app(QStringLiteral("counting"), engine.appMessenger());
    std::optional<embed::MethodResult> who, other;
    app.invokeMethod("who", {}, [&](const embed::MethodResult& r) { who = r; });
    app.invokeMethod("other", {}, [&](const embed::MethodResult& r) { other = r; });
    // Replies come back through the event loop, so the test spins it; waitFor gives up after 30
    // seconds by default.
    ASSERT_TRUE(waitFor([&] { return who && other; }));
    EXPECT_EQ(who->value(), "counting");
    EXPECT_TRUE(other->isNotImplemented());
    // The channel had a handler, so only the method name was unknown.
    EXPECT_FALSE(other->isMissingHandler());

    // A call still queued when the engine goes is never run against the freed plugin.
    app.invokeMethod("who", {});
  }
  // Leaving the scope destroyed the engine, and both plugins went with it.
  EXPECT_EQ(alive, 0);
  // Runs the call queued just before the engine went; the test passes only if that call never
  // reaches the freed plugins.
  drainEvents();
}

}  // namespace
