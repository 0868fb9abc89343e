// The user-data family end to end against the dev server's user-data service, after a real
// login: favourites uploaded and downloaded back into a fresh store, the drawing sync with
// versions, the coin balance, and an unknown user.

#include "favorites_fixture.h"

#include "support/dev_server_process.h"

#include "app/core/config_base.h"
#include "app/net/login_requests.h"
#include "app/net/net_client.h"
#include "app/net/user_data_requests.h"

#include <nlohmann/json.hpp>

#include <QtCore/QMap>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <functional>

namespace {

// Fixture that runs each test against a freshly started dev server after a real login as "demo".
// The Login, Userdata and CoinNum config keys point at that server for the test's length.
// `answered` counts only replies whose URL path starts with "/user/", so the tests can wait for a
// given number of user-data answers.
class UserDataServer : public FavoritesTest
{
protected:
    DevServerProcess server;
    // Only replies under "/user/" add one here; login and coin-balance replies leave it unchanged.
    int answered = 0;
    // Kept so TearDown can disconnect the lambda, which captures this. Left connected, the lambda
    // would still run after the fixture is destroyed.
    QMetaObject::Connection finished;

    void SetUp() override
    {
        // Without a dev server program the test is skipped before the base fixture or the server
        // is started.
        if (DevServerProcess::program().isEmpty())
            GTEST_SKIP() << "the dev server is not built";
        FavoritesTest::SetUp();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        for (const char *key : {"Login", "Userdata", "CoinNum"}) {
            // Maps "Login" to "/login/", "Userdata" to "/user/" and anything else (here "CoinNum")
            // to "/mall/reward/my_coin", each behind the server's HTTP base. The comparisons go
            // through std::string, because comparing two const char* would compare pointers.
            const std::string path = key == std::string("Login") ? "/login/"
                                     : key == std::string("Userdata") ? "/user/" : "/mall/reward/my_coin";
            Config().set(key, server.httpBase().toStdString() + path);
        }
        // A no-op session starter for the test's length; TearDown restores an empty one.
        LoginRequests::setSessionStarter([] {});
        // Only the user-data service's answers count, so the login's never skews a count.
        finished = QObject::connect(&NetClient::manager(), &QNetworkAccessManager::finished, [this](QNetworkReply *r) {
            answered += r->url().path().startsWith(QLatin1String("/user/"));
        });
        Watch success("loginSuccess");
        LoginRequests::requestLogin(QStringLiteral("demo"), QStringLiteral("demo123"), QStringLiteral("CN"), false);
        ASSERT_TRUE(waitFor([&] { return success.count == 1; }));
        // value_or(0) turns a login that left no user id into a failed assertion.
        ASSERT_TRUE(UserData::GetInstance().userID.value_or(0) > 0);
    }
    void TearDown() override
    {
        // The count handler is disconnected before the server stops, and the built-in addresses
        // are restored afterwards, so later tests do not reach the stopped server.
        QObject::disconnect(finished);
        server.stop();
        LoginRequests::setSessionStarter({});
        for (const char *key : {"Login", "Userdata", "CoinNum"})
            Config().set(key, ConfigBase::builtIn(key));
        FavoritesTest::TearDown();
    }
    // Waits until every request sent so far has its answer.
    void settle(int expected) { ASSERT_TRUE(waitFor([&] { return answered >= expected; })) << answered; }
    // Runs a change that sends one request and waits for its answer: requests travel on
    // parallel connections, so two uploads of one kind could otherwise arrive swapped.
    void sent(const std::function<void()> &change)
    {
        // Snapshot first, so exactly one more user-data reply is awaited after the change,
        // whatever came before.
        const int before = answered;
        change();
        settle(before + 1);
    }
};

// Reads "mapData" from the watch's last value. An absent entry yields an empty map, which the
// tests treat as "no drawings".
QMap<qint64, QString> drawingsOf(const Watch &downloaded)
{
    return downloaded.last.toMap().value(QStringLiteral("mapData")).value<QMap<qint64, QString>>();
}

// One record: le32 of the id, le32 of the record's length, then its bytes. For example,
// drawing(11, r1) is 4 + 4 + 4 = 12 bytes.
QByteArray drawing(std::uint32_t id, const QByteArray &record) { return le32(id) + le32(unsigned(record.size())) + record; }

} // namespace

TEST_F(UserDataServer, FavouritesUploadedComeBackInAFreshStore)
{
    // Each of the seven sent() calls below waits for one user-data reply, so the count should
    // reach base + 7.
    const int base = answered;
    sent([&] { store().setFavorites({stock("au2412.SHF"), stock("600519.SH"), stock("EURUSD.NY$")}); });
    sent([&] { store().addGroup(QStringLiteral("自选一")); });
    sent([&] { store().addGroup(QStringLiteral("b")); });
    sent([&] { store().addFavoritesToGroup(QStringLiteral("自选一"), stock("Au(T+D).ICBCM"), false); });
    sent([&] { store().addFavoritesToGroup(QStringLiteral("自选一"), stock("000001.SZ"), false); });
    sent([&] { store().addFavorites(stock("DXY.NYF"), false); }); // single add, 65001: first after download
    sent([&] { store().removeFavorites(stock("600519.SH")); });   // single delete
    // An empty payload goes nowhere: the next answer is the download's.
    UserDataRequests::requestFavoritesUpload(1, MsgPacket());
    EXPECT_EQ(answered, base + 7);

    FavoritesData::resetForTest();
    Watch changed("favoriteChange");
    UserDataRequests::requestAllSettingFavDownload();
    ASSERT_TRUE(waitFor([&] { return changed.count == 1; }));
    // Exactly one more reply than the seven uploads: the download's. This also shows the empty
    // upload sent nothing.
    EXPECT_EQ(answered, base + 8);
    // DXY.NYF comes first, then the two survivors of the set; 600519.SH is gone after its delete.
    EXPECT_EQ(favorites(), (QStringList{"DXY.NYF", "au2412.SHF", "EURUSD.NY$"}));
    EXPECT_EQ(store().vtGroupName, (QStringList{"自选一", "b"}));
    // The last instrument added to the group comes back first.
    EXPECT_EQ(group(QStringLiteral("自选一")), (QStringList{"000001.SZ", "Au(T+D).ICBCM"}));
    EXPECT_EQ(group(QStringLiteral("b")), QStringList());

    // Removing the group's instruments leaves no kind-7 entry behind on the server.
    sent([&] { store().removeFavoriteByGroup(QStringLiteral("自选一"), stock("000001.SZ")); });
    sent([&] { store().removeFavoriteByGroup(QStringLiteral("自选一"), stock("Au(T+D).ICBCM")); });
    UserDataRequests::requestAllSettingFavDownload();
    ASSERT_TRUE(waitFor([&] { return changed.count == 4; })); // two removals and the download
    EXPECT_TRUE(store().mapGroupStock.empty());
}

TEST_F(UserDataServer, DrawingsAreUploadedModifiedDownloadedAndDeleted)
{
    const QString code = QStringLiteral("au2412.SHF");
    Watch uploaded("onUploadDrawToolDataCallback");
    Watch modified("onModifyDrawTool");
    Watch deleted("onDeleteDrawTool");
    Watch downloaded("onDownloadDrawToolData");
    // r1 and r3 hold a zero byte and bytes above 0x7f. The explicit lengths keep the zeros, and
    // the fromLatin1 comparisons below check that they return byte for byte.
    const QByteArray r1("\x01\x00\xff\x80", 4), r2("line"), r3("\xfe\xfd", 2);

    UserDataRequests::requestDrawingToolUpload(code, 1440, 3, drawing(11, r1) + drawing(12, r2) + drawing(13, r3));
    ASSERT_TRUE(waitFor([&] { return uploaded.count == 1; }));
    EXPECT_EQ(uploaded.last.toMap().value(QStringLiteral("version")).toLongLong(), 1);
    EXPECT_EQ(uploaded.last.toMap().value(QStringLiteral("strCodeMarket")).toString(), code);
    EXPECT_EQ(uploaded.last.toMap().value(QStringLiteral("timeValue")).toInt(), 1440);

    const QByteArray changed("\x00\x00\x01", 3);
    // Modify body: le64 id 12, le32 length 3, then the three new bytes. Only record 12 changes;
    // records 11 and 13 stay.
    UserDataRequests::requestDrawingToolModify(code, 1440, 1, le64(12) + le32(3) + changed);
    ASSERT_TRUE(waitFor([&] { return modified.count == 1; }));
    EXPECT_EQ(modified.last.toMap().value(QStringLiteral("version")).toLongLong(), 2);

    UserDataRequests::requestDrawingToolDownload(code, 1440, 0);
    ASSERT_TRUE(waitFor([&] { return downloaded.count == 1; }));
    QVariantMap m = downloaded.last.toMap();
    EXPECT_EQ(m.value(QStringLiteral("version")).toLongLong(), 2);
    auto drawings = drawingsOf(downloaded);
    ASSERT_EQ(drawings.size(), 3);
    EXPECT_EQ(drawings.value(11), QString::fromLatin1(r1));
    EXPECT_EQ(drawings.value(12), QString::fromLatin1(changed));
    EXPECT_EQ(drawings.value(13), QString::fromLatin1(r3));

    // Another time value is another set.
    UserDataRequests::requestDrawingToolDownload(code, 1, 0);
    ASSERT_TRUE(waitFor([&] { return downloaded.count == 2; }));
    EXPECT_TRUE(drawingsOf(downloaded).isEmpty());

    // Each change bumps the version: 1 after the upload, 2 after the modify, 3 after this delete.
    UserDataRequests::requestDrawingToolDelete(11, code, 1440);
    ASSERT_TRUE(waitFor([&] { return deleted.count == 1; }));
    EXPECT_EQ(deleted.last.toMap().value(QStringLiteral("version")).toLongLong(), 3);
    UserDataRequests::requestDrawingToolDownload(code, 1440, 3);
    ASSERT_TRUE(waitFor([&] { return downloaded.count == 3; }));
    drawings = drawingsOf(downloaded);
    EXPECT_EQ(drawings.keys(), (QList<qint64>{12, 13}));

    // Id 0 empties the whole set, as the empty download after it shows.
    UserDataRequests::requestDrawingToolDelete(0, code, 1440);
    ASSERT_TRUE(waitFor([&] { return deleted.count == 2; }));
    UserDataRequests::requestDrawingToolDownload(code, 1440, 4);
    ASSERT_TRUE(waitFor([&] { return downloaded.count == 4; }));
    EXPECT_TRUE(drawingsOf(downloaded).isEmpty());
}

TEST_F(UserDataServer, CoinBalanceAndAnUnknownUser)
{
    Watch coins("updateCoinNum");
    UserDataRequests::requestCoinNum();
    ASSERT_TRUE(waitFor([&] { return coins.count == 1; }));
    // The demo user is expected to have a positive coin balance on the dev server.
    EXPECT_GT(coins.last.toInt(), 0);

    // The service does not know the id: nothing changes and nothing is posted.
    store().clear();
    const int base = answered;
    // Both requests below go to "/user/" paths, so settle waits for base + 2 replies. The zero
    // signal counts and the unchanged 12 favourites then show that the replies changed nothing.
    UserData::GetInstance().setUserID(987654);
    Watch changed("favoriteChange");
    Watch uploaded("onUploadDrawToolDataCallback");
    UserDataRequests::requestAllSettingFavDownload();
    UserDataRequests::requestDrawingToolUpload(QStringLiteral("x"), 1, 1, drawing(1, "r"));
    settle(base + 2);
    EXPECT_EQ(changed.count, 0);
    EXPECT_EQ(uploaded.count, 0);
    EXPECT_EQ(favorites().size(), 12);
}
