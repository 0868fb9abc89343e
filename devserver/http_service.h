#pragma once
// The dev server's HTTP side on loopback: the network configuration that points the
// terminal's service addresses here, the login family with scrambled bodies, the symbol and
// main-contract lists, K-line history files under the object-store path, the trading-time
// files, and the control endpoints "/_dev/fault" and "/_dev/push" for fault tests.

#include <QtCore/QByteArray>
#include <QtCore/QObject>

#include <cstdint>
#include <memory>
#include <random>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

namespace devserver {

class Accounts;
class Market;
class QuoteGateway;

struct HttpSettings
{
    uint16_t tradePort = 0;      // trade gateway named in login answers; 0 while none runs
    QByteArray smsCode = "123456"; // the code phone registration accepts
};

class HttpService : public QObject
{
    Q_OBJECT
public:
    HttpService(const Market &market, Accounts &accounts, QuoteGateway &gateway,
                HttpSettings settings, QObject *parent = nullptr);
    ~HttpService() override;

    bool listen(uint16_t port);
    uint16_t port() const { return m_port; }

private:
    void dispatch(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    QByteArray configurationDocument() const;
    void login(const QByteArray &path, const QByteArray &body, QHttpServerResponder &responder);
    void control(const QByteArray &path, const QByteArray &body, QHttpServerResponder &responder);
    void historyFile(const QList<QByteArray> &segments, QHttpServerResponder &responder);
    QByteArray scrambled(const QByteArray &plain);

    const Market &m_market;
    Accounts &m_accounts;
    QuoteGateway &m_gateway;
    HttpSettings m_settings;
    std::unique_ptr<QHttpServer> m_server;
    uint16_t m_port = 0;
    QByteArray m_symbolList;
    std::mt19937 m_rng;
};

} // namespace devserver
