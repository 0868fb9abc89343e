#pragma once
// The application's HTTP client: asynchronous requests whose callbacks run on the calling
// thread's event loop. Every answer, whatever its status, reaches the callback; a request
// without an answer (no connection, a timeout, a bad address) is logged with the address's
// query values masked, reported to the error callback, and, when the network itself failed,
// shown as "网络连接不可用". Requests that repeat retry with a growing delay, a bounded number
// of times, and never because the caller's own callback failed. The login token goes only to
// the maker's user hosts. Static members only; UI thread only.

#include "app/net/apis.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

class MsgPacket;
class QNetworkAccessManager;
class QUrl;

struct NetReply
{
    int statusCode = 0;
    QByteArray body;
    QString text() const { return QString::fromUtf8(body); }
};

class NetClient
{
public:
    using Callback = std::function<void(int tag, const NetReply &reply)>;
    using ErrorCallback = std::function<void()>;

    struct RetryPolicy
    {
        int firstDelayMs = 5000; // doubled after every failed retry
        int maxDelayMs = 60000;
        int maxRetries = 5;
    };

    static void Get(const QUrl &url, int tag, Callback callback, ErrorCallback errorCallback = {},
                    bool repeat = false);
    static void GetWithHeader(const QUrl &url, int tag, const Apis::Headers &headers,
                              Callback callback);
    // Calls back with tag 0.
    static void Post(const QUrl &url, const QByteArray &body, Callback callback);
    static void PostWithHeader(const QUrl &url, int tag, const QString &text,
                               const Apis::Headers &headers, Callback callback);
    // The packet's bytes (scrambled when it was scrambled) are taken at the call.
    static void PostMsg(const QUrl &url, int tag, const MsgPacket &packet, Callback callback,
                        ErrorCallback errorCallback = {}, bool repeat = false);

    // Milliseconds a request may take before it counts as failed (0: no limit).
    static void setTransferTimeout(int ms);
    static int transferTimeout();
    static void setRetryPolicy(const RetryPolicy &policy);
    static RetryPolicy retryPolicy();
    // Where the network warning goes; the window's bottom toast unless replaced.
    static void setWarningSink(std::function<void(const QString &text)> sink);

    // The address as it may appear in a log: user information dropped, every query value
    // masked.
    static QString redactedAddress(const QUrl &url);

    static QNetworkAccessManager &manager();
};
