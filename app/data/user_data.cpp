/*
 * Holds the per-window user state in one singleton and copies parts of it to and from UserDefault
 * keys. loadAccount reads the stored visitor pair or the account and token. saveAccountPsd and
 * saveFastAccountPsd write them after a login, and exitAccount clears the account and falls back
 * to the visitor pair. Server time is a counter seeded from the server or the local clock and
 * advanced one second per call.
 */
#include "app/data/user_data.h"

#include "app/core/user_default.h"

#include <QtCore/QDateTime>

namespace {

const QString kVisitorUsers = QStringLiteral("Visitor_Users");
const QString kAccount = QStringLiteral("account");
const QString kToken = QStringLiteral("xtoken"); // held in the keyring by UserDefault
const QString kCountryCode = QStringLiteral("country_code");
const QString kFastAccount = QStringLiteral("fast-account");
const QString kFastPassword = QStringLiteral("fast-password"); // held in the keyring
const QString kFutuLastLoginId = QStringLiteral("futuLastLoginId");
const QString kDefaultCountry = QStringLiteral("CN");

std::int64_t localSeconds() { return QDateTime::currentSecsSinceEpoch(); }

} // namespace

UserData &UserData::GetInstance()
{
    static UserData instance;
    return instance;
}

// The server time starts at the local clock until setServerTime is called.
UserData::UserData() : iServerTime(localSeconds()) {}

bool UserData::loadAccount()
{
    // The stored visitor flag picks the pair. A visitor gets no token and always the default
    // country.
    isVisitor = UserDefault::GetBoolForKey(kVisitorUsers);
    if (isVisitor) {
        strAccount = UserDefault::GetStringForKey(kFastAccount);
        strPassword = UserDefault::GetStringForKey(kFastPassword);
        strToken = QString();
        strCountryCode = kDefaultCountry;
    } else {
        strAccount = UserDefault::GetStringForKey(kAccount);
        strToken = UserDefault::GetStringForKey(kToken);
        strCountryCode = UserDefault::GetStringForKey(kCountryCode, kDefaultCountry);
    }
    // Both branches assign strAccount, so it holds a value here.
    return !strAccount->isEmpty();
}

void UserData::saveAccountPsd()
{
    UserDefault::SetStringForKey(kAccount, strAccount.value_or(QString()));
    UserDefault::SetStringForKey(kCountryCode, strCountryCode.value_or(QString()));
    // With no token, an empty string is stored.
    UserDefault::SetStringForKey(kToken, tokenText());
    UserDefault::SetBoolForKey(kVisitorUsers, false);
}

void UserData::saveFastAccountPsd()
{
    UserDefault::SetStringForKey(kFastAccount, strAccount.value_or(QString()));
    UserDefault::SetStringForKey(kFastPassword, strPassword.value_or(QString()));
    UserDefault::SetBoolForKey(kVisitorUsers, true);
}

// Clears the stored account and token and marks the user a visitor, so loadAccount then reads the
// quick-login pair.
bool UserData::exitAccount()
{
    strAccount = QString();
    strPassword = QString();
    iSignInTime = -1;
    UserDefault::SetStringForKey(kAccount, QString());
    UserDefault::SetStringForKey(kToken, QString());
    UserDefault::SetBoolForKey(kVisitorUsers, true);
    return loadAccount();
}

void UserData::clearToken()
{
    strToken = QString();
    strHeadUrl.clear();
}

QString UserData::getStrUserID() const
{
    // A userID of 0 or below falls back to the guest id: userID 0 with guestID 7 gives "7".
    if (userID && *userID > 0)
        return QString::number(*userID);
    if (guestID)
        return QString::number(*guestID);
    return QString();
}

void UserData::packFloatData(QVariantMap &map) const
{
    map.insert(QStringLiteral("userID"), userID ? QVariant::fromValue<qint64>(*userID) : QVariant());
    map.insert(QStringLiteral("isVisitor"), isVisitor);
}

void UserData::unpackFloatData(const QVariantMap &map)
{
    const QVariant id = map.value(QStringLiteral("userID"));
    bool ok = false;
    const qint64 value = id.toLongLong(&ok);
    // A missing, null or non-numeric value leaves userID empty.
    userID = (id.isValid() && !id.isNull() && ok) ? std::optional<std::int64_t>(value)
                                                  : std::nullopt;
    isVisitor = map.value(QStringLiteral("isVisitor")).toBool();
}

void UserData::setServerTime(std::int64_t t)
{
    // For t = 1000 the counter becomes 1001; for t = 0 it becomes now + 1.
    iServerTime = (t > 0 ? t : localSeconds()) + 1;
}

std::int64_t UserData::updateServerTime() { return ++iServerTime; }

void UserData::setBrindleCache(const QString &id)
{
    UserDefault::SetStringForKey(kFutuLastLoginId, id);
}

void UserData::clear()
{
    bDataFinish = false;
    isVisitor = true;
    userID.reset();
    guestID.reset();
    strToken.reset();
    strHeadUrl.clear();
    strAccount.reset();
    strCountryCode.reset();
    strPassword.reset();
    strUserName.reset();
    // Restarts from the local clock, not from zero.
    iServerTime = localSeconds();
    iCoin = 0;
    iSignInTime = -1;
    iLoginFailTime = 0;
}

UserInfo &UserInfo::GetInstance()
{
    static UserInfo instance;
    return instance;
}

void UserInfo::clearData()
{
    strPhone.reset();
    strAPhone.reset();
}
