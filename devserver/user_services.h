#pragma once
// The per-user services of the quote gateway beside its quotes: price alerts (10017), user
// notices (22002, 22004, 22005) and usage records (12001). A logged-in session attaches
// itself with its account and a way to send; its requests of these opcodes come here, and
// alert triggers are pushed to every attached session of the alert's user. One per process,
// parented to the application object; event-loop thread only.

#include "devserver/alert_book.h"
#include "devserver/notice_board.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

namespace devserver {

struct Account;
class Market;
class PacketReader;

// A usage batch: i16 count, then per record i32 time (the low 32 bits of milliseconds, never
// read as a time here), i8 kind, u16-counted JSON text. The number of records, or -1 when the
// batch is malformed: a count past the message, a cut record, an unknown kind or a text that
// is not a JSON object.
int parseUsageBatch(PacketReader &r);

class UserServices : public QObject
{
    Q_OBJECT
public:
    static constexpr uint16_t kUsage = 12001;
    static constexpr int kAlertCheckMs = 200;

    static UserServices &instance();

    using Sender = std::function<void(const QByteArray &payload)>;
    // Replaces an earlier attachment of the session; the session is forgotten when destroyed.
    void attach(QObject *session, const Account &account, const Market &market, Sender send);
    void detach(QObject *session);
    // True when the opcode is one of these services' (handled, answered or dropped).
    bool handle(QObject *session, uint16_t opcode, PacketReader &r);

    int usageRecords(uint64_t user) const { return m_usage.value(user); }

private:
    explicit UserServices(QObject *parent);
    void checkAlerts();

    struct Attached
    {
        uint32_t userId = 0;
        uint64_t userKey = 0;
        const Market *market = nullptr;
        Sender send;
    };
    QHash<QObject *, Attached> m_sessions;
    AlertBook m_alerts;
    std::optional<NoticeBoard> m_notices; // dated by the market clock of the first session
    QHash<uint64_t, int> m_usage;
    QTimer *m_timer;
};

} // namespace devserver
