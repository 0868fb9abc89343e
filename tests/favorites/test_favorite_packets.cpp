// The favourites' wire forms byte for byte (the upload payloads of kinds 1, 6 and 7, the
// entry bytes and the request bodies), and the answer handlers fed hand-made answers: the
// all-data download, the drawing download and the coin balance, good and bad.

#include "favorites_fixture.h"

#include "app/net/user_data_requests.h"

#include <nlohmann/json.hpp>

#include <QtCore/QMap>

namespace {

using Json = nlohmann::ordered_json;

// A byte run as the service carries it in JSON: one character per byte.
std::string charText(const QByteArray &bytes) { return QString::fromLatin1(bytes).toStdString(); }

QByteArray allDownloadAnswer(const Json &doc, int result = 1)
{
    const QByteArray json = QByteArray::fromStdString(doc.dump(-1, ' ', true));
    return Bytes().u16(unsigned(result)).str(json).b;
}

// Group contents blob: a 32-bit entry count, then each code as a one-byte length followed by its
// bytes. A non-negative count replaces the real one, so a blob can claim more entries than follow,
// for example 0x7FFFFFFF entries with one code.
QByteArray groupBlob(const std::vector<QByteArray> &codes, int count = -1)
{
    Bytes b;
    b.u32(unsigned(count < 0 ? int(codes.size()) : count));
    for (const QByteArray &c : codes)
        b.u8(int(c.size())).raw(c);
    return b.b;
}

// A reply with HTTP status 200 and the given body.
NetReply ok(const QByteArray &body) { return NetReply{200, body}; }

} // namespace

TEST_F(FavoritesTest, UploadPayloadsOfTheThreeKindsAreByteExact)
{
    // A logged-in user, because the expected sort values count down from 65000 in list order.
    logIn();
    store().vtFavorite = {stock("au2412.SHF"), stock("600519.SH")};
    // Per favourite: the key string, then the entry bytes with their own 32-bit length of 4.
    EXPECT_EQ(store().favoritePayload().getUint8Content(),
              le32(2) + text("au2412.SHF") + le32(4) + le32(65000) + text("600519.SH") + le32(4) + le32(64999));
    // An entry is the sort value alone, as four little-endian bytes.
    EXPECT_EQ(FavoritesData::favoriteEntryBytes(65001), le32(65001));

    store().vtGroupName = {QStringLiteral("自选"), QStringLiteral("b")};
    // Each group name carries its index in vtGroupName as its sort value: 0 for the first name, 1
    // for the second.
    EXPECT_EQ(store().groupPayload().getUint8Content(),
              le32(2) + text("自选") + le32(4) + le32(0) + text("b") + le32(4) + le32(1));

    // Groups without instruments are neither written nor counted.
    store().mapGroupStock = {{QStringLiteral("自选"), {stock("au2412.SHF"), stock("Au(T+D).ICBCM")}},
                             {QStringLiteral("b"), {}},
                             {QStringLiteral("c"), {stock("000001.SZ")}}};
    const QByteArray first = groupBlob({"au2412.SHF", "Au(T+D).ICBCM"});
    const QByteArray third = groupBlob({"000001.SZ"});
    // The leading count is 2, not 3, because the empty group is skipped; each blob is preceded by
    // its byte length.
    EXPECT_EQ(store().groupStockPayload().getUint8Content(),
              le32(2) + text("自选") + le32(unsigned(first.size())) + first + text("c")
                  + le32(unsigned(third.size())) + third);

    // A group emptied by removals leaves the next upload.
    store().mapGroupStock[0].second.clear();
    // With the other two groups emptied too, the payload is only a zero count.
    store().mapGroupStock[2].second.clear();
    EXPECT_EQ(store().groupStockPayload().getUint8Content(), le32(0));
}

TEST_F(FavoritesTest, RequestBodiesCarryTheUserAndAnEmptyUploadSendsNothing)
{
    // With no user id there is no body at all.
    EXPECT_FALSE(UserDataRequests::allDownloadBody()) << "no user id, nothing to send";
    logIn(0x0102030405LL);
    // Every body starts with the user id as eight little-endian bytes.
    const QByteArray uid = le64(0x0102030405ULL);
    EXPECT_EQ(UserDataRequests::allDownloadBody()->getUint8Content(), uid);

    MsgPacket payload;
    // An upload whose payload is empty yields no body.
    EXPECT_FALSE(UserDataRequests::favoritesUploadBody(1, payload));
    payload.writeUint32(0);
    // Upload body: the id, the kind as one byte, then the payload.
    EXPECT_EQ(UserDataRequests::favoritesUploadBody(7, payload)->getUint8Content(), uid + "\x07" + le32(0));
    // Add body: the id, kind 1, the key, then the entry bytes with their length of 4.
    EXPECT_EQ(UserDataRequests::favoritesAddBody(QStringLiteral("EURUSD.NY$"), le32(12))->getUint8Content(),
              uid + "\x01" + text("EURUSD.NY$") + le32(4) + le32(12));
    EXPECT_EQ(UserDataRequests::favoritesDeleteBody(QStringLiteral("EURUSD.NY$"))->getUint8Content(),
              uid + "\x01" + text("EURUSD.NY$"));
}

TEST_F(FavoritesTest, AllDataDownloadFillsTheStoreAndBadAnswersChangeNothing)
{
    StockData::GetInstance().getStock(QStringLiteral("au2412.SHF")); // loaded catalogue
    Json doc;
    // Kind 1 maps each key to its sort-value bytes. GONE.XX is absent from the catalogue and is
    // dropped. The rest are ordered by descending value: 0x00FF00FE, then 65001, then 10.
    doc["1"] = {{"au2412.SHF", charText(le32(10))},
                {"600519.SH", charText(le32(65001))},
                {"GONE.XX", charText(le32(99999))},
                {"000001.SZ", charText(le32(0x00FF00FE))}};
    // Kind 6 maps each group name to its index. The test expects the 全部 entry to be left out, with
    // the other two ordered by value 0 then 1.
    doc["6"] = {{charText("第二"), charText(le32(1))},
                {charText("自选"), charText(le32(0))},
                {charText("全部"), charText(le32(2))}};
    // The empty code and the unknown GONE.XX are skipped, and the remaining codes keep their
    // order.
    doc["7"] = {{charText("自选"), charText(groupBlob({"au2412.SHF", "", "GONE.XX", "600519.SH"}))},
                // A count far past the bytes ends at the bytes.
                {charText("第二"), charText(groupBlob({"000001.SZ"}, 0x7FFFFFFF))}};
    Watch changed("favoriteChange");
    UserDataRequests::handleAllDownload(ok(allDownloadAnswer(doc)));
    // The whole download posts one change notification.
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(favorites(), (QStringList{"000001.SZ", "600519.SH", "au2412.SHF"}));
    EXPECT_EQ(stock("000001.SZ")->iFavoritesSort, 0x00FF00FE);
    EXPECT_EQ(store().vtGroupName, (QStringList{"自选", "第二"}));
    EXPECT_EQ(group(QStringLiteral("自选")), (QStringList{"au2412.SHF", "600519.SH"}));
    EXPECT_EQ(group(QStringLiteral("第二")), QStringList{"000001.SZ"});
    // The windows' copy gets the new list in display order.
    EXPECT_EQ(Global::GetFileString(QStringLiteral("favoriteUser")),
              QStringLiteral(R"(["000001.SZ","600519.SH","au2412.SHF"])"));

    struct Bad { const char *what; NetReply reply; };
    // Each bad answer must leave the store unchanged and post nothing: an HTTP error, result code
    // 3, an empty body, a string that claims 400 bytes but holds five, JSON cut short, and kind 1
    // given as an array.
    const std::vector<Bad> bad{
        {"HTTP 500", {500, allDownloadAnswer(Json{{"1", Json::object()}})}},
        {"unknown user", ok(allDownloadAnswer(Json{{"1", Json::object()}}, 3))},
        {"no body", ok({})},
        {"text cut short", ok(Bytes().u16(1).u16(400).raw("{\"1\":").b)},
        {"not JSON", ok(Bytes().u16(1).str("{\"1\":{").b)},
        {"a kind that is not an object", ok(allDownloadAnswer(Json{{"1", Json::array()}}))},
    };
    for (const Bad &b : bad) {
        UserDataRequests::handleAllDownload(b.reply);
        EXPECT_EQ(changed.count, 1) << b.what;
        EXPECT_EQ(favorites().size(), 3) << b.what;
        EXPECT_EQ(store().vtGroupName.size(), 2) << b.what;
    }

    // No favourites on the server: the defaults, and the server is not told.
    logIn();
    // Once logged in, an empty kind 1 restores the twelve defaults and clears the user groups.
    UserDataRequests::handleAllDownload(ok(allDownloadAnswer(Json{{"1", Json::object()}})));
    EXPECT_EQ(changed.count, 2);
    EXPECT_EQ(favorites().first(), QStringLiteral("DXY.NYF"));
    EXPECT_EQ(favorites().size(), 12);
    EXPECT_TRUE(store().vtGroupName.isEmpty());
}

TEST_F(FavoritesTest, DrawingDownloadGivesOneCharacterPerByte)
{
    // Three records of 3, 2 and 0 bytes. The bytes above 0x7F check that each byte becomes exactly
    // one character.
    const QByteArray r1("\x00\x01\xff", 3), r2("\x80\x7f", 2), r3;
    // Layout: the result code, the key, timeValue 1440, version 7 and a record count of 3. Each
    // record is a 64-bit id, a 32-bit length and that many bytes.
    const QByteArray answer = Bytes().u16(1).str("au2412.SHF").u32(1440).u32(7).u32(3).b
                              + le64(5) + le32(3) + r1 + le64(0x100000001ULL) + le32(2) + r2 + le64(9)
                              + le32(0) + r3;
    Watch downloaded("onDownloadDrawToolData");
    UserDataRequests::handleDrawingDownload(ok(answer));
    ASSERT_EQ(downloaded.count, 1);
    const QVariantMap m = downloaded.last.toMap();
    EXPECT_EQ(m.value(QStringLiteral("eResult")).toInt(), 1);
    EXPECT_EQ(m.value(QStringLiteral("strCodeMarket")).toString(), QStringLiteral("au2412.SHF"));
    EXPECT_EQ(m.value(QStringLiteral("timeValue")).toInt(), 1440);
    EXPECT_EQ(m.value(QStringLiteral("version")).toLongLong(), 7);
    // Id 0x100000001 checks that the high word of the id is kept.
    const auto drawings = m.value(QStringLiteral("mapData")).value<QMap<qint64, QString>>();
    ASSERT_EQ(drawings.size(), 3);
    EXPECT_EQ(drawings.value(5), QString::fromLatin1(r1));
    EXPECT_EQ(drawings.value(5).size(), 3);
    EXPECT_EQ(drawings.value(0x100000001LL), QString::fromLatin1(r2));
    // The empty record is still present in the map.
    EXPECT_TRUE(drawings.contains(9));

    // Unknown user, a count past the bytes, a record past the end: nothing posted.
    for (const QByteArray &bad : {Bytes().u16(3).b,
                                  Bytes().u16(1).str("x").u32(1).u32(1).u32(0x7FFFFFFF).b,
                                  Bytes().u16(1).str("x").u32(1).u32(1).u32(1).b + le64(1) + le32(10) + "abc"})
        UserDataRequests::handleDrawingDownload(ok(bad));
    // A status other than 200 is refused even when the body is good.
    UserDataRequests::handleDrawingDownload(NetReply{404, answer});
    // None of the four bad replies posted anything.
    EXPECT_EQ(downloaded.count, 1);
}

TEST_F(FavoritesTest, DrawingChangeAnswersPostTheirVersionUnlessTheUserIsUnknown)
{
    Watch uploaded("onUploadDrawToolDataCallback");
    // Layout: result code 1, version 42, the key, then timeValue 1.
    const QByteArray good = Bytes().u16(1).b + le64(42) + text("EURUSD.NY$") + le32(1);
    UserDataRequests::handleDrawingUpload(ok(good));
    ASSERT_EQ(uploaded.count, 1);
    EXPECT_EQ(uploaded.last.toMap().value(QStringLiteral("version")).toLongLong(), 42);
    EXPECT_EQ(uploaded.last.toMap().value(QStringLiteral("timeValue")).toInt(), 1);
    UserDataRequests::handleDrawingUpload(ok(Bytes().u16(3).b));
    // A reply that ends right after the version posts nothing.
    UserDataRequests::handleDrawingUpload(ok(Bytes().u16(1).b + le64(42)));
    EXPECT_EQ(uploaded.count, 1);
}

TEST_F(FavoritesTest, CoinBalanceIsTakenOnlyFromAWholeAnswer)
{
    Watch coins("updateCoinNum");
    // posted is the running count of notifications after each case; only the first case adds one.
    struct Case { NetReply reply; int posted; };
    const std::vector<Case> cases{
        {ok(R"({"status":200,"data":{"coin_remain":37}})"), 1},
        {ok(R"({"status":401,"message":"no"})"), 1},
        {ok(R"({"status":200,"data":{"coin_remain":"many"}})"), 1},
        {ok(R"({"status":200,"data":{"coin_remain":99999999999}})"), 1},
        {ok("not json"), 1},
        {NetReply{502, R"({"status":200,"data":{"coin_remain":5}})"}, 1},
    };
    // One value exceeds a 32-bit int, one is text, one comes with status 401 and one with HTTP
    // 502; the test expects none of these to be posted.
    for (const Case &c : cases) {
        UserDataRequests::handleCoinNum(c.reply);
        EXPECT_EQ(coins.count, c.posted) << c.reply.body.toStdString();
    }
    // Both the posted value and the user's stored coins are still 37 from the first case.
    EXPECT_EQ(coins.last.toInt(), 37);
    EXPECT_EQ(UserData::GetInstance().iCoin, 37);
}
