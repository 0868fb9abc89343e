#pragma once
// The person using this window: the logged-in user or visitor (ids, token, account, flags),
// the server-time counter, and the stored keys that let the login page log in again by
// itself. A per-window singleton; the main window's login answer fills it, secondary windows
// take the ids over from the main window. The passwords never leave memory except through the
// keyring held by UserDefault, and nothing here logs a token or a password.
//
// UserInfo, beside it, holds the user's bound phone number.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <optional>

class UserData
{
public:
    static UserData &GetInstance();

    UserData();
    UserData(const UserData &) = delete;
    UserData &operator=(const UserData &) = delete;

    bool bDataFinish = false;
    bool isVisitor = true;
    std::optional<std::int64_t> userID;
    std::optional<std::int64_t> guestID;
    std::optional<QString> strToken;
    QString strHeadUrl;
    std::optional<QString> strAccount;
    std::optional<QString> strCountryCode;
    std::optional<QString> strPassword;
    std::optional<QString> strUserName;
    std::int64_t iServerTime = 0;
    int iCoin = 0;
    std::int64_t iSignInTime = -1;
    int iLoginFailTime = 0;

    // The trade log's callers know the user id under this name.
    std::optional<std::int64_t> &iUserID = userID;

    void setDataFinish(bool) { bDataFinish = true; }
    void setIsVisitor(bool value) { isVisitor = value; }
    void setUserID(std::optional<std::int64_t> value) { userID = value; }
    void setGuestID(std::optional<std::int64_t> value) { guestID = value; }
    void setToken(std::optional<QString> value) { strToken = std::move(value); }
    void setHeadUrl(const QString &value) { strHeadUrl = value; }
    void setAccount(std::optional<QString> value) { strAccount = std::move(value); }
    void setCountryCode(std::optional<QString> value) { strCountryCode = std::move(value); }
    void setPassword(std::optional<QString> value) { strPassword = std::move(value); }
    void setUserName(std::optional<QString> value) { strUserName = std::move(value); }
    void setCoin(int value) { iCoin = value; }
    void setSignInTime(std::int64_t value) { iSignInTime = value; }
    void setLoginFailTime(int value) { iLoginFailTime = value; }

    // Reads the stored account of the last login (a visitor's quick-login pair, or the
    // account and its token). True when an account was found.
    bool loadAccount();
    // After a successful account login: account, country code and token are kept for the
    // automatic login.
    void saveAccountPsd();
    // After a successful visitor login: the quick-login pair is kept, the password in the
    // keyring.
    void saveFastAccountPsd();
    // The user's login ended: back to the visitor, whose stored pair is loaded for the next
    // login. Returns loadAccount's result.
    bool exitAccount();
    void clearToken();

    // The user id in decimal when above 0, else the guest id; empty when neither is known.
    // Other stores build their per-user keys and paths from it.
    QString getStrUserID() const;
    // The "token" for the x-token header: empty when there is none.
    QString tokenText() const { return strToken.value_or(QString()); }

    // "userID" (number or null) and "isVisitor", for the window message "loginSuccess" and the
    // start data of a new window; unpackFloatData takes both back in a secondary window.
    void packFloatData(QVariantMap &map) const;
    void unpackFloatData(const QVariantMap &map);

    // The server's time t (whole seconds since 1970) plus one; the local clock plus one when
    // t is not positive.
    void setServerTime(std::int64_t t);
    // One second later: the windows' 1 s timers run the counter as a clock.
    std::int64_t updateServerTime();

    void setBrindleCache(const QString &id);

    // Back to the state at creation (tests, and a window that starts over).
    void clear();
};

class UserInfo
{
public:
    static UserInfo &GetInstance();

    std::optional<QString> strPhone;  // as shown, masked
    std::optional<QString> strAPhone; // in full

    void setPhone(std::optional<QString> value) { strPhone = std::move(value); }
    void setAPhone(std::optional<QString> value) { strAPhone = std::move(value); }
    void clearData();
};
