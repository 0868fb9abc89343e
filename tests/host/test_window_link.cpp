// One process per window, end to end: this test plays the main window with the real host parts
// (HostApp in main mode, its hub and plugins, the application's MultiWindow) and starts real
// Tessaly processes as secondary windows, which report themselves through the test probe.
#include "host_fixture.h"

#include "app/shell/multi_window.h"
#include "host/host_app.h"
#include "host/window_hub.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace tessaly::host;
using tessaly::test::binDir;
using tessaly::test::waitUntil;

namespace {

// Everything that arrives on one window key's stream.
struct Inbox {
    // A null stream leaves the inbox empty instead of failing. The connection's receiver is
    // context, so destroying the Inbox also disconnects the lambda and nothing writes into a dead
    // events list.
    explicit Inbox(DataEventStream* stream)
    {
        if (stream)
            QObject::connect(stream, &DataEventStream::event, &context, [this](const DataEvent& e) { events << e; });
    }
    // Data that is not a JSON object parses to an empty object, so its "op" and "event" lookups
    // give empty strings that match nothing.
    QJsonObject json(const DataEvent& e) const { return QJsonDocument::fromJson(e.data.toString().toUtf8()).object(); }
    // The first user message whose "op" is op, waiting for it.
    std::optional<DataEvent> waitOp(const QString& op)
    {
        // It scans from the start on every poll, so it returns the earliest match, including one
        // that came before the call. Nothing is removed, so asking twice for the same op gives the
        // same event. If waitUntil gives up, the result stays empty.
        std::optional<DataEvent> found;
        waitUntil([&] {
            for (const DataEvent& e : events)
                if (e.type == DataEventType::user && json(e).value(QStringLiteral("op")).toString() == op)
                    return bool(found = e);
            return false;
        });
        return found;
    }
    // This is the same scan as waitOp, but for system events matched on their "event" field, and
    // it reports only whether one came.
    bool waitSystem(const QString& name)
    {
        return waitUntil([&] {
            for (const DataEvent& e : events)
                if (e.type == DataEventType::system && json(e).value(QStringLiteral("event")).toString() == name)
                    return true;
            return false;
        });
    }
    // It serves only as the connection's receiver and context, tying the connection's lifetime to
    // this Inbox.
    QObject context;
    // Events are kept in arrival order. A test clears them when it needs to wait for a fresh event
    // rather than find an old one.
    QList<DataEvent> events;
};

class WindowLink : public tessaly::test::HostHome {
protected:
    void SetUp() override
    {
        HostHome::SetUp();
        // The variable is set in this process's environment before any window process is started,
        // so the processes started later can see it.
        qputenv("TESSALY_TEST_PROBE", "1");
    }
    // The program is what the hub starts for each secondary window. It defaults to the real
    // Tessaly binary, and a test may pass another executable, as the stranger test does.
    void startMain(const QString& program = binDir() + QStringLiteral("/Tessaly"))
    {
        host = std::make_unique<HostApp>(program);
        // Started with the single argument "Tessaly", the host must answer kContinue, and this
        // process must then count as the main window.
        ASSERT_EQ(host->start({QStringLiteral("Tessaly")}), HostApp::kContinue);
        ASSERT_TRUE(MultiWindow::IsMainWindow());
    }
    std::shared_ptr<MultiWindow> create(const QString& key, int index, const QString& data)
    {
        std::shared_ptr<MultiWindow> made;
        // The error starts as a marker text, so a successful answer (empty error) can be told
        // apart from no answer at all. A failed answer leaves a null pointer and a failed
        // expectation.
        QString error = QStringLiteral("no answer");
        MultiWindow::create(key, index, data, QSizeF(640, 420), QStringLiteral("K线"),
                            [&](std::shared_ptr<MultiWindow> w, const QString& e) {
                                made = std::move(w);
                                error = e;
                            });
        // The wait ends when either a window arrived or the callback replaced the marker.
        waitUntil([&] { return made || error != QLatin1String("no answer"); });
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return made;
    }
    std::unique_ptr<HostApp> host;
};

// The compact encoding makes each message a single line of JSON text, which is what emit_ carries.
QString text(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

TEST_F(WindowLink, ChildGetsItsIdentityAndArgumentAndMessagesGoBothWays)
{
    startMain();
    // The data holds a nested object, and the probe must hand it back unchanged as its only
    // argument.
    const QString data = QStringLiteral(R"({"key":"chart2","index":2,"title":"黄金 1分钟","futudata":{"id":"x"}})");
    auto chart = create(QStringLiteral("chart2"), 2, data);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->key, QStringLiteral("chart2"));
    EXPECT_EQ(chart->index, 2);
    Inbox inbox(chart->events());
    // Both calls must give the same stream, so the inbox built above sees every later event of
    // this window.
    EXPECT_EQ(chart->events(), chart->events());

    const auto probe = inbox.waitOp(QStringLiteral("probe"));
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->from, QStringLiteral("chart2")); // stamped by the host
    const QJsonObject report = inbox.json(*probe);
    EXPECT_EQ(report.value(QStringLiteral("key")).toString(), QStringLiteral("chart2"));
    EXPECT_EQ(report.value(QStringLiteral("index")).toInt(), 2);
    EXPECT_EQ(report.value(QStringLiteral("args")).toArray(), QJsonArray({data}));

    // The window answers a ping with "echo", naming "main" as the sender and carrying the exact
    // ping text. This proves the messages pass both ways.
    const QString ping = text({{QStringLiteral("op"), QStringLiteral("ping")}, {QStringLiteral("n"), 7}});
    chart->emit_(ping);
    const auto echo = inbox.waitOp(QStringLiteral("echo"));
    ASSERT_TRUE(echo);
    EXPECT_EQ(inbox.json(*echo).value(QStringLiteral("from")).toString(), QStringLiteral("main"));
    EXPECT_EQ(inbox.json(*echo).value(QStringLiteral("data")).toString(), ping);

    // The window closes itself through the channel: its listeners hear "windowClose".
    chart->emit_(text({{QStringLiteral("op"), QStringLiteral("probeClose")}}));
    EXPECT_TRUE(inbox.waitSystem(QStringLiteral("windowClose")));
    // Once the window is closed, the hub must hold no windows, while the main window stays
    // visible.
    EXPECT_TRUE(waitUntil([&] { return host->hub()->windowCount() == 0; }));
    EXPECT_TRUE(host->window()->isVisible());
}

TEST_F(WindowLink, KilledChildReportsWindowCloseAndTheMainWindowStays)
{
    startMain();
    auto chart = create(QStringLiteral("chart3"), 3, QStringLiteral(R"({"key":"chart3","index":3})"));
    ASSERT_TRUE(chart);
    Inbox inbox(chart->events());
    ASSERT_TRUE(inbox.waitOp(QStringLiteral("probe")));
    const qint64 pid = host->hub()->processIdOf(QStringLiteral("chart3"));
    ASSERT_GT(pid, 0);
    // SIGKILL leaves the child no chance to report anything itself, so the windowClose here must
    // come from the main process losing the link.
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    EXPECT_TRUE(inbox.waitSystem(QStringLiteral("windowClose")));
    EXPECT_TRUE(host->window()->isVisible());

    // The main window goes on opening windows.
    inbox.events.clear();
    // The same key and index are used again. The probe of the new process must still arrive in the
    // inbox taken from the first window's stream.
    ASSERT_TRUE(create(QStringLiteral("chart3"), 3, QStringLiteral(R"({"key":"chart3","index":3})")));
    EXPECT_TRUE(inbox.waitOp(QStringLiteral("probe")));
}

TEST_F(WindowLink, EndingTheMainWindowEndsItsChildren)
{
    startMain();
    auto chart = create(QStringLiteral("trade"), 10005, QStringLiteral(R"({"key":"trade","index":10005})"));
    ASSERT_TRUE(chart);
    Inbox inbox(chart->events());
    ASSERT_TRUE(inbox.waitOp(QStringLiteral("probe")));
    const qint64 pid = host->hub()->processIdOf(QStringLiteral("trade"));
    ASSERT_GT(pid, 0);
    // The child must end by itself once its link closes; the hub kills only stragglers.
    EXPECT_EQ(host->hub()->shutdown(120000), 0);
    // Signal 0 only checks that the pid exists, so a non-zero result means the child is gone.
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0);
}

TEST_F(WindowLink, StrangersOnTheLinkAreRefusedAndSendNothing)
{
    // In this test, every secondary window process is the link_stranger executable.
    startMain(binDir() + QStringLiteral("/link_stranger"));
    auto window = create(QStringLiteral("chart9"), 9, QStringLiteral(R"({"key":"chart9","index":9})"));
    ASSERT_TRUE(window);
    Inbox inbox(window->events());
    // The wait ends at the first event whose text starts with "wrong ", whatever its type.
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(inbox.events.cbegin(), inbox.events.cend(), [](const DataEvent& e) {
            return e.data.toString().startsWith(QLatin1String("wrong "));
        });
    }));
    QTest::qWait(100); // anything a stranger got through would have been queued before this
    QStringList texts;
    for (const DataEvent& e : inbox.events)
        if (e.type == DataEventType::user)
            texts << e.data.toString();
    // Exactly one user text, equal to this string, may arrive, so no other message from the
    // stranger got through.
    EXPECT_EQ(texts, QStringList{QStringLiteral("wrong refused, reused refused")});
    // The first event must carry the window's key as its sender, as stamped by the host.
    EXPECT_EQ(inbox.events.first().from, QStringLiteral("chart9"));
}

TEST_F(WindowLink, CloseRequestOfTheMainWindowGoesToItsCode)
{
    startMain();
    HostWindow* window = host->window();
    // The placeholder listens to the main window's own key once its subscription has gone through.
    ASSERT_TRUE(waitUntil([&] { return host->backend()->hasListener(QStringLiteral("main")); }));
    // This object is built here only to reach the event stream of the main window's key "main"
    // with index 0.
    MultiWindow main(QStringLiteral("main"), 0);
    Inbox inbox(main.events());
    // The window system's request is handed over, not obeyed; the placeholder then closes.
    window->close();
    EXPECT_TRUE(inbox.waitSystem(QStringLiteral("windowShouldClose")));
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }));
}

TEST_F(WindowLink, PreferenceWritesOfSecondaryWindowsAreStoredByTheMainWindow)
{
    startMain();
    auto chart = create(QStringLiteral("chart2"), 2, QStringLiteral(R"({"key":"chart2","index":2})"));
    auto trade = create(QStringLiteral("trade"), 10005, QStringLiteral(R"({"key":"trade","index":10005})"));
    ASSERT_TRUE(chart && trade);
    Inbox chartInbox(chart->events());
    Inbox tradeInbox(trade->events());
    ASSERT_TRUE(chartInbox.waitOp(QStringLiteral("probe")));
    ASSERT_TRUE(tradeInbox.waitOp(QStringLiteral("probe")));

    struct Write {
        MultiWindow* window;
        // The route is chosen per write, so each route carries valid writes as well as refused
        // ones.
        const char* via; // "store": the window's preference setter; "self": a message on its own key
        QString key, type;
        QJsonValue data;
    };
    // The "store" writes cover each type: string, int, double, bool and list. The "self" writes
    // add the two refusals and one valid write from each window.
    const QList<Write> writes{
        {chart.get(), "store", QStringLiteral("lastCode"), QStringLiteral("string"), QStringLiteral("黄金2506")},
        {chart.get(), "store", QStringLiteral("iFontSize"), QStringLiteral("int"), 14},
        {chart.get(), "store", QStringLiteral("ratio"), QStringLiteral("double"), 1.25},
        {chart.get(), "store", QStringLiteral("bSound"), QStringLiteral("bool"), true},
        {chart.get(), "store", QStringLiteral("codes"), QStringLiteral("list"), QJsonArray{"AU", "AG"}},
        {trade.get(), "store", QStringLiteral("tradeTab"), QStringLiteral("string"), QStringLiteral("持仓")},
        // Refused by the main window: an unknown type, and data of the wrong kind.
        {chart.get(), "self", QStringLiteral("bogus"), QStringLiteral("colour"), QStringLiteral("red")},
        {trade.get(), "self", QStringLiteral("iFontSize"), QStringLiteral("int"), QStringLiteral("huge")},
        {trade.get(), "self", QStringLiteral("lastTrade"), QStringLiteral("string"), QStringLiteral("卖出")},
        {chart.get(), "self", QStringLiteral("chartTab"), QStringLiteral("string"), QStringLiteral("分时")},
    };
    // Every write goes as a probeSetDefault message, and the window carries it out by the route
    // named in "via".
    for (const Write& w : writes)
        w.window->emit_(text({{QStringLiteral("op"), QStringLiteral("probeSetDefault")},
                              {QStringLiteral("via"), QString::fromLatin1(w.via)},
                              {QStringLiteral("key"), w.key},
                              {QStringLiteral("type"), w.type},
                              {QStringLiteral("data"), w.data}}));

    // The main window's preferences file in the temporary home.
    const QString path = home() + QStringLiteral("/preferences.json");
    QJsonObject stored;
    // The file may not exist yet, or may hold only earlier writes. Polling stops once valid writes
    // from both windows and both routes are present.
    const bool complete = waitUntil([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        stored = QJsonDocument::fromJson(file.readAll()).object();
        // Stored keys carry the "vellum." prefix before the written key.
        return stored.contains(QStringLiteral("vellum.tradeTab")) && stored.contains(QStringLiteral("vellum.lastTrade"))
            && stored.contains(QStringLiteral("vellum.codes")) && stored.contains(QStringLiteral("vellum.chartTab"));
    });
    // On failure, the message shows whatever the file held last.
    ASSERT_TRUE(complete) << QJsonDocument(stored).toJson().toStdString();
    EXPECT_EQ(stored.value(QStringLiteral("vellum.lastCode")), QJsonValue(QStringLiteral("黄金2506")));
    // The refused "huge" write also targeted iFontSize, so this value staying 14 is what shows it
    // was refused.
    EXPECT_EQ(stored.value(QStringLiteral("vellum.iFontSize")), QJsonValue(14));
    EXPECT_EQ(stored.value(QStringLiteral("vellum.ratio")), QJsonValue(1.25));
    EXPECT_EQ(stored.value(QStringLiteral("vellum.bSound")), QJsonValue(true));
    EXPECT_EQ(stored.value(QStringLiteral("vellum.codes")), QJsonValue(QJsonArray{"AU", "AG"}));
    EXPECT_EQ(stored.value(QStringLiteral("vellum.tradeTab")), QJsonValue(QStringLiteral("持仓")));
    EXPECT_EQ(stored.value(QStringLiteral("vellum.lastTrade")), QJsonValue(QStringLiteral("卖出")));
    EXPECT_EQ(stored.value(QStringLiteral("vellum.chartTab")), QJsonValue(QStringLiteral("分时")));
    // The write with the unknown type must leave no entry at all.
    EXPECT_FALSE(stored.contains(QStringLiteral("vellum.bogus")));
}
