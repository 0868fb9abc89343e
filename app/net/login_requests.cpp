/*
 * Implements the login service client. It builds scrambled binary bodies for password login, token
 * login, fast register and register, and posts them through NetClient to URLs from GetLoginUrl.
 * Each answer handler reads a leading int16 code. On success, handleLogin copies the gateway and
 * trade data into the HandleMsg singleton and the user fields into UserData, then starts the
 * session with either an injected starter or the default (TradeLog::Init and a quote-gateway
 * connect). Failures show either the JSON message or the code's table text and post notifications.
 * A successful fast register goes straight on into a visitor login.
 */
#include "app/net/login_requests.h"

#include "app/controls/notices.h"
#include "app/core/config_base.h"
#include "app/core/event_dispatch.h"
#include "app/core/global.h"
#include "app/core/log_utils.h"
#include "app/core/notify_center.h"
#include "app/core/platform_data.h"
#include "app/core/trade_log.h"
#include "app/core/user_default.h"
#include "app/data/user_data.h"
#include "app/l10n/s.h"
#include "app/net/handle_msg.h"
#include "app/net/msg_packet.h"

#include <nlohmann/json.hpp>

#include <QtCore/QUrl>

#include <exception>

namespace {

using Json = nlohmann::ordered_json;

// An answer that cannot be used (not 200, cut short, no gateway) is a refusal without a
// code of the server's: the table's unknown-error text.
constexpr int kUnusableAnswer = 0;

// A function-local static that stays empty until setSessionStarter stores a starter.
std::function<void()> &sessionStarter()
{
    static std::function<void()> starter;
    return starter;
}

// When a starter is set, it replaces the default steps entirely; TradeLog::Init and connectGateway
// then do not run.
void startSession()
{
    if (const auto &starter = sessionStarter()) {
        starter();
        return;
    }
    TradeLog::Init();
    HandleMsg::GetInstance().connectGateway();
}

// Texts the service sends as UTF-8 bytes arrive one character per byte.
QString utf8Text(const QString &latin1) { return QString::fromUtf8(latin1.toLatin1()); }

// The text is parsed without exceptions; invalid JSON becomes discarded. A message is returned
// only when status is a nonzero number and message is a non-empty string. For example,
// {"status":3,"message":"bad"} gives "bad", while {"status":0,"message":"bad"} and plain text give
// none.
std::optional<QString> errorMessageOf(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    const auto status = doc.find("status");
    if (status == doc.end() || !status->is_number() || status->get<double>() == 0)
        return std::nullopt;
    const auto message = doc.find("message");
    if (message == doc.end() || !message->is_string() || message->get<std::string>().empty())
        return std::nullopt;
    return QString::fromStdString(message->get<std::string>());
}

// Platform string and device id, written in this order by every one of the four request bodies.
void writeClientFields(MsgPacket &p)
{
    p.writeString(PlatformData::GetPlatformString());
    p.writeString(PlatformData::GetDiriveID());
}

// Reads an answer's code; none when the HTTP status is not 200.
std::optional<int> answerCode(const NetReply &response, MsgPacket &packet, const char *what)
{
    if (response.statusCode != 200) {
        LogUtils::e(QStringLiteral("%1 answer with HTTP status %2")
                        .arg(QLatin1String(what))
                        .arg(response.statusCode));
        return std::nullopt;
    }
    // The int16 code is the first field; the later reads of each handler continue right after it.
    packet.initWithResponse(response.body, true);
    return packet.readInt16();
}

// A JSON message from the server takes precedence; only when there is none is the table text for
// the code shown.
void showRefusal(const QString &text, int code)
{
    if (!LoginRequests::showLoginErrMsg(text))
        LoginRequests::showLoginErrTip(code);
}

// A failed token login shows nothing, posts only loginExpire and leaves the fail count alone. Any
// other refusal shows its message, posts loginFail with the text, and raises the fail count by
// one.
void loginRefused(int tag, int code, const QString &text)
{
    if (tag == LoginRequests::kTagTokenLogin) {
        LogUtils::e(QStringLiteral("token login faile, ") + QString::number(code));
        NotifyCenter::GetInstance().postNotification(QStringLiteral("loginExpire"));
        return;
    }
    showRefusal(text, code);
    NotifyCenter::GetInstance().postNotification(QStringLiteral("loginFail"), text);
    UserData &user = UserData::GetInstance();
    user.setLoginFailTime(user.iLoginFailTime + 1);
}

// The fail count is reset and the credentials are saved as visitor or account; the session is
// started before loginSuccess is posted.
void applyLogin(const LoginAnswer &a)
{
    UserData &user = UserData::GetInstance();
    user.setIsVisitor(a.visitor);
    user.setGuestID(a.guestID);
    user.setUserID(a.userID);
    user.setToken(a.token);
    user.setHeadUrl(a.headUrl);
    user.setUserName(a.userName);
    user.setLoginFailTime(0);
    LogUtils::i(QStringLiteral("login %1, %2").arg(a.guestID).arg(a.userID));
    if (a.visitor)
        user.saveFastAccountPsd();
    else
        user.saveAccountPsd();
    startSession();
    NotifyCenter::GetInstance().postNotification(QStringLiteral("loginSuccess"));
}

} // namespace

// The path is joined to the base by plain string concatenation, so the configured base must carry
// any separator it needs.
QUrl LoginRequests::GetLoginUrl(const QString &path)
{
#ifndef NDEBUG
    // A test login service only for debug builds: a preference must never redirect the
    // credentials of a released terminal.
    if (UserDefault::GetBoolForKey(QStringLiteral("isDebugServer"))) {
        // A missing or empty TestLogin value falls back to the released address.
        if (const auto test = Config().findString("TestLogin"); test && !test->isEmpty())
            return QUrl(*test + path);
    }
#endif
    return QUrl(Config().getString("Login") + path);
}

// Compares the base address for an empty path. In a release build GetLoginUrl always returns the
// released address, so this is always false.
bool LoginRequests::IsDebugServer()
{
    return GetLoginUrl(QString()) != QUrl(Config().getString("Login"));
}

// The field order is the wire layout: platform type, account, the Utils::MD5 of the password, the
// client fields, app version, the visitor flag, two fixed values, then the country code.
// Scrambling is the last step, after every field has been written.
MsgPacket LoginRequests::loginBody(const QString &account, const QString &password,
                                   const QString &countryCode, bool visitor)
{
    MsgPacket p;
    p.writeInt8(static_cast<std::int8_t>(PlatformData::GetPlatformType()));
    p.writeString(account);
    p.writeString(Utils::MD5(password));
    writeClientFields(p);
    p.writeString(Config().getString("AppVersion"));
    p.writeUint8(visitor ? 1 : 0);
    p.writeUint8(1);
    p.writeUint32(0);
    p.writeString(countryCode);
    p.randEncryption();
    return p;
}

// The token takes the account's slot and an empty string takes the password's slot; the body has
// no country code.
MsgPacket LoginRequests::tokenLoginBody(const QString &token)
{
    MsgPacket p;
    p.writeInt8(static_cast<std::int8_t>(PlatformData::GetPlatformType()));
    p.writeString(token);
    p.writeString(QString());
    writeClientFields(p);
    p.writeString(Config().getString("AppVersion"));
    p.writeUint8(0);
    p.writeUint8(1);
    p.randEncryption();
    return p;
}

MsgPacket LoginRequests::fastRegisterBody()
{
    MsgPacket p;
    p.writeInt8(0);
    writeClientFields(p);
    p.randEncryption();
    return p;
}

MsgPacket LoginRequests::registerBody(const QString &phone, const QString &password,
                                      const QString &smsCode, const QString &areaCode)
{
    MsgPacket p;
    p.writeInt8(0);
    p.writeString(phone);
    p.writeString(Utils::MD5(password));
    p.writeString(QString());
    p.writeString(smsCode);
    writeClientFields(p);
    p.writeString(areaCode);
    p.randEncryption();
    return p;
}

// The credentials are stored and the old token dropped before posting; the answer arrives at
// handleLogin with kTagLogin.
void LoginRequests::requestLogin(const QString &account, const QString &password,
                                 const QString &countryCode, bool visitor,
                                 NetClient::ErrorCallback errorCallback)
{
    UserData &user = UserData::GetInstance();
    user.setAccount(account);
    user.setPassword(password);
    user.setCountryCode(countryCode);
    user.clearToken();
    NetClient::PostMsg(GetLoginUrl(QStringLiteral("login")), kTagLogin,
                       loginBody(account, password, countryCode, visitor), &handleLogin,
                       std::move(errorCallback), true);
}

// The kTagTokenLogin tag makes a refusal silent in loginRefused, which then posts loginExpire.
void LoginRequests::requestLoginByToken(const QString &token)
{
    NetClient::PostMsg(GetLoginUrl(QStringLiteral("tokenLogin")), kTagTokenLogin,
                       tokenLoginBody(token), &handleLogin, {}, true);
}

// Tag 0; the lambda ignores the tag and passes only the reply on.
void LoginRequests::requestFastRegister()
{
    NetClient::PostMsg(GetLoginUrl(QStringLiteral("fast-register")), 0, fastRegisterBody(),
                       [](int, const NetReply &r) { handleFastRegister(r); }, {}, true);
}

void LoginRequests::requestRegister(const QString &phone, const QString &password,
                                    const QString &smsCode, const QString &areaCode)
{
    NetClient::PostMsg(GetLoginUrl(QStringLiteral("register")), 0,
                       registerBody(phone, password, smsCode, areaCode),
                       [](int, const NetReply &r) { handleRegister(r); });
}

// Reads the fields in the order the server writes them; the last three are read only to step past
// them. A read that throws a std::exception, which is how the handlers treat a cut-short answer,
// yields none.
std::optional<LoginAnswer> LoginRequests::readLoginAnswer(MsgPacket &p)
{
    try {
        LoginAnswer a;
        a.guestID = p.readUint32();
        a.userID = p.readUint32();
        a.gatewayToken = p.readString();
        a.gatewayIp = p.readString();
        a.gatewayPort = p.readUint16();
        a.tradeKey = p.readString();
        a.tradeIp = p.readString();
        a.tradePort = p.readUint16();
        a.visitor = p.readInt8() == 1;
        a.token = p.readString();
        a.headUrl = p.readString();
        a.userName = utf8Text(p.readString());
        p.readBoolean();
        p.readInt32();
        p.readString();
        return a;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// A non-200 status, a cut-short answer or a missing gateway is each refused with code 0. Codes 1
// and 16 count as success, and any other code is a refusal carrying the server's text.
void LoginRequests::handleLogin(int tag, const NetReply &response)
{
    MsgPacket p;
    const std::optional<int> code = answerCode(response, p, "login");
    if (!code) {
        loginRefused(tag, kUnusableAnswer, QString());
        return;
    }
    if (*code == 1 || *code == 16) {
        const std::optional<LoginAnswer> a = readLoginAnswer(p);
        if (!a) {
            LogUtils::e(QStringLiteral("login answer cut short"));
            loginRefused(tag, kUnusableAnswer, QString());
            return;
        }
        // The gateway and trade data are stored before the address check, so an answer refused
        // below still overwrites the values of the previous login.
        HandleMsg &handler = HandleMsg::GetInstance();
        handler.m_strGatewayToken = a->gatewayToken;
        handler.m_strGatewayIp = a->gatewayIp;
        handler.m_iGatewayPort = a->gatewayPort;
        handler.m_strTradeKey = a->tradeKey;
        handler.m_strTradeIp = a->tradeIp;
        handler.m_iTradePort = a->tradePort;
        // For example, port 0 leads to loginRefused with code 0; loginErrTipText(0) skips the
        // numbered lookup and shows the loginMsg402 text or the fixed fallback.
        if (a->gatewayIp.isEmpty() || a->gatewayPort == 0) {
            // Without a gateway the login cannot go on; the page must not wait for it.
            LogUtils::e(QStringLiteral("login answer without a quote-gateway address"));
            loginRefused(tag, kUnusableAnswer, QString());
            return;
        }
        applyLogin(*a);
        return;
    }
    QString text;
    // A token-login refusal is never shown, so its text is not read.
    if (tag != kTagTokenLogin) {
        try {
            text = utf8Text(p.readString());
        } catch (const std::exception &) {
            LogUtils::e(QStringLiteral("login refusal cut short"));
        }
    }
    loginRefused(tag, *code, text);
}

// On code 1, logs in as a visitor with the returned account and password and an empty country
// code, and returns without dispatching. An empty account, a cut-short answer or a non-200 status
// becomes code 0. In every failing case the refusal is shown and the fastRegister event carries
// the code.
void LoginRequests::handleFastRegister(const NetReply &response)
{
    MsgPacket p;
    std::optional<int> code = answerCode(response, p, "fast-register");
    QString text;
    if (code && *code == 1) {
        try {
            const QString account = p.readString();
            const QString password = p.readString();
            if (!account.isEmpty()) {
                requestLogin(account, password, QString(), true);
                return;
            }
            LogUtils::e(QStringLiteral("fast-register answer without an account"));
        } catch (const std::exception &) {
            LogUtils::e(QStringLiteral("fast-register answer cut short"));
        }
        code = kUnusableAnswer;
    } else if (code) {
        try {
            text = utf8Text(p.readString());
        } catch (const std::exception &) {
            LogUtils::e(QStringLiteral("fast-register refusal cut short"));
        }
    }
    const int result = code.value_or(kUnusableAnswer);
    showRefusal(text, result);
    EventDispatch::GetInstance().dispatch<EventCode::fastRegister>(std::optional<int>(result));
}

void LoginRequests::handleRegister(const NetReply &response)
{
    MsgPacket p;
    std::optional<int> code = answerCode(response, p, "register");
    QString text;
    // For example, code 200 is treated as success 1, so no refusal text is read and nothing is
    // shown.
    if (code && *code == 200)
        code = 1;
    if (code && *code != 1) {
        try {
            text = utf8Text(p.readString());
        } catch (const std::exception &) {
            LogUtils::e(QStringLiteral("register refusal cut short"));
        }
    }
    const int result = code.value_or(kUnusableAnswer);
    if (result != 1)
        showRefusal(text, result);
    // The register notification is posted on every outcome, with flag 1 on success and the error
    // code otherwise.
    QVariantMap data;
    data.insert(QStringLiteral("flag"), result);
    data.insert(QStringLiteral("msg"), text);
    NotifyCenter::GetInstance().postNotification(QStringLiteral("register"), data);
}

// False lets the caller fall back to the code's table text.
bool LoginRequests::showLoginErrMsg(const QString &text)
{
    const std::optional<QString> message = errorMessageOf(text);
    if (!message)
        return false;
    Notices::ShowError(*message);
    return true;
}

QString LoginRequests::getLoginErrMsg(const QString &text)
{
    return errorMessageOf(text).value_or(QString());
}

// Codes from 24 to 400, and codes above 409 other than 500, 502 and 507, are folded into 22. For
// example, 300 and 600 look up loginMsg22, while 405 and 502 keep their own key. Codes of 0 or
// below skip the numbered lookup. An empty value or "null" counts as missing, and the search then
// falls back to loginMsg402 and finally to the fixed text.
QString LoginRequests::loginErrTipText(int code)
{
    if ((code >= 24 && code <= 400) || (code > 409 && code != 500 && code != 502 && code != 507))
        code = 22;
    auto known = [](const QString &text) { return !text.isEmpty() && text != QLatin1String("null"); };
    if (code > 0) {
        if (QString text = messageByKey(QStringLiteral("loginMsg") + QString::number(code)); known(text))
            return text;
    }
    if (QString text = messageByKey(QStringLiteral("loginMsg402")); known(text))
        return text;
    return QStringLiteral("未知错误");
}

// Passing an empty function restores the default session start.
void LoginRequests::setSessionStarter(std::function<void()> starter)
{
    sessionStarter() = std::move(starter);
}

void LoginRequests::showLoginErrTip(int code) { Notices::ShowError(loginErrTipText(code)); }
