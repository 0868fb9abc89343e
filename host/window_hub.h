#pragma once
// The main process's end of the window link: it starts one process per secondary window,
// authenticates each on the private socket, routes window messages and events between the
// processes, and streams the gateway packets of each window's queue to that window's process.
//
// Trust: the socket sits in a 0700 directory, the peer's uid must be ours (SO_PEERCRED), and
// the first frame must carry the one-time token the hub made for that launch; anything else is
// dropped unread. A child is known by its connection, so the hub stamps "from" itself.
// The hub owns the server, the child processes and their links.

#include "host/fanout_backend.h"

#include <QObject>
#include <QSet>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;
class QProcess;

namespace tessaly::host {

class LinkPeer;
enum class LinkOp : uint8_t;

class WindowHub : public QObject, public FanoutBackend {
    Q_OBJECT
public:
    // Where the token of a launch travels to the child (the environment of a process is
    // readable by its owner only, unlike its command line).
    static constexpr char kTokenVariable[] = "TESSALY_LINK_TOKEN";
    static constexpr char kLinkArgument[] = "--window-link";
    // The mini-quote window is launched like any window under this key, but detached (it lives
    // on when the main window ends) and with kMiniQuoteArgument after the link's location.
    static constexpr char kMiniQuoteKey[] = "minQuote";
    static constexpr char kMiniQuoteArgument[] = "-minQuote";

    // program: the executable started for each window (normally this program itself).
    explicit WindowHub(QString program, QObject* parent = nullptr);
    ~WindowHub() override;

    // Opens the private socket; false (and the reason) when it cannot.
    bool listen(QString* error = nullptr);
    QString serverPath() const;

    QString currentKey() const override { return QStringLiteral("main"); }
    void create(const WindowRequest& request, CreateDone done) override;
    void emitTo(const QString& key, const QString& text) override;
    void restore(const QString& key) override;
    bool mainWindowExists() const override { return true; }

    // Live secondary windows (authenticated or still starting), for tests and diagnostics.
    int windowCount() const { return static_cast<int>(m_children.size()); }
    // Process id of the first live window of key, or 0.
    qint64 processIdOf(const QString& key) const;
    // Ends every link and waits for the windows to end by themselves; kills those still
    // running after waitMs and returns how many it had to kill. A detached window (the
    // mini-quote) only loses its link.
    int shutdown(int waitMs = 3000);

signals:
    void windowConnected(const QString& key);
    void windowClosed(const QString& key);

private:
    struct Child;
    class QueueSink;

    void startDetached(Child* child);
    void onNewConnection();
    void onGuestFrame(LinkPeer* peer, LinkOp op, const QByteArray& body);
    void onChildFrame(Child* child, LinkOp op, const QByteArray& body);
    void registIndex(Child* child, int32_t index);
    void unregistIndex(Child* child, int32_t index);
    void childGone(Child* child);
    void deliver(const QString& key, const QVariantMap& event, const Child* except);
    Child* find(const LinkPeer* peer) const;

    QString m_program;
    QLocalServer* m_server = nullptr;
    std::vector<std::unique_ptr<Child>> m_children;
    QSet<LinkPeer*> m_guests; // connected, not yet authenticated
};

} // namespace tessaly::host
