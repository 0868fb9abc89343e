/*
 * Wraps a local socket as one end of the link. Incoming bytes go through a FrameReader and come
 * out as frameReceived. Outgoing frames are queued under a mutex by send() from any thread and
 * written by flush() on the peer's thread. Endings go through onDisconnected, which emits closed()
 * at most once.
 */
#include "host/link_peer.h"

#include <QLocalSocket>
#include <QMetaObject>
#include <QDebug>

namespace tessaly::host {

LinkPeer::LinkPeer(QLocalSocket* socket, QString label, QObject* parent)
    : QObject(parent), m_socket(socket), m_label(std::move(label))
{
    m_socket->setParent(this);
    connect(m_socket, &QLocalSocket::readyRead, this, &LinkPeer::readSome);
    connect(m_socket, &QLocalSocket::disconnected, this, &LinkPeer::onDisconnected);
    connect(m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        if (m_socket->state() != QLocalSocket::ConnectedState)
            onDisconnected();
    });
    // Keeps a copy of the socket's unwritten byte count, which send() reads from other threads
    // without touching the socket.
    connect(m_socket, &QLocalSocket::bytesWritten, this,
            [this](qint64) { m_socketBacklog.store(m_socket->bytesToWrite()); });
    if (m_socket->state() != QLocalSocket::ConnectedState)
        m_open.store(false);
    else if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &LinkPeer::readSome, Qt::QueuedConnection);
}

LinkPeer::~LinkPeer()
{
    m_open.store(false);
    // Signals are cut first, so the abort neither runs onDisconnected nor emits closed() from
    // inside the destructor.
    m_socket->disconnect(this);
    m_socket->abort();
}

void LinkPeer::setLabel(const QString& label)
{
    QMutexLocker lock(&m_mutex);
    m_label = label;
}

QString LinkPeer::label() const
{
    QMutexLocker lock(&m_mutex);
    return m_label;
}

qintptr LinkPeer::descriptor() const
{
    return m_socket->socketDescriptor();
}

bool LinkPeer::send(LinkOp op, const QByteArray& body)
{
    if (!m_open.load())
        return false;
    const QByteArray frame = encodeFrame(op, body);
    {
        QMutexLocker lock(&m_mutex);
        if (m_overflowed)
            return false;
        // With the 8 MiB limit, 7 MiB still in the socket, 0.9 MiB queued and a 0.2 MiB frame, the
        // sum passes the limit and the link ends; every later send then returns false.
        if (m_socketBacklog.load() + m_outgoing.size() + frame.size() > m_limit) {
            m_overflowed = true;
            m_outgoing.clear();
            qWarning().noquote() << "window link:" << m_label << "fell more than" << m_limit
                                 << "bytes behind; disconnecting it";
            // The disconnect is queued because send() may be running on a socket thread.
            QMetaObject::invokeMethod(this, [this] { disconnectNow(QStringLiteral("backlog")); },
                                      Qt::QueuedConnection);
            return false;
        }
        m_outgoing.append(frame);
    }
    // Only the first send of a burst queues a flush; later frames ride along in m_outgoing.
    if (!m_flushQueued.exchange(true))
        QMetaObject::invokeMethod(this, &LinkPeer::flush, Qt::QueuedConnection);
    return true;
}

void LinkPeer::flush()
{
    // The flag is cleared before the swap, so a frame appended after the swap queues a new flush.
    m_flushQueued.store(false);
    QByteArray chunk;
    {
        QMutexLocker lock(&m_mutex);
        chunk.swap(m_outgoing);
    }
    if (chunk.isEmpty() || m_socket->state() != QLocalSocket::ConnectedState)
        return;
    m_socket->write(chunk);
    m_socketBacklog.store(m_socket->bytesToWrite());
}

void LinkPeer::flushAndClose(int waitMs)
{
    flush();
    if (m_socket->state() == QLocalSocket::ConnectedState) {
        if (m_socket->bytesToWrite() > 0)
            m_socket->waitForBytesWritten(waitMs);
        m_socket->disconnectFromServer();
    }
    onDisconnected();
}

void LinkPeer::disconnectNow(const QString& reason)
{
    if (!reason.isEmpty() && m_open.load())
        qInfo().noquote() << "window link:" << label() << "closed:" << reason;
    m_socket->abort();
    onDisconnected();
}

void LinkPeer::readSome()
{
    if (!m_open.load())
        return;
    m_reader.append(m_socket->readAll());
    // Checked before each frame because a receiver of frameReceived may end the link; the frames
    // still buffered are then not delivered.
    while (m_open.load()) {
        auto frame = m_reader.next();
        if (!frame)
            break;
        emit frameReceived(frame->op, frame->body);
    }
    if (m_reader.failed())
        disconnectNow(QStringLiteral("unreadable frame"));
}

void LinkPeer::onDisconnected()
{
    m_open.store(false);
    if (m_closedSignalled)
        return;
    m_closedSignalled = true;
    emit closed();
}

} // namespace tessaly::host
