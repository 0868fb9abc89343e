/*
 * Sends HTTP requests through one shared QNetworkAccessManager and hands each answer's status and
 * body to a callback, along with the request's tag. Each call builds a shared Request that the
 * reply handler and the retry timers hold. issue() checks the address, sets the headers and the
 * transfer timeout, and on finish either delivers the answer or routes to fail(). fail() logs a
 * redacted address, runs the error callback, warns on network-level errors and, for repeat
 * requests, schedules a backed-off retry. The timeout, retry policy and warning sink are
 * process-wide settings.
 */
#include "app/net/net_client.h"

#include "app/controls/notices.h"
#include "app/core/log_utils.h"
#include "app/net/msg_packet.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

constexpr int kDefaultTimeoutMs = 30000;

enum class Verb { Get, Post };

struct Request
{
    Verb verb = Verb::Get;
    QString name;        // "Get", "PostMsg", ... for the log line
    QUrl url;
    int tag = 0;
    QByteArray body;
    Apis::Headers headers;
    NetClient::Callback callback;
    NetClient::ErrorCallback errorCallback;
    // Only Get and PostMsg set repeat or an error callback.
    bool repeat = false;
    // Counts the retries already scheduled; the attempt count in the logs is this plus one.
    int retriesDone = 0;
};

struct ClientState
{
    int timeoutMs = kDefaultTimeoutMs;
    NetClient::RetryPolicy policy;
    std::function<void(const QString &)> warningSink;
};

ClientState &clientState()
{
    static ClientState s;
    return s;
}

const QString kNetworkDown = QStringLiteral("网络连接不可用");

void showTip()
{
    const auto &sink = clientState().warningSink;
    // A sink, when set, receives the text instead of the on-screen warning.
    if (sink)
        sink(kNetworkDown);
    else
        Notices::ShowWarning(kNetworkDown, {}, false);
}

// These errors mean no usable connection and trigger the warning. Other errors that come with an
// HTTP status are delivered as answers.
bool isNetworkLevel(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer timeout ends a reply this way
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

// Only Get puts " , " between the address and the error text.
void logFailure(const Request &r, const QString &errorText)
{
    LogUtils::e(QStringLiteral("NetClient.") + r.name + QStringLiteral(" error url:  ")
                + NetClient::redactedAddress(r.url)
                + (r.name == QLatin1String("Get") ? QStringLiteral(" , ") : QString())
                + errorText);
}

void issue(std::shared_ptr<Request> r);

void scheduleRetry(const std::shared_ptr<Request> &r)
{
    const NetClient::RetryPolicy policy = clientState().policy;
    // With maxRetries 3, for example, the fourth failure logs giving up after 4 attempts.
    if (r->retriesDone >= policy.maxRetries) {
        LogUtils::e(QStringLiteral("NetClient.") + r->name + QStringLiteral(" gave up url:  ")
                    + NetClient::redactedAddress(r->url) + QStringLiteral(" after ")
                    + QString::number(r->retriesDone + 1) + QStringLiteral(" attempts"));
        return;
    }
    qint64 delay = policy.firstDelayMs;
    // Doubles once per retry done, stopping once the cap is reached. For example, a first delay of
    // 500, a cap of 3000 and retriesDone 3 give 500, 1000, 2000, 4000, and then min gives 3000.
    for (int i = 0; i < r->retriesDone && delay < policy.maxDelayMs; ++i)
        delay *= 2;
    delay = std::min<qint64>(delay, policy.maxDelayMs);
    ++r->retriesDone;
    // The lambda's copy of r keeps the request alive during the wait, and the manager serves as
    // the timer's context object.
    QTimer::singleShot(static_cast<int>(delay), &NetClient::manager(), [r] { issue(r); });
}

void fail(const std::shared_ptr<Request> &r, const QString &errorText, bool networkLevel,
          bool retryable)
{
    logFailure(*r, errorText);
    // Runs on every failed attempt, including the ones that will be retried.
    if (r->errorCallback)
        r->errorCallback();
    if (networkLevel)
        showTip();
    if (r->repeat && retryable)
        scheduleRetry(r);
}

void deliver(const std::shared_ptr<Request> &r, const NetReply &answer)
{
    if (!r->callback)
        return;
    try {
        // Any status, including 4xx and 5xx, reaches the callback, which judges it.
        r->callback(r->tag, answer);
    } catch (const std::exception &error) {
        // Our own handling failed: asking again would fail the same way.
        fail(r, QStringLiteral("callback failed: ") + QString::fromUtf8(error.what()), false, false);
    } catch (...) {
        fail(r, QStringLiteral("callback failed"), false, false);
    }
}

void issue(std::shared_ptr<Request> r)
{
    const QString scheme = r->url.scheme().toLower();
    if (!r->url.isValid() || r->url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // A bad address stays bad: logged once, never retried.
        fail(r, QStringLiteral("invalid url"), false, false);
        return;
    }
    QNetworkRequest request(r->url);
    bool carriesToken = false;
    for (auto it = r->headers.constBegin(); it != r->headers.constEnd(); ++it) {
        // The header name matches in any case. A token header aimed at a host that is not a user
        // host is dropped; other headers pass.
        if (it.key().compare(QLatin1String("x-token"), Qt::CaseInsensitive) == 0) {
            if (!Apis::isUserHost(r->url))
                continue; // the token is for the maker's user hosts only
            carriesToken = true;
        }
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    // Limits redirects to the same origin, so the token header is not carried to another host.
    if (carriesToken)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(clientState().timeoutMs);

    QNetworkReply *reply = r->verb == Verb::Get ? NetClient::manager().get(request)
                                                : NetClient::manager().post(request, r->body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, r]() {
        // deleteLater is used because the reply must not be deleted inside its own finished
        // signal.
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A transfer that broke after the status line (closed or timed out before the whole
        // body) is a failure: its status would pass a cut body off as the answer.
        if (!status.isValid() || isNetworkLevel(reply->error())) {
            // A missing status means no HTTP answer arrived. Only network-level errors warn, but
            // both cases may retry.
            fail(r, reply->errorString(), isNetworkLevel(reply->error()), true);
            return;
        }
        NetReply answer;
        answer.statusCode = status.toInt();
        answer.body = reply->readAll();
        deliver(r, answer);
    });
}

std::shared_ptr<Request> makeRequest(Verb verb, const char *name, const QUrl &url, int tag,
                                     NetClient::Callback callback)
{
    auto r = std::make_shared<Request>();
    r->verb = verb;
    r->name = QString::fromLatin1(name);
    r->url = url;
    r->tag = tag;
    r->callback = std::move(callback);
    return r;
}

} // namespace

QNetworkAccessManager &NetClient::manager()
{
    // Created on first use and never deleted, so replies and retry timers always have a live
    // context.
    static QNetworkAccessManager *instance = new QNetworkAccessManager();
    return *instance;
}

QString NetClient::redactedAddress(const QUrl &url)
{
    QUrl copy = url;
    copy.setUserInfo(QString());
    if (copy.hasQuery()) {
        QUrlQuery query(copy);
        auto items = query.queryItems(QUrl::FullyEncoded);
        for (auto &item : items)
            item.second = QStringLiteral("***");
        query.setQueryItems(items);
        copy.setQuery(query);
    }
    copy.setFragment(QString());
    return copy.toString(QUrl::FullyEncoded);
}

// Negative values are clamped to 0.
void NetClient::setTransferTimeout(int ms) { clientState().timeoutMs = std::max(0, ms); }

int NetClient::transferTimeout() { return clientState().timeoutMs; }

void NetClient::setRetryPolicy(const RetryPolicy &policy) { clientState().policy = policy; }

NetClient::RetryPolicy NetClient::retryPolicy() { return clientState().policy; }

void NetClient::setWarningSink(std::function<void(const QString &)> sink)
{
    clientState().warningSink = std::move(sink);
}

void NetClient::Get(const QUrl &url, int tag, Callback callback, ErrorCallback errorCallback,
                    bool repeat)
{
    auto r = makeRequest(Verb::Get, "Get", url, tag, std::move(callback));
    r->errorCallback = std::move(errorCallback);
    // With repeat, an attempt that passed issue's address check and then failed is retried
    // according to the policy.
    r->repeat = repeat;
    issue(r);
}

void NetClient::GetWithHeader(const QUrl &url, int tag, const Apis::Headers &headers,
                              Callback callback)
{
    auto r = makeRequest(Verb::Get, "GetWithHeader", url, tag, std::move(callback));
    r->headers = headers;
    issue(r);
}

// Uses tag 0, with no error callback and no retries.
void NetClient::Post(const QUrl &url, const QByteArray &body, Callback callback)
{
    auto r = makeRequest(Verb::Post, "Post", url, 0, std::move(callback));
    r->body = body;
    // Added after makeRequest, so it is the request's only header.
    r->headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream"));
    issue(r);
}

void NetClient::PostWithHeader(const QUrl &url, int tag, const QString &text,
                               const Apis::Headers &headers, Callback callback)
{
    auto r = makeRequest(Verb::Post, "PostWithHeader", url, tag, std::move(callback));
    r->body = text.toUtf8();
    r->headers = headers;
    issue(r);
}

void NetClient::PostMsg(const QUrl &url, int tag, const MsgPacket &packet, Callback callback,
                        ErrorCallback errorCallback, bool repeat)
{
    auto r = makeRequest(Verb::Post, "PostMsg", url, tag, std::move(callback));
    // The scrambled bytes when the packet was scrambled, else the plain ones.
    r->body = packet.getUint8Content();
    r->headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream"));
    r->errorCallback = std::move(errorCallback);
    r->repeat = repeat;
    issue(r);
}
