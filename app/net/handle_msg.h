#pragma once
// The window's receive loop and the owner of its quote-gateway session data. Every 100 ms it
// pops the messages the native library queued for this window and hands each, by opcode, to
// the simulated-trade, bank-metal or futures table, or to its own quote table; then frees it.
// A message whose handler fails is logged and skipped; the loop goes on. One per window
// process (GetInstance); the handlers register into its tables.

#include "app/net/receive_step.h"
#include "app/net/msg_handler_table.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class GatewayLogin;
class PCTradeConnectGateway;
class QTimer;
class MsgPacket;
struct KLineQuoteItem;

enum class MsgRoute { Trade, DudoMetal, Futures, Quote };

class HandleMsg : public QObject
{
    Q_OBJECT
public:
    // Messages handled between two resets of the counter.
    static constexpr int kMsgBudget = 50;
    static constexpr int kTickMs = 100;

    static HandleMsg &GetInstance();

    // The instance of GetInstance starts its timer; a test drives a stopped one by hand.
    explicit HandleMsg(bool startTimer = true, QObject *parent = nullptr);
    ~HandleMsg() override;

    static MsgRoute routeOf(std::uint16_t opcode);

    // One receive step: pops and handles messages of this window's queue until it is empty
    // or the budget since the last reset is used up. Returns how many it handled. A step
    // started while another runs (a handler that spins a nested event loop) does nothing, so
    // messages are never handled out of order.
    int HandleMessage();

    // The quote gateway: (re)connects to the address and port of the last HTTP login.
    void connectGateway();
    // Forgets the trade-gateway data of the last login.
    void clear();

    // Quote requests on the quote socket. Each returns whether the message went out; a list
    // longer than the u16 count allows is refused (and logged) rather than cut.
    bool reqestShortQuote(const QStringList &codes);
    bool requestAdvQuote(const QStringList &codes);
    // Items that name no instrument or no period are left out of the request.
    bool requestAllKlineQuote(const std::vector<KLineQuoteItem> &items);
    bool requestFindHistoryFile(int chartId, const QString &codeMarket, int period,
                                std::int64_t time, int direction);

    // The gateway session of the main window (none in a secondary window).
    // 21100 with the login record of this session.
    bool sendGatewayPacket();
    // 21105: take over (force) or leave the login made elsewhere.
    bool requestLoginElseWhere(bool force);
    // 21106: the user also trades futures, or holds a bank account.
    bool requestSetUserFutuTradeFlag();
    bool requestSetUserIcbcmTradeFlag();
    // 40015 and 40016: the daily coin and its state.
    bool requestGetCoin();
    bool requestCoinGetState();
    // Connects the trade socket with the trade data of the last login (IPv6 when chosen).
    void connectTradeGateway();
    // Takes the IPv6 gateway address from the configuration key "Ipv6" when it holds one.
    bool checkIPV6();
    static void showLoginErrTip(int code);
    GatewayLogin *gatewayLogin() const { return m_gatewayLogin; }
    PCTradeConnectGateway &tradeGateway() { return *m_tradeGateway; }

    MsgHandlerTable &quoteHandlers() { return m_handlers; }
    MsgHandlerTable &tradeHandlers() { return m_tradeHandlers; }
    MsgHandlerTable &dudoMetalHandlers() { return m_dudoMetalHandlers; }
    MsgHandlerTable &futuresHandlers() { return m_futuresHandlers; }

    int msgCount() const { return m_step.msgCount; }
    QTimer *timer() const { return m_timer; }

    MsgHandlerTable m_handlers{QStringLiteral("HandleMsg")};
    QString m_strGatewayToken;
    QString m_strGatewayIp;
    int m_iGatewayPort = 0;
    QString m_strTradeKey;
    QString m_strTradeIp;
    int m_iTradePort = 0;
    QString m_strIpv6;
    bool m_bIpv6 = false;
    std::uint32_t m_iClientSeq = 0;

private:
    void route(MsgPacket &packet);
    void handleTradeSocketEvent(MsgPacket &packet);

    ReceiveStep m_step{QStringLiteral("HandleMsg"), kMsgBudget};
    MsgHandlerTable m_tradeHandlers{QStringLiteral("HandleTradeMsg")};
    MsgHandlerTable m_dudoMetalHandlers{QStringLiteral("HandleDudoMetalMsg")};
    MsgHandlerTable m_futuresHandlers{QStringLiteral("HandleFuturesMetalMsg")};
    QTimer *m_timer = nullptr;
    GatewayLogin *m_gatewayLogin = nullptr;
    std::unique_ptr<PCTradeConnectGateway> m_tradeGateway;
};
