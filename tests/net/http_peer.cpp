/*
 * A minimal HTTP/1.1 peer on the Qt event loop. The constructor listens on a free localhost port,
 * parents each accepted socket to the peer, and routes its readyRead to serve. serve keeps
 * unparsed bytes in a per-socket "buffer" property and parses every complete request it holds. It
 * records each one in requests and, unless silent is set, answers with status and answer.
 * closedPort gives a port that was free a moment ago.
 */
#include "http_peer.h"

#include <QtNetwork/QTcpSocket>

namespace net_test {

HttpPeer::HttpPeer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QString HttpPeer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void HttpPeer::serve(QTcpSocket *socket)
{
    // Bytes of a request not yet complete are stored on the socket between readyRead calls and put
    // back in front here.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            break;
        SeenRequest seen;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        seen.method = start.value(0);
        seen.target = start.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            seen.headers.insert(name, value);
            if (name == "content-length")
                length = value.toLongLong();
        }
        // A request is used only when its whole Content-Length body has arrived; otherwise the
        // loop stops and the bytes stay buffered. A request without that header has a length of 0.
        if (buffer.size() < end + 4 + length)
            break;
        seen.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        requests.append(seen);
        if (silent)
            continue;
        // The announced length is answer plus cutShort, so cutShort 3 with "ok" announces 5 bytes,
        // sends 2 and disconnects. The early return skips storing the buffer.
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: "
                           + QByteArray::number(answer.size() + cutShort) + "\r\n\r\n" + answer;
        socket->write(reply);
        if (cutShort > 0) {
            socket->disconnectFromHost();
            return;
        }
    }
    socket->setProperty("buffer", buffer);
}

// The port is bound and released at once, so nothing listens on it afterwards unless something
// else binds it in the meantime.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace net_test
