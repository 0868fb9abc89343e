#pragma once
// The quote gateway: listens on loopback, makes one QuoteSession per connection, applies
// faults to the listener or to every open connection, and broadcasts the timed pushes
// (news flashes, live reminders, trade-state changes) and pushes made on command.

#include "devserver/faults.h"
#include "devserver/quote_session.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <cstdint>
#include <random>

class QTcpServer;
class QTimer;

namespace devserver {

class Accounts;
class Market;

struct PushIntervals
{
    int newsMs = 30000;
    int liveMs = 120000;
    int tradeStateMs = 60000;
};

class QuoteGateway : public QObject
{
    Q_OBJECT
public:
    QuoteGateway(const Market &market, Accounts &accounts, GatewaySettings settings,
                 PushIntervals intervals, QObject *parent = nullptr);
    ~QuoteGateway() override;

    bool listen(uint16_t port);
    uint16_t port() const { return m_port; }
    int loggedInCount() const;

    void applyFault(const Fault &fault);
    // A push by opcode on command (21105, 21110, 1000, 1001, 714); false for other opcodes.
    bool push(int opcode, int reason);

private:
    void onNewConnection();
    void broadcast(const QByteArray &payload);
    QByteArray newsFlash();
    QByteArray liveReminder();
    QByteArray tradeStatePush();

    const Market &m_market;
    Accounts &m_accounts;
    GatewaySettings m_settings;
    QTcpServer *m_server;
    uint16_t m_port = 0;
    QList<QuoteSession *> m_sessions;
    std::mt19937_64 m_keyRng;
    int m_newsCount = 0;
    int m_stateCursor = 0;
};

} // namespace devserver
