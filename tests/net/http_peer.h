#pragma once
// A tiny HTTP/1.1 responder on loopback for the client checks: records every request (method,
// path with query, headers by lower-case name, body) and answers each with the configured
// status and body, or never answers when told to stay silent. Runs on the test's event loop.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtNetwork/QTcpServer>

namespace net_test {

struct SeenRequest
{
    QByteArray method;
    QByteArray target;
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

class HttpPeer : public QObject
{
public:
    HttpPeer();

    quint16 port() const { return m_server.serverPort(); }
    QString base() const;

    int status = 200;
    QByteArray answer = "ok";
    bool silent = false;
    // Announces this many bytes more than it sends, then closes: a transfer cut short.
    int cutShort = 0;
    QList<SeenRequest> requests;

private:
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
};

// A loopback port on which nothing listens.
quint16 closedPort();

} // namespace net_test
