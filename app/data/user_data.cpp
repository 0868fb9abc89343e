#include "app/data/user_data.h"

UserData &UserData::GetInstance()
{
    static UserData instance;
    return instance;
}

QString UserData::getStrUserID() const
{
    if (iUserID >= 1)
        return QString::number(iUserID);
    if (iVisitorID >= 1)
        return QString::number(iVisitorID);
    return QString();
}

void UserData::clear()
{
    iUserID = 0;
    iVisitorID = 0;
    strToken.clear();
}
