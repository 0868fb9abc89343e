/*
 * Runs the main process's end of the window link. It listens on a Unix socket, starts each window
 * process with the socket path as an argument and a one-time token in its environment, and admits
 * a connection only from the same user presenting a live child's token. Admitted links then carry
 * create, emit, restore, listen and queue requests, and events reach every window that listens for
 * their key. A Child record stays in m_children until both its link and its process are gone;
 * shutdown() ends them all at once.
 */
#include "host/window_hub.h"

#include "host/host_paths.h"
#include "host/link_codec.h"
#include "host/link_peer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#ifdef TESSALY_HAVE_NATIVE
#include "native/net/net_exports.h"
#include "native/native_link.h"
// QueueSink derives from the native sink interface only when the native library is built in;
// without it there is nothing to override.
#define TESSALY_SINK_OVERRIDE override
#else
#define TESSALY_SINK_OVERRIDE
#endif

namespace tessaly::host {

namespace {

// How long a connection may stay silent before presenting its token.
constexpr int kHelloTimeoutMs = 15000;
// How long the token of a detached launch stays valid: such a process may end before it
// connects (a mini-quote window already runs) and nobody else would tell the hub.
constexpr int kDetachedConnectTimeoutMs = 60000;

// Eight random 32-bit words, 32 bytes in all, become 64 hex characters.
QByteArray makeToken()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

bool sameToken(const QByteArray& a, const QByteArray& b)
{
    // An empty token never matches, so a record whose token was used cannot be claimed again.
    if (a.isEmpty() || a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differences are gathered over every byte instead of stopping at the first, so the time taken
    // does not depend on where the tokens differ.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool peerIsOurUser(qintptr fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    // SO_PEERCRED gives the uid of the connecting process; a negative descriptor or a failing
    // query refuses the connection.
    if (fd < 0 || ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

} // namespace

// Streams one window index's queue to its process. Called on socket threads; reset() on the
// hub's thread cuts it off before the link goes away.
class WindowHub::QueueSink
#ifdef TESSALY_HAVE_NATIVE
    : public native::RemoteQueueSink
#endif
{
public:
    QueueSink(LinkPeer* peer, int32_t index) : m_peer(peer), m_index(index) {}
    void packet(uint16_t socketId, const uint8_t* data, int32_t length) TESSALY_SINK_OVERRIDE
    {
        // The mutex is held across send(), so reset() waits for a packet in flight, and every
        // packet after it is dropped.
        QMutexLocker lock(&m_mutex);
        if (m_peer)
            m_peer->send(LinkOp::Packet, encodePacket(m_index, socketId, data, length));
    }
    void cleared(uint16_t socketId) TESSALY_SINK_OVERRIDE
    {
        QMutexLocker lock(&m_mutex);
        if (m_peer)
            m_peer->send(LinkOp::Cleared, packBody(quint16(socketId)));
    }
    void reset()
    {
        QMutexLocker lock(&m_mutex);
        m_peer = nullptr;
    }

private:
    QMutex m_mutex;
    LinkPeer* m_peer;
    int32_t m_index;
};

struct WindowHub::Child {
    WindowRequest request;
    QByteArray token; // emptied once used
    // Null for a detached window, whose QProcess object is dropped once the launch is done.
    QProcess* process = nullptr;
    LinkPeer* peer = nullptr;
    QSet<QString> listens;
    QHash<int32_t, std::shared_ptr<QueueSink>> queues;
    // Set only by childGone or shutdown. Lookups skip gone records, and the record stays only
    // until its process has ended.
    bool gone = false;
    bool started = false;
    bool detached = false; // not a child of this process: it outlives the main window
    qint64 pid = 0;
    // Called at most once, since every caller takes it out with std::exchange.
    CreateDone done;
};

WindowHub::WindowHub(QString program, QObject* parent) : QObject(parent), m_program(std::move(program)) {}

WindowHub::~WindowHub()
{
    shutdown(3000);
}

bool WindowHub::listen(QString* error)
{
    // Once listening, repeated calls return at once. The server object is made once and reused if
    // an earlier listen failed.
    if (m_server && m_server->isListening())
        return true;
    const QString dir = linkDirectory(error);
    if (dir.isEmpty())
        return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        // UserAccessOption restricts the socket file to this user, on top of the private
        // directory.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &WindowHub::onNewConnection);
    }
    // The name joins this process's pid and eight hex characters of a fresh token, such as
    // link-4242-3fa09c1d inside the link directory.
    const QString path = QStringLiteral("%1/link-%2-%3").arg(dir).arg(QCoreApplication::applicationPid())
                             .arg(QString::fromLatin1(makeToken().left(8)));
    if (!m_server->listen(path)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    return true;
}

QString WindowHub::serverPath() const
{
    return m_server ? m_server->fullServerName() : QString();
}

void WindowHub::create(const WindowRequest& request, CreateDone done)
{
    QString error;
    // Without a link no process is started and no record is made; done hears the reason at once.
    if (!listen(&error)) {
        qWarning().noquote() << "window link unavailable:" << error;
        if (done)
            done(QStringLiteral("window link unavailable: ") + error);
        return;
    }
    auto owned = std::make_unique<Child>();
    Child* child = owned.get();
    child->request = request;
    child->token = makeToken();
    child->done = std::move(done);
    // Only the mini-quote key makes a detached launch.
    child->detached = request.key == QLatin1String(kMiniQuoteKey);
    child->process = new QProcess(this);
    child->process->setProgram(m_program);
    QStringList arguments{QString::fromLatin1(kLinkArgument), serverPath()};
    if (child->detached)
        arguments << QString::fromLatin1(kMiniQuoteArgument); // so it takes its lock before connecting
    child->process->setArguments(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kTokenVariable), QString::fromLatin1(child->token));
    child->process->setProcessEnvironment(env);
    // The window's standard output and error go straight to this process's own.
    child->process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_children.push_back(std::move(owned));
    if (child->detached) {
        startDetached(child);
        return;
    }

    // Connected before start(), so neither a start nor an immediate failure is missed; done hears
    // an empty string on success.
    connect(child->process, &QProcess::started, this, [child] {
        child->started = true;
        child->pid = child->process->processId();
        if (auto done = std::exchange(child->done, nullptr))
            done(QString());
    });
    connect(child->process, &QProcess::errorOccurred, this, [this, child](QProcess::ProcessError e) {
        // Only a failed start is handled here; a crash or a normal exit arrives through finished.
        if (e != QProcess::FailedToStart)
            return;
        qWarning().noquote() << "window" << child->request.key << "did not start:" << child->process->errorString();
        if (auto done = std::exchange(child->done, nullptr))
            done(QStringLiteral("cannot start the window: ") + child->process->errorString());
        childGone(child);
    });
    connect(child->process, &QProcess::finished, this, [this, child](int, QProcess::ExitStatus) { childGone(child); });
    child->process->start();
}

void WindowHub::startDetached(Child* child)
{
    // The mini-quote window lists prices while the main window may be closed, so it must not
    // be this process's child (a QProcess ends its process when it goes).
    std::unique_ptr<QProcess> process(std::exchange(child->process, nullptr));
    qint64 pid = 0;
    const bool started = process->startDetached(&pid);
    const QString error = started ? QString() : QStringLiteral("cannot start the window: ") + process->errorString();
    if (!started)
        qWarning().noquote() << "window" << child->request.key << "did not start:" << process->errorString();
    child->started = started;
    child->pid = pid;
    if (auto done = std::exchange(child->done, nullptr))
        done(error);
    if (!started) {
        childGone(child);
        return;
    }
    // Looks the record up again, since childGone may already have removed and freed it. A window
    // that connected or ended meanwhile is left alone.
    QTimer::singleShot(kDetachedConnectTimeoutMs, this, [this, child] {
        for (const auto& c : m_children)
            if (c.get() == child && !c->peer && !c->gone) {
                qWarning().noquote() << "window" << child->request.key << "never connected; its token is void";
                childGone(child);
                return;
            }
    });
}

void WindowHub::emitTo(const QString& key, const QString& text)
{
    // The main window's own events name currentKey() as sender; with no record to exclude, they
    // skip deliverLocal.
    deliver(key, userEvent(currentKey(), text), nullptr);
}

void WindowHub::restore(const QString& key)
{
    // A request for the main window's own key goes to the restoreSelf callback instead of over a
    // link.
    if (key == currentKey()) {
        if (restoreSelf)
            restoreSelf();
        return;
    }
    for (const auto& child : m_children)
        if (!child->gone && child->peer && child->request.key == key)
            child->peer->send(LinkOp::RestoreSelf, {});
}

qint64 WindowHub::processIdOf(const QString& key) const
{
    for (const auto& child : m_children)
        if (!child->gone && child->request.key == key && child->pid > 0)
            return child->pid;
    // Zero when no live record has that key, or when its pid is not known yet.
    return 0;
}

int WindowHub::shutdown(int waitMs)
{
    int killed = 0;
    // Closing the server first keeps new connections from arriving during teardown.
    if (m_server)
        m_server->close();
    for (LinkPeer* guest : std::exchange(m_guests, {}))
        delete guest;
    // m_children is emptied before anything closes, so the closed() handlers that flushAndClose
    // sets off find no record and childGone does not run.
    std::vector<std::unique_ptr<Child>> children = std::move(m_children);
    m_children.clear();
    for (const auto& child : children) {
        child->gone = true; // nobody hears of windows that end with the main process
        // Sinks are reset before the native queues are detached, so socket threads stop writing to
        // links that are about to be deleted.
        for (const auto& sink : child->queues)
            sink->reset();
#ifdef TESSALY_HAVE_NATIVE
        for (auto it = child->queues.cbegin(); it != child->queues.cend(); ++it)
            native::detachRemoteQueue(it.key());
#endif
        if (child->peer)
            child->peer->flushAndClose(200);
    }
    for (const auto& child : children) {
        if (!child->process) {
            delete child->peer; // a detached window goes on by itself
            continue;
        }
        child->process->disconnect(this);
        // A child still running after waitMs is killed and given one more second; the return value
        // counts these.
        if (child->process->state() != QProcess::NotRunning && !child->process->waitForFinished(waitMs)) {
            ++killed;
            child->process->kill();
            child->process->waitForFinished(1000);
        }
        delete child->process;
        delete child->peer;
    }
    return killed;
}

void WindowHub::onNewConnection()
{
    while (m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        // Connections from another uid are dropped before any frame is read.
        if (!peerIsOurUser(socket->socketDescriptor())) {
            qWarning() << "window link: refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Until it presents a token the peer is only a guest; a guest whose link closes is removed
        // and deleted later.
        auto* peer = new LinkPeer(socket, QStringLiteral("unauthenticated window"), this);
        m_guests.insert(peer);
        connect(peer, &LinkPeer::frameReceived, this,
                [this, peer](LinkOp op, const QByteArray& body) { onGuestFrame(peer, op, body); });
        connect(peer, &LinkPeer::closed, this, [this, peer] {
            if (m_guests.remove(peer))
                peer->deleteLater();
        });
        // The peer is the timer's context, so the timer goes with the peer; after 15 s a peer
        // still among the guests is cut off.
        QTimer::singleShot(kHelloTimeoutMs, peer, [this, peer] {
            if (m_guests.contains(peer))
                peer->disconnectNow(QStringLiteral("no token in time"));
        });
    }
}

void WindowHub::onGuestFrame(LinkPeer* peer, LinkOp op, const QByteArray& body)
{
    if (!m_guests.contains(peer))
        return;
    QByteArray token;
    Child* child = nullptr;
    // The first frame must be a Hello holding exactly one token that matches a live child not yet
    // connected. Anything else is logged once here and the link is closed without a second
    // message.
    if (op == LinkOp::Hello && unpackBody(body, token)) {
        for (const auto& c : m_children)
            if (!c->gone && !c->peer && sameToken(c->token, token))
                child = c.get();
    }
    if (!child) {
        qWarning() << "window link: refused a connection without a valid token";
        peer->disconnectNow({});
        return;
    }
    m_guests.remove(peer);
    // Clearing the token makes it single-use, since sameToken never matches an empty token.
    child->token.clear(); // one use only
    child->peer = peer;
    peer->setLabel(child->request.key);
    // The guest handlers are replaced by ones that look the record up on each frame, so frames
    // arriving after childGone are ignored.
    peer->disconnect(this);
    connect(peer, &LinkPeer::frameReceived, this,
            [this, peer](LinkOp op, const QByteArray& body) {
                if (Child* c = find(peer); c && !c->gone)
                    onChildFrame(c, op, body);
            });
    connect(peer, &LinkPeer::closed, this, [this, peer] {
        if (Child* c = find(peer))
            childGone(c);
    });
    const WindowRequest& r = child->request;
    // The window learns its key, data, title and size, with width and height sent as doubles.
    peer->send(LinkOp::Welcome, packBody(r.key, r.data, r.title, r.size.width(), r.size.height()));
    emit windowConnected(r.key);
}

void WindowHub::onChildFrame(Child* child, LinkOp op, const QByteArray& body)
{
    bool ok = false;
    switch (op) {
    case LinkOp::Create: {
        quint32 id = 0;
        WindowRequest r;
        double w = 0, h = 0;
        // The body must hold exactly these six values in this order. The window's own call id goes
        // back with the result so it can match the reply.
        ok = unpackBody(body, id, r.key, r.data, r.title, w, h);
        if (ok) {
            r.size = QSizeF(w, h);
            // A QPointer is used because the requesting window's link may be gone by the time the
            // new child starts; the reply is then dropped.
            QPointer<LinkPeer> peer = child->peer;
            create(r, [peer, id](const QString& error) {
                if (peer)
                    peer->send(LinkOp::Created, packBody(id, error));
            });
        }
        break;
    }
    case LinkOp::Emit: {
        QString key, text;
        ok = unpackBody(body, key, text);
        if (ok)
            deliver(key, userEvent(child->request.key, text), child);
        break;
    }
    case LinkOp::Restore: {
        QString key;
        ok = unpackBody(body, key);
        if (ok)
            restore(key);
        break;
    }
    case LinkOp::Listen:
    case LinkOp::Unlisten: {
        QString key;
        ok = unpackBody(body, key);
        if (ok && op == LinkOp::Listen)
            child->listens.insert(key);
        else if (ok)
            child->listens.remove(key);
        break;
    }
    case LinkOp::Regist:
    case LinkOp::Unregist: {
        qint32 index = 0;
        ok = unpackBody(body, index);
        if (ok && op == LinkOp::Regist)
            registIndex(child, index);
        else if (ok)
            unregistIndex(child, index);
        break;
    }
    case LinkOp::Clear: {
        quint16 socketId = 0;
        ok = unpackBody(body, socketId);
#ifdef TESSALY_HAVE_NATIVE
        if (ok)
            clearMsgPacket(socketId);
#endif
        break;
    }
    case LinkOp::Send: {
        qint32 socketId = 0;
        QByteArray bytes;
        ok = unpackBody(body, socketId, bytes);
#ifdef TESSALY_HAVE_NATIVE
        if (ok && !bytes.isEmpty())
            sendMsgBySocketID(socketId, reinterpret_cast<const uint8_t*>(bytes.constData()),
                              static_cast<int32_t>(bytes.size()));
#endif
        break;
    }
    // Host-to-window operations and a second Hello leave ok false and end the link, like an
    // unreadable body.
    default:
        break;
    }
    if (!ok)
        child->peer->disconnectNow(QStringLiteral("unexpected frame"));
}

void WindowHub::registIndex(Child* child, int32_t index)
{
    // Index 0 belongs to the main window's queue. Refusals here only log and leave the link open.
    if (index == 0) {
        qWarning().noquote() << "window link:" << child->request.key << "may not take the main window's queue";
        return;
    }
    for (const auto& other : m_children)
        if (other.get() != child && !other->gone && other->queues.contains(index)) {
            qWarning().noquote() << "window link:" << child->request.key << "asked for queue" << index
                                 << "which" << other->request.key << "holds";
            return;
        }
    auto sink = std::make_shared<QueueSink>(child->peer, index);
    // A repeated registration by the same child replaces its sink, and the old sink is reset so it
    // sends nothing more.
    if (auto old = child->queues.value(index))
        old->reset();
    child->queues.insert(index, sink);
#ifdef TESSALY_HAVE_NATIVE
    native::attachRemoteQueue(index, sink);
#endif
}

void WindowHub::unregistIndex(Child* child, int32_t index)
{
    const auto sink = child->queues.take(index);
    if (!sink)
        return;
    // Reset comes before detach, so a packet in flight finishes and nothing more goes out through
    // this sink.
    sink->reset();
#ifdef TESSALY_HAVE_NATIVE
    native::detachRemoteQueue(index);
#endif
}

void WindowHub::childGone(Child* child)
{
    if (!child->gone) {
        child->gone = true;
        // keys() returns a copy, because unregistIndex takes entries out of the map.
        for (const int32_t index : child->queues.keys())
            unregistIndex(child, index);
        if (child->peer) {
            child->peer->disconnect(this); // its closed() must not re-enter here
            child->peer->disconnectNow({});
        }
        const QString key = child->request.key;
        // Listeners of the closed window's key hear a windowClose system event. Because a child is
        // passed, deliverLocal gets it too.
        deliver(key, systemEvent(key, QStringLiteral("windowClose")), child);
        emit windowClosed(key);
    }
    // The record goes once the process has ended too (it ends itself when its link closes).
    if (child->process && child->process->state() != QProcess::NotRunning)
        return;
    const auto it = std::find_if(m_children.begin(), m_children.end(),
                                 [child](const auto& c) { return c.get() == child; });
    if (it == m_children.end())
        return;
    std::unique_ptr<Child> owned = std::move(*it);
    m_children.erase(it);
    // Deleted later because childGone may be running inside a signal of this very process or peer.
    if (owned->process) {
        owned->process->disconnect(this);
        owned->process->deleteLater();
    }
    if (owned->peer) {
        owned->peer->disconnect(this);
        owned->peer->deleteLater();
    }
}

void WindowHub::deliver(const QString& key, const QVariantMap& event, const Child* except)
{
    // Only events raised by or about a child reach deliverLocal; calls with no child to exclude
    // skip it.
    if (except)
        deliverLocal(key, event);
    QByteArray body;
    for (const auto& child : m_children) {
        if (child.get() == except || child->gone || !child->peer || !child->listens.contains(key))
            continue;
        // The body is packed once, for the first listener, and reused for the rest.
        if (body.isEmpty())
            body = packBody(key, event);
        child->peer->send(LinkOp::Event, body);
    }
}

WindowHub::Child* WindowHub::find(const LinkPeer* peer) const
{
    for (const auto& child : m_children)
        if (child->peer == peer)
            return child.get();
    // Guests give null, since no record points to them yet.
    return nullptr;
}

} // namespace tessaly::host
