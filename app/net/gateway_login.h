#pragma once
// The main window's session on the quote gateway: the socket-state machine (key request on
// connect, gateway login once the key arrived, the disconnect notice on close), the login
// answer with the symbol-list load it starts, and the user messages that only the main window
// handles (log-in elsewhere, forced disconnect, news flashes, live shows, user information,
// the daily coin). Owned by the main window's HandleMsg, which it sends through; the symbol
// list download is retried with a growing delay and its failure shown once per load.

#include <QtCore/QObject>

#include <cstdint>

class HandleMsg;
class MsgHandlerTable;
class MsgPacket;
class QTimer;

class GatewayLogin : public QObject
{
    Q_OBJECT
public:
    static constexpr std::uint16_t kLoginGateway = 21100;
    static constexpr std::uint16_t kLoginElseWhere = 21105;
    static constexpr std::uint16_t kTradeFlag = 21106;
    static constexpr std::uint16_t kDisconnect = 21110;
    static constexpr std::uint16_t kNewsFlash = 1000;
    static constexpr std::uint16_t kLiveEvent = 1001;
    static constexpr std::uint16_t kUserInfo = 40004;
    static constexpr std::uint16_t kUpdateUserInfo = 40002;
    static constexpr std::uint16_t kGetCoin = 40015;
    static constexpr std::uint16_t kCoinState = 40016;

    // Delays between two symbol-list downloads: the first, doubled after each failure up to
    // the last.
    static constexpr int kSymbolRetryFirstMs = 3000;
    static constexpr int kSymbolRetryMaxMs = 60000;

    explicit GatewayLogin(HandleMsg &owner);
    ~GatewayLogin() override;

    void registerHandlers(MsgHandlerTable &table);

    // The fields after the opcode of 21100 (and after the force byte of 21105).
    static void writeLoginRecord(MsgPacket &packet, const HandleMsg &owner);

    void handleQuoteSocketEvent(MsgPacket &packet);
    void handleLoginGateway(MsgPacket &packet);
    static void handleLoginElseWhere(MsgPacket &packet);
    static void handleDisconnect(MsgPacket &packet);
    static void handleNewsFlash(MsgPacket &packet);
    static void handleLiveEvent(MsgPacket &packet);
    static void handleGetUserInfo(MsgPacket &packet);
    static void handleUpdateUserInfo(MsgPacket &packet);
    static void handleGetCoin(MsgPacket &packet);
    static void handleGetCoinState(MsgPacket &packet);

    // The shown phone of a bound number: an 11-digit number keeps its first four and last
    // three characters around "****"; any other text is shown as it is.
    static QString maskedPhone(const QString &phone);

    // Delays of the symbol-list retry (tests shorten them).
    void setSymbolRetryDelays(int firstMs, int maxMs);
    bool symbolRetryPending() const;

private:
    void loadSymbolList();
    void downloadSymbolList();
    void refreshSymbolListCache();
    void symbolListFailed();

    HandleMsg &m_owner;
    QTimer *m_symbolRetry = nullptr;
    int m_retryFirstMs = kSymbolRetryFirstMs;
    int m_retryMaxMs = kSymbolRetryMaxMs;
    int m_nextRetryMs = kSymbolRetryFirstMs;
    bool m_failureShown = false;
};
