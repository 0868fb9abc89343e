// The first window's frame, and the lock files that keep one mini-quote window at a time.
#include "host_fixture.h"

#include "host/host_app.h"
#include "host/host_window.h"
#include "host/resource_lock.h"
#include "host/window_frame.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

using namespace tessaly::host;
using tessaly::test::binDir;
using tessaly::test::HostHome;
using tessaly::test::waitUntil;

// Worked numbers for the 744 x 502 frame. On the first screen, x = (1440 − 744) / 2 = 348 and y =
// (900 − 502) / 2 + 25 = 224. Centring uses the full screen while the origin comes from the
// available area; centring on the available 875 height would give 211.
TEST(FirstWindowFrame, CentresOnTheFullScreenFromTheAvailableOrigin)
{
    EXPECT_EQ(firstWindowFrame(QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875)), QRect(348, 224, 744, 502));
    // A second screen to the right: the origin moves with it.
    EXPECT_EQ(firstWindowFrame(QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1040)), QRect(2028, 289, 744, 502));
}

// Every test gets its own TESSALY_HOME, so the lock files under resources() start absent.
class HostStart : public HostHome {};

TEST_F(HostStart, MainWindowGetsTheFirstFrameAndAScreenshot)
{
    HostApp host(binDir() + QStringLiteral("/Tessaly"));
    ASSERT_EQ(host.start({QStringLiteral("Tessaly")}), HostApp::kContinue);
    HostWindow* window = host.window();
    ASSERT_NE(window, nullptr);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(window->geometry(), firstWindowFrame(screen->geometry(), screen->availableGeometry()));
    EXPECT_FALSE(window->isFloat());
    // The main window's lock file is "/lock"; the mini-quote window's is "/lockFloat", as the next
    // test checks.
    EXPECT_TRUE(QFile::exists(resources() + QStringLiteral("/lock")));

    // The grab happens only once the window is visible; mkpath creates the screenshots folder if
    // it is missing.
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    const QString shots = binDir() + QStringLiteral("/../screenshots");
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(window->grab().save(shots + QStringLiteral("/host_main_window.png")));
}

TEST_F(HostStart, MiniQuoteWindowKeepsItsOwnFrame)
{
    HostApp host;
    ASSERT_EQ(host.start({QStringLiteral("Tessaly"), QStringLiteral("-minQuote")}), HostApp::kContinue);
    ASSERT_NE(host.window(), nullptr);
    EXPECT_TRUE(host.window()->isFloat());
    EXPECT_NE(host.window()->size(), QSize(kFirstWindowWidth, kFirstWindowHeight));
    EXPECT_TRUE(QFile::exists(resources() + QStringLiteral("/lockFloat")));
}

TEST_F(HostStart, LockIsHeldOnlyWhileItsOwnerLives)
{
    ASSERT_TRUE(QDir().mkpath(resources()));
    const QString path = resources() + QStringLiteral("/lockFloat");
    // isHeld is false when the file does not exist.
    EXPECT_FALSE(ResourceLock::isHeld(path)); // missing file

    ResourceLock::Result result;
    auto first = ResourceLock::acquire(path, ResourceLock::Mode::Exclusive, &result);
    ASSERT_TRUE(first);
    EXPECT_TRUE(ResourceLock::isHeld(path));
    // A second exclusive acquire fails with HeldElsewhere even within the same process, as long as
    // the first is held.
    EXPECT_FALSE(ResourceLock::acquire(path, ResourceLock::Mode::Exclusive, &result));
    EXPECT_EQ(result, ResourceLock::Result::HeldElsewhere);

    // Releasing the handle keeps the file, so isHeld goes by the lock and not by the file's
    // existence.
    first.reset(); // the file stays behind, as after a crash
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(ResourceLock::isHeld(path));
    EXPECT_TRUE(ResourceLock::acquire(path, ResourceLock::Mode::Exclusive, &result));
}

// Real mini-quote processes: a second one ends at once with status 0 while the first runs, and
// a lock file left by a killed one does not block the next.
TEST_F(HostStart, SecondMiniQuoteProcessExitsWhileTheFirstRuns)
{
    const QString program = binDir() + QStringLiteral("/Tessaly");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With this variable set, a process that gets going prints "probe ready minQuote 0" on stdout,
    // which `ready` waits for.
    env.insert(QStringLiteral("TESSALY_TEST_PROBE"), QStringLiteral("1"));
    auto startMiniQuote = [&](QProcess& p) {
        p.setProcessEnvironment(env);
        p.start(program, {QStringLiteral("-minQuote")});
        return p.waitForStarted(60000);
    };
    // Returns true only if the probe line appeared and the process still runs, so an early exit
    // counts as not ready.
    auto ready = [](QProcess& p) {
        return waitUntil([&] {
            p.waitForReadyRead(20);
            return p.readAllStandardOutput().contains("probe ready minQuote 0") || p.state() == QProcess::NotRunning;
        }) && p.state() == QProcess::Running;
    };

    QProcess first;
    ASSERT_TRUE(startMiniQuote(first));
    ASSERT_TRUE(ready(first));

    QProcess second;
    ASSERT_TRUE(startMiniQuote(second));
    // The second process ends on its own while the first holds the lock, with code 0 and without
    // printing the probe line.
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardOutput().contains("probe ready"));

    first.kill(); // a crash: "/lockFloat" stays behind
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(QFile::exists(resources() + QStringLiteral("/lockFloat")));

    QProcess third;
    ASSERT_TRUE(startMiniQuote(third));
    EXPECT_TRUE(ready(third));
    // The third process is killed and awaited so that no process outlives the test.
    third.kill();
    third.waitForFinished(60000);
}
