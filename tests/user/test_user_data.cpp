// The logged-in user record, its stored keys and keyring-held secrets, the server-time
// counter, the area list and the user-centre reply handlers.

#include "user_support.h"

#include "app/core/notify_center.h"
#include "app/data/area_code_data.h"
#include "app/data/user_center.h"
#include "app/data/user_data.h"
#include "app/l10n/s.h"
#include "app/net/net_client.h"

#include <QtCore/QDateTime>

#include <optional>

namespace {

// One id case: each id may be absent, and the text expected from getStrUserID.
struct IdCase
{
    std::optional<qint64> userID;
    std::optional<qint64> guestID;
    const char *expected;
};

} // namespace

TEST(UserDataIds, UserIdTextFallsBackToTheGuestId)
{
    // A user id above zero wins. Otherwise the guest id's text is used, even when it is 0, as in
    // -3/0 giving "0". With neither id set, the text is empty.
    const IdCase cases[] = {
        {0, 57, "57"},
        {1001, 57, "1001"},
        {1001, std::nullopt, "1001"},
        {std::nullopt, 57, "57"},
        {-3, 0, "0"},
        {std::nullopt, std::nullopt, ""},
    };
    // One object is reused, and each case sets both ids, so no value carries over between cases.
    UserData user;
    for (const auto &c : cases) {
        user.setUserID(c.userID);
        user.setGuestID(c.guestID);
        EXPECT_EQ(user.getStrUserID(), QLatin1String(c.expected))
            << c.userID.value_or(-99) << "/" << c.guestID.value_or(-99);
    }
    // The key prefixes of other stores are built from this text.
    user.setUserID(1001);
    // A user id of 1001 yields the prefix "1001_".
    EXPECT_EQ(user.getStrUserID() + QStringLiteral("_history"), QStringLiteral("1001_history"));
}

TEST(UserDataServerTime, CountsOnFromTheServerTimeOrTheLocalClock)
{
    UserData user;
    // setServerTime stores one more than it is given (100 becomes 101). Each updateServerTime adds
    // one and returns the new value: 102, then 103.
    user.setServerTime(100);
    EXPECT_EQ(user.iServerTime, 101);
    EXPECT_EQ(user.updateServerTime(), 102);
    EXPECT_EQ(user.updateServerTime(), 103);

    // A zero time falls back to the local clock plus one. Reading the clock before and after
    // brackets the expected value.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    user.setServerTime(0);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    EXPECT_GE(user.iServerTime, before + 1);
    EXPECT_LE(user.iServerTime, after + 1);
    // A negative time is expected to take the local clock as well.
    user.setServerTime(-5);
    EXPECT_GE(user.iServerTime, before + 1);
}

TEST(UserDataWindows, FloatDataCarriesIdAndVisitorFlag)
{
    UserData main;
    main.setUserID(1001);
    main.setIsVisitor(false);
    QVariantMap map;
    // Packs the id and the visitor flag into a map, and unpacks them into a second object, as a
    // child window would.
    main.packFloatData(map);
    UserData child;
    child.unpackFloatData(map);
    EXPECT_EQ(child.userID, std::optional<std::int64_t>(1001));
    EXPECT_FALSE(child.isVisitor);

    // A default object is expected to pack a null userID and to count as a visitor. Unpacking that
    // map must overwrite the 1001 left from the first round.
    UserData visitor;
    visitor.packFloatData(map);
    EXPECT_TRUE(map.value(QStringLiteral("userID")).isNull());
    child.unpackFloatData(map);
    EXPECT_FALSE(child.userID.has_value());
    EXPECT_TRUE(child.isVisitor);
}

using UserDataStore = UserHomeTest;

TEST_F(UserDataStore, AccountLoginIsKeptWithItsTokenInTheKeyring)
{
    UserData &user = UserData::GetInstance();
    EXPECT_FALSE(user.loadAccount()); // nothing stored: not a visitor, no account, "CN"
    EXPECT_FALSE(user.isVisitor);
    EXPECT_EQ(user.strCountryCode, QStringLiteral("CN"));

    user.setAccount(QStringLiteral("13800000000"));
    user.setCountryCode(QStringLiteral("HK"));
    user.setToken(QStringLiteral("tok-secret-1"));
    // Saving is expected to put the token into the keyring; the preferences file is checked for
    // its absence.
    user.saveAccountPsd();
    EXPECT_EQ(keyring.value(QStringLiteral("xtoken")), QStringLiteral("tok-secret-1"));
    EXPECT_FALSE(prefsFile().contains("tok-secret-1"));

    // A new object has to find the account, the token and the country code in the store, not in
    // the singleton.
    UserData again;
    EXPECT_TRUE(again.loadAccount());
    EXPECT_FALSE(again.isVisitor);
    EXPECT_EQ(again.strAccount, QStringLiteral("13800000000"));
    EXPECT_EQ(again.strToken, QStringLiteral("tok-secret-1"));
    EXPECT_EQ(again.strCountryCode, QStringLiteral("HK"));
}

TEST_F(UserDataStore, ExitAfterAVisitorLoginKeepsTheQuickLoginPair)
{
    UserData &user = UserData::GetInstance();
    user.setAccount(QStringLiteral("guest_81"));
    user.setPassword(QStringLiteral("quick-pass-9"));
    // The quick-login password goes to the keyring under "fast-password", never into the
    // preferences file.
    user.saveFastAccountPsd();
    EXPECT_EQ(keyring.value(QStringLiteral("fast-password")), QStringLiteral("quick-pass-9"));
    EXPECT_FALSE(prefsFile().contains("quick-pass-9"));

    // An account login in between, then the account's login ends.
    user.setAccount(QStringLiteral("13800000000"));
    user.setToken(QStringLiteral("tok-2"));
    user.saveAccountPsd();
    user.setSignInTime(1234);
    // Ending the account login is expected to bring back the stored quick pair as a visitor and
    // clear the token. It also resets the sign-in time to -1, deletes "xtoken" through
    // MemorySecrets::write with an empty value, and empties the stored account.
    EXPECT_TRUE(user.exitAccount());
    EXPECT_TRUE(user.isVisitor);
    EXPECT_EQ(user.strAccount, QStringLiteral("guest_81"));
    EXPECT_EQ(user.strPassword, QStringLiteral("quick-pass-9"));
    EXPECT_EQ(user.strToken, QString());
    EXPECT_EQ(user.iSignInTime, -1);
    EXPECT_FALSE(keyring.contains(QStringLiteral("xtoken")));
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("account")), QString());
}

TEST(AreaList, ReadsItemsAndRefusesWhatIsNotAList)
{
    AreaData areas;
    QString error;
    // Entries that are not objects, or whose p_code is not a number, are skipped; a numeric string
    // such as "1" is accepted. So four entries give two items.
    ASSERT_TRUE(areas.appendFromJson(
        R"([{"zh":"中国香港","en":"Hong Kong","p_code":852,"code":"HK"},
            7, {"zh":"x","en":"y","p_code":"oops","code":"Z"},
            {"zh":"美国","en":"USA","p_code":"1","code":"US"}])",
        &error));
    ASSERT_EQ(areas.vtArea.size(), 2u);
    EXPECT_EQ(areas.vtArea[0], (AreaItem{QStringLiteral("中国香港"), QStringLiteral("Hong Kong"),
                                         852, QStringLiteral("HK")}));
    EXPECT_EQ(areas.vtArea[1].iPCode, 1);

    // Empty text, a bare object, broken JSON and null must each return false and leave the two
    // items in place.
    for (const char *bad : {"", "{\"zh\":1}", "[1, 2", "null"}) {
        EXPECT_FALSE(areas.appendFromJson(bad, &error)) << bad;
        EXPECT_EQ(areas.vtArea.size(), 2u) << bad;
    }
    // The default area stays 86/"CN", however the list grows.
    EXPECT_EQ(areas.defaultArea.iPCode, 86);
    EXPECT_EQ(areas.defaultArea.strCode, QStringLiteral("CN"));
}

TEST(UserCenterReplies, PasswordChangeRefusalShowsTheTableTextAndStillPosts)
{
    struct Case
    {
        int http;
        QByteArray body;
        int flag;
        QString shown; // empty: nothing shown
        QVariant msg;
    };
    // Code 408 shows the table text but posts the server's message. Code 409 without a message
    // shows the generic failure text. Code 410 shows the server's own message. Status 200 shows
    // nothing. An HTTP 502 posts its own status as the flag.
    const Case cases[] = {
        {200, R"({"status":408,"message":"bad code"})", 408, messageByKey("loginMsg408"),
         QStringLiteral("bad code")},
        {200, R"({"status":409})", 409, QStringLiteral("修改密码失败"), QVariant()},
        {200, R"({"status":410,"message":"服务维护"})", 410, QStringLiteral("服务维护"),
         QStringLiteral("服务维护")},
        {200, R"({"status":200,"message":"ok"})", 200, QString(), QStringLiteral("ok")},
        {502, "gateway down", 502, QStringLiteral("修改密码失败"), QVariant()},
    };
    NotifyCenter &bus = NotifyCenter::GetInstance();
    for (const auto &c : cases) {
        Reminders shown;
        QVariantMap posted;
        // The observer is added for each case and removed right after the call; OnModifyPwd is
        // called directly, so the post must arrive within that call.
        const qint64 done = bus.addObserver(QStringLiteral("modifyPwd"),
                                            [&](const QVariant &d) { posted = d.toMap(); });
        UserCenter::OnModifyPwd(NetReply{c.http, c.body});
        bus.removeCallback(done);
        EXPECT_EQ(posted.value(QStringLiteral("flag")).toInt(), c.flag) << c.body.constData();
        EXPECT_EQ(posted.value(QStringLiteral("msg")), c.msg) << c.body.constData();
        EXPECT_EQ(shown.texts, c.shown.isEmpty() ? QStringList() : QStringList{c.shown})
            << c.body.constData();
    }
}
