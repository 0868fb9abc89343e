#pragma once
// The mini-quote process's receive loop. That process has its own quote socket to a short-quote
// server and needs nothing but short quotes, so its table holds two entries: the quote socket's
// states and the short quote. Every 100 ms it pops this window's messages, at most 50 between
// two resets of the counter; an opcode without an entry is dropped, whatever its range (nothing
// is routed to trade handlers). The server sends its key unasked, so status 1 sends nothing and
// the subscription goes out once status 2 reports the key. One per process (GetInstance).

#include "app/net/receive_step.h"
#include "app/net/msg_handler_table.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

class QTimer;
class MsgPacket;

class HandleMinQuoteMsg : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMsgBudget = 50;
    static constexpr int kTickMs = 100;
    static constexpr std::uint16_t kShortQuoteOpcode = 10021;
    static constexpr std::uint16_t kShortSubscribeOpcode = 10020;
    // What the mini-quote window asks of the short-quote server in its subscription; the main
    // window's quote gateway gets 1000.
    static constexpr std::uint32_t kShortSubscribeValue = 2000;

    static HandleMinQuoteMsg &GetInstance();

    // The instance of GetInstance starts its timer; a test drives a stopped one by hand.
    explicit HandleMinQuoteMsg(bool startTimer = true, QObject *parent = nullptr);
    ~HandleMinQuoteMsg() override;

    // One receive step; returns how many messages it handled. A step started inside another
    // (a handler spinning an event loop) does nothing.
    int HandleMessage();

    // Drops the old quote socket and its waiting packets, then connects to the short-quote
    // server. False (nothing changed) without a host or with a port outside 1 to 65535.
    static bool connectGateway(const QString &address, int port);
    // 10020 with 2000, the count and the keys. Refused (false) until the server's key arrived:
    // a request sent earlier would leave unscrambled.
    static bool reqestShortQuote(const QStringList &codes);

    MsgHandlerTable &handlers() { return m_handlers; }
    int msgCount() const { return m_step.msgCount; }
    QTimer *timer() const { return m_timer; }

private:
    void handleQuoteSocketEvent(MsgPacket &packet);

    MsgHandlerTable m_handlers{QStringLiteral("HandleMinQuoteMsg")};
    ReceiveStep m_step{QStringLiteral("HandleMinQuoteMsg"), kMsgBudget};
    QTimer *m_timer = nullptr;
};
