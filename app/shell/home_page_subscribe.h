#pragma once
// The main window's four quote-subscription unions (short quotes 10020, full quotes 10003,
// K-lines 10002, long/short 30020 on the trade socket) and the sets each sent last. Each pass
// asks every registered member, and sends the union only when it differs from the one sent
// last, unless the filter is off. The home page derives from HomePageSubscribe, so the calls
// read HomePage::setShortSubscribe and so on; HomePageSubscribeTimer is the page's 1 s pass
// and its reaction to a gateway login, owned by the page. UI thread only.

#include "app/net/quote_subscribe.h"

#include <QtCore/QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QTimer;
struct KLineQuoteItem;

class HomePageSubscribe
{
public:
    static OrderedTextSet vtLastShortQuote;
    static OrderedTextSet vtLastAdvQuote;
    static OrderedTextSet vtLastKlineQuote;
    static OrderedTextSet vtLastLongShort;

    // Each computes its union and sends it when needed. The remembered set is replaced even
    // when the socket refused the send; the forced pass after the next gateway login repairs it.
    static void setShortSubscribe(bool bFilter = true);
    static void setAdvQuoteSubscribe(bool bFilter = true);
    static void setKlineSubscribe(bool bFilter = true);
    // Nothing at all while the trade socket is not connected.
    static void setLongShortSubscribe(bool bFilter = true);
    // The next K-line pass sends even an unchanged union (a chart switched instrument).
    static void clearLastKlineQuote();

    // "codeMarket:period" keys as request items with the period folded onto one the gateway
    // serves; a key without an instrument or a known period is left out.
    static std::vector<KLineQuoteItem> klineItems(const OrderedTextSet &keys);

    // Empties the four remembered sets, for tests.
    static void resetForTest();
};

class HomePageSubscribeTimer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;

    // Observes "netConnectSuccess" from now on; with startTimer the 1 s pass runs too.
    // afterTick runs at the end of each tick (time-zone offsets, calendar reminders).
    explicit HomePageSubscribeTimer(std::function<void()> afterTick = {}, bool startTimer = true,
                                    QObject *parent = nullptr);
    ~HomePageSubscribeTimer() override;

    // One pass: the four unions with their filter on, then the server time goes on a second.
    void tick();
    // After every successful gateway login: clear the reminders, send the four unions
    // unconditionally, let the charts and the news ask again.
    void onNetConnectSuccess();

    QTimer *timer() const { return m_timer; }

private:
    std::function<void()> m_afterTick;
    QTimer *m_timer = nullptr;
    std::optional<std::int64_t> m_observer;
};
