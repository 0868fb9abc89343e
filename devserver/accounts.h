#pragma once
// The dev server's user store: the demo account, guest accounts made by quick registration,
// phone registrations, and the tokens a login issues (gateway token, login token, trade
// key). Passwords are held only as the lower-case hexadecimal MD5 the terminal sends.
// Lives in main; used by the HTTP service and the gateway sessions on the event-loop thread.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <random>

namespace devserver {

struct Account
{
    QByteArray name;
    QByteArray passwordMd5;
    uint32_t userId = 0;  // 0 for a guest
    uint32_t guestId = 0; // 0 for a registered user
    bool guest = false;
};

struct LoginGrant
{
    Account account;
    QByteArray gatewayToken;
    QByteArray loginToken;
    QByteArray tradeKey;
};

class Accounts
{
public:
    Accounts(const QByteArray &demoUser, const QByteArray &demoPassword);

    static QByteArray md5Hex(const QByteArray &text);

    // A password login; a guest account logs in with the visitor flag set.
    std::optional<LoginGrant> login(const QByteArray &name, const QByteArray &passwordMd5,
                                    bool visitor);
    std::optional<LoginGrant> loginByToken(const QByteArray &loginToken);
    // A new guest account and its plain password, which the terminal then logs in with.
    std::pair<QByteArray, QByteArray> registerGuest();
    // 1 registered, 5 the account exists, 4 wrong SMS code, 6 a malformed phone number.
    int registerPhone(const QByteArray &phone, const QByteArray &passwordMd5,
                      const QByteArray &smsCode, const QByteArray &expectedSmsCode);

    // The account a gateway token was issued to.
    std::optional<Account> accountForGatewayToken(const QByteArray &token) const;
    // The account a login token (the terminal's "x-token") was issued to.
    std::optional<Account> accountForLoginToken(const QByteArray &token) const;
    // Whether a registered account has this user id.
    bool hasUserId(uint64_t userId) const;

private:
    LoginGrant grant(const Account &account);
    QByteArray randomToken(int bytes);

    QHash<QByteArray, Account> m_accounts;        // by name
    QHash<QByteArray, QByteArray> m_gatewayTokens; // token -> name
    QHash<QByteArray, QByteArray> m_loginTokens;   // token -> name
    uint32_t m_nextUserId = 100001;
    uint32_t m_nextGuestId = 500001;
    std::mt19937_64 m_rng;
};

} // namespace devserver
