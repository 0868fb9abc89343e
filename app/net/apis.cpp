/*
 * Builds the common request headers and decides where the login token may go. myHttpHeaders makes
 * a new map on every call, taking the app id from configuration or the built-in value. withToken
 * removes any x-token from the given copy and adds it back only when isUserHost finds the URL on
 * the same scheme, host and port as the configured Login or Userdata base.
 */
#include "app/net/apis.h"

#include "app/core/config_base.h"

#include <QtCore/QUrl>

namespace {

// Issued by the maker's services; the network configuration may replace it under "AppId".
constexpr const char *kBuiltInAppId = "tsy7Qm2x9LkPa4Vd";

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
                  == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

QString Apis::appId()
{
    return Config().findString("AppId").value_or(QString::fromLatin1(kBuiltInAppId));
}

Apis::Headers Apis::myHttpHeaders()
{
    return Headers{
        {QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8")},
        {QStringLiteral("x-version"), QStringLiteral("1.0.0")},
        {QStringLiteral("x-app-id"), appId()},
    };
}

Apis::Headers Apis::headersWithVersion(const QString &version)
{
    Headers headers = myHttpHeaders();
    headers.insert(QStringLiteral("x-version"), version);
    return headers;
}

bool Apis::isUserHost(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    for (const char *key : {"Login", "Userdata"}) {
        const QUrl base(Config().getString(key));
        if (base.isValid() && !base.host().isEmpty() && sameOrigin(url, base))
            return true;
    }
    return false;
}

Apis::Headers Apis::withToken(const QUrl &url, const QString &token, Headers headers)
{
    // Removed first, so a token carried in the caller's headers never reaches a host that is not a
    // user host.
    headers.remove(QStringLiteral("x-token"));
    if (isUserHost(url))
        headers.insert(QStringLiteral("x-token"), token);
    return headers;
}
