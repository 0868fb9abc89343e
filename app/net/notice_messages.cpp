/*
 * Carries user notices between the quote gateway and the notice store. sendGetMessage empties
 * UserNewsMgr and asks for the kinds that messageKinds derives from the two account hooks.
 * handleUserNews decodes the whole reply before it pushes each usable record, marks visitor
 * notices read on this machine, and queues a pop-up for fresh unread ones. A pop-up closed with
 * its own id marks the notice read and sends a receipt, and handleUserReadMessage applies receipts
 * coming back.
 */
#include "app/net/notice_messages.h"

#include "app/controls/notices/dialog_mgr.h"
#include "app/core/config_base.h"
#include "app/core/notify_center.h"
#include "app/core/user_default.h"
#include "app/data/user_data.h"
#include "app/data/user_news_mgr.h"
#include "app/net/handle_msg.h"
#include "app/net/msg_packet.h"
#include "app/net/socket_helper.h"
#include "app/shell/multi_window.h"
#include "app/shell/notify_panel.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>


namespace {

// A function-local static is built on first use, so a setter called before any other static exists
// still finds it; an empty function stands for an unset hook.
std::function<bool()> &bankHook()
{
    static std::function<bool()> hook;
    return hook;
}

std::function<NoticeMessages::Announcements()> &futuHook()
{
    static std::function<NoticeMessages::Announcements()> hook;
    return hook;
}

// One decoded notice, held until the whole reply has been read.
struct NoticeRecord
{
    QString id;
    QString title;
    QString content;
    std::int32_t time = 0;
    std::int8_t popup = 0;
    std::int8_t kind = 0;
    std::int8_t read = 0;
};

// id, title and content (u16 counts), time i32, three i8.
constexpr qsizetype kMinNoticeSize = 2 + 2 + 2 + 4 + 1 + 1 + 1;

// A process with no current window counts as the main window.
bool mainWindow()
{
    return !MultiWindow::_currentWindow || MultiWindow::IsMainWindow();
}

// Writes an i32 count, then each id. An empty list sends nothing and returns false, and a failed
// send also returns false.
bool sendIds(std::uint16_t opcode, const QStringList &ids)
{
    if (ids.isEmpty())
        return false;
    MsgPacket msg;
    msg.initSendMsg(opcode);
    msg.writeInt32(static_cast<std::int32_t>(ids.size()));
    for (const QString &id : ids)
        msg.writeString(id);
    return SocketHelper::sendMsgPacket(msg);
}

// A visitor's notices are remembered on this machine: a notice seen before counts as read.
bool visitorHasRead(const QString &id)
{
    // The first sighting sets the mark and still reports unread, so a visitor's notice can pop up
    // once; every later reply finds the mark and reports it read.
    const QString key = NoticeMessages::readMarkKey(id);
    if (UserDefault::GetIntForKey(key) == 1)
        return true;
    UserDefault::SetIntForKey(key, 1);
    return false;
}

bool expired(const QDateTime &date)
{
    // Without a NotifyExpireTime setting nothing expires. Example: with 30 days, a notice dated 40
    // days ago plus 30 days is still ten days in the past, so it counts as expired.
    if (!Config().contains("NotifyExpireTime"))
        return false;
    const long long days = Config().getInt("NotifyExpireTime");
    return date.addDays(days) < QDateTime::currentDateTime();
}

void popUp(const UserNewsInfo &info)
{
    const QString id = info.strID;
    DialogMgr::getInstance().showDialogInQueue(
        NoticeMessages::popupKey(id), new NotifyPanel(id), false,
        [id](std::optional<QVariant> result) {
            // Only a result equal to the notice's id marks it read, so a panel closed without a
            // result or with another value leaves the notice unread and sends no receipt.
            if (!result || result->toString() != id)
                return;
            UserNewsMgr::getInstance().updateNewsStatus(id);
            NoticeMessages::sendReadMessage({id});
        });
}

} // namespace

void NoticeMessages::setBankAccountOpenHook(std::function<bool()> hook)
{
    bankHook() = std::move(hook);
}

void NoticeMessages::setFutuAnnouncementHook(std::function<Announcements()> hook)
{
    futuHook() = std::move(hook);
}

void NoticeMessages::install(HandleMsg &loop)
{
    // Other windows never register these handlers, so only one window fills the notice store and
    // raises pop-ups.
    if (!mainWindow())
        return;
    loop.quoteHandlers().registerHandler(kUserNews, &NoticeMessages::handleUserNews);
    loop.quoteHandlers().registerHandler(kReadMessage, &NoticeMessages::handleUserReadMessage);
}

QString NoticeMessages::readMarkKey(const QString &noticeId)
{
    // Example: the id a/b becomes noticeRead/a%2Fb.
    return QStringLiteral("noticeRead/") + QString::fromLatin1(QUrl::toPercentEncoding(noticeId));
}

QString NoticeMessages::popupKey(const QString &noticeId)
{
    return QStringLiteral("userNews/") + noticeId;
}

void NoticeMessages::handleUserNews(MsgPacket &msg)
{
    const int result = msg.readInt16();
    const int count = msg.readInt16();
    // A result other than 1, or a count of zero or less, returns before anything is touched, so
    // the store keeps its notices.
    if (result != 1 || count <= 0)
        return;
    // Every record is read before the store changes, so a message cut short changes nothing.
    msg.requireCount(static_cast<std::uint64_t>(count), kMinNoticeSize);
    // A count of records of at least kMinNoticeSize bytes each must still remain, so this vector
    // is never sized beyond what the message can hold.
    std::vector<NoticeRecord> records(static_cast<std::size_t>(count));
    for (NoticeRecord &r : records) {
        r.id = msg.readString();
        r.title = msg.readUTFString();
        r.content = msg.readUTFString();
        r.time = msg.readInt32();
        r.popup = msg.readInt8();
        r.kind = msg.readInt8();
        r.read = msg.readInt8();
    }

    const UserData &user = UserData::GetInstance();
    UserNewsMgr &store = UserNewsMgr::getInstance();
    const long long due = Config().getInt("NotifyDue");
    for (const NoticeRecord &r : records) {
        // Records without an id, or with neither title nor content, are dropped here; they were
        // already read, so the bytes of later records are not affected.
        if (r.id.isEmpty() || (r.title.isEmpty() && r.content.isEmpty()))
            continue;
        UserNewsInfo info;
        info.iType = r.kind;
        info.tTime = QDateTime::fromSecsSinceEpoch(r.time);
        info.strTitle = r.title;
        info.strContent = r.content;
        info.strID = r.id;
        info.strTime = info.tTime.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        info.iRead = r.read;
        // For visitors the gateway's read flag is overridden: a notice seen before on this
        // machine, or older than NotifyExpireTime days, counts as read.
        if (user.isVisitor) {
            if (visitorHasRead(r.id))
                info.iRead = 1;
            if (expired(info.tTime))
                info.iRead = 1;
        }
        store.pushNews(info);
        // Example: with NotifyDue 3600 and server time 1,000,000, a notice stamped 996,000 falls
        // before 996,400, so it is stored but does not pop up.
        if (info.iRead == 0 && r.popup == 1 && r.time > user.iServerTime - due)
            popUp(info);
    }
    // The store is sorted once after all pushes, and the notification is posted even when every
    // record was dropped.
    store.sort();
    NotifyCenter::GetInstance().postNotification(QStringLiteral("strUpdateDotNum"));
}

void NoticeMessages::handleUserReadMessage(MsgPacket &msg)
{
    const int result = msg.readInt16();
    // Unlike the list reply, this count is an i32. Each id takes at least its 2-byte length, and
    // requireCount checks that room before any id is read.
    const std::int32_t count = msg.readInt32();
    if (result != 1 || count <= 0)
        return;
    msg.requireCount(static_cast<std::uint64_t>(count), 2);
    QStringList ids;
    for (std::int32_t i = 0; i < count; ++i)
        ids.append(msg.readString());
    // Receipts only change read state in the store; nothing is sent back.
    for (const QString &id : ids)
        UserNewsMgr::getInstance().updateNewsStatus(id);
}

std::vector<std::int8_t> NoticeMessages::messageKinds()
{
    std::vector<std::int8_t> kinds;
    // Example: with no bank hook and an empty announcement list the result is {5, 6, 7, 8}; with
    // an open bank account and announcements of kinds 9 and 10 it is {9, 10}.
    const bool bankOpen = bankHook() && bankHook()();
    if (!bankOpen) {
        kinds.push_back(5);
        kinds.push_back(6);
    }
    const Announcements announcements = futuHook() ? futuHook()() : Announcements{};
    if (announcements.empty()) {
        kinds.push_back(7);
        kinds.push_back(8);
    } else {
        for (const auto &entry : announcements)
            kinds.push_back(static_cast<std::int8_t>(entry.second));
    }
    return kinds;
}

bool NoticeMessages::sendGetMessage()
{
    // The store is emptied before the request, so the reply replaces the old list instead of
    // adding to it; it is emptied even when the send then fails.
    UserNewsMgr::getInstance().clearData();
    const std::vector<std::int8_t> kinds = messageKinds();
    MsgPacket msg;
    msg.initSendMsg(kGetMessage);
    msg.writeUint16(static_cast<std::uint16_t>(kinds.size()));
    for (std::int8_t kind : kinds)
        msg.writeInt8(kind);
    return SocketHelper::sendMsgPacket(msg);
}

bool NoticeMessages::sendReadMessage(const QStringList &ids)
{
    return sendIds(kReadMessage, ids);
}

bool NoticeMessages::sendDelNews(const QStringList &ids)
{
    return sendIds(kDelNews, ids);
}
