/*
 * Client calls to the user-centre service: each Send builds a JSON body with nlohmann's
 * ordered_json, addresses it on the "Login" origin and posts it with the common headers. The
 * matching On handler parses the reply, shows a notice and, for password changes, posts a
 * "modifyPwd" notification. Parsing never throws: malformed bodies become empty objects whose
 * status and message are absent.
 */
#include "app/data/user_center.h"

#include "app/controls/notices.h"
#include "app/core/config_base.h"
#include "app/core/global.h"
#include "app/core/log_utils.h"
#include "app/core/notify_center.h"
#include "app/data/user_data.h"
#include "app/l10n/s.h"

#include <nlohmann/json.hpp>

#include <QtCore/QUrl>

namespace {

using Json = nlohmann::ordered_json;

const QString kXToken = QStringLiteral("x-token");

// Starts from the caller's headers and overwrites three of them. An empty strVersion becomes
// "1.0.0". "x-token" is dropped unless Apis::isUserHost(url) holds, so a token given for another
// host is never sent.
Apis::Headers commonHeaders(const QUrl &url, std::optional<Apis::Headers> head,
                            const QString &strVersion)
{
    Apis::Headers headers = head.value_or(Apis::Headers());
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8"));
    headers.insert(QStringLiteral("x-version"), strVersion.isEmpty() ? QStringLiteral("1.0.0") : strVersion);
    headers.insert(QStringLiteral("x-app-id"), Apis::appId());
    if (headers.contains(kXToken) && !Apis::isUserHost(url))
        headers.remove(kXToken);
    return headers;
}

Json parseObject(const QByteArray &body)
{
    // With exceptions disabled, invalid JSON yields a discarded value. That value, like an array,
    // is not an object and is replaced by an empty object.
    Json doc = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return doc.is_object() ? doc : Json::object();
}

std::optional<long long> statusOf(const Json &doc)
{
    const auto it = doc.find("status");
    if (it == doc.end() || !it->is_number())
        return std::nullopt;
    // A float status is truncated, so 200.0 gives 200. A string "200" is not a number and gives
    // nothing.
    return it->is_number_integer() ? it->get<long long>() : (long long)it->get<double>();
}

std::optional<QString> messageOf(const Json &doc)
{
    const auto it = doc.find("message");
    if (it == doc.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QString dump(const Json &body) { return QString::fromStdString(body.dump()); }

} // namespace

QUrl UserCenter::serviceUrl(const QString &path)
{
    const QUrl login(Config().getString("Login"));
    QUrl url;
    url.setScheme(login.scheme());
    url.setHost(login.host());
    url.setPort(login.port());
    url.setPath(path);
    return url;
}

Apis::Headers UserCenter::headersWithToken(const QUrl &url)
{
    return Apis::withToken(url, UserData::GetInstance().tokenText());
}

void UserCenter::SendCommonGetRequest(const QUrl &url, NetClient::Callback callback,
                                      std::optional<Apis::Headers> head, const QString &strVersion)
{
    NetClient::GetWithHeader(url, 0, commonHeaders(url, std::move(head), strVersion),
                             std::move(callback));
}

void UserCenter::SendCommonPostRequest(const QString &body, const QUrl &url,
                                       NetClient::Callback callback,
                                       std::optional<Apis::Headers> head, int iTag,
                                       const QString &strVersion)
{
    NetClient::PostWithHeader(url, iTag, body, commonHeaders(url, std::move(head), strVersion),
                              std::move(callback));
}

bool UserCenter::ResponseToJson(const NetReply &response)
{
    // An absent JSON status compares unequal to 200, so a non-JSON body fails.
    if (response.statusCode == 200 && statusOf(parseObject(response.body)) == 200)
        return true;
    LogUtils::e(QStringLiteral("error response: ") + response.text());
    return false;
}

void UserCenter::SendSMS(const QString &mobile, const QString &countryCode)
{
    Json body = {{"mobile", mobile.toStdString()}, {"country_code", countryCode.toStdString()}};
    SendCommonPostRequest(dump(body), serviceUrl(QStringLiteral("/send_sms")),
                          [](int, const NetReply &r) { OnSMSCallback(r); });
}

void UserCenter::SendModifyPWD(const QString &mobile, const QString &code,
                               const QString &password, const QString &countryCode)
{
    // Passwords are sent as their Utils::MD5 digest, not as typed.
    Json body = {{"mobile", mobile.toStdString()},
                 {"code", code.toStdString()},
                 {"password", Utils::MD5(password).toStdString()},
                 {"country_code", countryCode.toStdString()}};
    SendCommonPostRequest(dump(body), serviceUrl(QStringLiteral("/modify_password_mobile")),
                          [](int, const NetReply &r) { OnModifyPwd(r); });
}

void UserCenter::SendModifyOldPWD(const QString &oldPassword, const QString &newPassword)
{
    const QUrl url = serviceUrl(QStringLiteral("/modify_password"));
    Json body = {{"old_password", Utils::MD5(oldPassword).toStdString()},
                 {"password", Utils::MD5(newPassword).toStdString()}};
    // Passing the token headers as `head` lets commonHeaders keep "x-token" only for a user host.
    SendCommonPostRequest(dump(body), url, [](int, const NetReply &r) { OnModifyPwd(r); },
                          headersWithToken(url));
}

void UserCenter::sendModiUserInfoRequest(std::optional<QString> avatar, std::optional<QString> nick)
{
    const QUrl url = serviceUrl(QStringLiteral("/modify_userinfo"));
    // Starts as an empty object so that only the fields given are sent; with neither given, "{}"
    // is sent.
    Json body = Json::object();
    if (nick)
        body["nick"] = nick->toStdString();
    if (avatar)
        body["avatar"] = avatar->toStdString();
    SendCommonPostRequest(dump(body), url, [](int, const NetReply &r) { OnModifyUserInfo(r); },
                          headersWithToken(url));
}

void UserCenter::OnSMSCallback(const NetReply &response)
{
    // Every failure shows the same fixed error text.
    if (!ResponseToJson(response))
        Notices::ShowError(QStringLiteral("您的发送频率过高，请稍后再试"));
}

void UserCenter::OnModifyPwd(const NetReply &response)
{
    const Json doc = parseObject(response.body);
    const std::optional<QString> message = messageOf(doc);
    // A reply that carries no status of its own is judged by its HTTP status.
    const long long status = statusOf(doc).value_or(response.statusCode);
    if (!ResponseToJson(response)) {
        QString text;
        // For 403, 404 and 408 a text keyed "loginMsg" plus the status is looked up. When that
        // text is empty or "null", the server's message is used, and failing that a fixed text.
        if (status == 403 || status == 404 || status == 408)
            text = messageByKey(QStringLiteral("loginMsg") + QString::number(status));
        if (text.isEmpty() || text == QLatin1String("null"))
            text = message && !message->isEmpty() ? *message : QStringLiteral("修改密码失败");
        Notices::ShowError(text);
    }
    // Posted on success and failure alike. "flag" carries the status (200 on success) and "msg" is
    // null when the reply had no message.
    QVariantMap data;
    data.insert(QStringLiteral("flag"), status);
    data.insert(QStringLiteral("msg"), message ? QVariant(*message) : QVariant());
    NotifyCenter::GetInstance().postNotification(QStringLiteral("modifyPwd"), data);
}

void UserCenter::OnModifyUserInfo(const NetReply &response)
{
    // A non-200 HTTP status is only logged; no notice is shown.
    if (response.statusCode != 200) {
        LogUtils::e(QStringLiteral("error response: ") + response.text());
        return;
    }
    const Json doc = parseObject(response.body);
    // Any other status shows the server's message, or an empty error when there is none.
    if (statusOf(doc) == 200)
        Notices::ShowInfo(QStringLiteral("提交成功，将尽快为您审核!"));
    else
        Notices::ShowError(messageOf(doc).value_or(QString()));
}
