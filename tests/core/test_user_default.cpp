/*
 * Exercises the UserDefault preference store in a temporary home prepared by CoreHomeTest. It
 * covers typed reads with defaults, writes that persist to a JSON file under a prefixed key and
 * survive a re-Init, and recovery from a damaged file. A secondary window, selected through the
 * link given to setWindowLink, forwards each write as a "setDefault" message instead of storing
 * it. The main window replays those messages through applyForwardedWrite, which rejects ill-typed
 * ones. Protected keys reach only the injected SecretStore, and without a keyring they are dropped
 * and autoLogin reads false.
 */
#include "core_home.h"
#include "core_helpers.h"

#include "app/core/log_utils.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

namespace {

// A keyring held in memory, to observe what reaches it.
class MemorySecretStore : public SecretStore
{
public:
    // The hash is borrowed, not owned. It must outlive the store, and tests read it directly to
    // see exactly what the store under test wrote.
    explicit MemorySecretStore(QHash<QString, QString> *backing) : m_backing(backing) {}
    // Never fails. A missing key yields an empty QString from QHash::value, and the error
    // out-parameter is left untouched.
    bool read(const QString &key, QString *value, QString *) override
    {
        *value = m_backing->value(key);
        return true;
    }
    bool write(const QString &key, const QString &value, QString *) override
    {
        // An empty value removes the key rather than keeping an empty entry, which is what the
        // logout check in ProtectedValuesGoToTheKeyringNeverTheFile relies on.
        if (value.isEmpty())
            m_backing->remove(key);
        else
            m_backing->insert(key, value);
        return true;
    }

private:
    QHash<QString, QString> *m_backing;
};

class UserDefaultTest : public CoreHomeTest
{
protected:
    // Reads the raw store file so tests can compare what reached disk byte for byte. A missing or
    // unopenable file reads as empty bytes, so the comparisons still run.
    QByteArray fileBytes() const
    {
        QFile file(UserDefault::storeFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(UserDefaultTest, FreshStoreGivesDefaults)
{
    startMainWindow();
    EXPECT_FALSE(UserDefault::GetBoolForKey(QStringLiteral("privacyPolicy")));
    EXPECT_EQ(UserDefault::GetIntForKey(QStringLiteral("globalScale")), 0);
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("account")), QString());
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("country_code"), QStringLiteral("CN")),
              QStringLiteral("CN"));
    EXPECT_TRUE(UserDefault::GetStringListForKey(QStringLiteral("SetTime")).isEmpty());
    // The indexed lookup returns an empty optional, not an empty string, when the list is absent.
    EXPECT_FALSE(UserDefault::GetStringListForKey2Tag(QStringLiteral("SetTime"), 0));
}

TEST_F(UserDefaultTest, MainWindowWritesAreReadAtOnceAndSurviveRestart)
{
    startMainWindow();
    UserDefault::SetBoolForKey(QStringLiteral("privacyPolicy"), true);
    // A value well past the 32-bit range checks that integers keep all 64 bits through the file
    // and back.
    UserDefault::SetIntForKey(QStringLiteral("businessExpireDateTime1"), 1718000000123456LL);
    UserDefault::SetDoubleForKey(QStringLiteral("ratio"), 2.5);
    // Non-ASCII text checks that the file round trip keeps the characters intact.
    UserDefault::SetStringForKey(QStringLiteral("account"), QStringLiteral("张三"));
    QStringList levels{QStringLiteral("3"), QStringLiteral("7")};
    UserDefault::SetStringListForKey(QStringLiteral("fibLocalColorData"), levels);
    // Mutating the caller's list after the write must not leak into the stored value; the reload
    // below expects only two entries.
    levels.append(QStringLiteral("changed after the write"));
    // Read back before any restart, so writes must be visible at once, not only after a reload.
    EXPECT_TRUE(UserDefault::GetBoolForKey(QStringLiteral("privacyPolicy")));

    // A simulated restart: drop the in-memory store, wire a secret store that reports unavailable,
    // then load again from the file alone.
    UserDefault::resetForTest();
    UserDefault::setSecretStore(makeUnavailableSecretStore());
    ASSERT_TRUE(UserDefault::Init());
    EXPECT_TRUE(UserDefault::GetBoolForKey(QStringLiteral("privacyPolicy")));
    EXPECT_EQ(UserDefault::GetIntForKey(QStringLiteral("businessExpireDateTime1")),
              1718000000123456LL);
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("account")), QStringLiteral("张三"));
    // The getter hands out a copy, so appending to it below leaves the stored list at two entries.
    QStringList copy = UserDefault::GetStringListForKey(QStringLiteral("fibLocalColorData"));
    EXPECT_EQ(copy, (QStringList{QStringLiteral("3"), QStringLiteral("7")}));
    copy.append(QStringLiteral("x"));
    EXPECT_EQ(UserDefault::GetStringListForKey(QStringLiteral("fibLocalColorData")).size(), 2);

    // The tag indexes the stored list ["3","7"]. Tags 0 and 1 give the entries, while 2 (past the
    // end) and -1 (negative) both give nullopt.
    const struct
    {
        int tag;
        std::optional<QString> expected;
    } cases[] = {{0, QStringLiteral("3")}, {1, QStringLiteral("7")}, {2, std::nullopt}, {-1, std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(UserDefault::GetStringListForKey2Tag(QStringLiteral("fibLocalColorData"), c.tag),
                  c.expected);
    }
    // Keys carry the store's prefix in the file.
    EXPECT_TRUE(fileBytes().contains("\"vellum.account\""));
}

TEST_F(UserDefaultTest, DamagedFileIsKeptAsideAndStoreStartsEmpty)
{
    // Writes JSON cut off inside a string value, so the file cannot be parsed when the store
    // loads.
    QFile file(pathOf("preferences.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"vellum.account\": \"half");
    file.close();
    // Loading must still succeed. The damaged file is kept under exactly one
    // preferences.json.damaged-* name, and the store starts with no values.
    startMainWindow();
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("account")), QString());
    const auto aside = QDir(home.path()).entryList({QStringLiteral("preferences.json.damaged-*")});
    EXPECT_EQ(aside.size(), 1);
}

// A secondary window's write goes to the main window as "setDefault"; its own copy keeps the
// old value, and the main window stores what arrives.
TEST_F(UserDefaultTest, SecondaryWindowForwardsWritesAndKeepsItsCopy)
{
    startMainWindow();
    UserDefault::SetStringForKey(QStringLiteral("chart2"), QStringLiteral("old"));
    // Drops the main-window store so the next Init runs as a secondary window, with the file
    // already holding "old".
    UserDefault::resetForTest();

    std::vector<std::pair<QString, QVariantMap>> sent;
    // The first function answers false, which makes this store act as a secondary window. The
    // second captures each outgoing message so the test can inspect it.
    UserDefault::setWindowLink({[] { return false; },
                                [&](const QString &op, const QVariantMap &data) {
                                    sent.emplace_back(op, data);
                                }});
    UserDefault::setSecretStore(makeUnavailableSecretStore());
    ASSERT_TRUE(UserDefault::Init());
    // A snapshot of the file, used below to prove that secondary-window writes never touch disk.
    const QByteArray before = fileBytes();
    UserDefault::SetStringForKey(QStringLiteral("chart2"), QStringLiteral("new"));
    UserDefault::SetIntForKey(QStringLiteral("globalScale"), 1);
    UserDefault::SetDoubleForKey(QStringLiteral("ratio"), 0.5);
    UserDefault::SetBoolForKey(QStringLiteral("autoLogin"), false);
    UserDefault::SetStringListForKey(QStringLiteral("fold"), {QStringLiteral("SHF")});
    // The secondary's own copy still reads "old", because forwarding does not update the local
    // value.
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("chart2")), QStringLiteral("old"));
    EXPECT_EQ(fileBytes(), before);
    // One message is sent per setter, in call order, each tagged with the type name of its value.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].first, QStringLiteral("setDefault"));
    EXPECT_EQ(sent[0].second.value("type").toString(), QStringLiteral("string"));
    EXPECT_EQ(sent[1].second.value("type").toString(), QStringLiteral("int"));
    EXPECT_EQ(sent[2].second.value("type").toString(), QStringLiteral("double"));
    EXPECT_EQ(sent[3].second.value("type").toString(), QStringLiteral("bool"));
    EXPECT_EQ(sent[4].second.value("type").toString(), QStringLiteral("list"));

    // The main window applies them with the real store, whatever kind of window sent them.
    UserDefault::resetForTest();
    startMainWindow();
    // Each message goes through JSON first, so applyForwardedWrite sees what real transport
    // delivers. For example, a string list comes back as a QVariantList, and it must still be
    // accepted.
    for (const auto &message : sent) {
        // As they arrive after a trip through JSON.
        const QVariantMap decoded =
            QJsonDocument::fromJson(QJsonDocument(QJsonObject::fromVariantMap(message.second))
                                        .toJson())
                .object()
                .toVariantMap();
        EXPECT_TRUE(UserDefault::applyForwardedWrite(decoded));
    }
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("chart2")), QStringLiteral("new"));
    EXPECT_EQ(UserDefault::GetIntForKey(QStringLiteral("globalScale")), 1);
    EXPECT_EQ(UserDefault::GetStringListForKey(QStringLiteral("fold")), QStringList{"SHF"});
}

TEST_F(UserDefaultTest, ForwardedWritesOfUnknownTypeOrWrongDataChangeNothing)
{
    startMainWindow();
    UserDefault::SetStringForKey(QStringLiteral("k"), QStringLiteral("kept"));
    const QByteArray before = fileBytes();
    // Each message fails one check: an unknown type name, data not matching the declared type
    // (including a list with a non-string element and a bool sent as text), a missing key, and an
    // empty key.
    const QVariantMap bad[] = {
        {{"key", "k"}, {"type", "float"}, {"data", 1.5}},
        {{"key", "k"}, {"type", "string"}, {"data", 5}},
        {{"key", "k"}, {"type", "int"}, {"data", "5"}},
        {{"key", "k"}, {"type", "list"}, {"data", QVariantList{"a", 3}}},
        {{"key", "k"}, {"type", "bool"}, {"data", "true"}},
        {{"type", "string"}, {"data", "x"}},
        {{"key", ""}, {"type", "string"}, {"data", "x"}},
    };
    for (const auto &message : bad)
        EXPECT_FALSE(UserDefault::applyForwardedWrite(message));
    // Rejected messages leave both the file bytes and the stored value unchanged.
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("k")), QStringLiteral("kept"));
}

TEST_F(UserDefaultTest, ProtectedValuesGoToTheKeyringNeverTheFile)
{
    QHash<QString, QString> keyring;
    // The test owns the keyring hash, so it survives the restart below and can be inspected
    // directly.
    UserDefault::setSecretStore(std::make_unique<MemorySecretStore>(&keyring));
    ASSERT_TRUE(UserDefault::Init());
    UserDefault::SetStringForKey(QStringLiteral("xtoken"), QStringLiteral("tok-SECRET-1"));
    UserDefault::SetStringForKey(QStringLiteral("fast-password"), QStringLiteral("pw-SECRET-2"));
    // With a working keyring, autoLogin reads back true. The next test shows that it reads false
    // when none is available.
    UserDefault::SetBoolForKey(QStringLiteral("autoLogin"), true);
    EXPECT_EQ(keyring.value("xtoken"), QStringLiteral("tok-SECRET-1"));
    // No secret text reaches the file; checking the shared substring covers both protected values.
    EXPECT_FALSE(fileBytes().contains("SECRET"));
    EXPECT_TRUE(UserDefault::GetBoolForKey(QStringLiteral("autoLogin")));

    UserDefault::resetForTest();
    UserDefault::setSecretStore(std::make_unique<MemorySecretStore>(&keyring));
    ASSERT_TRUE(UserDefault::Init());
    // After the restart, the token can only come from the keyring, since the file never held it.
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("xtoken")), QStringLiteral("tok-SECRET-1"));
    // An empty string is the logout write and must remove the keyring entry rather than store an
    // empty one.
    UserDefault::SetStringForKey(QStringLiteral("xtoken"), QString()); // logout
    EXPECT_FALSE(keyring.contains("xtoken"));
}

TEST_F(UserDefaultTest, WithoutKeyringNothingProtectedIsStoredAndAutoLoginIsOff)
{
    startMainWindow(); // no keyring
    EXPECT_FALSE(UserDefault::protectedStoreAvailable());
    UserDefault::SetStringForKey(QStringLiteral("xtoken"), QStringLiteral("tok-SECRET-1"));
    UserDefault::SetBoolForKey(QStringLiteral("autoLogin"), true);
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("xtoken")), QString());
    EXPECT_FALSE(UserDefault::GetBoolForKey(QStringLiteral("autoLogin")));
    EXPECT_FALSE(fileBytes().contains("SECRET"));
    // The missing keyring is reported through the pending log text.
    EXPECT_NE(LogUtils::pendingText().find("keyring unavailable"), std::string::npos);
}

// A plain token planted in the file (by hand or an old build) is not taken as the login token.
TEST_F(UserDefaultTest, PlainTokenInFileIsIgnored)
{
    // A token written straight into the file under the prefixed key must be ignored even with a
    // keyring present, while ordinary keys from the same file still load.
    QFile file(pathOf("preferences.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"vellum.xtoken\": \"planted\", \"vellum.account\": \"a\"}");
    file.close();
    QHash<QString, QString> keyring;
    UserDefault::setSecretStore(std::make_unique<MemorySecretStore>(&keyring));
    ASSERT_TRUE(UserDefault::Init());
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("xtoken")), QString());
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("account")), QStringLiteral("a"));
}

// Runs the protected-value round trip against whatever secret service the session offers.
int keyringRoundTrip(const QStringList &args)
{
    // Runs in a child process. The arguments are the store home and "write", or anything else for
    // a read-back. Exit codes report the result: 0 success, 2 Init failed, 10 no keyring at start,
    // 11 keyring unavailable after writing, 12 read-back mismatch.
    qputenv("TESSALY_HOME", args.value(0).toUtf8());
    UserDefault::setSecretStore(makeSystemSecretStore());
    if (!UserDefault::Init())
        return 2;
    if (!UserDefault::protectedStoreAvailable())
        return 10;
    if (args.value(1) == QLatin1String("write")) {
        UserDefault::SetStringForKey(QStringLiteral("xtoken"), QStringLiteral("tok-SECRET-9"));
        UserDefault::SetBoolForKey(QStringLiteral("autoLogin"), true);
        return UserDefault::protectedStoreAvailable() ? 0 : 11;
    }
    return UserDefault::GetStringForKey(QStringLiteral("xtoken")) == QLatin1String("tok-SECRET-9")
            && UserDefault::GetBoolForKey(QStringLiteral("autoLogin"))
        ? 0
        : 12;
}
// Registers the function under the name the shell script passes after --core-helper.
CORE_TEST_HELPER(keyringRoundTrip, keyringRoundTrip);

TEST_F(UserDefaultTest, ProtectedValuesThroughRealSecretService)
{
    // Skips unless both tools are found on PATH, since the test needs a private session bus and a
    // real keyring daemon.
    const QString dbusRun = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (dbusRun.isEmpty() || daemon.isEmpty())
        GTEST_SKIP() << "no dbus-run-session or gnome-keyring-daemon";
    QTemporaryDir fakeHome;
    ASSERT_TRUE(fakeHome.isValid());
    // A private session bus with a login keyring, the default one, unlocked; both helper runs
    // happen inside it, the second one with a fresh store reading back from the keyring.
    const QString self = core_test::selfPath();
    // The script gets the test binary as $0 and the store home as $1. It makes "login" the default
    // keyring and starts the daemon unlocked, exiting 20 on failure. It then runs the write helper
    // and, only if that exits 0, the read helper, so the shell's exit code is the first failing
    // step's code.
    const QString script = QStringLiteral(
        "mkdir -p \"$XDG_DATA_HOME/keyrings\" && printf login > \"$XDG_DATA_HOME/keyrings/default\";"
        "printf 'test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || exit 20;"
        "\"$0\" --core-helper keyringRoundTrip \"$1\" write || exit $?;"
        "\"$0\" --core-helper keyringRoundTrip \"$1\" read");
    QProcess session;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and every XDG path point into the temporary directory, so the keyring files are created
    // there. Removing the bus address leaves dbus-run-session to supply a fresh one.
    env.insert(QStringLiteral("HOME"), fakeHome.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), fakeHome.path() + "/data");
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), fakeHome.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), fakeHome.path() + "/config");
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    session.setProcessEnvironment(env);
    session.setProcessChannelMode(QProcess::MergedChannels);
    session.start(dbusRun, {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                            script, self, home.path()});
    // Two minutes allows for slow daemon start-up.
    ASSERT_TRUE(session.waitForFinished(120000));
    const int code = session.exitCode();
    // Code 20 means the daemon could not start, and 10 means the store saw no keyring. Both mean
    // the environment lacks a usable secret service, so the test skips instead of failing.
    if (code == 20 || code == 10)
        GTEST_SKIP() << "no secret service could be started here: "
                     << session.readAll().toStdString();
    EXPECT_EQ(code, 0) << session.readAll().toStdString();
    // The helpers used this test's home, so this checks that the file they wrote holds no secret.
    QFile file(pathOf("preferences.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("SECRET"));
}

} // namespace
