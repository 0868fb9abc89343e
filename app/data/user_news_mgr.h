#pragma once
// The user's notices from the quote gateway and the unread counts per notice kind that the
// notice list and the top bar's badge show. The store holds what the gateway's list reply
// delivered since the last request; the message handlers fill it and mark notices read.
// A per-window singleton, UI thread only.

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>
#include <vector>

struct UserNewsInfo
{
    int iType = 0;
    QDateTime tTime;
    QString strTitle;
    QString strContent;
    QString strID;
    QString strTime; // tTime as "yyyy/MM/dd HH:mm:ss"
    int iRead = 0;   // 0 unread, 1 read
};

class UserNewsMgr
{
public:
    static UserNewsMgr &getInstance();
    // A fresh, empty store, for tests.
    static void resetForTest();

    // A notice already held (same id) takes over every field; otherwise it is appended.
    // Unread counts follow; posts nothing.
    void pushNews(const UserNewsInfo &info);
    // The first unread notice of the id becomes read; posts "strUpdateDotNum" in every case.
    void updateNewsStatus(const QString &id);
    // Removes the last notice of the id; the counts wait for resetRedDotNum.
    void removeUserNews(const QString &id);
    std::optional<UserNewsInfo> getUserNews(const QString &id) const;
    // Newest first.
    void sort();
    int getAllRedDotNum() const;
    int getRedDotNum(int type) const { return mapRedDot.value(type, 0); }
    // Recounts the unread notices by kind; posts "strUpdateDotNum".
    void resetRedDotNum();
    // Empties the list and the counts; posts "strUpdateDotNum".
    void clearData();

    std::vector<UserNewsInfo> vtNews;
    QMap<int, int> mapRedDot;

private:
    void decrement(int type);
};
