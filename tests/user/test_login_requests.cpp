// The login family over a loopback HTTP responder: scrambled packet bodies with MD5
// passwords, the answers decoded into the user and the gateway data, refusals with their
// texts, malformed and unusable answers, and network failures.

#include "user_support.h"

#include "app/core/config_base.h"
#include "app/core/event_dispatch.h"
#include "app/core/log_utils.h"
#include "app/core/notify_center.h"
#include "app/l10n/s.h"
#include "app/data/user_center.h"
#include "app/data/user_data.h"
#include "app/net/handle_msg.h"
#include "app/net/login_requests.h"
#include "app/net/msg_packet.h"
#include "app/net/net_client.h"

#include <nlohmann/json.hpp>

#include <QtCore/QUrl>

namespace {

const QByteArray kMd5Password = "5f933566e6a228758725650790720349"; // MD5 of "password"
const QByteArray kUserName = "张三";

// Builds a plain login answer in the field order the decoder is expected to read: an int16 code,
// then the guest id 81 and the user id (1001, or 0 for a visitor). After these come the gateway
// token, address and port, the trade key, address and port 9200, the visitor flag, the login
// token, the head picture URL and the user name. The last three fields are zero or empty and no
// test here checks them. Callers pass an empty address or port 0 to make an otherwise complete
// answer unusable.
QByteArray successAnswer(int code, bool visitor, quint16 gatewayPort = 9100,
                         const QByteArray &gatewayIp = "127.0.0.1")
{
    return Bytes()
        .i16(code).u32(81).u32(visitor ? 0 : 1001).str("gw-token-1").str(gatewayIp)
        .u16(gatewayPort).str("trade-key-1").str("127.0.0.2").u16(9200).i8(visitor ? 1 : 0)
        .str("login-token-xyz").str("http://a/b.png").str(kUserName).u8(0).u32(0).str("")
        .b;
}

// Each test gets a fresh home from UserHomeTest, a loopback responder as the login host, and a
// counter in place of the session start.
class LoginFamily : public UserHomeTest
{
protected:
    LoopbackHttp http;
    // Counts calls of the session starter; the tests expect 1 after a successful login and 0 after
    // every failure.
    int sessions = 0;

    void SetUp() override
    {
        UserHomeTest::SetUp();
        // With the trailing slash, the endpoint name is appended as the last path segment, so the
        // tests see paths such as "/login/login" and "/login/tokenLogin" on the responder.
        Config().set("Login", (http.base() + QStringLiteral("/login/")).toStdString());
        // The lambda captures this, so it must be reset in TearDown before the fixture is
        // destroyed.
        LoginRequests::setSessionStarter([this] { ++sessions; });
        HandleMsg &h = HandleMsg::GetInstance();
        // The gateway fields live in a singleton and outlast a test, so they are cleared here.
        // Without this, the checks on the gateway address and port could pass on values left by an
        // earlier test.
        h.m_strGatewayIp.clear();
        h.m_iGatewayPort = 0;
        h.clear();
    }
    void TearDown() override
    {
        LoginRequests::setSessionStarter({});
        // Points the login address back at the built-in value, so later suites do not send
        // requests to this fixture's closed port.
        Config().set("Login", ConfigBase::builtIn("Login"));
        UserHomeTest::TearDown();
    }
    // Answers every request with the scrambled body.
    void answerWith(const QByteArray &plain, int status = 200)
    {
        // Copies the plain body and status into the handler, so every request gets the same
        // answer, including each follow-up request in a chain. The fixed number makes the
        // scrambled bytes repeatable from run to run.
        http.handler = [plain, status](const HttpRequest &) {
            return HttpAnswer{status, scrambleWith(plain, 1765800123)};
        };
    }
    QByteArray plainBody(std::size_t i) const
    {
        // Unscrambles the i-th recorded request body; at() throws if fewer requests arrived than
        // the test expects.
        return MsgPacket::randDecrypt(http.requests.at(i).body);
    }
};

} // namespace

// First checks randDecrypt against vectors built by hand, then checks that the writer side
// produces the same bytes, and finally checks that a body scrambled with a number of its own
// choosing comes back intact.
TEST(LoginScrambler, HandMadeVectors)
{
    struct Case
    {
        QByteArray scrambled;
        QByteArray plain;
    };
    const Case cases[] = {
        // "ABCD" with 1234567 (87 D6 12 00): each byte XOR the digit at its place.
        {QByteArray::fromHex("7070707087d61200"), "ABCD"},
        // A negative number keeps its minus sign in the key "-5".
        {QByteArray::fromHex("554c57fbffffff"), "xyz"},
        // Key "7" over a longer body wraps around.
        {QByteArray::fromHex("5655540707000000"), "abc0"},
        {QByteArray::fromHex("3700000000"), QByteArray::fromHex("07")},
        // Three bytes or fewer are no scrambled body at all.
        {"abc", "abc"},
        {"", ""},
    };
    // On a mismatch, the scrambled input is printed in hex, so the failing case can be found.
    for (const auto &c : cases)
        EXPECT_EQ(MsgPacket::randDecrypt(c.scrambled), c.plain) << c.scrambled.toHex().constData();

    MsgPacket p;
    p.writeBytes("ABCD");
    p.writeInt32(1234567);
    // The decimal key text given here must produce exactly the first hand-made vector: the writer
    // XORs with the same digits and appends the same int32 that randDecrypt reads.
    p.encryption(QStringLiteral("1234567"));
    EXPECT_EQ(p.getUint8Content(), QByteArray::fromHex("7070707087d61200"));

    MsgPacket none;
    none.writeBytes("ABCD");
    // An empty key leaves the packet as it was: it reports itself as not scrambled and keeps its
    // plain bytes.
    none.encryption(QString());
    EXPECT_FALSE(none.isScrambled());
    EXPECT_EQ(none.getUint8Content(), QByteArray("ABCD"));

    MsgPacket r;
    r.writeBytes("hello body");
    // The number is chosen inside randEncryption, so only the size (10 body bytes plus a 4-byte
    // trailer) and the round trip can be checked, not the exact bytes.
    r.randEncryption();
    const QByteArray sent = r.getUint8Content();
    ASSERT_EQ(sent.size(), 14);
    // The key is decimal text, and its characters are digits or a minus sign, all of them nonzero
    // bytes. The XOR therefore changes each of the ten bytes, so this check cannot pass by chance.
    EXPECT_NE(sent.left(10), QByteArray("hello body"));
    EXPECT_EQ(MsgPacket::randDecrypt(sent), QByteArray("hello body"));
}

TEST_F(LoginFamily, BodiesArePacketsWithoutOpcodeAndCarryOnlyMd5Passwords)
{
    // The client block is two length-prefixed strings: the platform text and the device id.
    // UserHomeTest::SetUp fixes the device id as "dev-7".
    const QByteArray client = Bytes().str("linux").str("dev-7").b;
    struct Case
    {
        const char *name;
        MsgPacket packet;
        QByteArray plain;
    };
    // Every body starts with an int8 tag and has no opcode: the tag is 7 for the three logins and
    // 0 for the two registrations. The token login sends the token where the account goes and an
    // empty password string. It ends after the two flag bytes, with no int32 and no country.
    Case cases[] = {
        {"login", LoginRequests::loginBody(QStringLiteral("13800000000"), QStringLiteral("password"),
                                           QStringLiteral("CN"), false),
         Bytes().i8(7).str("13800000000").str(kMd5Password).raw(client).str("Tessaly4.2.0")
             .u8(0).u8(1).u32(0).str("CN").b},
        {"visitor login", LoginRequests::loginBody(QStringLiteral("guest_1"), QStringLiteral("password"),
                                                   QString(), true),
         Bytes().i8(7).str("guest_1").str(kMd5Password).raw(client).str("Tessaly4.2.0")
             .u8(1).u8(1).u32(0).str("").b},
        {"token login", LoginRequests::tokenLoginBody(QStringLiteral("tk")),
         Bytes().i8(7).str("tk").str("").raw(client).str("Tessaly4.2.0").u8(0).u8(1).b},
        {"fast-register", LoginRequests::fastRegisterBody(), Bytes().i8(0).raw(client).b},
        {"register", LoginRequests::registerBody(QStringLiteral("13900000000"), QStringLiteral("password"),
                                                 QStringLiteral("5566"), QStringLiteral("86")),
         Bytes().i8(0).str("13900000000").str(kMd5Password).str("").str("5566").raw(client)
             .str("86").b},
    };
    for (auto &c : cases) {
        const QByteArray sent = c.packet.getUint8Content();
        // Scrambling must add only the 4-byte number, so a size of plain plus 4 also shows that
        // nothing is put in front of the body.
        ASSERT_EQ(sent.size(), c.plain.size() + 4) << c.name;
        // The scrambled prefix must differ from the plain bytes, so an unscrambled body cannot
        // pass.
        EXPECT_NE(sent.left(c.plain.size()), c.plain) << c.name;
        EXPECT_EQ(MsgPacket::randDecrypt(sent), c.plain) << c.name;
        // The clear-text password must never appear in the bytes sent.
        EXPECT_FALSE(sent.contains("password")) << c.name;
    }
}

TEST_F(LoginFamily, PasswordLoginFillsTheUserAndStartsTheSession)
{
    // Answer codes 1 and 16 are both expected to count as success, so the same checks run for
    // each.
    for (int code : {1, 16}) {
        SCOPED_TRACE(code);
        UserData::GetInstance().clear();
        // Sets the fail counter to 2 beforehand, so the reset to 0 after a success can be seen.
        UserData::GetInstance().setLoginFailTime(2);
        http.requests.clear();
        sessions = 0;
        answerWith(successAnswer(code, false));
        Watch success("loginSuccess");
        LoginRequests::requestLogin(QStringLiteral("13800000000"), QStringLiteral("password"),
                                    QStringLiteral("CN"), false);
        // waitFor runs the event loop for up to 30 s. Both the request and the reply are handled
        // on that loop, so nothing happens until this call.
        ASSERT_TRUE(waitFor([&] { return success.count == 1; }));

        ASSERT_EQ(http.requests.size(), 1u);
        EXPECT_EQ(http.requests[0].path, QByteArray("/login/login"));
        EXPECT_TRUE(plainBody(0).contains(kMd5Password));
        const UserData &u = UserData::GetInstance();
        EXPECT_FALSE(u.isVisitor);
        // With the visitor flag false, the answer's second field lands in guestID (81) and its
        // third field in userID (1001).
        EXPECT_EQ(u.userID, std::optional<std::int64_t>(1001));
        EXPECT_EQ(u.guestID, std::optional<std::int64_t>(81));
        EXPECT_EQ(u.strToken, QStringLiteral("login-token-xyz"));
        EXPECT_EQ(u.strHeadUrl, QStringLiteral("http://a/b.png"));
        EXPECT_EQ(u.strUserName, QString::fromUtf8(kUserName));
        EXPECT_EQ(u.strAccount, QStringLiteral("13800000000"));
        EXPECT_EQ(u.iLoginFailTime, 0);
        const HandleMsg &h = HandleMsg::GetInstance();
        EXPECT_EQ(h.m_strGatewayIp, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(h.m_iGatewayPort, 9100);
        EXPECT_EQ(h.m_strGatewayToken, QStringLiteral("gw-token-1"));
        EXPECT_EQ(h.m_strTradeKey, QStringLiteral("trade-key-1"));
        EXPECT_EQ(h.m_strTradeIp, QStringLiteral("127.0.0.2"));
        EXPECT_EQ(h.m_iTradePort, 9200);
        EXPECT_EQ(sessions, 1);
        // Kept for the automatic login; the token only in the keyring, in no file or log.
        EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("account")), QStringLiteral("13800000000"));
        // The login token must reach only the in-memory keyring. The preferences file and the
        // pending log text are searched for it below.
        EXPECT_EQ(keyring.value(QStringLiteral("xtoken")), QStringLiteral("login-token-xyz"));
        EXPECT_FALSE(prefsFile().contains("login-token-xyz"));
        const std::string log = LogUtils::pendingText();
        EXPECT_EQ(log.find("login-token-xyz"), std::string::npos);
        EXPECT_EQ(log.find("gw-token-1"), std::string::npos);
        // The log is expected to record the guest id and the user id, in that order, and neither
        // token.
        EXPECT_NE(log.find("login 81, 1001"), std::string::npos);
    }
}

// A successful token login is followed by a refused one, in the same test.
TEST_F(LoginFamily, TokenLoginUsesTagOneAndItsRefusalPostsLoginExpire)
{
    answerWith(successAnswer(1, false));
    Watch success("loginSuccess");
    LoginRequests::requestLoginByToken(QStringLiteral("auto-token"));
    ASSERT_TRUE(waitFor([&] { return success.count == 1; }));
    EXPECT_EQ(http.requests.at(0).path, QByteArray("/login/tokenLogin"));
    EXPECT_TRUE(plainBody(0).contains("auto-token"));

    // A refusal with code 401 and an empty message.
    answerWith(Bytes().i16(401).str("").b);
    Watch expired("loginExpire");
    Watch failed("loginFail");
    Reminders shown;
    LoginRequests::requestLoginByToken(QStringLiteral("stale"));
    ASSERT_TRUE(waitFor([&] { return expired.count == 1; }));
    // Code 401 is expected to post loginExpire instead of loginFail, show no reminder, and start
    // no session. The session count therefore stays at 1 from the first login.
    EXPECT_EQ(failed.count, 0);
    EXPECT_TRUE(shown.texts.isEmpty());
    EXPECT_EQ(sessions, 1);
}

TEST_F(LoginFamily, RefusedLoginShowsTheServerMessageOrTheTableText)
{
    struct Case
    {
        QByteArray answer;
        QString shown;
    };
    // The JSON message is shown only when its status is nonzero; status 0 or a body that is not
    // JSON gives the table text for the answer's code. An answer holding only the code -7 is
    // expected to show the table text of 402.
    const Case cases[] = {
        {Bytes().i16(2).str(R"({"status":2,"message":"账号或密码错误"})").b,
         QStringLiteral("账号或密码错误")},
        // No usable JSON message: the login error table by code.
        {Bytes().i16(3).str(R"({"status":0,"message":"x"})").b, LoginRequests::loginErrTipText(3)},
        {Bytes().i16(5).str("plain words").b, LoginRequests::loginErrTipText(5)},
        {Bytes().i16(-7).b, LoginRequests::loginErrTipText(402)},
    };
    // Table texts come from the localized keys "loginMsg" plus the code.
    EXPECT_EQ(LoginRequests::loginErrTipText(2), messageByKey(QStringLiteral("loginMsg2")));
    // Codes the table folds into "unknown error" and codes it has no key for.
    EXPECT_EQ(LoginRequests::loginErrTipText(77), LoginRequests::loginErrTipText(22));
    // Codes 77 and 600 must give the same text as 22, that is, the table's "unknown error" text.
    EXPECT_EQ(LoginRequests::loginErrTipText(600), LoginRequests::loginErrTipText(22));
    // Codes outside the table must still give a real text, never the literal "null".
    for (int code : {0, -7, 6000})
        EXPECT_NE(LoginRequests::loginErrTipText(code), QStringLiteral("null")) << code;
    int failures = 0;
    for (const auto &c : cases) {
        answerWith(c.answer);
        Watch failed("loginFail");
        Reminders shown;
        LoginRequests::requestLogin(QStringLiteral("13800000000"), QStringLiteral("wrong"),
                                    QStringLiteral("CN"), false);
        ASSERT_TRUE(waitFor([&] { return failed.count == 1; }));
        EXPECT_EQ(shown.texts, QStringList{c.shown});
        // The fixture does not clear the user between cases, so the fail counter climbs to 1, 2, 3
        // and 4.
        EXPECT_EQ(UserData::GetInstance().iLoginFailTime, ++failures);
        EXPECT_FALSE(UserData::GetInstance().userID.has_value());
    }
    EXPECT_EQ(sessions, 0);
}

TEST_F(LoginFamily, UnusableAnswersEndAsFailuresAndChangeNoUser)
{
    struct Case
    {
        const char *what;
        int status;
        QByteArray answer;
    };
    const QByteArray full = successAnswer(1, false);
    // Cutting at 20 bytes ends inside the gateway token: 2 code bytes, 4 + 4 id bytes and a 2-byte
    // length put the token at bytes 12 to 21. The third case declares a 500-byte string but has
    // only 3 bytes. The last two cases are complete answers whose gateway address is empty or
    // whose port is 0.
    const Case cases[] = {
        {"server error", 500, full},
        {"cut inside a string", 200, full.left(20)},
        {"string count without bytes", 200, Bytes().i16(1).u32(1).u32(2).u16(500).raw("abc").b},
        {"no gateway address", 200, successAnswer(1, false, 9100, "")},
        {"no gateway port", 200, successAnswer(16, false, 0)},
        {"empty body", 200, QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        UserData::GetInstance().clear();
        answerWith(c.answer, c.status);
        Watch failed("loginFail");
        Watch success("loginSuccess");
        Reminders shown;
        LoginRequests::requestLogin(QStringLiteral("13800000000"), QStringLiteral("password"),
                                    QStringLiteral("CN"), false);
        ASSERT_TRUE(waitFor([&] { return failed.count == 1; }));
        EXPECT_EQ(success.count, 0);
        // Every unusable answer is expected to show the table text for code 0.
        EXPECT_EQ(shown.texts, QStringList{LoginRequests::loginErrTipText(0)});
        EXPECT_FALSE(UserData::GetInstance().userID.has_value());
        EXPECT_EQ(UserData::GetInstance().strToken, QString());
        // The clear at the start of each case is expected to reset the fail counter, so each case
        // sees exactly 1.
        EXPECT_EQ(UserData::GetInstance().iLoginFailTime, 1);
    }
    EXPECT_EQ(sessions, 0);
    // After six failures, no token may have been written to the keyring.
    EXPECT_FALSE(keyring.contains(QStringLiteral("xtoken")));
}

TEST_F(LoginFamily, QuickRegistrationLogsTheNewVisitorIn)
{
    // The handler routes by path. The fast-register call gets code 1 with a new account and
    // password. Any other path, which here is the follow-up login, gets a visitor success. The
    // numbers -42 and 99 check that a negative key works too.
    http.handler = [](const HttpRequest &r) {
        if (r.path == "/login/fast-register")
            return HttpAnswer{200, scrambleWith(Bytes().i16(1).str("guest_81").str("qp-55").b, -42)};
        return HttpAnswer{200, scrambleWith(successAnswer(1, true), 99)};
    };
    Watch success("loginSuccess");
    LoginRequests::requestFastRegister();
    ASSERT_TRUE(waitFor([&] { return success.count == 1; }));
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(http.requests[1].path, QByteArray("/login/login"));
    EXPECT_TRUE(plainBody(1).contains(Bytes().str("guest_81").str(Utils::MD5("qp-55").toLatin1()).b));
    EXPECT_FALSE(http.requests[1].body.contains("qp-55"));
    const UserData &u = UserData::GetInstance();
    EXPECT_TRUE(u.isVisitor);
    // The visitor answer carries user id 0, so the id text falls back to guest id 81.
    EXPECT_EQ(u.getStrUserID(), QStringLiteral("81"));
    EXPECT_TRUE(UserDefault::GetBoolForKey(QStringLiteral("Visitor_Users")));
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("fast-account")), QStringLiteral("guest_81"));
    EXPECT_EQ(keyring.value(QStringLiteral("fast-password")), QStringLiteral("qp-55"));
    EXPECT_FALSE(prefsFile().contains("qp-55"));
    EXPECT_EQ(LogUtils::pendingText().find("qp-55"), std::string::npos);

    // A refusal reaches the page as the event with its code.
    std::vector<int> codes;
    // The subscription lives in sub until the end of the test. A post without a value is recorded
    // as -1, so it would fail the comparison.
    auto sub = EventDispatch::GetInstance().getStream<EventCode::fastRegister>().listen(
        [&](const std::optional<int> &c) { codes.push_back(c.value_or(-1)); });
    http.handler = [](const HttpRequest &) {
        return HttpAnswer{200, scrambleWith(Bytes().i16(507).str("").b, 5)};
    };
    LoginRequests::requestFastRegister();
    ASSERT_TRUE(waitFor([&] { return !codes.empty(); }));
    // Exactly one event is expected, and it carries the refusal code 507.
    EXPECT_EQ(codes, std::vector<int>{507});
}

TEST_F(LoginFamily, RegistrationAnswersReachTheRegisterNotification)
{
    struct Case
    {
        int status;
        QByteArray answer;
        int flag;
        QString msg;
    };
    const QByteArray refusal = R"({"status":5,"message":"注册账号已存在"})";
    // Codes 200 and 1 both give flag 1 with no message. Code 5 passes the raw JSON text through as
    // msg. Code 4 followed by a stray uint16 still gives flag 4. An HTTP 404 gives flag 0,
    // whatever the body says.
    const Case cases[] = {
        {200, Bytes().i16(200).b, 1, QString()},
        {200, Bytes().i16(1).b, 1, QString()},
        {200, Bytes().i16(5).str(refusal).b, 5, QString::fromUtf8(refusal)},
        {200, Bytes().i16(4).u16(90).b, 4, QString()},
        {404, Bytes().i16(1).b, 0, QString()},
    };
    for (const auto &c : cases) {
        answerWith(c.answer, c.status);
        Watch done("register");
        LoginRequests::requestRegister(QStringLiteral("13900000000"), QStringLiteral("password"),
                                       QStringLiteral("5566"), QStringLiteral("86"));
        ASSERT_TRUE(waitFor([&] { return done.count == 1; }));
        const QVariantMap m = done.last.toMap();
        EXPECT_EQ(m.value(QStringLiteral("flag")).toInt(), c.flag) << c.answer.toHex().constData();
        EXPECT_EQ(m.value(QStringLiteral("msg")).toString(), c.msg);
        if (c.flag == 5) {
            // getLoginErrMsg is expected to pull the message field out of the JSON text that was
            // passed through.
            EXPECT_EQ(LoginRequests::getLoginErrMsg(c.msg), QStringLiteral("注册账号已存在"));
        }
    }
}

TEST_F(LoginFamily, NetworkFailureReachesTheErrorCallbackAndTheWarning)
{
    // Listening on port 0 takes a free port; closing it right away leaves a local port that
    // refuses connections.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    Config().set("Login", QStringLiteral("http://127.0.0.1:%1/login/").arg(port).toStdString());
    const NetClient::RetryPolicy saved = NetClient::retryPolicy();
    // Shortens the retry policy, so the failure arrives well within the wait; the saved policy is
    // put back at the end.
    NetClient::setRetryPolicy({50, 50, 0});
    QStringList warnings;
    NetClient::setWarningSink([&](const QString &t) { warnings << t; });
    int errors = 0;
    Watch failed("loginFail");
    LoginRequests::requestLogin(QStringLiteral("13800000000"), QStringLiteral("password"),
                                QStringLiteral("CN"), false, [&] { ++errors; });
    ASSERT_TRUE(waitFor([&] { return errors == 1; }));
    EXPECT_EQ(warnings, QStringList{QStringLiteral("网络连接不可用")});
    // A network failure must go to the error callback and the warning sink only; loginFail must
    // not be posted.
    EXPECT_EQ(failed.count, 0);
    NetClient::setWarningSink({});
    NetClient::setRetryPolicy(saved);
}

TEST_F(LoginFamily, UserInfoChangeSendsOnlyTheGivenMembersAndTheTokenToTheUserHost)
{
    UserData::GetInstance().setToken(QStringLiteral("tok-u"));
    http.handler = [](const HttpRequest &) {
        return HttpAnswer{200, R"({"status":200,"message":"ok"})"};
    };
    Reminders shown;
    // std::nullopt for the first member means it is left out, so the JSON body must hold only the
    // nickname.
    UserCenter::sendModiUserInfoRequest(std::nullopt, QStringLiteral("新昵称"));
    ASSERT_TRUE(waitFor([&] { return !shown.texts.isEmpty(); }));
    ASSERT_EQ(http.requests.size(), 1u);
    const HttpRequest &r = http.requests[0];
    EXPECT_EQ(r.path, QByteArray("/modify_userinfo"));
    // The bodies are compared as parsed JSON, so spacing in the request text does not matter.
    EXPECT_EQ(nlohmann::ordered_json::parse(r.body.toStdString()),
              nlohmann::ordered_json({{"nick", "新昵称"}}));
    EXPECT_EQ(r.headers.value("x-token"), QByteArray("tok-u"));
    EXPECT_EQ(r.headers.value("x-version"), QByteArray("1.0.0"));
    // Only the length of the app id header is checked, not its value.
    EXPECT_EQ(r.headers.value("x-app-id").size(), 16);
    EXPECT_EQ(shown.texts, QStringList{QStringLiteral("提交成功，将尽快为您审核!")});

    // The same header map never carries the token to another host.
    const Apis::Headers other = UserCenter::headersWithToken(QUrl(QStringLiteral("http://127.0.0.9:1/x")));
    EXPECT_FALSE(other.contains(QStringLiteral("x-token")));
}
