#pragma once
// The user notices of the quote gateway: the request for the notice list (22002) with the
// notice kinds this user can receive, the list reply (22003) that fills UserNewsMgr and pops
// up urgent notices, the read receipts (22004) both ways and the deletion request (22005).
// The replies are handled in the main window only. Static members only; UI thread only.
//
// A visitor's read marks are preferences under "noticeRead/" followed by the percent-escaped
// notice id, so an id from the gateway can never name a preference of another meaning.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class HandleMsg;
class MsgPacket;

class NoticeMessages
{
public:
    static constexpr std::uint16_t kGetMessage = 22002;
    static constexpr std::uint16_t kUserNews = 22003;
    static constexpr std::uint16_t kReadMessage = 22004;
    static constexpr std::uint16_t kDelNews = 22005;

    // Broker -> notice kind of the futures announcements, in the futures manager's order.
    using Announcements = std::vector<std::pair<QString, int>>;
    // What the account managers know: whether the bank precious-metal account is logged in
    // and open for trading, and the futures announcement kinds. Until they are set: no bank
    // account and no announcements.
    static void setBankAccountOpenHook(std::function<bool()> hook);
    static void setFutuAnnouncementHook(std::function<Announcements()> hook);

    // Registers the 22003 and 22004 handlers on the loop's quote table, in the main window.
    static void install(HandleMsg &loop);

    static void handleUserNews(MsgPacket &msg);
    static void handleUserReadMessage(MsgPacket &msg);

    // Empties the notice store, then asks for the notices of this user's kinds.
    static bool sendGetMessage();
    // The kinds sendGetMessage asks for.
    static std::vector<std::int8_t> messageKinds();
    // Nothing is sent for an empty list.
    static bool sendReadMessage(const QStringList &ids);
    static bool sendDelNews(const QStringList &ids);

    // The preference that holds a visitor's read mark of a notice.
    static QString readMarkKey(const QString &noticeId);
    // The dialog-queue key of a notice's pop-up.
    static QString popupKey(const QString &noticeId);
};
