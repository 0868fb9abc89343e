/*
 * Tests LogUtils against a fresh home. Lines logged before the window starts are held until flush
 * and then written with a timestamp and level. The file name carries the start time, window key
 * and process id. Child processes show that windows started together keep separate files and that
 * the last line reaches its file on exit, SIGSEGV and abort alike.
 */
#include "core_home.h"
#include "core_helpers.h"

#include "app/core/log_utils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include <csignal>

namespace {

class LogUtilsTest : public CoreHomeTest
{
protected:
    // Gives an empty string when the file cannot be opened, so a missing log shows up as a failed
    // check.
    static QString readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Lists only the files in the log folder, sorted by name.
    QStringList logFiles() const
    {
        return QDir(home.path() + "/log").entryList(QDir::Files, QDir::Name);
    }
};

// Before the flush the file is empty or absent, so the lines are still in memory. A two-line
// message is stamped on its first line only: "two\nlines" gives "[I] two" followed by a bare
// "lines".
TEST_F(LogUtilsTest, LinesLoggedBeforeInitReachTheFileWithTheirFormat)
{
    LogUtils::e(QStringLiteral("early error"));
    LogUtils::i(42);
    LogUtils::i(std::string("two\nlines"));
    startMainWindow();
    EXPECT_TRUE(QFile(LogUtils::logFilePath()).size() == 0 || !QFile::exists(LogUtils::logFilePath()));
    ASSERT_TRUE(LogUtils::flush());
    const QStringList lines = readAll(LogUtils::logFilePath()).split('\n');
    const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[(I|E)\] )"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("[E] early error")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("[I] 42")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("[I] two")));
    EXPECT_EQ(lines[3], QStringLiteral("lines"));
    // A flush with nothing new writes nothing.
    const qint64 size = QFileInfo(LogUtils::logFilePath()).size();
    // A second flush with nothing queued must leave the file size unchanged.
    ASSERT_TRUE(LogUtils::flush());
    EXPECT_EQ(QFileInfo(LogUtils::logFilePath()).size(), size);
}

// The name must match log_<8 digits>_<6 digits>_<window key>_<pid>.txt, and the captured pid must
// equal this process's id.
TEST_F(LogUtilsTest, FileNameCarriesStartTimeWindowKeyAndProcess)
{
    UserDefault::setSecretStore(makeUnavailableSecretStore());
    ASSERT_TRUE(UserDefault::Init());
    ASSERT_TRUE(Global::Init(QStringLiteral("chart2")));
    const QString name = QFileInfo(LogUtils::logFilePath()).fileName();
    const QRegularExpression pattern(QStringLiteral(R"(^log_\d{8}_\d{6}_chart2_(\d+)\.txt$)"));
    const auto match = pattern.match(name);
    ASSERT_TRUE(match.hasMatch()) << name.toStdString();
    EXPECT_EQ(match.captured(1).toLongLong(), QCoreApplication::applicationPid());
}

// Helper: logs a line and ends in the way the first argument says, never flushing itself.
int logThenEnd(const QStringList &args)
{
    qputenv("TESSALY_HOME", args.value(0).toUtf8());
    UserDefault::setSecretStore(makeUnavailableSecretStore());
    UserDefault::Init();
    if (!Global::Init(args.value(2)))
        return 2;
    LogUtils::e(QStringLiteral("last words before ") + args.value(1));
    // The segv and abort branches end the process without a flush, and exit(0) ends it normally.
    // In each case the "last words" line must still reach the file.
    if (args.value(1) == QLatin1String("segv"))
        std::raise(SIGSEGV);
    if (args.value(1) == QLatin1String("abort"))
        std::abort();
    std::exit(0);
}
CORE_TEST_HELPER(logThenEnd, logThenEnd);

// Two windows started in the same second each keep their own file, and neither loses its last
// lines, whether it exits or crashes.
TEST_F(LogUtilsTest, LastLinesSurviveExitAndCrashInSeparateFiles)
{
    // Each case has its own window key, so the files differ even when started in the same second,
    // and exactly three must exist.
    const struct
    {
        const char *how;
        const char *key;
        bool crashes;
    } cases[] = {{"exit", "main", false}, {"segv", "chart2", true}, {"abort", "chart3", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        QProcess child;
        child.start(core_test::selfPath(), {QStringLiteral("--core-helper"),
                                            QStringLiteral("logThenEnd"), home.path(),
                                            QString::fromLatin1(c.how),
                                            QString::fromLatin1(c.key)});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus() == QProcess::CrashExit, c.crashes);
    }
    const QStringList files = logFiles();
    ASSERT_EQ(files.size(), 3) << files.join(' ').toStdString();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // Finds each file by its "_key_" part and requires its last line exactly once, neither
        // lost nor written twice.
        const QString file =
            *std::find_if(files.begin(), files.end(), [&](const QString &f) {
                return f.contains(QStringLiteral("_%1_").arg(QLatin1String(c.key)));
            });
        const QString text = readAll(home.path() + "/log/" + file);
        EXPECT_EQ(text.count(QStringLiteral("last words before ") + QLatin1String(c.how)), 1)
            << text.toStdString();
    }
}

} // namespace
