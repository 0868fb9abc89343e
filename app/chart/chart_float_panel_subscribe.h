#pragma once
// A chart window's side of the quote subscriptions: the window never asks the gateway itself;
// once a second it builds its K-line and short-quote unions from its own registries and, when
// one differs from the list it reported last, sends it to the main window as "setKLineQuote"
// or "setShortQuote" {"data": keys}. The chart window's root derives from
// ChartFloatPanelSubscribe and owns a ChartFloatPanelSubscribeTimer. UI thread only.

#include "app/net/quote_subscribe.h"

#include <QtCore/QObject>

#include <functional>

class QTimer;

class ChartFloatPanelSubscribe
{
public:
    static OrderedTextSet vtLastShortQuote;
    static OrderedTextSet vtLastKlineQuote;

    // Always compared: an unchanged union is not sent again.
    static void setShortSubscribe();
    static void setKlineSubscribe();

    static void resetForTest();
};

class ChartFloatPanelSubscribeTimer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;

    // afterClock runs after the server time has gone on, before the unions (time-zone offsets).
    explicit ChartFloatPanelSubscribeTimer(std::function<void()> afterClock = {}, bool startTimer = true,
                                           QObject *parent = nullptr);

    // Server time on a second, then the K-line union, then the short-quote union.
    void tick();
    QTimer *timer() const { return m_timer; }

private:
    std::function<void()> m_afterClock;
    QTimer *m_timer = nullptr;
};
