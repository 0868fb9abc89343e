#pragma once
// The client of the user-centre service: SMS verification codes, password change and reset,
// nickname and avatar, and the common GET and POST calls with the service's headers that other
// parts reuse. The service lives on the host of the configuration's "Login" address, so the
// login token (sent only where the caller asks for it) never reaches another host. Static
// members only; UI thread only; replies arrive on the same thread.

#include "app/net/apis.h"
#include "app/net/net_client.h"

#include <QtCore/QString>

#include <optional>

class QUrl;

class UserCenter
{
public:
    // An address of the service: the origin of the "Login" address followed by the path.
    static QUrl serviceUrl(const QString &path);

    // The given headers (or new ones) with "Content-Type", "x-version" (strVersion or
    // "1.0.0") and "x-app-id" set. An "x-token" among them survives only for the maker's user
    // hosts.
    static void SendCommonGetRequest(const QUrl &url, NetClient::Callback callback,
                                     std::optional<Apis::Headers> head = std::nullopt,
                                     const QString &strVersion = QString());
    static void SendCommonPostRequest(const QString &body, const QUrl &url,
                                      NetClient::Callback callback,
                                      std::optional<Apis::Headers> head = std::nullopt,
                                      int iTag = 0, const QString &strVersion = QString());
    // True when the HTTP status and the JSON "status" are both 200; otherwise logs the body.
    static bool ResponseToJson(const NetReply &response);

    static void SendSMS(const QString &mobile, const QString &countryCode);
    static void SendModifyPWD(const QString &mobile, const QString &code, const QString &password,
                              const QString &countryCode);
    static void SendModifyOldPWD(const QString &oldPassword, const QString &newPassword);
    static void sendModiUserInfoRequest(std::optional<QString> avatar, std::optional<QString> nick);

    // Reply handlers, public so that every reply path can be driven directly.
    static void OnSMSCallback(const NetReply &response);
    static void OnModifyPwd(const NetReply &response);
    static void OnModifyUserInfo(const NetReply &response);

    // The common headers for `url` with the user's token when `url` is a user host.
    static Apis::Headers headersWithToken(const QUrl &url);
};
