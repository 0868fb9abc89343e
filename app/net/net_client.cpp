#include "app/net/net_client.h"

#include "app/core/log_utils.h"

#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace {

bool looksSecret(const QString &name)
{
    const QString lower = name.toLower();
    for (const char *word : {"token", "password", "pwd", "secret", "key", "sign"}) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

} // namespace

QNetworkAccessManager &NetClient::manager()
{
    static QNetworkAccessManager *instance = new QNetworkAccessManager();
    return *instance;
}

QString NetClient::redactedAddress(const QUrl &url)
{
    QUrl copy = url;
    copy.setUserInfo(QString());
    QUrlQuery query(copy);
    auto items = query.queryItems(QUrl::FullyEncoded);
    for (auto &item : items) {
        if (looksSecret(item.first))
            item.second = QStringLiteral("***");
    }
    query.setQueryItems(items);
    copy.setQuery(query);
    return copy.toString(QUrl::FullyEncoded);
}

void NetClient::Post(const QUrl &url, const QByteArray &body,
                     std::function<void(int, const NetReply &)> callback)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/octet-stream"));
    QNetworkReply *reply = manager().post(request, body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, url, callback]() {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            LogUtils::e(QStringLiteral("NetClient.Post error url:  ") + redactedAddress(url)
                        + QStringLiteral(" , ") + reply->errorString());
            return;
        }
        NetReply answer;
        answer.statusCode = status.toInt();
        answer.body = reply->readAll();
        if (callback)
            callback(0, answer);
    });
}
