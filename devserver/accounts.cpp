/*
 * Keeps accounts by name and two maps from issued token to account name. login and loginByToken
 * check credentials and then call grant, which makes three random hexadecimal tokens and records
 * only the gateway and login tokens, so later lookups can turn a token back into an account.
 * registerGuest and registerPhone add accounts; the constructor adds the demo account. Token
 * lookups go token to name, then name to account.
 */
#include "devserver/accounts.h"

#include <QtCore/QCryptographicHash>

#include <algorithm>

namespace devserver {
namespace {
// When a token map reaches this size, grant empties it entirely before inserting, so every earlier
// token of that kind stops resolving at once.
constexpr qsizetype kMaxTokens = 4096; // tokens kept per kind; older logins must log in again
}

// The demo account takes the first user id, 100001, and stays a non-guest.
Accounts::Accounts(const QByteArray &demoUser, const QByteArray &demoPassword)
    : m_rng(std::random_device{}())
{
    Account demo;
    demo.name = demoUser;
    demo.passwordMd5 = md5Hex(demoPassword);
    demo.userId = m_nextUserId++;
    m_accounts.insert(demo.name, demo);
}

QByteArray Accounts::md5Hex(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// Each raw byte is the low 8 bits of one 64-bit generator draw; hex doubles the length, so
// randomToken(16) gives 32 characters.
QByteArray Accounts::randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &c : raw)
        c = static_cast<char>(m_rng() & 0xFF);
    return raw.toHex();
}

// The trade key goes back to the caller but is kept in neither map, so no method here can look it
// up.
LoginGrant Accounts::grant(const Account &account)
{
    if (m_gatewayTokens.size() >= kMaxTokens)
        m_gatewayTokens.clear();
    if (m_loginTokens.size() >= kMaxTokens)
        m_loginTokens.clear();
    LoginGrant g;
    g.account = account;
    g.gatewayToken = randomToken(16);
    g.loginToken = randomToken(16);
    g.tradeKey = randomToken(8);
    m_gatewayTokens.insert(g.gatewayToken, account.name);
    m_loginTokens.insert(g.loginToken, account.name);
    return g;
}

// The stored hash is lower case, so the caller's hash is lowered before comparing. The guest flag
// must equal visitor: a guest without the flag fails, and so does a registered user with it. An
// unknown name yields nullopt.
std::optional<LoginGrant> Accounts::login(const QByteArray &name, const QByteArray &passwordMd5,
                                          bool visitor)
{
    const auto it = m_accounts.constFind(name);
    if (it == m_accounts.constEnd() || it->guest != visitor ||
        it->passwordMd5 != passwordMd5.toLower())
        return std::nullopt;
    return grant(*it);
}

std::optional<LoginGrant> Accounts::loginByToken(const QByteArray &loginToken)
{
    const auto it = m_loginTokens.constFind(loginToken);
    if (loginToken.isEmpty() || it == m_loginTokens.constEnd())
        return std::nullopt;
    // The token is removed before grant issues a new one, so replaying the same login token fails;
    // the gateway token from the earlier grant stays valid.
    const Account account = m_accounts.value(*it);
    m_loginTokens.remove(loginToken); // a login token is good for one login
    return grant(account);
}

// Guest ids count up from 500001, so the first guest is named "guest500001". userId stays 0. Only
// the hash of the 12-character password is kept; the plain password is returned only here.
std::pair<QByteArray, QByteArray> Accounts::registerGuest()
{
    Account a;
    a.guest = true;
    a.guestId = m_nextGuestId++;
    a.name = "guest" + QByteArray::number(a.guestId);
    const QByteArray password = randomToken(6);
    a.passwordMd5 = md5Hex(password);
    m_accounts.insert(a.name, a);
    return {a.name, password};
}

int Accounts::registerPhone(const QByteArray &phone, const QByteArray &passwordMd5,
                            const QByteArray &smsCode, const QByteArray &expectedSmsCode)
{
    // The phone number must be 1 to 20 ASCII digits, and the hash exactly 32 characters.
    const bool digits = !phone.isEmpty() && phone.size() <= 20 &&
                        std::all_of(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || passwordMd5.size() != 32)
        return 6;
    // The checks run in order: format, then SMS code, then existence, so a wrong code for an
    // existing number returns 4, not 5.
    if (smsCode != expectedSmsCode)
        return 4;
    if (m_accounts.contains(phone))
        return 5;
    Account a;
    a.name = phone;
    a.passwordMd5 = passwordMd5.toLower();
    a.userId = m_nextUserId++;
    m_accounts.insert(a.name, a);
    return 1;
}

std::optional<Account> Accounts::accountForGatewayToken(const QByteArray &token) const
{
    const auto it = m_gatewayTokens.constFind(token);
    if (token.isEmpty() || it == m_gatewayTokens.constEnd())
        return std::nullopt;
    return m_accounts.value(*it);
}

std::optional<Account> Accounts::accountForLoginToken(const QByteArray &token) const
{
    const auto it = m_loginTokens.constFind(token);
    if (token.isEmpty() || it == m_loginTokens.constEnd())
        return std::nullopt;
    return m_accounts.value(*it);
}

// Guests carry userId 0, so 0 is refused before the linear scan over all accounts.
bool Accounts::hasUserId(uint64_t userId) const
{
    return userId != 0 && std::any_of(m_accounts.cbegin(), m_accounts.cend(),
                                      [&](const Account &a) { return a.userId == userId; });
}

} // namespace devserver
