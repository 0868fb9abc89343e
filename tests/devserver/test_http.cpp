// The HTTP side of the dev server: the login family, the network configuration and the files.

#include "wire_client.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

using namespace wire;
using Json = nlohmann::json;

namespace {

// Posts a scrambled body to a login-family path and reads the unscrambled reply. tokenLogin
// replies use the full login layout, while the other paths reply with a code and two strings,
// which are stored in userName and token for the caller.
LoginAnswer post(const DevServer &s, const char *path, const Writer &body)
{
    const HttpReply r = httpPost(s.url(QString::fromLatin1(path)), scrambleBody(body.b));
    EXPECT_EQ(r.status, 200) << path;
    Reader rd(unscrambleBody(r.body));
    LoginAnswer a;
    if (QByteArray(path) == "/login/tokenLogin")
        return parseLoginAnswer(rd.b);
    a.code = static_cast<int16_t>(rd.u16());
    a.userName = rd.str();   // account, or the error text
    a.token = rd.str();      // password of a quick registration
    return a;
}

} // namespace

TEST(DevServerHttp, LoginFamilyIssuesTokensAndRefusesBadCredentials)
{
    DevServer s;
    ASSERT_TRUE(s.started());

    const LoginAnswer demo = login(s, "demo", "demo123", false);
    ASSERT_EQ(demo.code, 1);
    // A registered login has a user id and no guest id, points to the local quote port, and
    // carries a 32-character gateway token.
    EXPECT_NE(demo.userId, 0u);
    EXPECT_EQ(demo.guestId, 0u);
    EXPECT_EQ(demo.visitor, 0);
    EXPECT_EQ(demo.quoteIp, "127.0.0.1");
    EXPECT_EQ(demo.quotePort, s.quotePort);
    EXPECT_EQ(demo.gatewayToken.size(), 32);
    EXPECT_FALSE(demo.token.isEmpty());
    EXPECT_FALSE(demo.tradeKey.isEmpty());

    const LoginAnswer wrong = login(s, "demo", "demo124", false);
    EXPECT_EQ(wrong.code, 2);
    // A failed login carries a JSON error text, whose message reads as a wrong account or
    // password.
    EXPECT_EQ(Json::parse(wrong.errorText.toStdString()).value("message", ""), "账号或密码错误");
    EXPECT_EQ(login(s, "demo", "demo123", true).code, 2) << "a registered account is no guest";
    EXPECT_EQ(login(s, "nobody", "demo123", false).code, 2);

    // A login token is good for one token login.
    Writer byToken;
    // The body is a byte 7, the login token, an empty string, platform, device and client version,
    // then two bytes; sending the same body twice shows the token is spent after one use.
    byToken.u8(7).str(demo.token).str("").str("linux").str("test-device").str("Tessaly4.2.0").u8(0).u8(1);
    const LoginAnswer again = post(s, "/login/tokenLogin", byToken);
    ASSERT_EQ(again.code, 1);
    EXPECT_NE(again.gatewayToken, demo.gatewayToken);
    EXPECT_EQ(post(s, "/login/tokenLogin", byToken).code, 401);

    // Visitor entry: quick registration, then a login with the visitor flag.
    Writer fast;
    fast.u8(0).str("linux").str("test-device");
    const LoginAnswer guest = post(s, "/login/fast-register", fast);
    ASSERT_EQ(guest.code, 1);
    // The quick-registration reply carries the new account and its password. These log in only
    // with the visitor flag, and the session then has a guest id and no user id.
    const LoginAnswer visitor = login(s, guest.userName, guest.token, true);
    ASSERT_EQ(visitor.code, 1);
    EXPECT_EQ(visitor.visitor, 1);
    EXPECT_NE(visitor.guestId, 0u);
    EXPECT_EQ(visitor.userId, 0u);

    // Phone registration: the SMS code is checked and an account exists once.
    auto reg = [&](const char *sms) {
        Writer w;
        // The password goes as its MD5 hex. SMS code 000000 gives 4, 123456 is accepted, and
        // registering the same phone again gives 5.
        w.u8(0).str("13800000000").str(md5Hex("secret1")).str("").str(sms).str("linux").str("d").str("86");
        return post(s, "/login/register", w).code;
    };
    EXPECT_EQ(reg("000000"), 4);
    EXPECT_EQ(reg("123456"), 1);
    EXPECT_EQ(reg("123456"), 5);
    // The new phone account logs in with the plain password, which login hashes itself.
    EXPECT_EQ(login(s, "13800000000", "secret1", false).code, 1);

    // Bodies that are too short or cut inside a field are refused, not guessed at.
    EXPECT_EQ(httpPost(s.url("/login/login"), "abc").status, 400);
    EXPECT_EQ(httpPost(s.url("/login/login"), scrambleBody(Writer().u8(7).str("demo").b)).status, 400);
}

TEST(DevServerHttp, ServesConfigurationSymbolListAndTradingTimeFiles)
{
    DevServer s;
    ASSERT_TRUE(s.started());
    // Every address in the configuration must point back at this server, either under its base URL
    // or as the bare loopback IP.
    const QString base = s.url("/");

    const HttpReply cfg = httpGet(s.url("/cdn/tessaly/config/pc/pc_config.file"));
    ASSERT_EQ(cfg.status, 200);
    const Json config = Json::parse(cfg.body.toStdString());
    ASSERT_TRUE(config.is_object());
    int addresses = 0;
    // Only string values count as addresses; a value may hold several addresses joined by |, and
    // each one is checked on its own.
    for (const auto &[key, value] : config.items()) {
        if (!value.is_string())
            continue;
        ++addresses;
        for (const QString &part : QString::fromStdString(value.get<std::string>()).split(QLatin1Char('|')))
            EXPECT_TRUE(part.startsWith(base) || part == QLatin1String("127.0.0.1")) << key;
    }
    EXPECT_GT(addresses, 100);
    for (const char *key : {"ConfigUrl", "StockList", "FutuRecode", "TradeTimeConfig", "HolidayConfig"})
        EXPECT_EQ(httpGet(QString::fromStdString(config[key].get<std::string>())).status, 200) << key;

    const HttpReply list = httpGet(QString::fromStdString(config["StockList"].get<std::string>()));
    // The symbol list is gzip-compressed JSON; all_type holds categories of sub-categories, each
    // naming exchanges as market-type pairs.
    const Json symbols = Json::parse(gunzip(list.body).toStdString());
    ASSERT_TRUE(symbols.contains("sim") && symbols.contains("all_type"));
    std::set<std::string> exchanges, markets, types, keys;
    for (const Json &category : symbols["all_type"])
        for (const Json &sub : category["list"])
            for (const Json &e : sub["exchange"])
                exchanges.insert(e.get<std::string>());
    // Every instrument needs the string fields m, n, c and t; c.m forms its key, and m-t must
    // appear among the sub-category exchanges.
    for (const Json &e : symbols["all_stock"]) {
        for (const char *field : {"m", "n", "c", "t"})
            ASSERT_TRUE(e[field].is_string()) << field;
        markets.insert(e["m"].get<std::string>());
        types.insert(e["t"].get<std::string>());
        keys.insert(e["c"].get<std::string>() + "." + e["m"].get<std::string>());
        EXPECT_TRUE(exchanges.count(e["m"].get<std::string>() + "-" + e["t"].get<std::string>()))
            << "every instrument is filed under a sub-category";
    }
    // The instruments served come from exactly these four markets.
    EXPECT_EQ(markets, (std::set<std::string>{"SHF", "NY$", "ICBCM", "SH"}));
    EXPECT_TRUE(types.count("OPTION"));
    EXPECT_TRUE(keys.count("Ag(T+D).ICBCM"));

    // Each main-contract entry must name an mcode and a re_code that are both real instrument
    // keys.
    const Json mains = Json::parse(httpGet(QString::fromStdString(config["FutuRecode"].get<std::string>())).body.toStdString());
    ASSERT_FALSE(mains["mcodes"].empty());
    for (const Json &m : mains["mcodes"]) {
        EXPECT_TRUE(keys.count(m["mcode"].get<std::string>()));
        EXPECT_TRUE(keys.count(m["re_code"].get<std::string>()));
    }

    // The trading-time file is CSV with its first line skipped. Each later line has four fields,
    // the market in the second and 1 in the last, and its markets must match the symbol list's
    // exactly.
    const QList<QByteArray> lines =
        httpGet(QString::fromStdString(config["TradeTimeConfig"].get<std::string>())).body.split('\n');
    ASSERT_GT(lines.size(), 2);
    std::set<std::string> timedMarkets;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<QByteArray> fields = lines[i].split(',');
        ASSERT_EQ(fields.size(), 4) << lines[i].constData();
        EXPECT_EQ(fields[3], "1");
        timedMarkets.insert(fields[1].toStdString());
    }
    EXPECT_EQ(timedMarkets, markets);
    const QByteArray holidays = httpGet(QString::fromStdString(config["HolidayConfig"].get<std::string>())).body;
    // The holiday file must contain a Holiday section with count=1.
    EXPECT_TRUE(holidays.contains("[Holiday]\ncount=1\n"));

    EXPECT_EQ(httpGet(s.url("/no/such/thing")).status, 404);
}
