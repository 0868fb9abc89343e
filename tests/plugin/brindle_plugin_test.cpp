#include <functional>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

#include <QtCore/QSysInfo>
#include <QtCore/QVariant>

#include "app/plugin_client/brindle.h"
#include "embed/engine.h"
#include "embed/method_channel.h"
#include "embed/plugin_registry.h"
#include "embed/wait_for.h"
#include "plugin/brindle_plugin.h"

namespace {

using embed::MethodResult;

// An engine with the plugin registered the way the host registers it.
struct BrindleEngine {
  embed::Engine engine;
  BrindleEngine() {
    BrindlePlugin::registerWith(engine.registry()->registrarForPlugin(BrindlePlugin::kRegistrarKey));
  }
};

// If no answer arrives in time, the failed EXPECT is already recorded and a failure result is
// returned, so the caller's success checks also fail.
MethodResult callBrindle(embed::Engine& engine, const QString& method, const QVariant& args) {
  std::optional<MethodResult> result;
  embed::MethodChannel(QStringLiteral("brindle"), engine.appMessenger())
      .invokeMethod(method, args, [&](const MethodResult& r) { result = r; });
  EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
  return result.value_or(MethodResult::failure({"test", "no answer", {}}));
}

struct Call {
  const char* name;
  QString method;
  QVariant arguments;
  std::optional<QVariant> answer;  // nullopt: not implemented
  // Makes gtest print only the case name instead of the QVariant fields.
  friend void PrintTo(const Call& c, std::ostream* os) { *os << c.name; }
};

class BrindlePluginAnswers : public ::testing::TestWithParam<Call> {};

TEST_P(BrindlePluginAnswers, ByExactMethodNameIgnoringArguments) {
  BrindleEngine e;
  const Call& c = GetParam();
  const MethodResult r = callBrindle(e.engine, c.method, c.arguments);
  if (!c.answer) {
    EXPECT_TRUE(r.isNotImplemented()) << r.describe().toStdString();
    // Not implemented differs from a missing handler: the plugin is registered but does not know
    // the name.
    EXPECT_FALSE(r.isMissingHandler());
    return;
  }
  ASSERT_TRUE(r.isSuccess()) << r.describe().toStdString();
  // The type is compared on its own as well as the value.
  EXPECT_EQ(r.value().metaType(), c.answer->metaType());
  EXPECT_EQ(r.value(), *c.answer);
}

const QVariant kEmptyBlock = QVariant(QByteArray());
const QVariant kVersion = QVariant(QStringLiteral("Linux ") + QSysInfo::kernelVersion());

// getCollectInfo gives the same empty block with no arguments, a map or plain text. Changed case,
// a trailing blank or an empty name gets no implementation.
INSTANTIATE_TEST_SUITE_P(
    Methods, BrindlePluginAnswers,
    ::testing::Values(
        Call{"collect_no_args", "getCollectInfo", {}, kEmptyBlock},
        Call{"collect_with_args", "getCollectInfo", QVariantMap{{"a", 1}, {"b", QVariantList{}}},
             kEmptyBlock},
        Call{"collect_with_text", "getCollectInfo", "x", kEmptyBlock},
        Call{"version", "getPlatformVersion", {}, kVersion},
        Call{"version_with_args", "getPlatformVersion", 42, kVersion},
        Call{"collect_lower_case", "getcollectinfo", {}, std::nullopt},
        Call{"collect_capitalised", "GetCollectInfo", {}, std::nullopt},
        Call{"collect_trailing_blank", "getCollectInfo ", {}, std::nullopt},
        Call{"version_upper_case", "GETPLATFORMVERSION", {}, std::nullopt},
        Call{"empty_name", "", {}, std::nullopt}),
    [](const ::testing::TestParamInfo<Call>& info) { return std::string(info.param.name); });

// Even an empty kernel version keeps the blank after "Linux".
TEST(BrindlePlugin, VersionTextKeepsTheBlankAfterTheName) {
  EXPECT_EQ(BrindlePlugin::platformVersionText(""), "Linux ");
  EXPECT_EQ(BrindlePlugin::platformVersionText("6.1.0-13-amd64"), "Linux 6.1.0-13-amd64");
}

// An engine without the plugin reports a missing handler, while the one with it answers.
TEST(BrindlePlugin, EachEngineAnswersWithItsOwnRegistration) {
  auto first = std::make_unique<BrindleEngine>();
  embed::Engine bare;
  EXPECT_TRUE(callBrindle(first->engine, "getCollectInfo", {}).isSuccess());
  EXPECT_TRUE(callBrindle(bare, "getCollectInfo", {}).isMissingHandler());

  // Registering again on the same engine is refused, and the one registration still answers.
  BrindlePlugin::registerWith(first->engine.registry()->registrarForPlugin("BrindlePlugin"));
  EXPECT_TRUE(callBrindle(first->engine, "getCollectInfo", {}).isSuccess());

  BrindleEngine second;
  // Destroying the first engine leaves the second engine's registration answering.
  first.reset();
  EXPECT_EQ(callBrindle(second.engine, "getCollectInfo", {}).value(), kEmptyBlock);
}

// ---- the application side ---------------------------------------------------------------

struct ClientOutcome {
  std::optional<QByteArray> info;
  std::optional<QString> error;
};

// drainEvents runs after either callback fires, so a late second callback would still be recorded
// in out before the checks.
ClientOutcome collect(embed::Engine& engine) {
  ClientOutcome out;
  Brindle::FuturesLogin(
      engine.appMessenger(), [&](const QByteArray& b) { out.info = b; },
      [&](const QString& e) { out.error = e; });
  EXPECT_TRUE(waitFor([&] { return out.info || out.error; }));
  drainEvents();
  return out;
}

TEST(BrindleClient, EmptyBlockFromThePlugin) {
  BrindleEngine e;
  const ClientOutcome out = collect(e.engine);
  ASSERT_TRUE(out.info);
  EXPECT_TRUE(out.info->isEmpty());
  EXPECT_FALSE(out.error);
}

struct Served {
  const char* name;
  // How a stand-in platform side answers "getCollectInfo"; empty: no handler at all.
  std::function<void(embed::MethodReply)> answer;
  std::optional<QByteArray> info;  // nullopt: the caller hears an error
  friend void PrintTo(const Served& s, std::ostream* os) { *os << s.name; }
};

class BrindleClientAnswers : public ::testing::TestWithParam<Served> {};

// The handler sits on engine.messenger(), the platform side, while collect calls through
// appMessenger. An empty answer installs nothing.
TEST_P(BrindleClientAnswers, ReachTheCallerAsBytesOrError) {
  embed::Engine engine;
  const Served& s = GetParam();
  if (s.answer) {
    embed::MethodChannel(QStringLiteral("brindle"), engine.messenger())
        .setMethodCallHandler(
            [answer = s.answer](const embed::MethodCall&, embed::MethodReply r) { answer(r); });
  }
  const ClientOutcome out = collect(engine);
  if (s.info) {
    ASSERT_TRUE(out.info) << out.error.value_or("").toStdString();
    EXPECT_EQ(*out.info, *s.info);
    EXPECT_FALSE(out.error);
  } else {
    EXPECT_FALSE(out.info);
    ASSERT_TRUE(out.error);
    EXPECT_FALSE(out.error->isEmpty());
  }
}

// Null success becomes an empty block, and bytes pass unchanged. No handler, not implemented, an
// error, a string, an int list, or a reply dropped unanswered each reach the caller as a non-empty
// error.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, BrindleClientAnswers,
    ::testing::Values(
        Served{"null_is_empty", [](embed::MethodReply r) { r.success(); }, QByteArray()},
        Served{"bytes_pass_unchanged",
               [](embed::MethodReply r) { r.success(QByteArray("\x01\x00\xff", 3)); },
               QByteArray("\x01\x00\xff", 3)},
        Served{"no_plugin", {}, std::nullopt},
        Served{"not_implemented", [](embed::MethodReply r) { r.notImplemented(); }, std::nullopt},
        Served{"error", [](embed::MethodReply r) { r.error("E", "refused"); }, std::nullopt},
        Served{"text_is_wrong_type", [](embed::MethodReply r) { r.success("abc"); }, std::nullopt},
        Served{"int_list_is_wrong_type",
               [](embed::MethodReply r) { r.success(QVariantList{1, 2}); }, std::nullopt},
        Served{"dropped_unanswered", [](embed::MethodReply) {}, std::nullopt}),
    [](const ::testing::TestParamInfo<Served>& info) { return std::string(info.param.name); });

}  // namespace
