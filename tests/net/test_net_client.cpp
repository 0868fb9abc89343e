// The HTTP client against a loopback responder: common headers, the token only for the user
// hosts, statuses reaching the caller, the timeout, bounded retries, no retry after our own
// callback failed, and masked addresses in the log.
#include "http_peer.h"

#include "app/core/config_base.h"
#include "app/core/log_utils.h"
#include "app/net/apis.h"
#include "app/net/msg_packet.h"
#include "app/net/net_client.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QUrl>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using net_test::HttpPeer;

// Pumps the Qt event loop in 10 ms slices until done() holds or ms run out, so the client's queued
// work can run meanwhile. It checks done() once more at the end, so a condition met during the
// last slice still counts.
bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Lets queued work run for a while, to show that something does not happen.
void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Returns the log text LogUtils still holds, which the cases below search for expected lines.
QString logText() { return QString::fromStdString(LogUtils::pendingText()); }

// Two loopback responders. Only userHost's base goes into Config "Userdata", so only it counts as
// a user host that may receive the token. The sink counts each warning shown to the user as a tip.
class HttpClient : public ::testing::Test
{
protected:
    HttpPeer userHost;
    HttpPeer otherHost;
    int tips = 0;
    std::string savedUserdata;

    void SetUp() override
    {
        // Config is shared process state, so Userdata is saved here and put back in TearDown.
        savedUserdata = Config()["Userdata"].get<std::string>();
        Config().set("Userdata", userHost.base().toStdString() + "/");
        // Any warning text other than this fixed one fails the running case.
        NetClient::setWarningSink([this](const QString &text) {
            EXPECT_EQ(text, QStringLiteral("网络连接不可用"));
            ++tips;
        });
        // Cases that need a short timeout lower it themselves. The last field of the retry policy,
        // 3, matches the 4 attempts the bounded-retry case sees. TearDown resets all three
        // settings so later suites do not inherit them.
        NetClient::setTransferTimeout(20000);
        NetClient::setRetryPolicy({20, 80, 3});
    }
    void TearDown() override
    {
        Config().set("Userdata", savedUserdata);
        NetClient::setWarningSink({});
        NetClient::setTransferTimeout(30000);
        NetClient::setRetryPolicy({});
    }
};

// Three requests are sent: a GET to the user host with the token added, a GET to the other host
// with the token added, and a POST to the other host with x-token inserted by hand. All three must
// answer 200 "ok".
TEST_F(HttpClient, CommonHeadersAndTheTokenOnlyForUserHosts)
{
    const QUrl user(userHost.base() + QStringLiteral("/user/info"));
    const QUrl other(otherHost.base() + QStringLiteral("/news"));
    int answers = 0;
    auto count = [&](int tag, const NetReply &reply) {
        EXPECT_EQ(tag, 7);
        EXPECT_EQ(reply.statusCode, 200);
        EXPECT_EQ(reply.text(), QStringLiteral("ok"));
        ++answers;
    };
    NetClient::GetWithHeader(user, 7, Apis::withToken(user, QStringLiteral("tok-1")), count);
    NetClient::GetWithHeader(other, 7, Apis::withToken(other, QStringLiteral("tok-1")), count);
    // A caller that puts the token in by hand still cannot send it to another host.
    Apis::Headers forced = Apis::myHttpHeaders();
    forced.insert(QStringLiteral("x-token"), QStringLiteral("tok-1"));
    NetClient::PostWithHeader(other, 7, QStringLiteral("{}"), forced, count);
    ASSERT_TRUE(waitFor([&] { return answers == 3; }));

    ASSERT_EQ(userHost.requests.size(), 1);
    const auto &h = userHost.requests[0].headers;
    EXPECT_EQ(h.value("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(h.value("x-version"), "1.0.0");
    // Only the length of x-app-id is checked, not its value.
    EXPECT_EQ(h.value("x-app-id").size(), 16);
    EXPECT_EQ(h.value("x-token"), "tok-1");
    // Both requests to the other host arrived without x-token, including the POST whose headers
    // had it forced in. So the client removes it by host, not by who built the headers.
    ASSERT_EQ(otherHost.requests.size(), 2);
    for (const auto &seen : otherHost.requests) {
        EXPECT_FALSE(seen.headers.contains("x-token")) << seen.method.toStdString();
        EXPECT_EQ(seen.headers.value("x-version"), "1.0.0");
    }
    EXPECT_EQ(otherHost.requests[1].body, "{}");
    // Inserting into the copy `forced` left the shared header set without a token.
    EXPECT_FALSE(Apis::myHttpHeaders().contains(QStringLiteral("x-token")));
}

// The trailing true is the same flag the repeating-request case uses. Even with it set, a 500 goes
// to the success callback with its body: no retry, no error callback, no tip.
TEST_F(HttpClient, AnyStatusReachesTheCallerWithoutRetryOrTip)
{
    userHost.status = 500;
    userHost.answer = "down";
    int calls = 0, errors = 0;
    NetClient::Get(QUrl(userHost.base() + QStringLiteral("/x")), 3,
                   [&](int, const NetReply &reply) {
                       EXPECT_EQ(reply.statusCode, 500);
                       EXPECT_EQ(reply.body, "down");
                       ++calls;
                   },
                   [&] { ++errors; }, true);
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    // Gives a retry the chance to show up as a second request before the counts are checked.
    settle(300);
    EXPECT_EQ(userHost.requests.size(), 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(tips, 0);
}

// With cutShort set, the responder ends its answer early. The client must take the error path and
// show one tip, never pass the partial body to the success callback.
TEST_F(HttpClient, AnAnswerCutShortIsAFailureNotAShortBody)
{
    userHost.answer = "partial";
    userHost.cutShort = 100;
    int calls = 0, errors = 0;
    NetClient::Get(QUrl(userHost.base() + QStringLiteral("/file")), 0,
                   [&](int, const NetReply &) { ++calls; }, [&] { ++errors; });
    ASSERT_TRUE(waitFor([&] { return errors == 1; }));
    settle(300);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tips, 1);
}

// The responder accepts but never answers. The 300 ms transfer timeout turns this into one error
// and one tip.
TEST_F(HttpClient, ASilentServerTimesOutAndTheNetworkWarningShows)
{
    userHost.silent = true;
    NetClient::setTransferTimeout(300);
    int errors = 0;
    bool called = false;
    MsgPacket body;
    body.writeString(QStringLiteral("u"));
    body.randEncryption();
    NetClient::PostMsg(QUrl(userHost.base() + QStringLiteral("/login")), 1, body,
                       [&](int, const NetReply &) { called = true; }, [&] { ++errors; });
    ASSERT_TRUE(waitFor([&] { return errors == 1; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(tips, 1);
    ASSERT_EQ(userHost.requests.size(), 1);
    // The server receives exactly the bytes getUint8Content returns after randEncryption, so
    // PostMsg sends the packet content as it stands.
    EXPECT_EQ(userHost.requests[0].body, body.getUint8Content()) << "the scrambled body";
    // Note the two blanks after "url:" in the expected log line.
    EXPECT_TRUE(logText().contains(QStringLiteral("NetClient.PostMsg error url:  ")
                                   + userHost.base() + QStringLiteral("/login")));
}

// closedPort gives a port where nothing listens. With the retry flag, 1 attempt plus 3 retries
// gives 4 attempts, and each one calls the error callback and shows a tip.
TEST_F(HttpClient, RepeatingRequestsGiveUpAfterBoundedRetries)
{
    const QUrl down(QStringLiteral("http://127.0.0.1:%1/cfg").arg(net_test::closedPort()));
    int errors = 0;
    NetClient::Get(down, 0, [](int, const NetReply &) {}, [&] { ++errors; }, true);
    ASSERT_TRUE(waitFor([&] { return logText().contains(QStringLiteral("NetClient.Get gave up url:  ")
                                                        + down.toString() + QStringLiteral(" after 4 attempts")); }));
    EXPECT_EQ(errors, 4);
    EXPECT_EQ(tips, 4);
    // After the "gave up" line, settling shows that no fifth attempt follows.
    settle(300);
    EXPECT_EQ(errors, 4);
}

// The callback throws after a good answer. This counts as one error but no tip, since the network
// worked. The request is not sent again, and the exception text reaches the log.
TEST_F(HttpClient, OurOwnFailingCallbackIsNotRetried)
{
    int errors = 0, calls = 0;
    NetClient::Get(QUrl(userHost.base() + QStringLiteral("/list")), 0,
                   [&](int, const NetReply &) {
                       ++calls;
                       throw std::runtime_error("bad list");
                   },
                   [&] { ++errors; }, true);
    ASSERT_TRUE(waitFor([&] { return errors == 1; }));
    settle(300);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(userHost.requests.size(), 1);
    EXPECT_EQ(tips, 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("callback failed: bad list")));
}

TEST_F(HttpClient, LoggedAddressesHaveTheirQueryValuesMasked)
{
    const quint16 port = net_test::closedPort();
    // The address carries user info and two query values. The logged form must drop "user:pw@" and
    // show each query value as ***.
    const QUrl down(QStringLiteral("http://user:pw@127.0.0.1:%1/ta?token=s3cr3t&code=au2406").arg(port));
    int errors = 0;
    NetClient::Get(down, 0, [](int, const NetReply &) {}, [&] { ++errors; });
    ASSERT_TRUE(waitFor([&] { return errors == 1; }));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("NetClient.Get error url:  http://127.0.0.1:%1/ta?token=***&code=*** , ")
                                 .arg(port)));
    EXPECT_FALSE(log.contains(QStringLiteral("s3cr3t")));
    EXPECT_FALSE(log.contains(QStringLiteral("au2406")));
    EXPECT_FALSE(log.contains(QStringLiteral("pw@")));
}

// An address that cannot be parsed reaches the error callback exactly once, even with the retry
// flag, and shows no tip.
TEST_F(HttpClient, AMalformedAddressIsLoggedOnceWithoutTip)
{
    int errors = 0;
    NetClient::Get(QUrl(QStringLiteral("notaurl")), 0, [](int, const NetReply &) {}, [&] { ++errors; }, true);
    settle(200);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(tips, 0);
}

} // namespace
