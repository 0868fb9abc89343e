// Which window a process is, from its arguments: the host's mode (exact "-minQuote" anywhere,
// the program path included) and the application's identity (MultiWindow::init after the
// mini-quote identity is put in front of a first "-minQuote").
#include "app/app_entry.h"
#include "app/shell/multi_window.h"
#include "host/host_app.h"

#include <gtest/gtest.h>

using tessaly::host::HostApp;

namespace {

// One row of the table below. The whole argv goes to HostApp::modeOf. The argv without its program
// path goes through App::windowArguments into MultiWindow::init, whose current window must then
// carry key and index.
struct ArgumentCase {
    const char* name;
    QStringList argv; // program path first
    HostApp::Mode mode;
    QString key;
    int index;
};

} // namespace

TEST(WindowArguments, ModeAndIdentityFollowTheArgumentRules)
{
    // The row using this expects key chart2 and index 2, even though the object also carries a
    // title.
    const QString chart = QStringLiteral(R"({"key":"chart2","index":2,"title":"t"})");
    const QString mini = QStringLiteral(R"({"key":"minQuote","index":0})");
    // Mode looks for an exact "-minQuote" anywhere, while the minQuote key appears only when
    // "-minQuote" is the first argument after the path. A substring or a JSON array falls back to
    // Main and "main".
    const std::vector<ArgumentCase> cases{
        {"no arguments", {"Tessaly"}, HostApp::Mode::Main, "main", 0},
        {"-minQuote second", {"Tessaly", "-minQuote"}, HostApp::Mode::MiniQuote, "minQuote", 0},
        {"-minQuote later", {"Tessaly", "-x", "-minQuote"}, HostApp::Mode::MiniQuote, "main", 0},
        {"-minQuote as program path", {"-minQuote"}, HostApp::Mode::MiniQuote, "main", 0},
        {"containing, suffix", {"Tessaly", "-minQuoteX"}, HostApp::Mode::Main, "main", 0},
        {"containing, prefix", {"Tessaly", "x-minQuote"}, HostApp::Mode::Main, "main", 0},
        {"identity first", {"Tessaly", chart}, HostApp::Mode::Main, "chart2", 2},
        {"mini identity first", {"Tessaly", mini}, HostApp::Mode::Main, "minQuote", 0},
        {"not an object", {"Tessaly", "[1,2]"}, HostApp::Mode::Main, "main", 0},
        {"window link", {"Tessaly", "--window-link", "/run/x"}, HostApp::Mode::Secondary, "main", 0},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HostApp::modeOf(c.argv), c.mode);
        // A secondary process is checked only for its mode, so the window-link row never reaches
        // init.
        if (c.mode == HostApp::Mode::Secondary)
            continue;
        // mid(1) drops the program path, so the "-minQuote as program path" row hands an empty
        // list to init and gets "main".
        MultiWindow::init(App::windowArguments(c.argv.mid(1)));
        // ASSERT returns from the whole test body, so later rows are skipped once one row has no
        // current window.
        ASSERT_TRUE(MultiWindow::_currentWindow);
        EXPECT_EQ(MultiWindow::_currentWindow->key, c.key);
        EXPECT_EQ(MultiWindow::_currentWindow->index, c.index);
    }
}

TEST(WindowArguments, InitAloneAndTheWindowTests)
{
    MultiWindow::init({QStringLiteral("-minQuote")}); // the host puts nothing in front here
    EXPECT_EQ(MultiWindow::_currentWindow->key, QStringLiteral("main"));
    EXPECT_TRUE(MultiWindow::IsMainWindow());

    // The exact text, spaces included, is compared, so a reformatted identity breaks this line
    // even if it parses the same.
    EXPECT_EQ(App::windowArguments({QStringLiteral("-minQuote")}).first(),
              QStringLiteral("{\"key\":\"minQuote\", \"index\": 0}"));

    MultiWindow::init({QStringLiteral(R"({"key":"trade","index":10005})")});
    EXPECT_TRUE(MultiWindow::IsTradeWindow());
    EXPECT_FALSE(MultiWindow::IsChartWindow());
    EXPECT_FALSE(MultiWindow::IsMainWindow());
    // A key naming both chart and trade is expected to count as a chart window only.
    MultiWindow::init({QStringLiteral(R"({"key":"chart_trade","index":3})")});
    EXPECT_TRUE(MultiWindow::IsChartWindow());
    EXPECT_FALSE(MultiWindow::IsTradeWindow());
}

TEST(WindowArguments, DataEventFromMap)
{
    // Only the exact lower-case "user" maps to DataEventType::user; a missing type and "User" both
    // fall back to system.
    EXPECT_EQ(DataEvent::fromMap({{"type", "system"}}).type, DataEventType::system);
    EXPECT_EQ(DataEvent::fromMap({}).type, DataEventType::system);
    EXPECT_EQ(DataEvent::fromMap({{"type", "User"}}).type, DataEventType::system);
    const DataEvent user = DataEvent::fromMap({{"type", "user"}, {"from", "chart2"}, {"data", "{\"op\":\"x\"}"}});
    EXPECT_EQ(user.type, DataEventType::user);
    EXPECT_EQ(user.from, QStringLiteral("chart2"));
    EXPECT_FALSE(user.to.has_value());
    EXPECT_EQ(user.data.toString(), QStringLiteral("{\"op\":\"x\"}"));
}

TEST(WindowArguments, WithoutAnEngineEveryCallFailsAsUnimplemented)
{
    // With an empty argument list, init still makes a current window, which both checks below
    // need.
    MultiWindow::init({});
    QString error;
    MultiWindow::isCreateMainWindow([&](std::optional<bool>, const QString& e) { error = e; });
    EXPECT_EQ(error, QStringLiteral("unimplemented"));
    EXPECT_EQ(MultiWindow::_currentWindow->events(), nullptr);
}
