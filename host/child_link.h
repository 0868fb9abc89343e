#pragma once
// A secondary window's end of the window link: it presents the launch token, receives the
// window's identity and start argument, forwards window messages and the native socket
// functions to the main process, and feeds the streamed packets into the local queues.
// When the link closes closed() fires: a chart, trade or video window then ends its process, the
// mini-quote window goes on alone and what it sends afterwards is dropped with a log line.
// The link owns its socket.

#include "host/fanout_backend.h"

#include <QObject>
#include <QHash>

namespace tessaly::host {

class LinkPeer;
enum class LinkOp : uint8_t;

class ChildLink : public QObject, public FanoutBackend {
    Q_OBJECT
public:
    explicit ChildLink(QObject* parent = nullptr);
    ~ChildLink() override;

    // Connects and presents the token; welcomed() or closed() follows.
    bool connectTo(const QString& serverPath, const QByteArray& token, QString* error = nullptr);
    // Routes the native socket functions of this process through the link. Once per process.
    void installNativeForwarder();

    const WindowRequest& window() const { return m_window; }
    // A window that outlives its link (the mini-quote) still answers whether a main window
    // runs, from the main process's lock file.
    void setMainLockPath(QString path) { m_mainLockPath = std::move(path); }

    QString currentKey() const override { return m_window.key; }
    void create(const WindowRequest& request, CreateDone done) override;
    void emitTo(const QString& key, const QString& text) override;
    void restore(const QString& key) override;
    bool mainWindowExists() const override;
    void listen(const QString& key, EventSink sink) override;
    void unlisten(const QString& key) override;

signals:
    void welcomed();
    void closed();

private:
    void onFrame(LinkOp op, const QByteArray& body);

    LinkPeer* m_peer = nullptr;
    WindowRequest m_window;
    QString m_mainLockPath;
    bool m_welcomed = false;
    quint32 m_nextCall = 1;
    QHash<quint32, CreateDone> m_pendingCreates;
};

} // namespace tessaly::host
