/*
 * Routes the per-user requests of logged-in sessions to an alert book, a notice board and a usage
 * counter, and pushes alert triggers to those sessions. A session attaches with its account, its
 * market and a send function, and it is removed when it is destroyed. The periodic check runs only
 * while at least one session is attached. The notice board is built on the first attach and dated
 * in seconds by that session's market clock. Alert checks use the market of whichever session the
 * hash yields first.
 */
#include "devserver/user_services.h"

#include "devserver/accounts.h"
#include "devserver/market.h"
#include "devserver/wire_codec.h"

#include <nlohmann/json.hpp>

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QTimer>

namespace devserver {
namespace {

// Registered users by their id, guests by theirs in the upper half.
uint64_t userKeyOf(const Account &a)
{
    // For example, a guest with guestId 3 gets key 3 << 32 = 12884901888, and an account with both
    // ids 0 gets key 0.
    return a.userId != 0 ? a.userId : (static_cast<uint64_t>(a.guestId) << 32);
}

bool knownUsageKind(int kind)
{
    // Kinds 4 to 18, 20 and 22 pass; any other kind makes parseUsageBatch refuse the whole batch.
    return (kind >= 4 && kind <= 18) || kind == 20 || kind == 22;
}

} // namespace

int parseUsageBatch(PacketReader &r)
{
    const int count = r.i16();
    // Each record needs at least 7 bytes (i32 + i8 + u16 length). With 20 bytes left, a count of 3
    // is refused before the loop runs, as are zero and negative i16 counts.
    if (!r.ok() || count <= 0 || count > r.remaining() / 7)
        return -1;
    for (int i = 0; i < count; ++i) {
        // The time is read only to move past it.
        r.i32();
        const int kind = r.i8();
        const QByteArray text = r.str();
        // The check runs per record, so a cut record ends the loop at once instead of reading
        // zeros from a failed reader.
        if (!r.ok() || !knownUsageKind(kind))
            return -1;
        // With exceptions off, bad JSON gives a discarded value, and is_object() rejects that just
        // as it rejects arrays and scalars.
        const auto doc = nlohmann::json::parse(text.constData(), text.constData() + text.size(),
                                               nullptr, false);
        if (!doc.is_object())
            return -1;
    }
    return count;
}

UserServices &UserServices::instance()
{
    // The instance is created once and parented to the application instance, so Qt deletes it
    // along with the application object.
    static UserServices *services = new UserServices(QCoreApplication::instance());
    return *services;
}

UserServices::UserServices(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(kAlertCheckMs);
    connect(m_timer, &QTimer::timeout, this, &UserServices::checkAlerts);
}

void UserServices::attach(QObject *session, const Account &account, const Market &market, Sender send)
{
    // Connecting only on the first attach keeps a re-attach from adding a second destroyed
    // handler.
    if (!m_sessions.contains(session))
        connect(session, &QObject::destroyed, this, [this, session] { detach(session); });
    if (!m_notices)
        m_notices.emplace(market.nowMs() / 1000);
    // insert replaces the earlier Attached of the same session, so a re-login swaps both account
    // and sender.
    m_sessions.insert(session, Attached{account.userId, userKeyOf(account), &market, std::move(send)});
    m_timer->start();
}

void UserServices::detach(QObject *session)
{
    m_sessions.remove(session);
    if (m_sessions.isEmpty())
        m_timer->stop();
}

bool UserServices::handle(QObject *session, uint16_t opcode, PacketReader &r)
{
    // Returning false leaves every other opcode to the caller.
    if (opcode != AlertBook::kOpcode && opcode != NoticeBoard::kGetMessage
        && opcode != NoticeBoard::kReadMessage && opcode != NoticeBoard::kDelNews && opcode != kUsage)
        return false;
    const auto it = m_sessions.constFind(session);
    if (it == m_sessions.constEnd())
        return true; // not logged in: nothing of a user is served
    const Attached &s = it.value();
    QByteArray answer;
    switch (opcode) {
    case AlertBook::kOpcode:
        // Alerts are keyed by userId, while notices and usage are keyed by userKey, so guests are
        // told apart only in the latter.
        answer = m_alerts.handle(s.userId, r, *s.market);
        break;
    case NoticeBoard::kGetMessage:
        answer = m_notices->list(s.userKey, r);
        break;
    case NoticeBoard::kReadMessage:
        answer = m_notices->markRead(s.userKey, r);
        break;
    case NoticeBoard::kDelNews:
        // Deleting sends nothing: the answer stays empty, and the check below skips sending it.
        m_notices->remove(s.userKey, r);
        break;
    case kUsage: {
        const int records = parseUsageBatch(r);
        // A refused batch adds nothing and is answered with 0 records.
        if (records < 0)
            qWarning("usage: malformed batch refused");
        else
            m_usage[s.userKey] += records;
        // The terminal ignores this answer; tests read the number of records taken.
        answer = PacketWriter(kUsage).i16(static_cast<int16_t>(std::max(records, 0))).bytes();
        break;
    }
    }
    if (!answer.isEmpty())
        s.send(answer);
    return true;
}

void UserServices::checkAlerts()
{
    if (m_sessions.isEmpty())
        return;
    const Market *market = m_sessions.cbegin()->market;
    auto online = [this](uint32_t userId) {
        for (const Attached &s : m_sessions)
            if (s.userId == userId)
                return true;
        return false;
    };
    // fire returns (userId, payload) pairs; online lets it see which users have a session now, and
    // each payload goes to every session of that user.
    for (const auto &[userId, payload] : m_alerts.fire(*market, market->nowMs(), online)) {
        for (const Attached &s : m_sessions)
            if (s.userId == userId)
                s.send(payload);
    }
}

} // namespace devserver
