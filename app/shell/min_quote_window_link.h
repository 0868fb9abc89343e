#pragma once
// The connection side of the mini-quote window: it announces the window's receive queue, starts
// the process's own receive loop, fetches the short-quote server list named by the configuration
// key "shortQuote" (retried with a growing delay until an answer comes), connects to one usable
// entry picked at random, and once a second sends the union of what the window's rows want when
// it changed. The window's screen builds on it; one per process (GetInstance), UI thread only.

#include "app/net/quote_subscribe.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

class MinQuoteWindowLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSubscribeTickMs = 1000;
    static constexpr int kFirstRetryMs = 5000;
    static constexpr int kMaxRetryMs = 60000;

    static MinQuoteWindowLink &GetInstance();

    // Once per process: queue, loop, server list, subscription timer.
    void start();
    bool isStarted() const { return m_started; }

    // Sends the subscription union with HandleMinQuoteMsg::reqestShortQuote unless bFilter is
    // set and it equals the last one; the union is remembered even when the send is refused
    // (the next key from the server forces a send).
    static void setShortSubscribe(bool bFilter = true);
    static OrderedTextSet vtLastShortQuote;

    // What the window's short-quote subscribers (BaseShortSubscribe: its rows) want, in the
    // order of first mention.
    static OrderedTextSet collectShortQuote();

    struct ServerAddress
    {
        QString host;
        int port = 0;
        bool operator==(const ServerAddress &) const = default;
    };
    // One entry of {"server": ["host:port", ...]} drawn by random(count) among the usable ones:
    // a numeric IPv4 or IPv6 host ("[...]" allowed) and a port of 1 to 65535. Nothing, with the
    // reason, when the document or every entry is unusable.
    static std::optional<ServerAddress> pickServer(const QByteArray &body,
                                                   const std::function<int(int count)> &random,
                                                   QString *error = nullptr);

    // The server list request; the answer connects the quote socket.
    void requestQuoteAddress();

    // Forgets the remembered union, for tests.
    static void resetForTest();

private:
    MinQuoteWindowLink() = default;
    void onServerList(int status, const QByteArray &body);
    void retryLater();

    bool m_started = false;
    int m_retryDelayMs = kFirstRetryMs;
    QTimer *m_subscribeTimer = nullptr;
};
