#pragma once
// The account login family of the login service: password login, token login, quick
// registration of a visitor account and phone registration. Their bodies are byte-packed
// packets without an opcode, scrambled per message; passwords travel only as lower-case hex
// MD5. The login answer fills UserData, hands the gateway addresses to HandleMsg and starts
// the session; every refusal, malformed answer or answer without a usable gateway ends as a
// failure that the login page hears about. Static members only; UI thread only. Tokens and
// passwords are never logged.

#include "app/net/net_client.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>

class MsgPacket;
class QUrl;

// The fields of a successful login answer, in wire order.
struct LoginAnswer
{
    std::uint32_t guestID = 0;
    std::uint32_t userID = 0;
    QString gatewayToken;
    QString gatewayIp;
    std::uint16_t gatewayPort = 0;
    QString tradeKey;
    QString tradeIp;
    std::uint16_t tradePort = 0;
    bool visitor = false;
    QString token;
    QString headUrl;
    QString userName;
};

class LoginRequests
{
public:
    static constexpr int kTagLogin = 0;
    static constexpr int kTagTokenLogin = 1;

    // The login service's address for a path. The preference "isDebugServer" picks the
    // configuration's "TestLogin" address instead, in debug builds only.
    static QUrl GetLoginUrl(const QString &path);
    static bool IsDebugServer();

    static void requestLogin(const QString &account, const QString &password,
                             const QString &countryCode, bool visitor,
                             NetClient::ErrorCallback errorCallback = {});
    static void requestLoginByToken(const QString &token);
    static void requestFastRegister();
    static void requestRegister(const QString &phone, const QString &password,
                                const QString &smsCode, const QString &areaCode);

    // The scrambled bodies as sent.
    static MsgPacket loginBody(const QString &account, const QString &password,
                               const QString &countryCode, bool visitor);
    static MsgPacket tokenLoginBody(const QString &token);
    static MsgPacket fastRegisterBody();
    static MsgPacket registerBody(const QString &phone, const QString &password,
                                  const QString &smsCode, const QString &areaCode);

    // Answer handlers of "login" (tag 0) and "tokenLogin" (tag 1), "fast-register" and
    // "register".
    static void handleLogin(int tag, const NetReply &response);
    static void handleFastRegister(const NetReply &response);
    static void handleRegister(const NetReply &response);

    // Decodes a successful login answer after its code; none when it is cut short.
    static std::optional<LoginAnswer> readLoginAnswer(MsgPacket &packet);

    // Shows the "message" of a JSON error text {"status", "message"} and returns true; false
    // (nothing shown) when the text is not such JSON, its status is 0 or its message empty.
    static bool showLoginErrMsg(const QString &text);
    // The same message, or empty text.
    static QString getLoginErrMsg(const QString &text);
    // The login error table's text for a code.
    static QString loginErrTipText(int code);
    static void showLoginErrTip(int code);

    // What a successful login starts (trade log, quote-gateway connection); replaceable so
    // that a test can watch it without a gateway.
    static void setSessionStarter(std::function<void()> starter);
};
