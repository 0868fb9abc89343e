#pragma once
// The user-data family of the message layer's HTTP exchanges: favourites (full uploads of one
// kind, single add and delete, the download of everything at login) and the drawing
// synchronisation, whose bodies are plain byte-packed packets without an opcode, and the coin
// balance, a small JSON request. Every request carries UserData's user id; without one nothing
// is sent. Answers feed FavoritesData or post their notifications; a failure is only logged.
// Nothing is retried. Static members only; UI thread only.

#include "app/net/net_client.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

class MsgPacket;
class QUrl;

class UserDataRequests
{
public:
    // The user-data service's address for a path: configuration "Userdata" + path.
    static QUrl GetUserDataUrl(const QString &path);

    static void requestAllSettingFavDownload();
    // Sends nothing when the payload is empty.
    static void requestFavoritesUpload(std::uint8_t kind, const MsgPacket &packet);
    static void requestFavoritesAdd(const QString &codeMarket, const QByteArray &bytes);
    static void requestFavoritesDelete(const QString &codeMarket);
    static void requestDrawingToolUpload(const QString &codeMarket, std::int32_t timeValue,
                                         std::int32_t count, const QByteArray &bytes);
    static void requestDrawingToolModify(const QString &codeMarket, std::int32_t timeValue,
                                         std::uint32_t count, const QByteArray &bytes);
    // id 0: every drawing of the instrument and time value.
    static void requestDrawingToolDelete(std::int64_t id, const QString &codeMarket,
                                         std::int32_t timeValue);
    static void requestDrawingToolDownload(const QString &codeMarket, std::int32_t timeValue,
                                           std::int64_t version);
    // GET of configuration "CoinNum"; the token goes along only to the maker's user hosts.
    static void requestCoinNum();

    // The bodies as sent; none without a user id (or, for an upload, with an empty payload).
    static std::optional<MsgPacket> allDownloadBody();
    static std::optional<MsgPacket> favoritesUploadBody(std::uint8_t kind, const MsgPacket &packet);
    static std::optional<MsgPacket> favoritesAddBody(const QString &codeMarket, const QByteArray &bytes);
    static std::optional<MsgPacket> favoritesDeleteBody(const QString &codeMarket);

    // Answer handlers, public so that every answer path can be driven directly.
    static void handleAllDownload(const NetReply &response);
    static void handleDrawingUpload(const NetReply &response);
    static void handleDrawingModify(const NetReply &response);
    static void handleDrawingDelete(const NetReply &response);
    static void handleDrawingDownload(const NetReply &response);
    static void handleCoinNum(const NetReply &response);
};
