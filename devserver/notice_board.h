#pragma once
// The quote gateway's user notices: a few demo notices of the kinds 5 to 8 (one flagged to pop
// up at once), each user's read marks and deletions in memory, and the answers to the list
// request (22002 -> 22003), the read receipts (22004) and the deletions (22005, no answer).
// Users are keyed by UserServices. Event-loop thread only.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <cstdint>
#include <vector>

namespace devserver {

class PacketReader;

struct Notice
{
    QByteArray id;
    QByteArray title;   // UTF-8
    QByteArray content; // UTF-8
    int32_t time = 0;   // seconds
    int8_t popup = 0;
    int8_t kind = 0;
};

class NoticeBoard
{
public:
    static constexpr uint16_t kGetMessage = 22002;
    static constexpr uint16_t kUserNews = 22003;
    static constexpr uint16_t kReadMessage = 22004;
    static constexpr uint16_t kDelNews = 22005;

    // The demo notices, dated before `nowSeconds` (the pop-up one a minute before).
    explicit NoticeBoard(int64_t nowSeconds);

    // The 22003 answer for the kinds asked for; empty for a malformed request (logged).
    QByteArray list(uint64_t user, PacketReader &r) const;
    // Marks the named notices read; the 22004 answer names those that exist.
    QByteArray markRead(uint64_t user, PacketReader &r);
    // Deletes the named notices for the user; false for a malformed request.
    bool remove(uint64_t user, PacketReader &r);

    const std::vector<Notice> &notices() const { return m_notices; }

private:
    // A count of ids and the ids; false when the count runs past the message.
    static bool readIds(PacketReader &r, std::vector<QByteArray> &ids);

    std::vector<Notice> m_notices;
    QHash<uint64_t, QSet<QByteArray>> m_read;
    QHash<uint64_t, QSet<QByteArray>> m_deleted;
};

} // namespace devserver
