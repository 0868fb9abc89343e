#pragma once
// One end of the window link: a local socket with a framed, bounded outgoing buffer.
//
// send() may be called from any thread (the native library's socket threads stream packets
// through it); the frames are written by the thread the peer lives in. When the bytes waiting
// for the other end pass the backlog limit the peer gives up on the link: it logs the fact and
// disconnects, and the other end sees its link close. Losing packets silently would leave a
// window with quotes and order returns missing and no sign of it; a closed link is visible.
// The peer owns its socket.

#include "host/link_wire.h"

#include <QObject>
#include <QMutex>
#include <atomic>

class QLocalSocket;

namespace tessaly::host {

class LinkPeer : public QObject {
    Q_OBJECT
public:
    // Default backlog limit: some seconds of a busy quote stream.
    static constexpr qint64 kDefaultBacklogLimit = 8 * 1024 * 1024;

    LinkPeer(QLocalSocket* socket, QString label, QObject* parent = nullptr);
    ~LinkPeer() override;

    // Thread-safe. False when the link is gone or the frame would pass the backlog limit
    // (which also ends the link).
    bool send(LinkOp op, const QByteArray& body);
    bool isOpen() const { return m_open.load(); }
    void setBacklogLimit(qint64 bytes) { m_limit = bytes; }
    void setLabel(const QString& label);
    QString label() const;
    // The socket's descriptor, for peer credentials.
    qintptr descriptor() const;
    // Writes what is waiting (within a bounded wait) and closes; call on the peer's thread.
    void flushAndClose(int waitMs);
    // Ends the link at once; call on the peer's thread.
    void disconnectNow(const QString& reason);

signals:
    void frameReceived(tessaly::host::LinkOp op, const QByteArray& body);
    void closed();

private:
    void readSome();
    void flush();
    void onDisconnected();

    QLocalSocket* m_socket;
    FrameReader m_reader;
    mutable QMutex m_mutex; // guards m_outgoing, m_label, m_overflowed
    QByteArray m_outgoing;
    QString m_label;
    bool m_overflowed = false;
    std::atomic<bool> m_open{true};
    std::atomic<bool> m_flushQueued{false};
    std::atomic<qint64> m_socketBacklog{0};
    qint64 m_limit = kDefaultBacklogLimit;
    bool m_closedSignalled = false;
};

} // namespace tessaly::host
