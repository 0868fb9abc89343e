#pragma once
// What the multi-window channel's platform side needs from the process it runs in: the main
// process routes everything itself (WindowHub), a window process goes through its link to the
// main process (ChildLink), and the separate mini-quote process stands alone (SoloFanout).
// The in-process listeners of window keys live here, one per key.

#include <QHash>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace tessaly::host {

struct WindowRequest {
    QString key;
    QString data;  // the start argument text, handed to the new window as its first argument
    QString title;
    QSizeF size;
};

class FanoutBackend {
public:
    using EventSink = std::function<void(const QVariantMap& event)>;
    using CreateDone = std::function<void(const QString& error)>; // empty error: success

    virtual ~FanoutBackend() = default;

    virtual QString currentKey() const = 0;
    // Answers once the window's process has been started (or failed to start).
    virtual void create(const WindowRequest& request, CreateDone done) = 0;
    // Sends text to the listeners of key in the other processes; the sender is stamped by the
    // main process, never taken from the caller.
    virtual void emitTo(const QString& key, const QString& text) = 0;
    virtual void restore(const QString& key) = 0;
    virtual bool mainWindowExists() const = 0;

    // The listener of key's events in this process (replaces an earlier one).
    virtual void listen(const QString& key, EventSink sink);
    virtual void unlisten(const QString& key);
    bool hasListener(const QString& key) const { return m_listeners.contains(key); }
    // Hands an event to this process's listener of key; false when nobody listens.
    bool deliverLocal(const QString& key, const QVariantMap& event) const;

    // Brings this process's window back; set by whoever owns the window.
    std::function<void()> restoreSelf;

    static QVariantMap userEvent(const QString& from, const QString& text);
    static QVariantMap systemEvent(const QString& from, const QString& eventName);
    // The one log line of a message that cannot be delivered: its "op" and target, never its
    // data (preference values may be personal).
    static void logDropped(const QString& key, const QString& text, const char* why);

private:
    QHash<QString, EventSink> m_listeners;
};

// A mini-quote process started by itself: no other windows to talk to, so what it sends (its
// preference writes among it) is dropped with a log line. Whether a main window runs is answered
// from the main process's lock file, which a live main process holds.
class SoloFanout : public FanoutBackend {
public:
    explicit SoloFanout(QString key, QString mainLockPath);
    QString currentKey() const override { return m_key; }
    void create(const WindowRequest& request, CreateDone done) override;
    void emitTo(const QString& key, const QString& text) override;
    void restore(const QString& key) override;
    bool mainWindowExists() const override;

private:
    QString m_key;
    QString m_mainLockPath;
};

} // namespace tessaly::host
