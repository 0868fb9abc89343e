#pragma once
// The start-up of one process of the terminal. The process is one of three kinds, told by its
// arguments: the main window (it owns the window link and the gateway sockets), a secondary
// window started by the main process ("--window-link <socket>", the token in the environment),
// or the floating mini-quote window (any argument equal to "-minQuote"). A mini-quote window
// started by the main window's hub has a link too (its preference writes reach the main window)
// but keeps its own sockets and outlives the link; one started by itself stands alone.
// Owns the process's window, engine, lock and window-link end; the window goes first.

#include "host/host_window.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace embed {
class Engine;
}

namespace tessaly::host {

class FanoutBackend;
class ResourceLock;
class WindowHub;

class HostApp : public QObject {
    Q_OBJECT
public:
    enum class Mode { Main, MiniQuote, Secondary };
    static constexpr int kContinue = -1;

    static Mode modeOf(const QStringList& argv);

    // windowProgram: what the main process starts for each secondary window; empty means this
    // program itself.
    explicit HostApp(QString windowProgram = {}, QObject* parent = nullptr);
    ~HostApp() override;

    // argv includes the program path. Returns kContinue to run the event loop, or the exit
    // status to end with at once.
    int start(const QStringList& argv);

    HostWindow* window() const { return m_window; }
    WindowHub* hub() const;
    FanoutBackend* backend() const { return m_backend.get(); }

private:
    int startMain(const QStringList& argv);
    int startMiniQuote(const QStringList& argv);
    int startSecondary(const QStringList& argv);
    void openWindow(bool isFloat, const QStringList& appArguments);
    void openMiniQuoteWindow(const QStringList& appArguments);
    void miniQuoteAlone(const QString& why);
    // False when another process holds the mini-quote lock.
    bool takeMiniQuoteLock();
    QString mainLockPath() const;

    QString m_windowProgram;
    QString m_resourceDir;
    std::unique_ptr<ResourceLock> m_lock;
    std::unique_ptr<FanoutBackend> m_backend;
    std::unique_ptr<embed::Engine> m_engine;
    QPointer<HostWindow> m_window;
};

} // namespace tessaly::host
