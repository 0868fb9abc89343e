/*
 * Builds binary request bodies for the user-data HTTP service, posts them, and parses the binary
 * or JSON answers into the favorites store and notifications. Every user-data body starts with the
 * uint64 user id from bodyWithUser, so no such request leaves without a positive id, and each goes
 * through send with its handler as the callback. Handlers first pass readerOf, which lets only
 * HTTP 200 through, then read the answer under requireCount checks and a catch that logs a short
 * answer. The coin balance is the exception: it is a GET with a token header whose JSON answer
 * sets the user's coin count.
 */
#include "app/net/user_data_requests.h"

#include "app/core/config_base.h"
#include "app/core/event_dispatch.h"
#include "app/core/log_utils.h"
#include "app/core/notify_center.h"
#include "app/data/favorites_data.h"
#include "app/data/user_center.h"
#include "app/data/user_data.h"
#include "app/net/msg_packet.h"

#include <nlohmann/json.hpp>

#include <QtCore/QMap>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <exception>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kTag = 0;
// The drawing answers compare their u16 result with this value to detect an unknown user.
constexpr int kNotFound = int(OPResult::OP_RESULT_NOTFOUND);
// Fixed part of one downloaded drawing: int64 id and uint32 length.
constexpr qsizetype kDrawingEntryHead = 12;

std::optional<std::uint64_t> userId()
{
    const auto &id = UserData::GetInstance().userID;
    // An unset, zero or negative id stops the request here, with the error logged.
    if (!id || *id <= 0) {
        LogUtils::e(QStringLiteral("user data: no user id, request not sent"));
        return std::nullopt;
    }
    return std::uint64_t(*id);
}

std::optional<MsgPacket> bodyWithUser()
{
    const auto id = userId();
    if (!id)
        return std::nullopt;
    MsgPacket p;
    // The id is the first field of every body built from this packet, and callers append after it.
    p.writeUint64(*id);
    return p;
}

void post(const char *name, const QVariant &data = QVariant())
{
    NotifyCenter::GetInstance().postNotification(QString::fromLatin1(name), data);
}

void send(const char *path, const MsgPacket &body, NetClient::Callback callback)
{
    // The URL is the configured Userdata base with the path appended, and every request uses the
    // same tag, kTag (0).
    NetClient::PostMsg(UserDataRequests::GetUserDataUrl(QString::fromLatin1(path)), kTag, body,
                       std::move(callback));
}

// The answer as a plain reader; none (with the error logged) unless the status is 200.
std::optional<MsgPacket> readerOf(const NetReply &response, const char *failText)
{
    if (response.statusCode != 200) {
        LogUtils::e(QStringLiteral("%1, HTTP status %2").arg(QLatin1String(failText)).arg(response.statusCode));
        return std::nullopt;
    }
    MsgPacket p;
    p.initWithResponse(response.body, false);
    return p;
}

// The bytes of a text whose every character stands for one byte; none when a character
// cannot.
std::optional<QByteArray> bytesOfCharText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        // A character above 0xFF has no single byte: "é" (0xE9) gives byte 0xE9, while any
        // character above 0xFF makes the whole result none.
        if (c.unicode() > 0xFF)
            return std::nullopt;
        out.append(char(c.unicode()));
    }
    return out;
}

// One kind's entries of the all-download JSON: key and value texts, one byte per character.
std::optional<FavoritesData::BlobMap> blobsOf(const Json &doc, const char *kind)
{
    FavoritesData::BlobMap out;
    const auto it = doc.find(kind);
    // A missing or null kind gives an empty map, not a failure; only a present non-object fails
    // the whole download.
    if (it == doc.end() || it->is_null())
        return out;
    if (!it->is_object())
        return std::nullopt;
    for (auto e = it->begin(); e != it->end(); ++e) {
        const auto key = bytesOfCharText(QString::fromStdString(e.key()));
        const auto value = e.value().is_string()
                               ? bytesOfCharText(QString::fromStdString(e.value().get<std::string>()))
                               : std::nullopt;
        // A bad entry is dropped alone, so the rest of that kind still loads.
        if (!key || !value) {
            LogUtils::e(QStringLiteral("download favorite: entry of kind %1 is not a byte text, dropped")
                            .arg(QLatin1String(kind)));
            continue;
        }
        out.emplace_back(*key, *value);
    }
    return out;
}

QVariantMap drawingAnswer(const QString &code, std::int32_t timeValue, std::int64_t version)
{
    return QVariantMap{{QStringLiteral("strCodeMarket"), code},
                       {QStringLiteral("timeValue"), timeValue},
                       {QStringLiteral("version"), qint64(version)}};
}

// The three small drawing answers: u16 result, then (unless the user is unknown) int64
// version, string code and int32 time value.
void handleDrawingChange(const NetReply &response, const char *what, const char *notFoundText,
                         const char *notification)
{
    auto p = readerOf(response, "download drawing tool fail");
    if (!p)
        return;
    try {
        // Each requireCount comes before the reads it covers; a short answer ends in the catch
        // below with nothing posted.
        p->requireCount(1, 2);
        const int result = p->readUint16();
        if (result == kNotFound) {
            LogUtils::e(QString::fromLatin1(notFoundText));
            return;
        }
        // 8 bytes for the int64 version and 2 more before the code string.
        p->requireCount(1, 8 + 2);
        const std::int64_t version = p->readInt64();
        const QString code = p->readString();
        p->requireCount(1, 4);
        const std::int32_t timeValue = p->readInt32();
        LogUtils::i(QStringLiteral("%1 answer %2, %3 %4 version %5")
                        .arg(QLatin1String(what)).arg(result).arg(code).arg(timeValue).arg(version));
        // Only a fully read answer is posted, under the notification name the caller chose for
        // that kind of change.
        post(notification, drawingAnswer(code, timeValue, version));
    } catch (const std::exception &) {
        LogUtils::e(QStringLiteral("%1 answer cut short").arg(QLatin1String(what)));
    }
}

void logDrawingRequest(const char *what, const QString &code, std::int32_t timeValue, qint64 extra)
{
    LogUtils::i(QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(what), code).arg(timeValue).arg(extra));
}

void handleFavoriteAnswer(const NetReply &response, const char *failText)
{
    if (response.statusCode != 200)
        LogUtils::e(QStringLiteral("%1, HTTP status %2").arg(QLatin1String(failText)).arg(response.statusCode));
}

} // namespace

QUrl UserDataRequests::GetUserDataUrl(const QString &path)
{
    // Plain text concatenation, so no separator is added between the base and the path.
    return QUrl(Config().getString("Userdata") + path);
}

std::optional<MsgPacket> UserDataRequests::allDownloadBody() { return bodyWithUser(); }

std::optional<MsgPacket> UserDataRequests::favoritesUploadBody(std::uint8_t kind, const MsgPacket &packet)
{
    const QByteArray payload = packet.getUint8Content();
    // An empty payload sends nothing, before the user id is even checked.
    if (payload.isEmpty())
        return std::nullopt;
    auto p = bodyWithUser();
    if (!p)
        return std::nullopt;
    // Layout: uint64 user id, uint8 kind, then the payload bytes with no length field.
    p->writeUint8(kind);
    p->writeBytes(payload);
    return p;
}

std::optional<MsgPacket> UserDataRequests::favoritesAddBody(const QString &codeMarket, const QByteArray &bytes)
{
    auto p = bodyWithUser();
    if (!p)
        return std::nullopt;
    // Layout after the id: uint8 1, the code as a UTF string, an int32 byte count, then the bytes.
    p->writeUint8(1);
    p->writeUTFString(codeMarket);
    p->writeInt32(std::int32_t(bytes.size()));
    p->writeBytes(bytes);
    return p;
}

std::optional<MsgPacket> UserDataRequests::favoritesDeleteBody(const QString &codeMarket)
{
    auto p = bodyWithUser();
    if (!p)
        return std::nullopt;
    p->writeUint8(1);
    p->writeUTFString(codeMarket);
    return p;
}

void UserDataRequests::requestAllSettingFavDownload()
{
    // Each request method sends only when its body could be built; otherwise it returns silently,
    // with the cause already logged or the payload empty.
    if (auto body = allDownloadBody())
        send("all-download", *body, [](int, const NetReply &r) { handleAllDownload(r); });
}

void UserDataRequests::requestFavoritesUpload(std::uint8_t kind, const MsgPacket &packet)
{
    if (auto body = favoritesUploadBody(kind, packet))
        send("favorite-upload", *body,
             [](int, const NetReply &r) { handleFavoriteAnswer(r, "upload favorite fail"); });
}

void UserDataRequests::requestFavoritesAdd(const QString &codeMarket, const QByteArray &bytes)
{
    if (auto body = favoritesAddBody(codeMarket, bytes))
        send("favorite-add", *body, [](int, const NetReply &r) { handleFavoriteAnswer(r, "add favorite fail"); });
}

void UserDataRequests::requestFavoritesDelete(const QString &codeMarket)
{
    if (auto body = favoritesDeleteBody(codeMarket))
        send("favorite-delete", *body,
             [](int, const NetReply &r) { handleFavoriteAnswer(r, "delete favorite fail"); });
}

void UserDataRequests::requestDrawingToolUpload(const QString &codeMarket, std::int32_t timeValue,
                                                std::int32_t count, const QByteArray &bytes)
{
    auto p = bodyWithUser();
    if (!p)
        return;
    // Layout after the id: code, int32 time value, count of drawings, then their bytes as given.
    p->writeUTFString(codeMarket);
    p->writeInt32(timeValue);
    p->writeInt32(count);
    p->writeBytes(bytes);
    logDrawingRequest("drawing-upload", codeMarket, timeValue, count);
    send("drawing-upload", *p, [](int, const NetReply &r) { handleDrawingUpload(r); });
}

void UserDataRequests::requestDrawingToolModify(const QString &codeMarket, std::int32_t timeValue,
                                                std::uint32_t count, const QByteArray &bytes)
{
    auto p = bodyWithUser();
    if (!p)
        return;
    p->writeUTFString(codeMarket);
    p->writeInt32(timeValue);
    p->writeUint32(count);
    p->writeBytes(bytes);
    logDrawingRequest("drawing-modify", codeMarket, timeValue, count);
    send("drawing-modify", *p, [](int, const NetReply &r) { handleDrawingModify(r); });
}

void UserDataRequests::requestDrawingToolDelete(std::int64_t id, const QString &codeMarket,
                                                std::int32_t timeValue)
{
    auto p = bodyWithUser();
    if (!p)
        return;
    // The id goes first, ahead of code and time, and the log shows it in the place the other
    // requests show the count.
    p->writeInt64(id);
    p->writeUTFString(codeMarket);
    p->writeInt32(timeValue);
    logDrawingRequest("drawing-delete", codeMarket, timeValue, id);
    send("drawing-delete", *p, [](int, const NetReply &r) { handleDrawingDelete(r); });
}

void UserDataRequests::requestDrawingToolDownload(const QString &codeMarket, std::int32_t timeValue,
                                                  std::int64_t version)
{
    auto p = bodyWithUser();
    if (!p)
        return;
    p->writeUTFString(codeMarket);
    p->writeInt32(timeValue);
    p->writeInt64(version);
    logDrawingRequest("drawing-download", codeMarket, timeValue, version);
    send("drawing-download", *p, [](int, const NetReply &r) { handleDrawingDownload(r); });
}

void UserDataRequests::requestCoinNum()
{
    // Not a user-data request: a GET to the CoinNum URL with the token as the x-token header and
    // no user id in a body.
    const QUrl url(Config().getString("CoinNum"));
    Apis::Headers head;
    head.insert(QStringLiteral("x-token"), UserData::GetInstance().tokenText());
    UserCenter::SendCommonGetRequest(url, [](int, const NetReply &r) { handleCoinNum(r); }, head);
}

void UserDataRequests::handleAllDownload(const NetReply &response)
{
    auto p = readerOf(response, "download favorite fail");
    if (!p)
        return;
    try {
        p->requireCount(1, 2);
        // A status other than 1 means the user id was refused, and nothing is parsed.
        if (p->readUint16() != 1) {
            LogUtils::e(QStringLiteral("download favorite fail, error user id"));
            return;
        }
        // The JSON arrives as a string whose characters are its bytes; if one is not, the empty
        // array below fails to parse and the answer is rejected as not JSON.
        const auto text = bytesOfCharText(p->readString());
        const QByteArray json = text.value_or(QByteArray());
        // With exceptions off, unparsable text yields a discarded value, which is not an object,
        // so the three maps stay none.
        const Json doc = Json::parse(json.constData(), json.constData() + json.size(), nullptr, false);
        std::optional<FavoritesData::BlobMap> favorites, groups, members;
        if (doc.is_object()) {
            favorites = blobsOf(doc, "1");
            groups = blobsOf(doc, "6");
            members = blobsOf(doc, "7");
        }
        // All three kinds must read before any is stored, so the store is never updated with only
        // part of an answer.
        if (!favorites || !groups || !members) {
            LogUtils::e(QStringLiteral("download favorite fail, the answer is not the expected JSON"));
            return;
        }
        FavoritesData &store = FavoritesData::GetInstance();
        // The store gets favorites, then groups, then group members, and favoriteChange is posted
        // only after all three.
        store.onDownloadFavorite(*favorites);
        store.onDownloadFavoriteGroup(*groups);
        store.onDownloadFavoriteGroupStock(*members);
        post("favoriteChange");
    } catch (const std::exception &) {
        LogUtils::e(QStringLiteral("download favorite fail, answer cut short"));
    }
}

void UserDataRequests::handleDrawingUpload(const NetReply &response)
{
    // The three small answers share one reader; only the log texts and the notification name
    // differ.
    handleDrawingChange(response, "drawing-upload", "modify drawing tool fail, error user id",
                        "onUploadDrawToolDataCallback");
}

void UserDataRequests::handleDrawingModify(const NetReply &response)
{
    handleDrawingChange(response, "drawing-modify", "modify drawing tool fail, error user id",
                        "onModifyDrawTool");
}

void UserDataRequests::handleDrawingDelete(const NetReply &response)
{
    handleDrawingChange(response, "drawing-delete", "delete drawing tool fail, error user id",
                        "onDeleteDrawTool");
}

void UserDataRequests::handleDrawingDownload(const NetReply &response)
{
    auto p = readerOf(response, "download drawing tool fail");
    if (!p)
        return;
    try {
        p->requireCount(1, 2);
        const int result = p->readUint16();
        if (result == kNotFound) {
            LogUtils::e(QStringLiteral("download drawing tool fail, error user id"));
            return;
        }
        p->requireCount(1, 2);
        const QString code = p->readString();
        // Time value, version and count: three 4-byte fields.
        p->requireCount(1, 12);
        const std::int32_t timeValue = p->readInt32();
        // The version is 4 bytes here, unlike the 8 in the small answers; drawingAnswer widens it
        // to int64.
        const std::int32_t version = p->readInt32();
        const std::uint32_t count = p->readUint32();
        // Checks room for all entry heads before the loop: a count of 1000 needs at least 12000
        // bytes left, so an oversized count fails before any entry is read.
        p->requireCount(count, kDrawingEntryHead);
        QMap<qint64, QString> drawings;
        for (std::uint32_t i = 0; i < count; ++i) {
            p->requireCount(1, kDrawingEntryHead);
            const qint64 id = p->readInt64();
            const std::uint32_t length = p->readUint32();
            // Entries are keyed by id, so a repeated id keeps the last drawing read.
            drawings.insert(id, p->readCharToString(qsizetype(length)));
        }
        LogUtils::i(QStringLiteral("drawing-download answer %1, %2 %3 version %4, %5 drawings")
                        .arg(result).arg(code).arg(timeValue).arg(version).arg(count));
        QVariantMap answer = drawingAnswer(code, timeValue, version);
        // Unlike the small answers, this one also carries the result and the id-to-drawing map.
        answer.insert(QStringLiteral("eResult"), result);
        answer.insert(QStringLiteral("mapData"), QVariant::fromValue(drawings));
        post("onDownloadDrawToolData", answer);
    } catch (const std::exception &) {
        LogUtils::e(QStringLiteral("drawing-download answer cut short"));
    }
}

void UserDataRequests::handleCoinNum(const NetReply &response)
{
    if (response.statusCode != 200) {
        LogUtils::e(QStringLiteral("coin balance, HTTP status %1").arg(response.statusCode));
        return;
    }
    const Json doc = Json::parse(response.body.constData(), response.body.constData() + response.body.size(),
                                 nullptr, false);
    // The JSON body has its own status field, which must equal 200 as well as the HTTP status.
    if (!doc.is_object() || doc.value("status", Json()) != Json(200))
        return LogUtils::e(QStringLiteral("coin balance refused: ") + response.text());
    const auto data = doc.find("data");
    // coin_remain must be a whole number inside an object named data; a string or a fraction is
    // refused.
    if (data == doc.end() || !data->is_object() || !data->contains("coin_remain")
        || !data->at("coin_remain").is_number_integer()) {
        return LogUtils::e(QStringLiteral("coin balance without a whole \"coin_remain\""));
    }
    const long long coins = data->at("coin_remain").get<long long>();
    // Checked before narrowing to int: 3000000000 is refused rather than wrapped.
    if (coins < INT32_MIN || coins > INT32_MAX)
        return LogUtils::e(QStringLiteral("coin balance out of range"));
    UserData::GetInstance().setCoin(int(coins));
    // The stored coin count is set before updateCoinNum goes out with the same value.
    post("updateCoinNum", int(coins));
}
