// The login family against the dev server's own login service, so the two sides are held to
// one wire format: password, token and visitor logins, a refused password, and registration.

#include "user_support.h"

#include "support/dev_server_process.h"

#include "app/core/config_base.h"
#include "app/core/notify_center.h"
#include "app/data/user_data.h"
#include "app/net/login_requests.h"

#include <nlohmann/json.hpp>


namespace {

// Each test gets its own dev server; the client's Login address points at it, and session starts
// are counted instead of run.
class DevServerLogin : public UserHomeTest
{
protected:
    DevServerProcess server;
    int sessions = 0;

    void SetUp() override
    {
        // The check comes before the base SetUp, so no home state is built for a test that is
        // skipped.
        if (DevServerProcess::program().isEmpty())
            GTEST_SKIP() << "the dev server is not built";
        UserHomeTest::SetUp();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        // Login requests go under <httpBase>/login/; TearDown puts the built-in address back.
        Config().set("Login", (server.httpBase() + QStringLiteral("/login/")).toStdString());
        LoginRequests::setSessionStarter([this] { ++sessions; });
    }
    void TearDown() override
    {
        server.stop();
        LoginRequests::setSessionStarter({});
        Config().set("Login", ConfigBase::builtIn("Login"));
        UserHomeTest::TearDown();
    }
};

} // namespace

TEST_F(DevServerLogin, PasswordThenTokenLoginAndARefusal)
{
    Watch success("loginSuccess");
    LoginRequests::requestLogin(QStringLiteral("demo"), QStringLiteral("demo123"),
                                QStringLiteral("CN"), false);
    ASSERT_TRUE(waitFor([&] { return success.count == 1; }));
    const QString token = UserData::GetInstance().tokenText();
    EXPECT_FALSE(token.isEmpty());
    EXPECT_FALSE(UserData::GetInstance().isVisitor);
    // A password login starts exactly one session through the hook set in SetUp.
    EXPECT_EQ(sessions, 1);

    LoginRequests::requestLoginByToken(token);
    ASSERT_TRUE(waitFor([&] { return success.count == 2; }));
    // A login token is good for one login.
    Watch expired("loginExpire");
    // Sending the same token again is answered as an expired login, not as a failure.
    LoginRequests::requestLoginByToken(token);
    ASSERT_TRUE(waitFor([&] { return expired.count == 1; }));

    Watch failed("loginFail");
    Reminders shown;
    LoginRequests::requestLogin(QStringLiteral("demo"), QStringLiteral("not it"),
                                QStringLiteral("CN"), false);
    ASSERT_TRUE(waitFor([&] { return failed.count == 1; }));
    // The refusal shows the wrong-account-or-password reminder, and the success count stays at 2
    // from the two earlier logins.
    EXPECT_EQ(shown.texts, QStringList{QStringLiteral("账号或密码错误")});
    EXPECT_EQ(success.count, 2);
}

TEST_F(DevServerLogin, VisitorAndPhoneRegistration)
{
    Watch success("loginSuccess");
    // A fast registration logs in as a visitor and keeps its generated password in the keyring.
    LoginRequests::requestFastRegister();
    ASSERT_TRUE(waitFor([&] { return success.count == 1; }));
    EXPECT_TRUE(UserData::GetInstance().isVisitor);
    EXPECT_FALSE(keyring.value(QStringLiteral("fast-password")).isEmpty());

    Watch registered("register");
    LoginRequests::requestRegister(QStringLiteral("13900000001"), QStringLiteral("pw-1"),
                                   QStringLiteral("123456"), QStringLiteral("86"));
    ASSERT_TRUE(waitFor([&] { return registered.count == 1; }));
    // The same phone number is registered twice: the first answer carries flag 1 and the second
    // carries flag 5.
    EXPECT_EQ(registered.last.toMap().value(QStringLiteral("flag")).toInt(), 1);
    LoginRequests::requestRegister(QStringLiteral("13900000001"), QStringLiteral("pw-1"),
                                   QStringLiteral("123456"), QStringLiteral("86"));
    ASSERT_TRUE(waitFor([&] { return registered.count == 2; }));
    EXPECT_EQ(registered.last.toMap().value(QStringLiteral("flag")).toInt(), 5);

    // The new phone account logs in with the password it registered.
    LoginRequests::requestLogin(QStringLiteral("13900000001"), QStringLiteral("pw-1"),
                                QStringLiteral("86"), false);
    // The count reaches 2 here because the visitor login above was the first success.
    ASSERT_TRUE(waitFor([&] { return success.count == 2; }));
    EXPECT_FALSE(UserData::GetInstance().isVisitor);
}
