#pragma once
// The short-quote server of the mini-quote window on loopback: no login; each connection gets
// its key unasked right after accept, then scrambled frames. A 10020 subscription is answered
// with the trade-state list of the instruments it names and those instruments' 10021 short
// quotes are pushed from then on, once right away and then every push interval. Heartbeats are
// echoed and a keep-alive goes out after 10 s of silence. Owns its listener and connections.

#include <QtCore/QByteArray>
#include <QtCore/QObject>

#include <cstdint>
#include <random>

class QTcpServer;

namespace devserver {

class Market;

class ShortQuoteServer : public QObject
{
    Q_OBJECT
public:
    explicit ShortQuoteServer(const Market &market, QObject *parent = nullptr);
    ~ShortQuoteServer() override;

    bool listen(uint16_t port);
    uint16_t port() const { return m_port; }

    // {"server": ["127.0.0.1:PORT"]} of the server that listens in this process, or an empty
    // list while none does: the document the configuration key "shortQuote" names.
    static QByteArray serverListDocument();

private:
    void onNewConnection();

    const Market &m_market;
    QTcpServer *m_server;
    uint16_t m_port = 0;
    std::mt19937_64 m_keyRng;
};

} // namespace devserver
