// The mini-quote window's own link: launched by the main window's hub (this test plays the main
// window with the real host parts) it keeps its own sockets, takes its lock, and its preference
// writes are stored by the main window; started by itself, or once its link drops, it runs on
// and its writes are dropped. The mini-quote processes are the helper mini_quote_window, which
// runs the real start-up and writes through the real preferences store.
#include "host_fixture.h"

#include "app/shell/multi_window.h"
#include "host/host_app.h"
#include "host/link_codec.h"
#include "host/link_wire.h"
#include "host/resource_lock.h"
#include "host/window_hub.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>

#include <csignal>
#include <sys/types.h>

using namespace tessaly::host;
using tessaly::test::binDir;
using tessaly::test::waitUntil;

namespace {

class MiniQuoteLink : public tessaly::test::HostHome {
protected:
    void SetUp() override
    {
        HostHome::SetUp();
        qputenv("TESSALY_TEST_REPORT", (home() + QStringLiteral("/report")).toUtf8());
        qputenv("TESSALY_TEST_COMMANDS", (home() + QStringLiteral("/commands")).toUtf8());
    }
    void TearDown() override
    {
        // A detached mini-quote process is nobody's child: end it by the id it reported.
        for (const QString& line : report())
            if (line.startsWith(QLatin1String("ready ")))
                ::kill(static_cast<pid_t>(line.section(QLatin1Char(' '), 1, 1).toLongLong()), SIGKILL);
    }
    void startMain(const QString& program = binDir() + QStringLiteral("/mini_quote_window"))
    {
        host = std::make_unique<HostApp>(program);
        ASSERT_EQ(host->start({QStringLiteral("Tessaly")}), HostApp::kContinue);
        ASSERT_TRUE(MultiWindow::IsMainWindow());
    }
    // The main window opens the mini-quote window the way it opens any window.
    void launchMiniQuote()
    {
        QString error = QStringLiteral("no answer");
        MultiWindow::create(QStringLiteral("minQuote"), 0, QStringLiteral(R"({"key":"minQuote","index":0})"),
                            QSizeF(320, 85), QString(),
                            [&](std::shared_ptr<MultiWindow>, const QString& e) { error = e; });
        ASSERT_TRUE(waitUntil([&] { return error != QLatin1String("no answer"); }));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    QStringList report() const
    {
        QFile file(home() + QStringLiteral("/report"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The first report line starting with prefix, waiting for it.
    QString waitReport(const QString& prefix) const
    {
        QString found;
        waitUntil([&] {
            for (const QString& line : report())
                if (line.startsWith(prefix))
                    return !(found = line).isEmpty();
            return false;
        });
        return found;
    }
    void write(const QString& key, const QString& value) const
    {
        QFile file(home() + QStringLiteral("/commands"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write((key + QLatin1Char(' ') + value + QLatin1Char('\n')).toUtf8());
    }
    QJsonObject preferences() const
    {
        QFile file(home() + QStringLiteral("/preferences.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    bool waitPreference(const QString& key) const
    {
        return waitUntil([&] { return preferences().contains(QStringLiteral("vellum.") + key); });
    }
    std::unique_ptr<HostApp> host;
};

pid_t pidOf(const QString& readyLine)
{
    return static_cast<pid_t>(readyLine.section(QLatin1Char(' '), 1, 1).toLongLong());
}

} // namespace

TEST_F(MiniQuoteLink, LaunchedByTheMainWindowItsWritesAreStoredThereUntilTheLinkDrops)
{
    startMain();
    launchMiniQuote();
    const QString ready = waitReport(QStringLiteral("ready "));
    ASSERT_FALSE(ready.isEmpty());
    // Linked, but its socket functions stay its own, and it holds the one mini-quote lock.
    EXPECT_EQ(ready.section(QLatin1Char(' '), 2), QStringLiteral("linked 0"));
    const pid_t pid = pidOf(ready);
    EXPECT_EQ(host->hub()->processIdOf(QStringLiteral("minQuote")), pid);
    EXPECT_TRUE(ResourceLock::isHeld(resources() + QStringLiteral("/lockFloat")));

    write(QStringLiteral("miniSkin"), QStringLiteral("黑夜 1"));
    write(QStringLiteral("miniLast"), QStringLiteral("DXY.NYF"));
    ASSERT_TRUE(waitPreference(QStringLiteral("miniLast"))) << QJsonDocument(preferences()).toJson().toStdString();
    EXPECT_EQ(preferences().value(QStringLiteral("vellum.miniSkin")), QJsonValue(QStringLiteral("黑夜 1")));
    EXPECT_EQ(preferences().value(QStringLiteral("vellum.miniLast")), QJsonValue(QStringLiteral("DXY.NYF")));

    // The main window ends: the mini-quote window is not killed with it and runs on alone.
    EXPECT_EQ(host->hub()->shutdown(120000), 0);
    ASSERT_FALSE(waitReport(QStringLiteral("closed")).isEmpty());
    write(QStringLiteral("miniAfter"), QStringLiteral("x"));
    ASSERT_FALSE(waitReport(QStringLiteral("wrote miniAfter")).isEmpty());
    EXPECT_EQ(::kill(pid, 0), 0);
    EXPECT_FALSE(preferences().contains(QStringLiteral("vellum.miniAfter")));
}

TEST_F(MiniQuoteLink, StartedByItselfItWritesNothingAndRunsOn)
{
    startMain(); // a main window runs, but a mini-quote started by itself has no way to it
    QProcess alone;
    alone.start(binDir() + QStringLiteral("/mini_quote_window"), {QStringLiteral("-minQuote")});
    ASSERT_TRUE(alone.waitForStarted(60000));
    const QString ready = waitReport(QStringLiteral("ready "));
    ASSERT_FALSE(ready.isEmpty()) << alone.readAllStandardError().toStdString();
    EXPECT_EQ(ready.section(QLatin1Char(' '), 2), QStringLiteral("alone 0"));

    write(QStringLiteral("soloA"), QStringLiteral("1"));
    write(QStringLiteral("soloB"), QStringLiteral("2"));
    ASSERT_FALSE(waitReport(QStringLiteral("wrote soloB")).isEmpty());
    QByteArray log;
    // Each dropped write says so once.
    EXPECT_TRUE(waitUntil([&] {
        log += alone.readAllStandardError();
        return log.count("window message setDefault for main dropped") >= 2;
    })) << log.toStdString();
    EXPECT_EQ(log.count("window message setDefault for main dropped"), 2);
    EXPECT_EQ(alone.state(), QProcess::Running);
    const QJsonObject stored = preferences();
    EXPECT_FALSE(stored.contains(QStringLiteral("vellum.soloA")));
    EXPECT_FALSE(stored.contains(QStringLiteral("vellum.soloB")));
    alone.kill();
    alone.waitForFinished(60000);
}

TEST_F(MiniQuoteLink, StrangersWithoutItsTokenWriteNoPreference)
{
    startMain();
    launchMiniQuote();
    ASSERT_FALSE(waitReport(QStringLiteral("ready ")).isEmpty());

    const QString text = QStringLiteral(R"({"op":"setDefault","key":"stranger","type":"string","data":"x"})");
    const QByteArray emitToMain = encodeFrame(LinkOp::Emit, packBody(QStringLiteral("main"), text));
    const QList<QByteArray> attempts{
        encodeFrame(LinkOp::Hello, packBody(QByteArray("0123456789abcdef"))) + emitToMain, // a wrong token
        encodeFrame(LinkOp::Hello, packBody(QByteArray())) + emitToMain,                   // an empty one
        emitToMain,                                                                          // none at all
    };
    for (const QByteArray& bytes : attempts) {
        QLocalSocket stranger;
        stranger.connectToServer(host->hub()->serverPath());
        ASSERT_TRUE(stranger.waitForConnected(10000));
        stranger.write(bytes);
        ASSERT_TRUE(waitUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    }
    // What the honest window writes afterwards arrives, and only that.
    write(QStringLiteral("honest"), QStringLiteral("y"));
    ASSERT_TRUE(waitPreference(QStringLiteral("honest")));
    EXPECT_FALSE(preferences().contains(QStringLiteral("vellum.stranger")));
}
