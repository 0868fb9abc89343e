#pragma once
// The application's HTTP client: asynchronous requests whose callbacks run on the calling
// thread's event loop. Failures are logged (with secrets in the address masked) and never
// thrown at the caller.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

class QNetworkAccessManager;
class QUrl;

struct NetReply
{
    int statusCode = 0;
    QByteArray body;
};

class NetClient
{
public:
    // Calls back with 0 and the reply (status and body) whenever an answer arrives, whatever
    // its status; on a failure without an answer it logs "NetClient.Post error url:  ..." and
    // does not call back.
    static void Post(const QUrl &url, const QByteArray &body,
                     std::function<void(int, const NetReply &)> callback);

    // The address as it may appear in a log: values of token-like query items masked.
    static QString redactedAddress(const QUrl &url);

    static QNetworkAccessManager &manager();
};
