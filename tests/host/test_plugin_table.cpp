// The plugins every window's engine gets: the ones that exist, in the table's order, each
// answering on its channel once registered.
#include "host_fixture.h"

#include "host/plugin_table.h"

#include "embed/engine.h"
#include "embed/method_channel.h"
#include "embed/plugin_registry.h"

#include <QStringList>

using tessaly::test::waitUntil;

TEST(PluginTable, RegistersTheExistingPluginsInOrderAndTheyAnswer)
{
    embed::Engine engine;
    EXPECT_EQ(tessaly::host::registerPlugins(engine.registry()),
              (QStringList{QStringLiteral("BrindlePlugin"), QStringLiteral("fanout")}));

    std::optional<embed::MethodResult> result;
    embed::MethodChannel(QStringLiteral("brindle"), engine.appMessenger())
        .invokeMethod(QStringLiteral("getPlatformVersion"), {},
                      [&](const embed::MethodResult& r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->isSuccess());
    EXPECT_TRUE(result->value().toString().startsWith(QLatin1String("Linux ")));

    // A second registration on the same engine finds every key taken and adds nothing.
    EXPECT_TRUE(tessaly::host::registerPlugins(engine.registry()).isEmpty());
}
