/*
 * Implements the window process's end of the link: connectTo opens a local socket, hands it to a
 * LinkPeer and sends the token in a Hello frame, and from then on every incoming frame goes
 * through onFrame. A Welcome frame fills the window identity once and emits welcomed(). Created
 * frames answer pending create calls by id, Event frames reach the listeners kept by
 * FanoutBackend, and Packet and Cleared frames go to the native queues when native support is
 * built in.
 */
#include "host/child_link.h"

#include "host/link_codec.h"
#include "host/link_peer.h"
#include "host/resource_lock.h"

#include <QDebug>
#include <QLocalSocket>

#ifdef TESSALY_HAVE_NATIVE
#include "native/native_link.h"
#endif

namespace tessaly::host {

ChildLink::ChildLink(QObject* parent) : QObject(parent) {}

ChildLink::~ChildLink()
{
    delete m_peer;
}

bool ChildLink::connectTo(const QString& serverPath, const QByteArray& token, QString* error)
{
    auto* socket = new QLocalSocket;
    socket->connectToServer(serverPath);
    // Waits up to 10 seconds; on failure the socket is freed here because no peer owns it yet, and
    // m_peer stays null, so later calls see no link.
    if (!socket->waitForConnected(10000)) {
        if (error)
            *error = socket->errorString();
        delete socket;
        return false;
    }
    m_peer = new LinkPeer(socket, QStringLiteral("main"));
    connect(m_peer, &LinkPeer::frameReceived, this, &ChildLink::onFrame);
    // On close each pending create is answered with an error before the table is cleared, so no
    // caller is left waiting; entries holding an empty callback are skipped.
    connect(m_peer, &LinkPeer::closed, this, [this] {
        for (auto it = m_pendingCreates.begin(); it != m_pendingCreates.end(); ++it)
            if (it.value())
                it.value()(QStringLiteral("the main window is gone"));
        m_pendingCreates.clear();
        emit closed();
    });
    m_peer->send(LinkOp::Hello, packBody(token));
    return true;
}

void ChildLink::installNativeForwarder()
{
#ifdef TESSALY_HAVE_NATIVE
    // The link outlives every caller: it is torn down only as the process ends.
    LinkPeer* peer = m_peer;
    native::Forwarder f;
    f.regist = [peer](int32_t index) { peer->send(LinkOp::Regist, packBody(qint32(index))); };
    f.unregist = [peer](int32_t index) { peer->send(LinkOp::Unregist, packBody(qint32(index))); };
    f.clear = [peer](uint16_t socketId) { peer->send(LinkOp::Clear, packBody(quint16(socketId))); };
    // Copies the caller's bytes into the frame; returns 1 when the peer accepted it and 0 for a
    // null buffer, a count of zero or less, or a failed send.
    f.send = [peer](int32_t socketId, const uint8_t* bytes, int32_t count) -> int32_t {
        if (!bytes || count <= 0)
            return 0;
        const QByteArray copy(reinterpret_cast<const char*>(bytes), count);
        return peer->send(LinkOp::Send, packBody(qint32(socketId), copy)) ? 1 : 0;
    };
    native::installForwarder(std::move(f));
#endif
}

void ChildLink::create(const WindowRequest& r, CreateDone done)
{
    if (!m_peer || !m_peer->isOpen()) {
        if (done)
            done(QStringLiteral("the main window is gone"));
        return;
    }
    // Ids start at 1 and grow by one per call; the Created frame carries the id back so onFrame
    // can find and remove this callback.
    const quint32 id = m_nextCall++;
    m_pendingCreates.insert(id, std::move(done));
    m_peer->send(LinkOp::Create, packBody(id, r.key, r.data, r.title, r.size.width(), r.size.height()));
}

void ChildLink::emitTo(const QString& key, const QString& text)
{
    if (!m_peer || !m_peer->send(LinkOp::Emit, packBody(key, text)))
        logDropped(key, text, "the link to the main window is closed");
}

void ChildLink::restore(const QString& key)
{
    // Restoring this window itself needs no round trip; any other key goes to the main process,
    // and without a peer the request is ignored.
    if (key == currentKey()) {
        if (restoreSelf)
            restoreSelf();
    } else if (m_peer) {
        m_peer->send(LinkOp::Restore, packBody(key));
    }
}

bool ChildLink::mainWindowExists() const
{
    // A chart, trade or video window exists only while the main process that launched it runs.
    if (m_peer && m_peer->isOpen())
        return true;
    return !m_mainLockPath.isEmpty() && ResourceLock::isHeld(m_mainLockPath);
}

void ChildLink::listen(const QString& key, EventSink sink)
{
    // Checked before the base replaces the sink, so replacing an existing listener sends no second
    // Listen frame.
    const bool fresh = !hasListener(key);
    FanoutBackend::listen(key, std::move(sink));
    if (fresh && m_peer)
        m_peer->send(LinkOp::Listen, packBody(key));
}

void ChildLink::unlisten(const QString& key)
{
    if (!hasListener(key))
        return;
    FanoutBackend::unlisten(key);
    if (m_peer)
        m_peer->send(LinkOp::Unlisten, packBody(key));
}

void ChildLink::onFrame(LinkOp op, const QByteArray& body)
{
    bool ok = false;
    switch (op) {
    case LinkOp::Welcome: {
        double w = 0, h = 0;
        // A second Welcome counts as unreadable and ends the link, so the identity cannot change
        // after welcomed() has fired.
        ok = !m_welcomed && unpackBody(body, m_window.key, m_window.data, m_window.title, w, h);
        if (ok) {
            m_window.size = QSizeF(w, h);
            m_welcomed = true;
            emit welcomed();
        }
        break;
    }
    case LinkOp::Created: {
        quint32 id = 0;
        QString error;
        ok = unpackBody(body, id, error);
        if (ok)
            if (auto done = m_pendingCreates.take(id))
                done(error);
        break;
    }
    case LinkOp::Event: {
        QString key;
        QVariantMap event;
        ok = unpackBody(body, key, event);
        if (ok)
            deliverLocal(key, event);
        break;
    }
    case LinkOp::RestoreSelf:
        ok = true;
        if (restoreSelf)
            restoreSelf();
        break;
    case LinkOp::Packet: {
        const auto packet = decodePacket(body);
        ok = packet.has_value();
#ifdef TESSALY_HAVE_NATIVE
        if (ok)
            native::deliverLocal(packet->windowIndex, packet->socketId, packet->data, packet->length);
#endif
        break;
    }
    case LinkOp::Cleared: {
        quint16 socketId = 0;
        ok = unpackBody(body, socketId);
#ifdef TESSALY_HAVE_NATIVE
        if (ok)
            native::clearLocal(socketId);
#endif
        break;
    }
    default:
        break;
    }
    // Ops not handled above also reach this point, so an unexpected op ends the link just like a
    // malformed body.
    if (!ok) {
        qWarning() << "window link: unreadable frame from the main window";
        m_peer->disconnectNow({});
    }
}

} // namespace tessaly::host
