/*
 * Tests the file helpers of Global against a fresh home from CoreHomeTest. After startMainWindow
 * the writable path is that home, and each read, write, exists and delete takes a name relative to
 * it. Names that would leave the directory are refused by every function, writes replace whole
 * files and create parent folders, and delDir clears data but keeps top-level files, trade logs
 * and the log. A child process killed during a write shows that the preference store changes only
 * when its final rename happens.
 */
#include "core_home.h"
#include "core_helpers.h"

#include "app/core/log_utils.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <csignal>
#include <unistd.h>

namespace {

// Adds nothing to CoreHomeTest and only gives these cases their own suite name.
class GlobalFilesTest : public CoreHomeTest
{
};

// Init runs once: a second call returns true without logging again, so the flushed log holds
// exactly one "writablePath: " line.
TEST_F(GlobalFilesTest, InitSetsPathOnceAndLogsIt)
{
    startMainWindow();
    EXPECT_EQ(Global::getWritablePath(), QDir(home.path()).absolutePath());
    EXPECT_TRUE(Global::isInitialised());
    ASSERT_TRUE(Global::Init()); // a second run does nothing
    // Lines are buffered, and without this flush the count could run against a file that is still
    // empty.
    LogUtils::flush();
    QFile log(LogUtils::logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("writablePath: ")), 1);
}

// A missing file is not an error: reads give an empty string or no value, and deleting it succeeds
// with no error text.
TEST_F(GlobalFilesTest, MissingFilesReadAsEmpty)
{
    startMainWindow();
    QString error;
    EXPECT_EQ(Global::GetFileString(QStringLiteral("nothing.txt"), &error), QString());
    EXPECT_FALSE(Global::GetFileData(QStringLiteral("nothing.bin")).has_value());
    EXPECT_FALSE(Global::IsFileExist(QStringLiteral("nothing.bin")));
    EXPECT_TRUE(Global::DeleteDataFile(QStringLiteral("nothing.bin"), &error));
    EXPECT_TRUE(error.isEmpty());
}

// SaveToFile must create history/a.SHF for the nested name and run its callback only once the file
// exists. The shorter second write must leave only "二", which shows the file is replaced and not
// overwritten in place.
TEST_F(GlobalFilesTest, WritersCreateFoldersAndReplaceWholeContent)
{
    startMainWindow();
    bool finished = false;
    ASSERT_TRUE(Global::SaveToFile("first, longer content", QStringLiteral("history/a.SHF/k.bin"),
                                   [&] { finished = QFile::exists(pathOf("history/a.SHF/k.bin")); }));
    EXPECT_TRUE(finished);
    ASSERT_TRUE(Global::SaveToString(QStringLiteral("二"), QStringLiteral("history/a.SHF/k.bin")));
    EXPECT_EQ(Global::GetFileString(QStringLiteral("history/a.SHF/k.bin")), QStringLiteral("二"));
    ASSERT_TRUE(Global::SaveToString(QStringLiteral("x"), QStringLiteral("top.txt")));
    EXPECT_TRUE(Global::IsFileExist(QStringLiteral("top.txt")));
    EXPECT_TRUE(Global::DeleteDataFile(QStringLiteral("top.txt")));
    EXPECT_FALSE(QFile::exists(pathOf("top.txt")));
}

// Doubled and trailing slashes are accepted under the root, and only a and b are created beside
// the existing log folder. An absolute path elsewhere and a path that climbs out with ".." are
// refused and create nothing.
TEST_F(GlobalFilesTest, CreateDirectoryMakesOnlyNamedFolders)
{
    startMainWindow();
    const QString root = Global::getWritablePath();
    ASSERT_TRUE(Global::CreateDirectory(root + QStringLiteral("//a//b/")));
    EXPECT_TRUE(QDir(root + "/a/b").exists());
    EXPECT_EQ(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("a"), QStringLiteral("log")}));
    EXPECT_EQ(QDir(root + "/a").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("b")});
    EXPECT_FALSE(Global::CreateDirectory(QStringLiteral("/tmp/elsewhere")));
    EXPECT_FALSE(Global::CreateDirectory(root + QStringLiteral("/../escape")));
    EXPECT_FALSE(QDir(root + "/../escape").exists());
}

// A regular file named blocker stands where a folder is needed, so writing blocker/file must fail
// with an error message.
TEST_F(GlobalFilesTest, FileInTheWayIsAnError)
{
    startMainWindow();
    ASSERT_TRUE(Global::SaveToString(QStringLiteral("x"), QStringLiteral("blocker")));
    QString error;
    EXPECT_FALSE(Global::SaveToString(QStringLiteral("y"), QStringLiteral("blocker/file"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// Bytes that are not valid UTF-8 must give an empty string and an error message.
TEST_F(GlobalFilesTest, InvalidUtf8IsReportedNotReturned)
{
    startMainWindow();
    ASSERT_TRUE(Global::SaveToFile(QByteArray("\xff\xfe\x80", 3), QStringLiteral("bad.txt")));
    QString error;
    EXPECT_EQ(Global::GetFileString(QStringLiteral("bad.txt"), &error), QString());
    EXPECT_FALSE(error.isEmpty());
}

// Names from outside (instrument codes of the downloaded symbol list, stored names) must never
// leave the writable directory, for reading, writing or deleting.
TEST_F(GlobalFilesTest, BadNamesAreRefusedByEveryFunction)
{
    startMainWindow();
    QDir(home.path()).mkpath("inside");
    const QString outsideFile = home.path() + QStringLiteral("/../outside-probe.txt");
    // Each name climbs out with "..", is absolute, uses backslashes, holds a NUL, is empty, ends
    // in a separator or starts with "./". Every function must refuse it and write an error
    // wherever it takes one.
    const QStringList badNames = {
        QStringLiteral("../outside-probe.txt"),
        QStringLiteral("history/../../outside-probe.txt"),
        QStringLiteral("history/.."),
        QStringLiteral(".."),
        QStringLiteral("/etc/passwd"),
        QStringLiteral("/tmp/outside-probe.txt"),
        QStringLiteral("history\\..\\..\\x"),
        QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
        QStringLiteral(""),
        QStringLiteral("history/"),
        QStringLiteral("./x"),
    };
    for (const QString &name : badNames) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(Global::IsSafeFileName(name));
        QString error;
        EXPECT_FALSE(Global::SaveToString(QStringLiteral("pwned"), name, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(Global::SaveToFile("pwned", name));
        EXPECT_FALSE(Global::GetFileData(name).has_value());
        EXPECT_EQ(Global::GetFileString(name), QString());
        EXPECT_FALSE(Global::IsFileExist(name));
        EXPECT_FALSE(Global::DeleteDataFile(name));
    }
    // The probe beside the home folder must not exist and /etc/passwd must still exist, so no
    // write or delete got through.
    EXPECT_FALSE(QFile::exists(outsideFile));
    EXPECT_TRUE(QFile::exists("/etc/passwd"));
    // Ordinary names with dots are fine.
    for (const QString &good : {QStringLiteral("symbolist2.bin"), QStringLiteral("history/IF2406.CFE/1.gz"),
                                QStringLiteral("a..b"), QStringLiteral(".hidden")}) {
        SCOPED_TRACE(good.toStdString());
        // Dots inside a name ("a..b") and a leading dot (".hidden") are accepted.
        EXPECT_TRUE(Global::IsSafeFileName(good));
        EXPECT_TRUE(Global::SaveToString(QStringLiteral("ok"), good));
    }
}

// delDir must remove the history and 123 folders and the symlink to /etc without following it, so
// /etc/passwd survives. It keeps top-level files, the trade log file and the current log file.
TEST_F(GlobalFilesTest, DelDirKeepsTopFilesLogsAndTradeLogs)
{
    startMainWindow();
    ASSERT_TRUE(Global::SaveToString(QStringLiteral("1"), QStringLiteral("symbolist2.bin")));
    ASSERT_TRUE(Global::SaveToString(QStringLiteral("1"), QStringLiteral("history/a.SHF/1.gz")));
    ASSERT_TRUE(Global::SaveToString(QStringLiteral("1"), QStringLiteral("123/drawing/x")));
    ASSERT_TRUE(Global::SaveToString(QStringLiteral("1"), QStringLiteral("trade/other_tradeLog_x.txt")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), pathOf("linked")));
    ASSERT_TRUE(Global::delDir());
    EXPECT_TRUE(QFile::exists(pathOf("symbolist2.bin")));
    EXPECT_FALSE(QFile::exists(pathOf("history")));
    EXPECT_FALSE(QFile::exists(pathOf("123")));
    EXPECT_FALSE(QFileInfo::exists(pathOf("linked")));
    EXPECT_TRUE(QFile::exists("/etc/passwd"));
    EXPECT_TRUE(QFile::exists(pathOf("trade/other_tradeLog_x.txt")));
    EXPECT_TRUE(QFile::exists(LogUtils::logFilePath()));
}

// ToTwoDigits pads single digits and leaves 123 whole. MD5 returns lowercase hex, GetTimeStamp is
// in seconds since the epoch within 2 s, and localeList is English, zh_CN and zh_TW in that order.
TEST(StartupUtilsTest, ToTwoDigitsMd5TimeStampAndLocales)
{
    EXPECT_EQ(Utils::ToTwoDigits(0), "00");
    EXPECT_EQ(Utils::ToTwoDigits(9), "09");
    EXPECT_EQ(Utils::ToTwoDigits(59), "59");
    EXPECT_EQ(Utils::ToTwoDigits(123), "123");
    EXPECT_EQ(Utils::MD5(QString()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Utils::MD5(QStringLiteral("中")), "aed1dfbc31703955e64806b799b67645");
    const auto now = Utils::GetTimeStamp();
    EXPECT_NEAR(double(now), double(QDateTime::currentSecsSinceEpoch()), 2.0);
    ASSERT_EQ(Global::localeList().size(), 3);
    EXPECT_EQ(Global::localeList()[1].name(), "zh_CN");
    EXPECT_EQ(Global::localeList()[2].name(), "zh_TW");
    EXPECT_EQ(Global::localeList()[0].language(), QLocale::English);
}

// Helper process: writes a new version of the preferences and dies between writing the bytes
// and the rename that would publish them.
int crashDuringPreferenceWrite(const QStringList &args)
{
    // The child gets the home path as its first argument and uses the same unavailable secret
    // store as the parent.
    qputenv("TESSALY_HOME", args.value(0).toUtf8());
    UserDefault::setSecretStore(makeUnavailableSecretStore());
    if (!UserDefault::Init())
        return 2;
    // The hook runs just before the commit, and SIGKILL ends the process with the new bytes
    // written but not yet renamed into place. The process returns 3 only if the hook never fires.
    Global::setBeforeCommitHook([](const QString &) { ::kill(::getpid(), SIGKILL); });
    UserDefault::SetStringForKey(QStringLiteral("chart"), QStringLiteral("new layout"));
    return 3; // not reached
}
CORE_TEST_HELPER(crashDuringPreferenceWrite, crashDuringPreferenceWrite);

// The parent records the store's bytes and lets the child die during its write. The file must then
// be byte-for-byte unchanged, and the old values must load after resetForTest and a new Init.
TEST_F(GlobalFilesTest, CrashDuringPreferenceWriteLosesNothing)
{
    startMainWindow();
    UserDefault::SetStringForKey(QStringLiteral("chart"), QStringLiteral("old layout"));
    UserDefault::SetIntForKey(QStringLiteral("globalScale"), 2);
    QFile before(UserDefault::storeFilePath());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = before.readAll();
    before.close();

    QProcess child;
    child.start(core_test::selfPath(),
                {QStringLiteral("--core-helper"), QStringLiteral("crashDuringPreferenceWrite"),
                 home.path()});
    ASSERT_TRUE(child.waitForFinished(60000));
    // CrashExit shows the kill happened, as opposed to a normal return of 2 or 3.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    QFile after(UserDefault::storeFilePath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), oldBytes);
    UserDefault::resetForTest();
    UserDefault::setSecretStore(makeUnavailableSecretStore());
    ASSERT_TRUE(UserDefault::Init());
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("chart")), QStringLiteral("old layout"));
    EXPECT_EQ(UserDefault::GetIntForKey(QStringLiteral("globalScale")), 2);
}

} // namespace
