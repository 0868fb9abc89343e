#pragma once
// The common headers of the maker's JSON services. The shared map is read-only: the login
// token never goes into it, only into the per-request copy for the maker's user hosts (the
// hosts of the configuration's "Login" and "Userdata" bases), so no other host ever sees it.

#include <QtCore/QMap>
#include <QtCore/QString>

class QUrl;

class Apis
{
public:
    using Headers = QMap<QString, QString>;

    // "Content-Type", "x-version" "1.0.0" and "x-app-id" (configuration "AppId"); a fresh
    // copy each time, so a caller's additions stay its own.
    static Headers myHttpHeaders();
    // The common headers with another "x-version", for the services that want one.
    static Headers headersWithVersion(const QString &version);
    // A copy of `headers` with "x-token" set to the token when the address is one of the
    // maker's user hosts; without it otherwise.
    static Headers withToken(const QUrl &url, const QString &token, Headers headers = myHttpHeaders());

    static bool isUserHost(const QUrl &url);
    static QString appId();
};
