#pragma once
// The logged-in user of the window: user or visitor id and the login token. Owned by the
// window as a singleton; empty until a login.

#include <QtCore/QString>

#include <cstdint>

class UserData
{
public:
    static UserData &GetInstance();

    // The user's id in decimal; the visitor id when the user id is missing or below 1; the
    // empty text when neither is known.
    QString getStrUserID() const;

    std::int64_t iUserID = 0;
    std::int64_t iVisitorID = 0;
    QString strToken;

    void clear();
};
