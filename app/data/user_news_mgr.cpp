/*
 * Keeps the user's notices and, per type, a count of unread ones that drives the red-dot badge.
 * pushNews, updateNewsStatus and resetRedDotNum keep the counts in step with the list, and the
 * last two post "strUpdateDotNum". removeUserNews and sort change only the list.
 */
#include "app/data/user_news_mgr.h"

#include "app/core/notify_center.h"

#include <algorithm>
#include <memory>

namespace {

// Held in a function-local slot, so resetForTest can drop the instance and the next getInstance
// builds a fresh one.
std::unique_ptr<UserNewsMgr> &instanceSlot()
{
    static std::unique_ptr<UserNewsMgr> instance;
    return instance;
}

void postDotNum()
{
    NotifyCenter::GetInstance().postNotification(QStringLiteral("strUpdateDotNum"));
}

} // namespace

UserNewsMgr &UserNewsMgr::getInstance()
{
    auto &slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<UserNewsMgr>();
    return *slot;
}

void UserNewsMgr::resetForTest()
{
    instanceSlot().reset();
}

void UserNewsMgr::decrement(int type)
{
    // A kind without unread notices stays at zero: a notice pushed back unread after it was
    // read is not counted, so its second reading must not take the badge below zero.
    auto it = mapRedDot.find(type);
    if (it != mapRedDot.end() && it.value() > 0)
        --it.value();
}

// A known id is replaced in place. Its count drops only when it turns read, and a notice turning
// unread is not counted again. A new notice counts only when it is unread.
void UserNewsMgr::pushNews(const UserNewsInfo &info)
{
    for (UserNewsInfo &held : vtNews) {
        if (held.strID != info.strID)
            continue;
        const bool becameRead = held.iRead != info.iRead && info.iRead == 1;
        held = info;
        if (becameRead)
            decrement(info.iType);
        return;
    }
    vtNews.push_back(info);
    if (info.iRead == 0)
        ++mapRedDot[info.iType];
}

void UserNewsMgr::updateNewsStatus(const QString &id)
{
    auto it = std::find_if(vtNews.begin(), vtNews.end(),
                           [&](const UserNewsInfo &n) { return n.strID == id && n.iRead == 0; });
    if (it != vtNews.end()) {
        it->iRead = 1;
        decrement(it->iType);
    }
    postDotNum();
}

void UserNewsMgr::removeUserNews(const QString &id)
{
    // Removes the last notice with this id; the unread counts are left unchanged.
    auto it = std::find_if(vtNews.rbegin(), vtNews.rend(),
                           [&](const UserNewsInfo &n) { return n.strID == id; });
    if (it != vtNews.rend())
        vtNews.erase(std::next(it).base());
}

std::optional<UserNewsInfo> UserNewsMgr::getUserNews(const QString &id) const
{
    for (const UserNewsInfo &n : vtNews)
        if (n.strID == id)
            return n;
    return std::nullopt;
}

void UserNewsMgr::sort()
{
    // Newest first; notices with equal times keep their order.
    std::stable_sort(vtNews.begin(), vtNews.end(), [](const UserNewsInfo &a, const UserNewsInfo &b) {
        return a.tTime > b.tTime;
    });
}

int UserNewsMgr::getAllRedDotNum() const
{
    int sum = 0;
    for (int n : mapRedDot)
        sum += n;
    return sum;
}

void UserNewsMgr::resetRedDotNum()
{
    // Recounts every unread notice from the list, undoing any drift in the counts.
    mapRedDot.clear();
    for (const UserNewsInfo &n : vtNews)
        if (n.iRead == 0)
            ++mapRedDot[n.iType];
    postDotNum();
}

void UserNewsMgr::clearData()
{
    vtNews.clear();
    resetRedDotNum();
}
