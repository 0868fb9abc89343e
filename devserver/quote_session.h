#pragma once
// One quote-gateway connection: unframes what the terminal sends, hands out the key on
// "KEY", checks the 21100 login against the tokens the HTTP login issued, keeps the
// connection's subscriptions and pushes quotes, bars and trade states for them. Owned by
// the QuoteGateway, which deletes it once it reports `finished`; owns its socket.

#include "devserver/faults.h"
#include "devserver/wire_codec.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>

#include <cstdint>
#include <vector>

class QTcpSocket;
class QTimer;

namespace devserver {

class Accounts;
class Market;
struct Instrument;
class PacketReader;

struct GatewaySettings
{
    int rate = 20;                 // 10021 and 10005 messages a second per connection
    bool oneDigitKey = false;
    std::vector<Fault> atLogin;    // faults shown by every connection right after its login
};

class QuoteSession : public QObject
{
    Q_OBJECT
public:
    QuoteSession(QTcpSocket *socket, const Market &market, Accounts &accounts,
                 const GatewaySettings &settings, uint64_t keySeed, QObject *parent = nullptr);
    ~QuoteSession() override;

    bool loggedIn() const { return m_loggedIn; }
    void applyFault(const Fault &fault);
    // Pushes by command and by the gateway's timers; sent only after the login.
    void sendPayload(const QByteArray &payload);

signals:
    void finished(QuoteSession *session);

private:
    void onReadyRead();
    void onPayload(QByteArray payload);
    void onLogin(PacketReader &r, bool takeOver);
    void onSubscribe(uint16_t opcode, PacketReader &r);
    void onHistoryQuery(PacketReader &r);
    void sendFrame(const QByteArray &payload);
    void writeRaw(const QByteArray &bytes);
    void sendTradeStates(uint16_t opcode, const std::vector<const Instrument *> &instruments);
    void sendFirstBars(const Instrument &inst, int period);
    void pushQuotes();
    void pushBars();
    void housekeeping();
    void sendMalformedRecords();
    bool silent() const;

    struct BarItem
    {
        const Instrument *inst;
        int period;
        int64_t lastStart;
    };

    QTcpSocket *m_socket;
    const Market &m_market;
    Accounts &m_accounts;
    const GatewaySettings &m_settings;
    uint64_t m_keySeed;
    FrameReader m_rx;
    QByteArray m_key;
    bool m_loggedIn = false;
    bool m_closing = false;
    std::vector<const Instrument *> m_short;
    std::vector<const Instrument *> m_full;
    std::vector<BarItem> m_bars;
    size_t m_cursor = 0;
    double m_budget = 0.0;
    QElapsedTimer m_clock;
    int64_t m_lastPushMs = 0;
    int64_t m_lastSendMs = 0;
    int64_t m_silentUntilMs = 0;
    QTimer *m_pushTimer;
    QTimer *m_barTimer;
    QTimer *m_houseTimer;
};

} // namespace devserver
